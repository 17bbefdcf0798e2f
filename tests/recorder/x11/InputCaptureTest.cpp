#include <gtest/gtest.h>

#include "support/QtTestApplication.h"

#include <QTimer>
#include <algorithm>

#include "foundation/Clock.h"
#include "platform/QtScheduler.h"
#include "platform/linux/X11CursorSource.h"
#include "platform/linux/XInputMonitor.h"
#include "recorder/PointerActivityRecorder.h"
#include "recorder/RecordingKeystrokeRecorder.h"
#include "recorder/RecordingSession.h"
#include "support/X11OtherApplication.h"  // Xlib: last

#include <X11/cursorfont.h>

namespace recorder {
namespace {

// A recording of the whole test desktop, fed with video frames 30 times a second, while XTest
// moves, clicks and types over another application's window that shows its own cursor. What
// comes out is the "input.json" the finished recording would store.
class InputCaptureTest : public testing::Test {
protected:
    void SetUp() override {
        testing_support::ensureApplication();
        ASSERT_TRUE(m_other.isUp()) << "no X server: these tests need one";
        m_display = XOpenDisplay(nullptr);
        ASSERT_NE(m_display, nullptr);
        // The other application's window has a crosshair; the desktop around it the arrow.
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(m_display, &focus, &revert);
        m_crosshair = XCreateFontCursor(m_display, XC_crosshair);
        XDefineCursor(m_display, focus, m_crosshair);
        XSync(m_display, 0);
        const int screen = DefaultScreen(m_display);
        m_screen = QRectF(0, 0, DisplayWidth(m_display, screen), DisplayHeight(m_display, screen));
    }
    void TearDown() override {
        if (!m_display) return;
        XFreeCursor(m_display, m_crosshair);
        XCloseDisplay(m_display);
    }

    void moveTo(int x, int y) {
        XTestFakeMotionEvent(m_display, -1, x, y, 0);
        XSync(m_display, 0);
    }
    void click() {
        XTestFakeButtonEvent(m_display, 1, 1, 0);
        XTestFakeButtonEvent(m_display, 1, 0, 0);
        XSync(m_display, 0);
    }
    void key(KeySym keysym, bool down) {
        XTestFakeKeyEvent(m_display, XKeysymToKeycode(m_display, keysym), down, 0);
        XSync(m_display, 0);
    }
    void tap(KeySym keysym) {
        key(keysym, true);
        key(keysym, false);
    }
    // Lets the recorders see what was done: input arrives through the event loop.
    void settle(const std::function<bool()>& seen, const char* what) {
        ASSERT_TRUE(testing_support::processEventsUntil(seen, std::chrono::seconds(10))) << what;
    }

    testing_support::X11OtherApplication m_other;
    Display* m_display = nullptr;
    Cursor m_crosshair = 0;
    QRectF m_screen;
};

// What the sampler reads where the server has no XInput 2: the place and the buttons held.
TEST_F(InputCaptureTest, TheCursorSourceReadsThePlaceAndTheButtonsHeld) {
    platform::X11CursorSource cursor;
    moveTo(300, 200);
    XTestFakeButtonEvent(m_display, 1, 1, 0);
    XTestFakeButtonEvent(m_display, 3, 1, 0);
    XSync(m_display, 0);
    auto state = cursor.pointerState();
    ASSERT_TRUE(state);
    EXPECT_EQ(state->location, QPointF(300, 200));
    EXPECT_EQ(state->buttons, platform::kPointerButtonPrimary | platform::kPointerButtonSecondary);
    XTestFakeButtonEvent(m_display, 3, 0, 0);
    XTestFakeButtonEvent(m_display, 1, 0, 0);
    XSync(m_display, 0);
    state = cursor.pointerState();
    ASSERT_TRUE(state);
    EXPECT_EQ(state->buttons, 0u);
}

TEST_F(InputCaptureTest, RecordsTravelClicksCaptionsAndCursorPictures) {
    foundation::SystemClock clock;
    platform::QtScheduler scheduler;
    platform::XInputMonitor input;
    platform::X11CursorSource cursor;
    PointerActivityRecorder pointer(input, cursor, clock, scheduler);
    RecordingKeystrokeRecorder keys(input, clock);

    int pointerEvents = 0;
    int keyEvents = 0;
    QObject::connect(&input, &platform::InputMonitor::pointerActivity, [&] { ++pointerEvents; });
    QObject::connect(&input, &platform::InputMonitor::keyActivity, [&] { ++keyEvents; });

    moveTo(5, 5);  // outside the other window: the arrow
    const RecordingInputMapping mapping{m_screen, static_cast<std::int64_t>(m_screen.width()),
                                        static_cast<std::int64_t>(m_screen.height())};
    pointer.start(mapping, false);
    keys.start();
    const double videoStart = clock.uptime();
    QTimer frames;
    int framesNoted = 0;
    QObject::connect(&frames, &QTimer::timeout, [&] {
        pointer.noteVideoFrame({clock.uptime()});
        ++framesNoted;
    });
    frames.start(33);
    pointer.noteVideoFrame({videoStart});

    moveTo(100, 100);  // over the other window: the crosshair
    settle([&] { return pointerEvents >= 1; }, "the move was not seen");
    // The cursor is polled 30 times a second: a few frames later the crosshair is in.
    const int framesAtMove = framesNoted;
    settle([&] { return framesNoted >= framesAtMove + 4; }, "the frames stopped");
    const int clicksBefore = pointerEvents;
    click();
    moveTo(200, 150);
    click();
    settle([&] { return pointerEvents >= clicksBefore + 5; }, "the clicks were not seen");
    for (KeySym k : {XK_w, XK_o, XK_r, XK_d}) tap(k);
    key(XK_Control_L, true);
    tap(XK_c);
    key(XK_Control_L, false);
    tap(XK_Return);
    settle([&] { return keyEvents >= 7; }, "the keys were not seen");
    moveTo(5, 5);  // back to the arrow, seen by the cursor poll within a few frames
    const int framesSoFar = framesNoted;
    settle([&] { return framesNoted >= framesSoFar + 5; }, "the frames stopped");

    frames.stop();
    pointer.stop();
    keys.stop();
    const double duration = clock.uptime() - videoStart;
    PointerCaptureFile file = pointer.captureFile(videoStart, duration);
    auto [captions, presses] = keys.events(videoStart, duration);
    file.keystrokes = std::move(captions);
    file.keyPresses = std::move(presses);

    const auto stored = RecordingSession::encode(file);
    ASSERT_TRUE(stored.has_value());
    const auto read = RecordingSession::decode<PointerCaptureFile>(*stored);
    ASSERT_TRUE(read.has_value());

    ASSERT_FALSE(read->travel.empty());
    for (const auto& s : read->travel) {
        EXPECT_GE(s.x, 0);
        EXPECT_LE(s.x, 1);
        EXPECT_GE(s.y, 0);
        EXPECT_LE(s.y, 1);
        EXPECT_GE(s.time, 0);
        EXPECT_LE(s.time, duration);
    }
    std::vector<PointerPressEvent::PressPhase> phases;
    for (const auto& p : read->presses) {
        phases.push_back(p.phase);
        EXPECT_EQ(p.button, 0);
        EXPECT_LE(p.time, duration);
    }
    using Phase = PointerPressEvent::PressPhase;
    EXPECT_EQ(phases, (std::vector<Phase>{Phase::down, Phase::up, Phase::down, Phase::up}));
    EXPECT_NEAR(read->presses[2].x, 200 / m_screen.width(), 1e-9);

    std::vector<std::pair<std::vector<std::string>, std::string>> shown;
    for (const auto& k : read->keystrokes) shown.emplace_back(k.modifiers, k.key);
    EXPECT_EQ(shown, (std::vector<std::pair<std::vector<std::string>, std::string>>{
                         {{"Ctrl"}, "C"}, {{}, "⏎"}}));
    EXPECT_GE(file.keyPresses->size(), 6u);  // kept in memory only
    EXPECT_FALSE(read->keyPresses.has_value());

    EXPECT_GE(read->artwork.size(), 2u) << "the arrow and the crosshair";
    EXPECT_TRUE(read->isSanitized);
}

}  // namespace
}  // namespace recorder
