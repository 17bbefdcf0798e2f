#include "app/commands/ShortcutsActions.h"

#include <gtest/gtest.h>

#include "FakeRecorder.h"
#include "foundation/Clock.h"

namespace {

using app::KestrelcaptureIntentError;
using app::ShortcutsActions;
using capture::CaptureCoordinator;
using capture::CaptureTextOutcome;
using capture::ScreenRecordingState;
namespace fs = std::filesystem;

platform::Screen display(std::uint32_t id) {
    return {id, "DP-" + std::to_string(id), {0, 0, 100, 100}, {0, 0, 100, 100}, 1, 0};
}

class ShortcutsActionsTest : public ::testing::Test {
protected:
    ShortcutsActions makeActions() {
        return ShortcutsActions({
            .recorder = recorder,
            .scheduler = clock,
            .captureFullScreen = [this](ShortcutsActions::FileDone done) { done(fullScreenFile); },
            .captureScreenshotWithOverlay =
                [this](ShortcutsActions::FileDone done) { runOverlay(std::move(done), overlayFile); },
            .captureText =
                [this](std::function<void(CaptureCoordinator::Outcome)> done) {
                    runOverlay(std::move(done), textOutcome);
                },
            .cancelOverlay =
                [this] {
                    ++overlayCancels;
                    if (auto done = std::exchange(openOverlay, nullptr)) {
                        done(CaptureCoordinator::Outcome::cancelled());
                    }
                },
            .targetDisplayID = [this] { return target; },
            .displays = [this] { return displays; },
            .startRecording = [this](std::uint32_t id,
                                     std::function<void()>) { recordedDisplays.push_back(id); },
        });
    }

    void runOverlay(std::function<void(CaptureCoordinator::Outcome)> done,
                    const CaptureCoordinator::Outcome& outcome) {
        if (overlayStaysOpen) {
            openOverlay = std::move(done);
        } else {
            done(outcome);
        }
    }

    foundation::FakeClock clock;
    app::testing::FakeRecorder recorder;
    CaptureCoordinator::Outcome fullScreenFile = CaptureCoordinator::Outcome::failed();
    CaptureCoordinator::Outcome overlayFile = CaptureCoordinator::Outcome::cancelled();
    CaptureCoordinator::Outcome textOutcome = CaptureCoordinator::Outcome::cancelled();
    std::optional<std::uint32_t> target;
    std::vector<platform::Screen> displays{display(1), display(2)};
    std::vector<std::uint32_t> recordedDisplays;
    // While set, an overlay capture (window, area, text) stays open until cancelOverlay.
    bool overlayStaysOpen = false;
    std::function<void(CaptureCoordinator::Outcome)> openOverlay;
    int overlayCancels = 0;
};

TEST(KestrelcaptureIntentErrorTest, MessagesAreTheUsersSentences) {
    EXPECT_EQ(app::describe(KestrelcaptureIntentError::captureCancelled),
              "The screenshot was cancelled before it could be captured.");
    EXPECT_EQ(app::describe(KestrelcaptureIntentError::noTextRecognized),
              "No text was recognized in the captured area.");
    EXPECT_EQ(app::describe(KestrelcaptureIntentError::recordingAlreadyActive),
              "Kestrel Capture is already recording.");
    EXPECT_EQ(app::describe(KestrelcaptureIntentError::noActiveRecording),
              "Kestrel Capture isn't currently recording.");
    EXPECT_EQ(app::describe(KestrelcaptureIntentError::noDisplayAvailable),
              "No display was available to record.");
}

TEST_F(ShortcutsActionsTest, ScreenshotsAnswerTheHistoryFileOrCancelled) {
    auto actions = makeActions();
    std::vector<ShortcutsActions::FileResult> results;
    const auto keep = [&](ShortcutsActions::FileResult result) { results.push_back(result); };

    fullScreenFile = CaptureCoordinator::Outcome::screenshot("/data/Zephyrsnap/History/shot.png");
    actions.takeFullScreenScreenshot(keep);
    actions.takeAreaScreenshot(keep);  // the overlay was closed: nothing
    overlayFile = CaptureCoordinator::Outcome::screenshot("/data/Zephyrsnap/History/area.png");
    actions.takeWindowScreenshot(keep);
    actions.takeAreaScreenshot(keep);

    ASSERT_EQ(results.size(), 4u);
    EXPECT_EQ(results[0], fs::path("/data/Zephyrsnap/History/shot.png"));
    EXPECT_EQ(results[1], std::unexpected(KestrelcaptureIntentError::captureCancelled));
    EXPECT_EQ(results[2], fs::path("/data/Zephyrsnap/History/area.png"));
    EXPECT_EQ(results[3], fs::path("/data/Zephyrsnap/History/area.png"));
}

// A screenshot kept aside because History couldn't take it is an error naming the cause, never
// a path a script would take for the history copy.
TEST_F(ShortcutsActionsTest, ScreenshotsNotSavedAnswerAnErrorNamingTheCause) {
    using capture::SaveProblem;
    using Outcome = CaptureCoordinator::Outcome;
    const fs::path kept = "/data/Zephyrsnap/Kept Captures/shot.png";
    const std::vector<std::pair<Outcome, KestrelcaptureIntentError>> cases{
        {Outcome::notSaved(kept, SaveProblem::diskFull), KestrelcaptureIntentError::diskFull},
        {Outcome::notSaved(kept, SaveProblem::readOnly), KestrelcaptureIntentError::historyNotWritable},
        {Outcome::notSaved(kept, SaveProblem::other), KestrelcaptureIntentError::captureNotSaved},
    };
    auto actions = makeActions();
    for (const auto& [outcome, error] : cases) {
        SCOPED_TRACE(app::caseName(error));
        fullScreenFile = outcome;
        overlayFile = outcome;
        std::vector<ShortcutsActions::FileResult> results;
        actions.takeFullScreenScreenshot([&](auto result) { results.push_back(result); });
        actions.takeAreaScreenshot([&](auto result) { results.push_back(result); });
        EXPECT_EQ(results, (std::vector<ShortcutsActions::FileResult>(2, std::unexpected(error))));
    }
}

TEST_F(ShortcutsActionsTest, CaptureTextAnswersOnlyCopiedText) {
    using Outcome = CaptureCoordinator::Outcome;
    struct Case {
        const char* name;
        Outcome outcome;
        ShortcutsActions::TextResult expected;
    };
    const Case cases[] = {
        {"copied", Outcome::textCapture(CaptureTextOutcome::copied("Hello\nWorld")),
         std::string("Hello\nWorld")},
        {"no text", Outcome::textCapture(CaptureTextOutcome::noTextFound()),
         std::unexpected(KestrelcaptureIntentError::noTextRecognized)},
        {"text cancelled", Outcome::textCapture(CaptureTextOutcome::cancelled()),
         std::unexpected(KestrelcaptureIntentError::captureCancelled)},
        {"ended in a screenshot", Outcome::screenshot("/a.png"),
         std::unexpected(KestrelcaptureIntentError::captureCancelled)},
        {"ended in a recording", Outcome::recording(),
         std::unexpected(KestrelcaptureIntentError::captureCancelled)},
        {"failed", Outcome::failed(), std::unexpected(KestrelcaptureIntentError::captureCancelled)},
    };
    auto actions = makeActions();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        textOutcome = c.outcome;
        std::optional<ShortcutsActions::TextResult> result;
        actions.captureText([&](ShortcutsActions::TextResult r) { result = r; });
        EXPECT_EQ(result, c.expected);
    }
}

TEST_F(ShortcutsActionsTest, AnOverlayCallWhoseCallerGaveUpCancelsItsOverlayOnce) {
    // Each overlay call, started with a completion that notes whether it answered cancelled.
    using Start = std::function<ShortcutsActions::Call(ShortcutsActions&, std::vector<bool>&)>;
    const auto noteCancelled = [](std::vector<bool>& answers) {
        return [&answers](const auto& result) {
            answers.push_back(!result &&
                              result.error() == KestrelcaptureIntentError::captureCancelled);
        };
    };
    const struct Case {
        const char* name;
        Start start;
    } cases[] = {
        {"window", [&](auto& actions, auto& answers) {
             return actions.takeWindowScreenshot(noteCancelled(answers));
         }},
        {"area", [&](auto& actions, auto& answers) {
             return actions.takeAreaScreenshot(noteCancelled(answers));
         }},
        {"text", [&](auto& actions, auto& answers) {
             return actions.captureText(noteCancelled(answers));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto actions = makeActions();
        overlayCancels = 0;
        overlayStaysOpen = true;
        std::vector<bool> answers;
        const auto call = c.start(actions, answers);
        ASSERT_TRUE(openOverlay);

        actions.abandon(call);
        EXPECT_EQ(overlayCancels, 1);
        EXPECT_EQ(answers, std::vector<bool>{true});

        // Once answered, a late word that the caller left closes nothing: the overlay open
        // now may be another run's.
        actions.abandon(call);
        overlayStaysOpen = false;
        overlayFile = CaptureCoordinator::Outcome::screenshot("/history/shot.png");
        textOutcome = CaptureCoordinator::Outcome::textCapture(CaptureTextOutcome::copied("Hi"));
        const auto answered = c.start(actions, answers);
        actions.abandon(answered);
        EXPECT_EQ(overlayCancels, 1);
        EXPECT_EQ(answers, (std::vector<bool>{true, false}));
        overlayFile = CaptureCoordinator::Outcome::cancelled();
    }
}

TEST_F(ShortcutsActionsTest, StartFailsUnlessTheRecorderIsIdle) {
    auto actions = makeActions();
    for (const auto state : {ScreenRecordingState::starting, ScreenRecordingState::recording,
                             ScreenRecordingState::paused, ScreenRecordingState::finishing}) {
        recorder.recorderState = state;
        EXPECT_EQ(actions.startScreenRecording(),
                  std::unexpected(KestrelcaptureIntentError::recordingAlreadyActive));
    }
    clock.advance(1);
    EXPECT_TRUE(recordedDisplays.empty());
}

TEST_F(ShortcutsActionsTest, StopWhileIdleFails) {
    auto actions = makeActions();
    EXPECT_EQ(actions.stopScreenRecording(),
              std::unexpected(KestrelcaptureIntentError::noActiveRecording));
    recorder.recorderState = ScreenRecordingState::paused;
    EXPECT_TRUE(actions.stopScreenRecording());
    EXPECT_EQ(recorder.stops, 1);
}

TEST_F(ShortcutsActionsTest, StartRecordsTheTargetDisplayOnTheNextTurn) {
    struct Case {
        const char* name;
        std::optional<std::uint32_t> target;
        std::uint32_t recorded;
    };
    const Case cases[] = {
        {"the frontmost window's display", 2, 2},
        {"no target: the first display", std::nullopt, 1},
        {"a target that is gone: the first display", 7, 1},
    };
    auto actions = makeActions();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        recordedDisplays.clear();
        target = c.target;
        EXPECT_TRUE(actions.startScreenRecording());
        EXPECT_TRUE(recordedDisplays.empty());  // the start is not awaited
        clock.advance(0);
        EXPECT_EQ(recordedDisplays, std::vector<std::uint32_t>{c.recorded});
    }
    displays.clear();
    EXPECT_EQ(actions.startScreenRecording(),
              std::unexpected(KestrelcaptureIntentError::noDisplayAvailable));
}

TEST_F(ShortcutsActionsTest, ToggleTwiceStartsThenStops) {
    auto actions = makeActions();
    EXPECT_TRUE(actions.toggleScreenRecording());
    clock.advance(0);
    EXPECT_EQ(recordedDisplays, std::vector<std::uint32_t>{1});
    recorder.recorderState = ScreenRecordingState::recording;  // the recorder took it
    EXPECT_TRUE(actions.toggleScreenRecording());
    EXPECT_EQ(recorder.stops, 1);
    EXPECT_EQ(recordedDisplays.size(), 1u);
}

}  // namespace
