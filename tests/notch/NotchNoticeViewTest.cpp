#include "notch/view/NotchNoticeView.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLayout>
#include <QPainter>
#include <QStringList>

#include <cmath>

#include "foundation/Clock.h"
#include "notch/view/NotchNoticeButton.h"
#include "notch/NotchSurface.h"
#include "notch/view/NotchPillButton.h"
#include "ui/SymbolIcons.h"

namespace notch {
namespace {

QApplication& noticeApplication() {
    static int argc = 1;
    static char name[] = "NotchNoticeViewTest";
    static char* argv[] = {name, nullptr};
    if (auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance()))
        return *existing;
    static QApplication app(argc, argv);
    return app;
}

NotchNotice::Action action(std::string title, std::vector<std::string>* log = nullptr) {
    return {.title = title, .isPrimary = false, .perform = [log, title] {
                if (log)
                    log->push_back("perform " + title);
            }};
}

class NotchNoticeViewTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { noticeApplication(); }

    std::unique_ptr<NotchNoticeView> makeView(NotchNotice notice) {
        auto view = std::make_unique<NotchNoticeView>(
            std::move(notice), NotchGeometry{}, [this](const foundation::Uuid& id) {
                log.push_back("dismiss " + id.toString());
            },
            clock);
        view->resize(420, 128);
        return view;
    }

    foundation::FakeClock clock;
    std::vector<std::string> log;
};

TEST_F(NotchNoticeViewTest, badgeTintFollowsTheSymbolName) {
    const QColor white90 = QColor::fromRgbF(1, 1, 1, 0.9f);
    const struct {
        const char* symbol;
        QColor tint;
    } cases[] = {
        {"checkmark.circle.fill", ui::tokens::accent.resolve(ui::Appearance::dark)},
        {"xmark.circle.fill", ui::tokens::danger.resolve(ui::Appearance::dark)},
        {"exclamationmark.triangle", ui::tokens::danger.resolve(ui::Appearance::dark)},
        {"lock.shield", ui::tokens::warning.resolve(ui::Appearance::dark)},
        {"camera.viewfinder", white90},
        {"", white90},
        {"circle.checkmark", white90},  // the name must begin with the word
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.symbol);
        EXPECT_EQ(noticeSymbolTint(c.symbol, ui::Appearance::dark), c.tint);
    }
}

// The badge casts its tint as a blurred shadow (25 %, radius 6): beside its edge the shadow
// falls off as a Gaussian of deviation 3 does, not as stacked rings.
TEST_F(NotchNoticeViewTest, theBadgeCastsABlurredShadowOfItsTint) {
    auto view = makeView({.symbol = "checkmark.circle.fill", .title = "Saved"});
    view->layout()->activate();
    QWidget* badge = nullptr;
    for (QWidget* child : view->findChildren<QWidget*>()) {
        if (child->size() == QSize(32, 32)) badge = child;
    }
    ASSERT_NE(badge, nullptr);
    QImage image(view->size(), QImage::Format_RGB32);
    image.fill(Qt::black);
    view->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    const double tintBlue = ui::tokens::accent.resolve(ui::Appearance::dark).blueF();
    for (const int distance : {1, 3}) {
        SCOPED_TRACE(distance);
        // Half a Gaussian's tail at the middle of the badge's left edge, from the pixel's centre.
        const double expected = 0.25 * 0.5 * std::erfc((distance - 0.5) / (3 * std::sqrt(2.0)));
        const QPoint edge = badge->mapTo(view.get(), QPoint(0, 16));
        const QColor seen = image.pixelColor(edge.x() - distance, edge.y());
        EXPECT_NEAR(seen.blueF(), tintBlue * expected, 0.03);
    }
}

TEST_F(NotchNoticeViewTest, noticeSymbolsHaveDrawings) {
    // Every notice's symbol, the scrolling capture's and the recorder's among them: a name
    // without a drawing leaves an empty tile.
    for (const char* symbol : {"checkmark.circle.fill", "xmark", "exclamationmark.triangle",
                               "lock.shield", "camera.viewfinder", "menubar.arrow.up.rectangle",
                               "arrow.down", "arrow.up", "arrow.up.and.down.slash", "hand.point.up.left",
                               "ruler", "internaldrive", "eye.slash", "arrow.up.right.square"}) {
        SCOPED_TRACE(symbol);
        ASSERT_TRUE(ui::hasSymbol(symbol));
        const QImage image = ui::symbolPixmap(symbol, {24, 24}, Qt::red).toImage();
        int painted = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                painted += qAlpha(image.pixel(x, y)) > 0;
        EXPECT_GT(painted, 20);
    }
    EXPECT_FALSE(ui::hasSymbol("no.such.symbol"));
}

// A detail that asks for two lines is shown whole in the notice's own size: a saved file's
// name beside its Show button, the scrolling capture's instructions.
TEST_F(NotchNoticeViewTest, aTwoLineDetailIsShownWhole) {
    const struct {
        const char* name;
        std::string detail;
        int actions;
    } cases[] = {
        {"saved", "Kestrel Capture 2026-12-17 at 17.58.04.png", 1},
        {"a long name", "Screenshot of the quarterly report, second draft, final version.png", 1},
        {"scrolling on its own", "Hands off - it stops at the bottom. Press Shift+Ctrl+Alt+2 or Done to stop sooner.", 0},
        {"scrolling by hand", "Press Alt+1 or Done at the end.", 0},
        {"a page that didn't scroll", "Scroll it by hand, or pick an area over the page itself.", 0},
        {"scrolled too fast", "That was too fast to follow - go back to where it stopped growing.", 0},
        {"disk almost full", "There's room for about 14 min of recording. Free up space for a longer one.", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NotchNotice notice{.symbol = "arrow.down", .title = "Saved", .detail = c.detail, .detailLines = 2};
        for (int i = 0; i < c.actions; ++i) notice.actions.push_back(action("Show"));
        const QSizeF size = NotchSurface::notice(notice).contentSize(NotchGeometry{}, NotchSurface::Expansion{});
        auto view = makeView(notice);
        view->resize(size.toSize());
        view->layout()->activate();
        const std::vector<QString> lines = view->shownDetailLines();
        ASSERT_LE(lines.size(), 2u);
        QStringList joined;
        for (const QString& line : lines) joined << line;
        EXPECT_EQ(joined.join(' ').simplified(), QString::fromStdString(c.detail).simplified());
    }
}

TEST_F(NotchNoticeViewTest, showsTheButtonsItsKindAllows) {
    const struct {
        const char* name;
        bool isPrompt;
        int actionCount;
        std::vector<QString> shown;
        bool hasClose;
    } cases[] = {
        {"plain", false, 0, {}, false},
        {"oneAction", false, 1, {"A"}, false},
        {"onlyTheFirstOfTwo", false, 2, {"A"}, false},
        {"promptShowsAllInOrder", true, 2, {"A", "B"}, true},
        {"promptWithoutActions", true, 0, {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NotchNotice notice{.symbol = "lock.shield", .title = "Title", .isPrompt = c.isPrompt};
        for (int i = 0; i < c.actionCount; ++i)
            notice.actions.push_back(action(std::string(1, static_cast<char>('A' + i))));
        auto view = makeView(notice);
        std::vector<QString> shown;
        for (const NotchNoticeButton* button : view->actionButtons())
            shown.push_back(button->text());
        EXPECT_EQ(shown, c.shown);
        ASSERT_EQ(view->closeButton() != nullptr, c.hasClose);
        if (c.hasClose) {
            EXPECT_EQ(view->closeButton()->systemImage(), "xmark");
            EXPECT_EQ(view->closeButton()->label(), QStringLiteral("Dismiss"));
        }
    }
}

TEST_F(NotchNoticeViewTest, aButtonDismissesBeforeItActsAndCloseOnlyDismisses) {
    NotchNotice notice{.symbol = "lock.shield", .title = "Allow", .isPrompt = true};
    notice.actions = {action("Open", &log), action("Later", &log)};
    const std::string id = notice.id.toString();
    auto view = makeView(notice);

    view->actionButtons().at(1)->click();
    EXPECT_EQ(log, (std::vector<std::string>{"dismiss " + id, "perform Later"}));

    log.clear();
    view->closeButton()->click();
    EXPECT_EQ(log, (std::vector<std::string>{"dismiss " + id}));
}

TEST_F(NotchNoticeViewTest, countdownRunsOnlyForTimedNoticesThatAreNotPrompts) {
    NotchNotice timed{.symbol = "checkmark.circle", .title = "Saved",
                      .duration = std::chrono::seconds(4)};
    auto view = makeView(timed);
    EXPECT_TRUE(view->hasCountdownLine());
    EXPECT_DOUBLE_EQ(view->remaining(), 1.0);  // not shown yet
    view->show();
    EXPECT_TRUE(view->hasAppeared());
    clock.advance(1);
    EXPECT_DOUBLE_EQ(view->remaining(), 0.75);  // shrinks at a constant speed
    clock.advance(3);
    EXPECT_DOUBLE_EQ(view->remaining(), 0.0);
    clock.advance(1);
    EXPECT_DOUBLE_EQ(view->remaining(), 0.0);

    NotchNotice instant = timed;
    instant.id = foundation::Uuid::make();
    instant.duration = std::chrono::seconds(0);
    auto instantView = makeView(instant);
    instantView->show();
    EXPECT_DOUBLE_EQ(instantView->remaining(), 0.0);

    NotchNotice prompt = timed;
    prompt.isPrompt = true;
    auto promptView = makeView(prompt);
    promptView->show();
    clock.advance(2);
    EXPECT_FALSE(promptView->hasCountdownLine());
    EXPECT_DOUBLE_EQ(promptView->remaining(), 1.0);

    NotchNotice untimed{.symbol = "checkmark", .title = "Done"};
    EXPECT_FALSE(makeView(untimed)->hasCountdownLine());
}

}  // namespace
}  // namespace notch
