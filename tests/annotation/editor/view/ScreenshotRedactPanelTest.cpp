// The Redact tab over a real editor model whose detector is scripted.
#include <atomic>
#include <chrono>

#include <QApplication>
#include <QLabel>
#include <gtest/gtest.h>

#include "annotation/editor/EditorModelFixture.h"
#include "annotation/editor/view/ScreenshotRedactPanel.h"
#include "foundation/Clock.h"
#include "support/QtTestApplication.h"
#include "support/WaitUntil.h"
#include "ui/Motion.h"
#include "ui/widgets/EditorChrome.h"
#include "ui/widgets/EditorControls.h"
#include "ui/widgets/EditorSpinner.h"
#include "ui/widgets/InspectorViews.h"
#include "ui/widgets/RichSlider.h"
#include "ui/widgets/RollingText.h"

namespace annotation {
namespace {

using Kind = SmartRedactionKind;

class RedactPanelTest : public EditorModelTest {
protected:
    void SetUp() override {
        testing_support::ensureApplication();
        EditorModelTest::SetUp();
        // A model whose detector finds an e-mail address and an amount.
        AnnotationEditorServices services{m_defaults, m_codec, m_poster};
        services.history = m_history.get();
        services.detectSensitiveRegions = [this](const std::filesystem::path&, const foundation::CancellationToken&) {
            ++m_scans;
            return std::vector<SmartRedactionRegion>{
                {.text = "ada@example.com", .bounds = QRectF(0.1, 0.1, 0.4, 0.08), .kind = Kind::email},
                {.text = "$1,200.00", .bounds = QRectF(0.1, 0.5, 0.2, 0.08), .kind = Kind::amount},
            };
        };
        m_model.reset();
        m_model = std::make_unique<AnnotationEditorModel>(std::move(services));
        m_model->load(capture(600, 400));
    }

    std::unique_ptr<ScreenshotRedactPanel> makePanel() {
        auto panel = std::make_unique<ScreenshotRedactPanel>(
            *m_model, [this] { ++m_actions; }, [this](notch::NotchNotice notice) { m_notices.push_back(notice); },
            ui::InspectorContext{});
        panel->show();
        return panel;
    }

    void finishScan() {
        ASSERT_TRUE(m_poster.waitForPending(1, std::chrono::seconds(10)));
        m_poster.drain();
    }

    std::vector<RedactionKind> coverKinds() const {
        std::vector<RedactionKind> kinds;
        for (const AnnoShape& shape : m_model->engine().document().shapes())
            if (const auto* cover = shape.as<RedactionProps>()) kinds.push_back(cover->kind);
        return kinds;
    }

    std::atomic<int> m_scans = 0;
    int m_actions = 0;
    std::vector<notch::NotchNotice> m_notices;
};

TEST(RedactTextsTest, CountsReadInWords) {
    EXPECT_EQ(redactStatusText(true, true, 3), "Looking for private details\u2026");
    EXPECT_EQ(redactStatusText(false, false, 0), "Ready to look");
    EXPECT_EQ(redactStatusText(false, true, 1), "Found 1 private detail.");
    EXPECT_EQ(redactStatusText(false, true, 3), "Found 3 private details.");
    EXPECT_EQ(redactStatusText(false, true, 0), "Nothing private found.");
    EXPECT_EQ(redactHideTitle(0), "Nothing to hide");
    EXPECT_EQ(redactHideTitle(1), "Hide 1 detail");
    EXPECT_EQ(redactHideTitle(3), "Hide 3 details");
    EXPECT_EQ(redactShowTitle(2), "Show 2 details");
    EXPECT_EQ(redactNoticeTitle(1), "Hid 1 detail");
}

TEST_F(RedactPanelTest, LooksOnShowAndCoversWhatItFound) {
    auto panel = makePanel();
    EXPECT_EQ(panel->statusLabel()->text(), "Looking for private details\u2026");
    EXPECT_TRUE(panel->spinner()->isVisibleTo(panel.get()));
    EXPECT_FALSE(panel->coverButton()->isEnabled()) << "nothing to hide while searching";
    panel->readAgain();  // a second search waits for none
    finishScan();
    EXPECT_EQ(m_scans.load(), 1);

    EXPECT_EQ(panel->statusLabel()->text(), "Found 2 private details.");
    EXPECT_NE(panel->statusLabel()->graphicsEffect(), nullptr) << "cross-fading from the searching text";
    EXPECT_FALSE(panel->spinner()->isVisibleTo(panel.get()));
    EXPECT_TRUE(panel->refreshButton()->isVisibleTo(panel.get()));
    EXPECT_EQ(panel->foundKinds(), (std::vector{Kind::email, Kind::amount}));
    ASSERT_EQ(panel->foundRows().size(), 2u);
    EXPECT_EQ(panel->coverButton()->text(), "Hide 1 detail") << "amounts are not hidden by default";
    EXPECT_TRUE(panel->coverButton()->isEnabled());
    // The Hide button casts its accent shadow below itself; with nothing to hide it casts none.
    const auto pixel = [&](QPoint at) {
        const QImage shot = panel->grab().toImage();
        return shot.pixelColor(panel->coverButton()->mapTo(panel.get(), at) * shot.devicePixelRatio());
    };
    const auto belowButton = [&] { return pixel(QPoint(panel->coverButton()->width() / 2, panel->coverButton()->height() + 3)); };
    const auto blueness = [](const QColor& c) { return c.blueF() - c.redF(); };
    const QColor shaded = belowButton();
    const QColor accent = pixel(QPoint(8, 8));
    panel->switchKind(Kind::email, false);
    EXPECT_EQ(panel->coverButton()->text(), "Nothing to hide");
    EXPECT_FALSE(panel->coverButton()->castsShadow());
    const QColor plain = belowButton();
    panel->switchKind(Kind::email, true);
    EXPECT_TRUE(panel->coverButton()->castsShadow());
    EXPECT_GT(blueness(shaded), blueness(plain) + 0.04)
        << "an accent tint under the button " << shaded.name(QColor::HexArgb).toStdString() << " "
        << plain.name(QColor::HexArgb).toStdString();
    // Reading the picture again, it can't be pressed but keeps its accent look, dimmed.
    panel->readAgain();
    EXPECT_FALSE(panel->coverButton()->isEnabled());
    EXPECT_TRUE(panel->coverButton()->isProminent());
    const QColor dimmed = pixel(QPoint(8, 8));
    EXPECT_GT(blueness(dimmed), 0.2) << dimmed.name(QColor::HexArgb).toStdString();
    EXPECT_LT(blueness(dimmed), blueness(accent) - 0.1) << dimmed.name(QColor::HexArgb).toStdString();
    finishScan();
    EXPECT_TRUE(panel->coverButton()->isEnabled());
    // Kinds with nothing found are faint and show no count; found ones show theirs.
    for (RedactKindRow* row : panel->kindRows()) {
        const bool found = row->kind() == Kind::email || row->kind() == Kind::amount;
        EXPECT_DOUBLE_EQ(row->shownOpacity(), found ? 1.0 : 0.55);
        EXPECT_EQ(row->countLabel()->isVisibleTo(row), found);
    }

    panel->coverButton()->click();
    ASSERT_EQ(m_notices.size(), 1u);
    EXPECT_EQ(m_notices.front().title, "Hid 1 detail");
    EXPECT_EQ(m_notices.front().symbol, "eye.slash");
    EXPECT_EQ(m_notices.front().duration, std::chrono::duration<double>(2.2));
    EXPECT_EQ(panel->coverButton()->buttonKind(), RedactCoverButton::Kind::show);
    EXPECT_EQ(panel->coverButton()->text(), "Show 1 detail");

    // Hiding amounts too rebuilds the covers with them.
    panel->switchKind(Kind::amount, true);
    EXPECT_EQ(coverKinds().size(), 2u);
    EXPECT_EQ(panel->coverButton()->text(), "Show 2 details");
    EXPECT_TRUE(m_model->smartRedactionKinds().contains(Kind::amount));
}

// A crop, or its undo, while a search runs: the new picture is read, not left waiting.
TEST_F(RedactPanelTest, APictureChangedDuringASearchIsReadAgain) {
    auto panel = makePanel();
    const auto settle = [&] {
        ASSERT_TRUE(testing_support::waitUntil(
            [&] {
                m_poster.drain();
                return !m_model->isSmartRedacting();
            },
            std::chrono::seconds(10)));
    };
    for (const bool undo : {false, true}) {
        SCOPED_TRACE(undo ? "undo of the crop" : "crop");
        ASSERT_TRUE(m_model->isSmartRedacting());
        if (undo) {
            m_model->undoCrop();
        } else {
            m_model->beginCrop();
            m_model->setCropRect({0, 0, 1, 0.5});
            m_model->applyCrop();
        }
        EXPECT_EQ(panel->statusLabel()->text(), "Looking for private details\u2026");
        settle();
        EXPECT_TRUE(m_model->hasCurrentSmartRedactionScan());
        EXPECT_EQ(panel->statusLabel()->text(), "Found 2 private details.");
        EXPECT_TRUE(panel->coverButton()->isEnabled());
        if (!undo) panel->readAgain();  // running when the crop is undone
    }
}

TEST_F(RedactPanelTest, CoversFollowTheStyleAndTheDocument) {
    m_model->setSmartRedactionKind(Kind::amount, true);
    auto panel = makePanel();
    finishScan();
    EXPECT_EQ(panel->coverButton()->text(), "Hide 2 details");
    panel->hideCovers();
    ASSERT_EQ(m_notices.size(), 1u);
    EXPECT_EQ(m_notices.front().title, "Hid 2 details");
    EXPECT_EQ(coverKinds(), (std::vector{RedactionKind::blur, RedactionKind::blur}));
    EXPECT_EQ(panel->coverButton()->text(), "Show 2 details");

    panel->pickCover(SmartRedactionCover::pixelate);
    EXPECT_EQ(coverKinds(), (std::vector{RedactionKind::pixelate, RedactionKind::pixelate}));
    EXPECT_EQ(loadCover(m_defaults), SmartRedactionCover::pixelate);
    EXPECT_EQ(panel->styleRow()->chips()->selected(), 1);

    // One cover deleted by hand: one left to show.
    const AnnoShapeID first = m_model->engine().document().shapes().front().id;
    m_model->engine().setSelectedIds({first});
    m_model->deleteSelection();
    EXPECT_EQ(panel->coverButton()->text(), "Show 1 detail");
    panel->showCovers();
    EXPECT_TRUE(coverKinds().empty());
    EXPECT_EQ(panel->coverButton()->text(), "Hide 2 details");

    panel->pickCover(SmartRedactionCover::bar);
    EXPECT_FALSE(panel->strengthSlider()->isEnabled());
    EXPECT_TRUE(coverKinds().empty()) << "with no covers a style is only remembered";
    panel->pickCover(SmartRedactionCover::blur);
    EXPECT_TRUE(panel->strengthSlider()->isEnabled());
    EXPECT_EQ(m_actions, 5);
}

// The Hide button's text changes its digits rolling in, counting up; under reduce motion the new
// count is there at once.
TEST_F(RedactPanelTest, TheHideButtonsCountRollsAsItChanges) {
    foundation::FakeClock clock;
    ui::useMotionClock(&clock);
    const bool reduced = ui::editorReduceMotion();
    for (const bool reduce : {false, true}) {
        SCOPED_TRACE(reduce ? "reduce motion" : "motion");
        ui::setEditorReduceMotion(reduce);
        m_model->setSmartRedactionKind(Kind::amount, false);
        auto panel = makePanel();
        if (!reduce) finishScan();  // the second panel finds the results current
        RedactCoverButton* button = panel->coverButton();
        ui::TextRoll& title = button->title();
        // The count read from the search may still be on its way in.
        clock.advance(1);
        title.tick();
        ASSERT_FALSE(title.isRolling());
        EXPECT_EQ(title.text(), "Hide 1 detail");

        panel->switchKind(Kind::amount, true);
        EXPECT_EQ(button->text(), "Hide 2 details");
        EXPECT_EQ(title.text(), "Hide 2 details");
        if (reduce) {
            EXPECT_FALSE(title.isRolling());
            continue;
        }
        ASSERT_TRUE(title.isRolling());
        EXPECT_EQ(title.progress(), 0);
        clock.advance(0.05);
        title.tick();
        EXPECT_GT(title.progress(), 0);
        EXPECT_LT(title.progress(), 1);
        const QImage rolling = button->grab().toImage();
        clock.advance(1);
        title.tick();
        EXPECT_FALSE(title.isRolling());
        EXPECT_NE(button->grab().toImage(), rolling) << "drawn mid-roll";
    }
    ui::setEditorReduceMotion(reduced);
    ui::useMotionClock(nullptr);
}

}  // namespace
}  // namespace annotation
