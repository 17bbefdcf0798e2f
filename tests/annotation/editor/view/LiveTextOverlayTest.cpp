#include "annotation/editor/view/LiveTextOverlay.h"

#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <gtest/gtest.h>

#include "annotation/editor/AnnotationEditorModel.h"
#include "annotation/editor/ScreenshotLiveText.h"
#include "annotation/editor/view/AnnotationCanvas.h"
#include "annotation/editor/view/AnnotationEditorEnvironment.h"
#include "annotation/editor/view/AnnotationEditorWindow.h"
#include "annotation/editor/view/LiveTextBar.h"
#include "capture/CaptureTextFeedbackPresenter.h"
#include "capture/TextReadingOrder.h"
#include "library/ScreenshotExport.h"
#include "library/ScreenshotHistoryStore.h"
#include "platform/Defaults.h"
#include "platform/fake/FakeMainThreadPoster.h"
#include "platform/fake/FakeMovieReader.h"
#include "platform/fake/FakePasteboard.h"
#include "platform/fake/FakeWorkspace.h"
#include "platform/linux/QtImageCodec.h"
#include "preview/CloudUploadLink.h"
#include "support/QtTestApplication.h"
#include "support/TempStorage.h"
#include "foundation/Clock.h"
#include "ui/Motion.h"
#include "ui/widgets/AppearTransition.h"
#include "ui/widgets/EditorChrome.h"
#include "ui/widgets/EditorWindowCount.h"

#include "AnnotationEditorWindowFixture.h"

namespace annotation {
namespace {

namespace fs = std::filesystem;

TEST(LiveTextOverlayGeometry, MarksAtHalfSize) {
    const LiveTextViewScale scale{QRectF(10, 20, 500, 300), QSizeF(1000, 600)};
    EXPECT_EQ(scale.scale(), 0.5);
    const QRectF mark = lineMarkRect(scale.viewRect(QRectF(40, 60, 100, 20)));
    EXPECT_EQ(mark, QRectF(10 + 18, 20 + 28.5, 54, 13));
    EXPECT_NEAR(lineMarkRadius(mark), 2.86, 1e-9);
    EXPECT_EQ(lineMarkRadius(lineMarkRect(QRectF(0, 0, 50, 30))), 4);
    EXPECT_EQ(scale.imagePoint({30, 50}), QPointF(40, 60));
    EXPECT_EQ(scale.slop(), 8);
    EXPECT_EQ((LiveTextViewScale{QRectF(0, 0, 10, 10), QSizeF()}).scale(), 1);

    EXPECT_EQ(linkUnderline(QRectF(0, 0, 80, 10)).height(), 1);
    EXPECT_EQ(linkUnderline(QRectF(0, 0, 80, 40)), QRectF(0, 40.5, 80, 2));
}

TEST(LiveTextOverlayGeometry, TitlesOfTheBarAndTheLinkMenus) {
    EXPECT_EQ(copyTitle(0), "Copy Text");
    EXPECT_EQ(copyTitle(1), "Copy Text (1 line)");
    EXPECT_EQ(copyTitle(12), "Copy Text (12 lines)");
    using Kind = LiveTextLink::Kind;
    using Titles = std::pair<std::string_view, std::string_view>;
    EXPECT_EQ(linkMenuTitles(Kind::link), Titles("Open Link", "Copy Link"));
    EXPECT_EQ(linkMenuTitles(Kind::email), Titles("New Email", "Copy Email Address"));
    EXPECT_EQ(linkMenuTitles(Kind::phone), Titles("Call", "Copy Phone Number"));
}

// An editor window whose Live Text reads three scripted lines, copies through a fake clipboard
// and reports its notices as the text capture words them.
class LiveTextWindowTest : public AnnotationEditorWindowTest {
protected:
    void adjustServices(AnnotationEditorServices& services) override {
        services.liveText.readLines = [](const fs::path&, const foundation::CancellationToken&) {
            return std::vector<LiveTextLine>{{0, "First line", QRectF(20, 20, 200, 20), {}},
                                             {1, "Second line", QRectF(20, 60, 200, 20), {}},
                                             {2, "Third line", QRectF(20, 100, 200, 20), {}}};
        };
        services.liveText.pasteboard = &m_pasteboard;
        services.liveText.readingOrderText = [](const std::vector<std::pair<std::string, QRectF>>& pieces) {
            std::vector<capture::TextReadingOrder::Fragment> fragments;
            for (const auto& [text, rect] : pieces) fragments.push_back({text, rect});
            return capture::TextReadingOrder::text(fragments);
        };
        services.liveText.showCopied = [this](const std::string& text) {
            m_copiedNotices.push_back(capture::CaptureTextFeedbackPresenter::copiedNotice(text).title);
        };
    }

    AnnotationEditorWindow& openWithLiveText() {
        m_window = new AnnotationEditorWindow(*m_environment, capture());
        m_window->resize(900, 700);
        m_window->show();
        QApplication::setActiveWindow(m_window);
        m_window->model().startLiveText();
        EXPECT_TRUE(drainUntil([&] { return !m_window->model().liveText().isReading(); }));
        return *m_window;
    }

    void mouse(QWidget* target, QEvent::Type type, QPointF at, Qt::KeyboardModifiers modifiers = {}) {
        QMouseEvent event(type, at, target->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, modifiers);
        QApplication::sendEvent(target, &event);
    }

    std::vector<std::string> m_copiedNotices;
};

TEST_F(LiveTextWindowTest, ABandOverThreeLinesAndCtrlCCopyThem) {
    AnnotationEditorWindow& window = openWithLiveText();
    auto* overlay = window.canvas().findChild<LiveTextOverlay*>();
    ASSERT_NE(overlay, nullptr);
    ASSERT_TRUE(overlay->isVisible());
    EXPECT_EQ(overlay->size(), window.canvas().size());
    const LiveTextViewScale& scale = overlay->viewScale();
    const auto view = [&](double x, double y) { return scale.viewRect(QRectF(x, y, 0, 0)).topLeft(); };

    // A press that moves less than 3 points picks what the press picked and draws no band.
    mouse(overlay, QEvent::MouseButtonPress, view(30, 30));
    mouse(overlay, QEvent::MouseMove, view(30, 30) + QPointF(2.9, 0));
    EXPECT_FALSE(window.model().liveText().band());
    mouse(overlay, QEvent::MouseButtonRelease, view(30, 30) + QPointF(2.9, 0));
    EXPECT_EQ(window.model().liveText().selection(), std::set<int>{0});

    // From empty space over all three lines.
    mouse(overlay, QEvent::MouseButtonPress, view(300, 5));
    mouse(overlay, QEvent::MouseMove, view(100, 110));
    EXPECT_TRUE(window.model().liveText().band());
    mouse(overlay, QEvent::MouseButtonRelease, view(100, 110));
    EXPECT_EQ(window.model().liveText().selection(), (std::set<int>{0, 1, 2}));
    EXPECT_FALSE(window.model().liveText().band());
    // KC_LIVETEXT_SHOT: a file path to keep a picture of the window with the picked lines.
    if (const QByteArray shot = qgetenv("KC_LIVETEXT_SHOT"); !shot.isEmpty()) {
        window.grab().save(QString::fromLocal8Bit(shot));
    }

    LiveTextBar bar(window.model().liveText());
    EXPECT_EQ(bar.state(), LiveTextBar::State::showing);
    EXPECT_EQ(bar.copyButton()->text(), QStringLiteral("Copy Text (3 lines)"));

    QKeyEvent copy(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier, QStringLiteral("c"));
    QApplication::sendEvent(&window.canvas(), &copy);
    ASSERT_FALSE(m_pasteboard.textWrites().empty());
    EXPECT_EQ(m_pasteboard.textWrites().back(), "First line\nSecond line\nThird line");
    EXPECT_EQ(m_copiedNotices, std::vector<std::string>{"Copied 3 lines"});

    // Escape leaves Live Text and the overlay goes.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&window.canvas(), &escape);
    EXPECT_FALSE(window.model().liveText().isActive());
    EXPECT_TRUE(testing_support::processEventsUntil([&] { return !overlay->isVisible(); }));
}

// The marks of newly read lines fade in on a 0.18 s ease-out, and the overlay fades out with
// Live Text, letting clicks through meanwhile; under reduce motion both happen at once.
TEST_F(LiveTextWindowTest, MarksFadeInAndTheOverlayFadesWithLiveText) {
    foundation::FakeClock clock;
    ui::useMotionClock(&clock);
    AnnotationEditorWindow& window = openWithLiveText();
    auto* overlay = window.canvas().findChild<LiveTextOverlay*>();
    ASSERT_NE(overlay, nullptr);
    const auto step = [&](double seconds) {
        clock.advance(seconds);
        overlay->marksFade()->tick();
        overlay->transition()->tick();
    };
    EXPECT_EQ(overlay->marksOpacity(), 0) << "the lines just arrived";
    step(0.09);
    EXPECT_GT(overlay->marksOpacity(), 0.5) << "an ease-out is past half way at half time";
    EXPECT_LT(overlay->marksOpacity(), 1);
    step(0.1);
    EXPECT_EQ(overlay->marksOpacity(), 1);

    window.model().liveText().reset();
    EXPECT_FALSE(overlay->transition()->isShown());
    EXPECT_TRUE(overlay->isVisible()) << "still fading out";
    EXPECT_TRUE(overlay->testAttribute(Qt::WA_TransparentForMouseEvents));
    for (int i = 0; i < 200 && overlay->isVisible(); ++i) step(0.01);
    EXPECT_FALSE(overlay->isVisible());

    ui::setEditorReduceMotion(true);
    window.model().startLiveText();
    EXPECT_TRUE(drainUntil([&] { return !window.model().liveText().isReading(); }));
    EXPECT_TRUE(overlay->isVisible());
    EXPECT_FALSE(overlay->transition()->isMoving());
    EXPECT_EQ(overlay->marksOpacity(), 1);
    ui::setEditorReduceMotion(false);
    delete m_window.data();
    ui::useMotionClock(nullptr);
}

TEST(LiveTextBarTest, FollowsReadingAndEmptyStates) {
    testing_support::ensureApplication();
    platform::FakeMainThreadPoster poster;
    ScreenshotLiveText liveText({}, poster);
    LiveTextBar bar(liveText);
    liveText.activate();
    liveText.read(fs::path("/nowhere/LiveTextBarTest.png"));
    EXPECT_EQ(bar.state(), LiveTextBar::State::reading);
    ASSERT_TRUE(poster.waitForPending(1, std::chrono::seconds(20)));
    poster.drain();
    EXPECT_EQ(bar.state(), LiveTextBar::State::empty);
    EXPECT_EQ(bar.copyButton()->text(), QStringLiteral("Copy Text"));
    EXPECT_FALSE(bar.copyButton()->isEnabled());
}

}  // namespace
}  // namespace annotation
