#include "capture/view/CaptureOverlayController.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "capture/OwnWindowHider.h"
#include "capture/view/CaptureOverlayCanvas.h"
#include "capture/view/CaptureOverlayPanel.h"
#include "capture/RememberedAreas.h"
#include "foundation/Clock.h"
#include "platform/Defaults.h"
#include "settings/Settings.h"
#include "platform/fake/FakeScreenSource.h"
#include "support/QtTestApplication.h"
#include "capture/TwoTestDisplays.h"

namespace capture {
namespace {

constexpr std::uint32_t kEditorWindow = 501;

// Two displays side by side, the right one at scale 2, with one window on the right one.
class OverlayFixture : public testing::Test {
public:
    OverlayFixture() {
        testing_support::ensureApplication();
        source.setDisplays({
            platform::Screen{kLeft, "DP-1", {0, 0, 800, 600}, {0, 0, 800, 600}, 1, 0},
            platform::Screen{kRight, "DP-2", {800, 0, 640, 480}, {800, 0, 640, 480}, 2, 0},
        });
        platform::ShareableWindow editor;
        editor.info = {kEditorWindow, 999, "notes", QRectF(850, 50, 300, 200), 0, 1};
        editor.ownerName = "Editor";
        source.setWindows({editor});
    }

    std::unique_ptr<CaptureOverlayController> makeController() {
        OverlayServices services{source, defaults, clock};
        services.pointerLocation = [this] { return pointer; };
        services.keyboardModifiers = [] { return Qt::KeyboardModifiers(); };
        services.previews.startCameraPreview = [this](const std::string& device, auto) {
            calls.push_back("camera start " + device);
        };
        services.previews.stopCameraPreview = [this] { calls.push_back("camera stop"); };
        services.previews.startMicrophonePreview = [this](const std::optional<std::string>& id) {
            calls.push_back("mic start " + id.value_or(""));
        };
        services.previews.stopMicrophonePreview = [this] { calls.push_back("mic stop"); };
        services.previews.updateCameraPlacement = [this](std::optional<CameraPlacement> p) {
            placement = p;
        };
        services.previews.latestCameraFrame = [this] { return cameraFrame; };
        return std::make_unique<CaptureOverlayController>(std::move(services));
    }

    void start(std::optional<CaptureAction> preset = std::nullopt) {
        overlay->run(preset, [this](std::optional<CaptureRequest> r) { results.push_back(r); });
    }

    void key(int qtKey, QEvent::Type type = QEvent::KeyPress) {
        auto* panel = overlay->grabbingPanel();
        ASSERT_NE(panel, nullptr);
        QKeyEvent event(type, qtKey, Qt::NoModifier);
        QCoreApplication::sendEvent(panel, &event);
    }

    // Mouse input as the canvas under the grab receives it: global positions.
    void mouse(QEvent::Type type, QPointF global, Qt::MouseButton button = Qt::LeftButton) {
        auto* panel = overlay->grabbingPanel();
        ASSERT_NE(panel, nullptr);
        auto& canvas = panel->canvas();
        const Qt::MouseButtons held = type == QEvent::MouseButtonPress
                                          ? Qt::MouseButtons(button)
                                          : (type == QEvent::MouseMove ? m_held : Qt::NoButton);
        if (type == QEvent::MouseButtonPress) m_held = button;
        if (type == QEvent::MouseButtonRelease) m_held = Qt::NoButton;
        QMouseEvent event(type, canvas.mapFromGlobal(global), global,
                          type == QEvent::MouseMove ? Qt::NoButton : button, held, Qt::NoModifier);
        QCoreApplication::sendEvent(&canvas, &event);
    }

    void drag(QPointF from, QPointF to) {
        mouse(QEvent::MouseButtonPress, from);
        mouse(QEvent::MouseMove, (from + to) / 2);
        mouse(QEvent::MouseMove, to);
        mouse(QEvent::MouseButtonRelease, to);
    }

    void click(QPointF at) {
        mouse(QEvent::MouseButtonPress, at);
        mouse(QEvent::MouseButtonRelease, at);
    }

    Qt::MouseButtons m_held;

    bool grabsReleased() const {
        return QWidget::keyboardGrabber() == nullptr && QWidget::mouseGrabber() == nullptr &&
               overlay->grabbingPanel() == nullptr;
    }

    platform::FakeScreenSource source;
    platform::Defaults defaults;
    foundation::FakeClock clock;
    QPointF pointer{900, 300};
    std::vector<std::string> calls;
    std::optional<CameraPlacement> placement;
    QImage cameraFrame;
    std::vector<std::optional<CaptureRequest>> results;
    std::unique_ptr<CaptureOverlayController> overlay = makeController();
};

TEST_F(OverlayFixture, SetupGrabsEveryDisplayThenCoversEachWithAPanel) {
    start();
    EXPECT_TRUE(overlay->isActive());
    ASSERT_EQ(source.grabs().size(), 2u);
    EXPECT_EQ(source.grabs()[0].displayID, kLeft);
    EXPECT_EQ(source.grabs()[1].displayID, kRight);
    ASSERT_EQ(overlay->panels().size(), 2u);
    EXPECT_EQ(overlay->panel(kRight)->geometry(), QRect(800, 0, 640, 480));
    EXPECT_TRUE(overlay->panel(kLeft)->isVisible());
    // The keys and the pointer go to the panel of the display under the pointer.
    EXPECT_EQ(overlay->grabbingPanel(), overlay->panel(kRight));
    EXPECT_EQ(QWidget::keyboardGrabber(), overlay->panel(kRight));
    EXPECT_EQ(QWidget::mouseGrabber(), &overlay->panel(kRight)->canvas());
    ASSERT_NE(overlay->snapshot(kRight), nullptr);
    EXPECT_EQ(overlay->snapshot(kRight)->scale, 2);
    EXPECT_EQ(overlay->snapshot(kRight)->image.size(), QSize(1280, 960));
}

// The frozen pictures are taken with the program's own windows (the notch with a notice, the
// cards) off the screen, display by display, so the overlay never shows them under its bars.
TEST_F(OverlayFixture, FrozenPicturesAreTakenWithTheProgramsOwnWindowsAway) {
    class Hider final : public OwnWindowHider {
    public:
        explicit Hider(const platform::FakeScreenSource& source) : m_source(source) {}
        void hide(const QRectF& grabbed) override {
            events.push_back("hide " + std::to_string(grabbed.x()) + "@" +
                             std::to_string(m_source.grabs().size()));
        }
        void show() override { events.push_back("show@" + std::to_string(m_source.grabs().size())); }
        std::vector<std::string> events;

    private:
        const platform::FakeScreenSource& m_source;
    } hider(source);
    overlay.reset();
    OverlayServices services{source, defaults, clock};
    services.pointerLocation = [this] { return pointer; };
    services.keyboardModifiers = [] { return Qt::KeyboardModifiers(); };
    services.ownWindows = &hider;
    overlay = std::make_unique<CaptureOverlayController>(std::move(services));
    start();
    EXPECT_EQ(hider.events, (std::vector<std::string>{"hide 0.000000@0", "show@1",
                                                      "hide 800.000000@1", "show@2"}));
    overlay->finish(std::nullopt);
    overlay.reset();
}

TEST_F(OverlayFixture, GrabFollowsThePointerAcrossDisplays) {
    start();
    mouse(QEvent::MouseMove, {100, 100});
    EXPECT_EQ(overlay->pointerDisplayID(), kLeft);
    EXPECT_EQ(QWidget::keyboardGrabber(), overlay->panel(kLeft));
    EXPECT_EQ(overlay->pointer(), QPointF(100, 100));
    mouse(QEvent::MouseMove, {1000, 100});
    EXPECT_EQ(QWidget::keyboardGrabber(), overlay->panel(kRight));
    EXPECT_EQ(overlay->pointer(), QPointF(200, 100));
}

TEST_F(OverlayFixture, DragThenReturnGivesAnAreaRequestOnTheDraggedDisplay) {
    start();
    drag({1000, 100}, {1100, 180});
    EXPECT_EQ(overlay->phase(), Phase::adjusting);
    EXPECT_TRUE(results.empty());
    key(Qt::Key_Return);

    ASSERT_EQ(results.size(), 1u);
    ASSERT_TRUE(results[0]);
    const CaptureRequest expected{CaptureAction::screenshot,
                                  CaptureRequest::Target::area({200, 100, 100, 80}), kRight, 0};
    EXPECT_EQ(*results[0], expected);
    EXPECT_FALSE(overlay->isActive());
    EXPECT_TRUE(overlay->panels().empty());
    EXPECT_TRUE(grabsReleased());
    // The area is remembered for its display and offered again on the next run.
    start();
    EXPECT_EQ(overlay->rememberedAreas().at(kRight), QRectF(200, 100, 100, 80));
}

TEST_F(OverlayFixture, ADragPastTheEdgeStopsAtItsOwnDisplay) {
    start();
    drag({700, 500}, {900, 700});
    overlay->confirm();
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0]->displayID, kLeft);
    EXPECT_TRUE(sameRect(results[0]->target.rect, {700, 500, 100, 100}));
}

TEST_F(OverlayFixture, ClickOnAWindowPicksIt) {
    struct Case {
        const char* name;
        CaptureAction action;
        CaptureRequest::Target target;
    };
    // A scrolling capture takes the window's frame on its display, not the window.
    const Case cases[] = {
        {"gif", CaptureAction::gif, CaptureRequest::Target::window(kEditorWindow)},
        {"text", CaptureAction::text, CaptureRequest::Target::window(kEditorWindow)},
        {"scroll", CaptureAction::scroll, CaptureRequest::Target::area({50, 50, 300, 200})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        results.clear();
        start();
        mouse(QEvent::MouseMove, {900, 100});
        ASSERT_TRUE(overlay->hover());
        EXPECT_EQ(overlay->hover()->window.ownerName, "Editor");
        click({900, 100});
        EXPECT_EQ(overlay->picked().kind, Picked::Kind::window);
        overlay->perform(c.action);
        ASSERT_EQ(results.size(), 1u);
        EXPECT_EQ(results[0]->target, c.target);
        EXPECT_EQ(results[0]->displayID, kRight);
    }
    // The scroll request carried an area, and an area is remembered.
    EXPECT_TRUE(defaults.object(settings::captureLastAreas.key));
}

TEST_F(OverlayFixture, WindowAndDisplayRequestsLeaveRememberedAreasAlone) {
    start();
    click({900, 100});
    overlay->perform(CaptureAction::screenshot);
    start();
    key(Qt::Key_F);
    overlay->confirm();
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0]->target, CaptureRequest::Target::window(kEditorWindow));
    EXPECT_EQ(results[1]->target, CaptureRequest::Target::display());
    EXPECT_FALSE(defaults.object(settings::captureLastAreas.key));
}

TEST_F(OverlayFixture, EscapeStepsBackFromRecordSetupThenCancels) {
    defaults.setString(settings::recordingCameraDevice.key, "cam-1");
    defaults.setString(settings::recordingMicrophoneDevice.key, "mic-1");
    start();
    // Started below the pick bar, which hangs from the top edge and takes the presses on it.
    drag({810, 100}, {1210, 480});
    key(Qt::Key_R);
    EXPECT_EQ(overlay->barStep(), BarStep::recordSetup);
    EXPECT_EQ(calls, (std::vector<std::string>{"camera start cam-1", "mic start mic-1"}));
    ASSERT_TRUE(placement);  // 400 × 380: the bubble fits
    EXPECT_EQ(placement->displayID, kRight);

    calls.clear();
    key(Qt::Key_Escape);
    EXPECT_TRUE(overlay->isActive());
    EXPECT_EQ(overlay->barStep(), BarStep::actions);
    EXPECT_EQ(overlay->selection(), QRectF(10, 100, 400, 380));
    EXPECT_EQ(calls, (std::vector<std::string>{"camera stop", "mic stop"}));
    EXPECT_FALSE(placement);

    key(Qt::Key_Escape);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_FALSE(results[0]);
    EXPECT_TRUE(grabsReleased());
    EXPECT_FALSE(defaults.object(settings::captureLastAreas.key));
}

// The record setup step shows the live camera inside the selection; Escape back to the
// actions step takes it off the canvas at once.
TEST_F(OverlayFixture, EscapeFromRecordSetupTakesTheCameraOffTheCanvas) {
    defaults.setString(settings::recordingCameraDevice.key, "cam-1");
    cameraFrame = QImage(64, 48, QImage::Format_RGB32);
    cameraFrame.fill(Qt::green);
    start();
    drag({810, 100}, {1210, 480});
    key(Qt::Key_R);
    ASSERT_EQ(overlay->barStep(), BarStep::recordSetup);
    const auto bubble = cameraBubbleRect(overlay->selection());
    ASSERT_TRUE(bubble);
    const auto centreColour = [&] {
        const QImage shown = overlay->panel(kRight)->canvas().grab().toImage();
        return shown.pixelColor((bubble->center() * shown.devicePixelRatio()).toPoint());
    };
    EXPECT_EQ(centreColour(), QColor(Qt::green));

    key(Qt::Key_Escape);
    ASSERT_EQ(overlay->barStep(), BarStep::actions);
    EXPECT_NE(centreColour(), QColor(Qt::green));
    overlay->finish(std::nullopt);
}

TEST_F(OverlayFixture, ARecordingRequestKeepsTheCameraRunningForTheRecorder) {
    defaults.setString(settings::recordingCameraDevice.key, "cam-1");
    start();
    // Started below the pick bar, which hangs from the top edge and takes the presses on it.
    drag({810, 100}, {1210, 480});
    overlay->perform(CaptureAction::record);
    calls.clear();
    key(Qt::Key_Return);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0]->action, CaptureAction::record);
    EXPECT_EQ(calls, (std::vector<std::string>{"mic stop"}));
}

TEST_F(OverlayFixture, EveryWayOutReleasesTheGrabsAndAnswersOnce) {
    struct Case {
        const char* name;
        std::function<void(OverlayFixture&)> leave;
        bool answersRequest;
    };
    const Case cases[] = {
        {"escape", [](OverlayFixture& f) { f.key(Qt::Key_Escape); }, false},
        {"right click",
         [](OverlayFixture& f) {
             f.mouse(QEvent::MouseButtonPress, {100, 100}, Qt::RightButton);
         },
         false},
        {"programmatic cancel", [](OverlayFixture& f) { f.overlay->finish(std::nullopt); }, false},
        {"ctrl+period",
         [](OverlayFixture& f) {
             QKeyEvent event(QEvent::KeyPress, Qt::Key_Period, Qt::ControlModifier);
             QCoreApplication::sendEvent(f.overlay->grabbingPanel(), &event);
         },
         false},
        {"input watchdog", [](OverlayFixture& f) { f.clock.advance(130); }, false},
        {"request",
         [](OverlayFixture& f) {
             f.key(Qt::Key_F);
             f.key(Qt::Key_Return);
         },
         true},
        {"controller destroyed", [](OverlayFixture& f) { f.overlay.reset(); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        results.clear();
        if (!overlay) overlay = makeController();
        start();
        ASSERT_NE(QWidget::keyboardGrabber(), nullptr);
        c.leave(*this);
        ASSERT_EQ(results.size(), 1u);
        EXPECT_EQ(results[0].has_value(), c.answersRequest);
        EXPECT_EQ(QWidget::keyboardGrabber(), nullptr);
        EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
        if (overlay) {
            EXPECT_TRUE(overlay->panels().empty());
            // A late cancel after the answer is ignored.
            overlay->finish(std::nullopt);
            EXPECT_EQ(results.size(), 1u);
        }
    }
}

TEST_F(OverlayFixture, WatchdogWaitsWhileInputArrives) {
    start();
    for (int i = 0; i < 5; ++i) {
        clock.advance(50);
        mouse(QEvent::MouseMove, {100.0 + i, 100});
    }
    EXPECT_TRUE(overlay->isActive());
    clock.advance(CaptureOverlayController::kInputWatchdogSeconds + 10);
    EXPECT_FALSE(overlay->isActive());
    EXPECT_EQ(clock.pendingCount(), 0);
}

TEST_F(OverlayFixture, ASecondRunWhileActiveGetsNothingAndLeavesTheFirstAlone) {
    start();
    drag({100, 100}, {300, 300});
    std::vector<std::optional<CaptureRequest>> second;
    overlay->run(std::nullopt, [&](auto r) { second.push_back(r); });
    ASSERT_EQ(second.size(), 1u);
    EXPECT_FALSE(second[0]);
    EXPECT_EQ(overlay->phase(), Phase::adjusting);
    EXPECT_TRUE(results.empty());
}

TEST_F(OverlayFixture, ANewRunStartsFresh) {
    defaults.setString(settings::captureAspectLock.key, "square");
    start();
    overlay->setDelaySeconds(5);
    drag({100, 100}, {300, 300});
    overlay->perform(CaptureAction::record);
    overlay->finish(std::nullopt);

    defaults.setString(settings::captureAspectLock.key, "widescreen");
    start();
    EXPECT_EQ(overlay->barStep(), BarStep::actions);
    EXPECT_EQ(overlay->delaySeconds(), 0);
    EXPECT_EQ(overlay->phase(), Phase::idle);
    EXPECT_EQ(overlay->pickMode(), PickMode::area);
    EXPECT_EQ(overlay->aspectLock(), AspectLock::widescreen);
}

TEST_F(OverlayFixture, PresetPerformsOnTheFirstCommit) {
    start(CaptureAction::text);
    key(Qt::Key_F);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0]->action, CaptureAction::text);
    EXPECT_EQ(results[0]->target, CaptureRequest::Target::display());

    // A record preset opens the setup step instead of answering.
    start(CaptureAction::record);
    drag({100, 100}, {300, 300});
    EXPECT_EQ(results.size(), 1u);
    EXPECT_EQ(overlay->barStep(), BarStep::recordSetup);
}

TEST_F(OverlayFixture, DelayReachesOnlyTimedActions) {
    const std::pair<CaptureAction, std::int64_t> cases[] = {
        {CaptureAction::screenshot, 3}, {CaptureAction::gif, 3}, {CaptureAction::scroll, 0},
        {CaptureAction::text, 0},
    };
    for (const auto& [action, delay] : cases) {
        SCOPED_TRACE(std::string(rawValue(action)));
        results.clear();
        start();
        overlay->setDelaySeconds(3);
        drag({100, 100}, {300, 300});
        overlay->perform(action);
        ASSERT_EQ(results.size(), 1u);
        EXPECT_EQ(results[0]->delaySeconds, delay);
    }
}

TEST_F(OverlayFixture, PerformDoesNothingBeforeASelectionExists) {
    start();
    overlay->perform(CaptureAction::screenshot);
    mouse(QEvent::MouseButtonPress, {100, 100});
    mouse(QEvent::MouseMove, {200, 200});
    EXPECT_EQ(overlay->phase(), Phase::dragging);
    overlay->perform(CaptureAction::screenshot);
    overlay->confirm();
    EXPECT_TRUE(results.empty());
    EXPECT_TRUE(overlay->isActive());
}

TEST_F(OverlayFixture, ReturnWhileIdleRestoresTheRememberedArea) {
    defaults.set(settings::captureLastAreas.key, platform::Defaults::Value{{"00000016", "{{10, 20}, {30, 40}}"}});
    start();
    key(Qt::Key_Return);
    EXPECT_EQ(overlay->phase(), Phase::adjusting);
    EXPECT_EQ(overlay->selection(), QRectF(10, 20, 30, 40));
    EXPECT_EQ(overlay->selectionDisplayID(), kRight);
}

TEST_F(OverlayFixture, LoweringForAPromptGivesTheGrabsBack) {
    bool granted = false;
    std::function<void(bool)> answer;
    overlay.reset();
    auto services = OverlayServices{source, defaults, clock};
    services.pointerLocation = [this] { return pointer; };
    services.previews.isAccessAuthorized = [](MediaKind) { return false; };
    services.previews.requestAccess = [&](MediaKind, std::function<void(bool)> done) {
        answer = std::move(done);
    };
    overlay = std::make_unique<CaptureOverlayController>(std::move(services));
    start();
    overlay->ensureMediaAccess(MediaKind::microphone, [&](bool ok) { granted = ok; });
    EXPECT_TRUE(overlay->isLowered());
    EXPECT_EQ(QWidget::keyboardGrabber(), nullptr);
    ASSERT_TRUE(answer);
    answer(true);
    EXPECT_TRUE(granted);
    EXPECT_FALSE(overlay->isLowered());
    EXPECT_EQ(QWidget::keyboardGrabber(), overlay->panel(kRight));
    overlay->finish(std::nullopt);
}

TEST(CameraBubble, SitsTowardsTheBottomRightOfTheSelection) {
    struct Case {
        const char* name;
        QRectF selection;
        std::optional<QRectF> bubble;
    };
    const Case cases[] = {
        {"large", {0, 0, 1000, 600}, QRectF(760, 392, 200, 200)},
        {"held by the margin", {0, 0, 200, 200}, QRectF(124, 124, 68, 68)},
        {"minimum side", {0, 0, 150, 150}, QRectF(78, 78, 64, 64)},
        {"too narrow", {0, 0, 90, 400}, std::nullopt},
        {"offset selection", {100, 50, 1000, 600}, QRectF(860, 442, 200, 200)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto bubble = cameraBubbleRect(c.selection);
        ASSERT_EQ(bubble.has_value(), c.bubble.has_value());
        if (bubble) {
            EXPECT_TRUE(sameRect(*bubble, *c.bubble)) << bubble->x() << "," << bubble->y();
        }
    }
}

}  // namespace
}  // namespace capture
