#include "recorder/RecordingKeystrokeRecorder.h"

#include <gtest/gtest.h>

#include "platform/fake/FakeInputMonitor.h"

namespace recorder {
namespace {

using platform::KeyActivity;
constexpr platform::ModifierKeys kCtrl = platform::kModifierKeyCtrl;
constexpr platform::ModifierKeys kAlt = platform::kModifierKeyAlt;
constexpr platform::ModifierKeys kShift = platform::kModifierKeyShift;
constexpr platform::ModifierKeys kSuper = platform::kModifierKeySuper;
constexpr platform::ModifierKeys kCaps = platform::kModifierKeyCapsLock;

constexpr int kReturn = 36;

class RecordingKeystrokeRecorderTest : public ::testing::Test {
protected:
    void start() {
        recorder.start();
        videoStart = clock.uptime();
    }
    // A key press 0.1 s after the last event. `character` is what the key types unmodified.
    void key(int keyCode, std::optional<int> macKeyCode, std::string character,
             platform::ModifierKeys modifiers = 0, bool repeat = false) {
        clock.advance(0.1);
        input.key({KeyActivity::Kind::keyDown, clock.uptime(), keyCode, macKeyCode,
                   std::move(character), modifiers, repeat});
    }
    void letter(char c, platform::ModifierKeys modifiers = 0) {
        key(c, std::nullopt, std::string(1, c), modifiers);
    }
    void modifiers(platform::ModifierKeys held, int keyCode = 66) {
        clock.advance(0.1);
        input.key({KeyActivity::Kind::modifiersChanged, clock.uptime(), keyCode, std::nullopt, {},
                   held, false});
    }
    auto finish(double duration = 100) {
        recorder.stop();
        return recorder.events(videoStart, duration);
    }
    static std::vector<std::pair<std::vector<std::string>, std::string>> captions(
        const std::vector<RecordingKeystrokeEvent>& events) {
        std::vector<std::pair<std::vector<std::string>, std::string>> result;
        for (const auto& e : events) result.emplace_back(e.modifiers, e.key);
        return result;
    }

    foundation::FakeClock clock;
    platform::FakeInputMonitor input;
    RecordingKeystrokeRecorder recorder{input, clock};
    double videoStart = 0;
};

using Captions = std::vector<std::pair<std::vector<std::string>, std::string>>;

TEST_F(RecordingKeystrokeRecorderTest, PlainTypingLeavesPressTimesOnly) {
    start();
    for (char c : std::string("hello")) letter(c);
    letter('h', kShift);  // Shift alone is still typing
    key(65, 49, " ", kCtrl | kAlt);  // but Space is a named key
    const auto [events, presses] = finish();
    EXPECT_EQ(presses.size(), 7u);
    EXPECT_NEAR(presses.front(), 0.1, 1e-9);
    EXPECT_EQ(captions(events), (Captions{{{"Ctrl", "Alt"}, "space"}}));
}

TEST_F(RecordingKeystrokeRecorderTest, CaptionsShortcutsAndNamedKeys) {
    start();
    letter('c', kCtrl);
    key(24, 12, "q", kCtrl | kAlt | kSuper);
    key(36, kReturn, "\r", kShift);
    key(36, kReturn, "\r");
    key(9, 53, "\x1b");
    key(65, std::nullopt, " ", kCtrl);  // a blank is no caption without a name
    key(111, 126, "", kShift);          // an arrow keeps its symbol
    const auto [events, presses] = finish();
    EXPECT_EQ(captions(events), (Captions{{{"Ctrl"}, "C"},
                                          {{"Ctrl", "Alt", "Super"}, "Q"},
                                          {{"Shift"}, "⏎"},
                                          {{}, "⏎"},
                                          {{}, "esc"},
                                          {{"Shift"}, "↑"}}));
}

TEST_F(RecordingKeystrokeRecorderTest, HeldKeyAndDoubleReportsCountOnce) {
    start();
    key(36, kReturn, "\r");
    for (int i = 0; i < 5; ++i) key(36, kReturn, "\r", 0, true);
    // The same event again within 0.05 s.
    input.key({KeyActivity::Kind::keyDown, clock.uptime() + 0.03, 36, kReturn, "\r", 0, false});
    const auto [events, presses] = finish();
    EXPECT_EQ(events.size(), 1u);
    EXPECT_EQ(presses.size(), 1u);
}

TEST_F(RecordingKeystrokeRecorderTest, CapsLockChangesAreCaptioned) {
    start();
    modifiers(kCaps);
    modifiers(kCaps | kShift);  // Shift with the lock on: no change of the lock
    modifiers(kCaps);
    modifiers(0);
    auto [events, presses] = finish();
    EXPECT_EQ(captions(events), (Captions{{{}, "⇪"}, {{}, "⇪"}}));
    EXPECT_TRUE(presses.empty());
}

TEST_F(RecordingKeystrokeRecorderTest, ALockAlreadyOnAtTheStartIsNoChange) {
    input.setCurrentModifiers(kCaps);
    start();
    modifiers(kCaps | kShift);
    modifiers(kCaps);
    modifiers(0);  // turning it off is the first real change
    const auto [events, presses] = finish();
    EXPECT_EQ(captions(events), (Captions{{{}, "⇪"}}));
    EXPECT_NEAR(events[0].time, 0.3, 1e-9);
}

TEST_F(RecordingKeystrokeRecorderTest, PausesCutCaptionsAndPresses) {
    start();
    letter('a', kCtrl);  // 0.1
    clock.advance(0.05);
    recorder.pause();
    letter('b', kCtrl);  // inside the pause: neither caption nor press
    clock.advance(0.75);
    recorder.resume();   // paused for 0.85 s
    letter('c', kCtrl);  // 1.1 - 0.85 = 0.25
    clock.advance(0.05);
    recorder.pause();
    letter('d', kCtrl);  // inside a pause still open at the end
    const auto [events, presses] = finish();
    EXPECT_EQ(captions(events), (Captions{{{"Ctrl"}, "A"}, {{"Ctrl"}, "C"}}));
    ASSERT_EQ(presses.size(), 2u);
    EXPECT_NEAR(presses[1], 0.25, 1e-9);
    EXPECT_NEAR(events[1].time, 0.25, 1e-9);
}

TEST_F(RecordingKeystrokeRecorderTest, KeepsTheLatestCaptionsAndThoseInsideTheMovie) {
    start();
    for (std::size_t i = 0; i <= RecordingKeystrokeRecorder::kMaximumCaptions; ++i) {
        key(36, kReturn, "\r", i == 0 ? kCtrl : 0);
    }
    auto [events, presses] = finish(1000);
    ASSERT_EQ(events.size(), RecordingKeystrokeRecorder::kMaximumCaptions);
    EXPECT_TRUE(events.front().modifiers.empty());  // the first one gave way
    EXPECT_EQ(presses.size(), RecordingKeystrokeRecorder::kMaximumCaptions + 1);

    // The movie ends at 9.65 s, its last picture before the stop. A key just before stays; the
    // shortcut that stopped the recording, pressed as the movie ended, and anything later are
    // neither captions nor key sounds.
    start();
    clock.advance(9.5);
    key(36, kReturn, "\r");  // 9.6
    letter('1', kAlt);  // 9.7, the stop shortcut
    key(36, kReturn, "\r");  // 9.8
    std::tie(events, presses) = finish(9.65);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_NEAR(events[0].time, 9.6, 1e-9);
    EXPECT_EQ(events[0].key, "⏎");
    ASSERT_EQ(presses.size(), 1u);
    EXPECT_NEAR(presses[0], 9.6, 1e-9);
}

TEST_F(RecordingKeystrokeRecorderTest, StopsListeningAndIgnoresLateEvents) {
    start();
    EXPECT_EQ(input.activityWatches(), 1);
    recorder.stop();
    EXPECT_EQ(input.activityWatches(), 0);
    EXPECT_FALSE(input.key({KeyActivity::Kind::keyDown, clock.uptime(), 36, kReturn, "\r", 0, false}));
    EXPECT_TRUE(recorder.events(videoStart, 10).first.empty());
}

}  // namespace
}  // namespace recorder
