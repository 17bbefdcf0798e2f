#include "recorder/CameraRecordingManager.h"

#include <deque>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/Log.h"
#include "platform/CaptureDeviceCatalog.h"
#include "platform/ScreenLookup.h"
#include "platform/fake/FakeScreenProvider.h"

namespace recorder {
namespace {

using platform::CameraError;
using platform::MovieWriteError;

// An engine whose answers wait until the test lets them through, in call order.
class FakeCameraEngine final : public CameraEngine {
public:
    void startSession(const std::string& deviceID,
                      std::function<void(std::expected<void, CameraError>)> done) override {
        calls.push_back("start " + deviceID);
        later([this, done] {
            if (failStartWith) return done(std::unexpected(*failStartWith));
            ++openSessions;
            done({});
        });
    }
    void stopSession(std::function<void()> done) override {
        calls.push_back("stop");
        later([this, done] {
            openSessions = 0;
            if (done) done();
        });
    }
    void beginWriting(const std::filesystem::path& url,
                      std::function<void(std::expected<void, MovieWriteError>)> done) override {
        calls.push_back("write " + url.filename().string());
        later([this, done] {
            if (failBeginWith) return done(std::unexpected(*failBeginWith));
            done({});
        });
    }
    void pauseWriting() override { calls.push_back("pause"); }
    void resumeWriting() override { calls.push_back("resume"); }
    void finishWriting(std::function<void(std::optional<CameraRecordingResult>)> done) override {
        calls.push_back("finish");
        later([done] { done(CameraRecordingResult{1000.4, 1280, 720}); });
    }
    void cancelWriting(std::function<void()> done) override {
        calls.push_back("cancel");
        later([done] {
            if (done) done();
        });
    }
    QImage latestFrame() const override { return {}; }
    std::optional<CameraRecordingResult> writtenSoFar() const override { return soFar; }

    // Lets every answer through, and those the answers cause.
    void answerAll() {
        while (!pending.empty()) {
            auto next = std::move(pending.front());
            pending.pop_front();
            next();
        }
    }
    int count(std::string_view prefix) const {
        return int(std::ranges::count_if(calls, [&](const std::string& c) { return c.starts_with(prefix); }));
    }

    std::vector<std::string> calls;
    std::deque<std::function<void()>> pending;
    int openSessions = 0;
    std::optional<CameraError> failStartWith;
    std::optional<MovieWriteError> failBeginWith;
    std::optional<CameraRecordingResult> soFar;

private:
    void later(std::function<void()> answer) { pending.push_back(std::move(answer)); }
};

class Cameras final : public platform::CaptureDeviceCatalog {
public:
    std::vector<platform::CaptureDeviceInfo> availableCameras() const override {
        return {{"cam-a", "Camera A"}, {"cam-b", "Camera B"}};
    }
    std::vector<platform::CaptureDeviceInfo> availableMicrophones() const override { return {}; }
};

struct BubbleLog {
    int built = 0;
    int moves = 0;
};

class FakeBubble final : public CameraBubble {
public:
    FakeBubble(QRectF frame, BubbleLog& log) : m_frame(frame), m_log(log) { ++m_log.built; }
    void setFrame(const QRectF& frame) override {
        m_frame = frame;
        ++m_log.moves;
    }
    void setVisible(bool visible) override { isVisible = visible; }
    QRectF frame() const override { return m_frame; }
    bool isVisible = true;

private:
    QRectF m_frame;
    BubbleLog& m_log;
};

constexpr std::uint32_t kLeft = 1;
constexpr std::uint32_t kRight = 2;

class CameraRecordingManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        foundation::log::setSinkForTesting(
            [this](foundation::log::Channel, std::string_view line) { logged.emplace_back(line); });
        screens.setScreens({
            {.displayID = kLeft, .frame = {0, 0, 1920, 1080}, .visibleFrame = {0, 0, 1920, 1040}},
            {.displayID = kRight, .frame = {1920, 0, 1280, 1024}, .visibleFrame = {1920, 0, 1280, 1024}},
        });
    }
    void TearDown() override { foundation::log::setSinkForTesting({}); }

    FakeBubble* bubble() const { return static_cast<FakeBubble*>(manager.previewPanel()); }
    // Starts the preview of `id` and lets the engine answer; what the start said.
    std::optional<bool> preview(const std::string& id, std::optional<std::uint32_t> display = kLeft) {
        std::optional<bool> shown;
        manager.startPreview(id, display, [&](bool ok) { shown = ok; });
        engine.answerAll();
        return shown;
    }
    std::optional<bool> record(const std::string& id) {
        std::optional<bool> started;
        manager.startRecording("/session/camera.mov", id, kLeft, [&](bool ok) { started = ok; });
        engine.answerAll();
        return started;
    }

    std::vector<std::string> logged;
    FakeCameraEngine engine;
    Cameras cameras;
    platform::FakeScreenProvider screens;
    platform::ScreenLookup lookup{screens};
    BubbleLog bubbles;
    CameraRecordingManager manager{{
        .engine = engine,
        .devices = cameras,
        .screens = lookup,
        .makeBubble = [this](const QRectF& frame, std::function<void()>) {
            return std::make_unique<FakeBubble>(frame, bubbles);
        },
    }};
};

TEST_F(CameraRecordingManagerTest, TwoStartsOfOneCameraOpenItOnceAndBothShowIt) {
    std::optional<bool> first, second;
    manager.startPreview("cam-a", kLeft, [&](bool ok) { first = ok; });
    manager.startPreview("cam-a", kLeft, [&](bool ok) { second = ok; });
    engine.answerAll();
    EXPECT_EQ(first, true);
    EXPECT_EQ(second, true);
    EXPECT_EQ(engine.count("start"), 1);
    EXPECT_EQ(bubbles.built, 1);
    EXPECT_TRUE(manager.isRunning());
    EXPECT_EQ(manager.activeDeviceID(), "cam-a");
}

TEST_F(CameraRecordingManagerTest, AnotherCameraWhileOneStartsClosesTheFirstAndStartsTheSecond) {
    std::optional<bool> first, second;
    manager.startPreview("cam-a", kLeft, [&](bool ok) { first = ok; });
    manager.startPreview("cam-b", kLeft, [&](bool ok) { second = ok; });
    engine.answerAll();
    EXPECT_EQ(first, false);
    EXPECT_EQ(second, true);
    // A's session is closed before B opens (A's own start also lets go of what it opened).
    ASSERT_GE(engine.calls.size(), 3u);
    EXPECT_EQ(engine.calls.front(), "start cam-a");
    EXPECT_EQ(engine.calls[1], "stop");
    EXPECT_EQ(engine.calls.back(), "start cam-b");
    EXPECT_EQ(engine.count("start"), 2);
    EXPECT_EQ(engine.openSessions, 1);
    EXPECT_EQ(manager.activeDeviceID(), "cam-b");
    EXPECT_EQ(bubbles.built, 1);
}

TEST_F(CameraRecordingManagerTest, AStopDuringAStartDropsItAndReleasesTheCamera) {
    std::optional<bool> shown;
    manager.startPreview("cam-a", kLeft, [&](bool ok) { shown = ok; });
    manager.stopPreview();
    engine.answerAll();
    EXPECT_EQ(shown, false);
    EXPECT_EQ(manager.previewPanel(), nullptr);
    EXPECT_FALSE(manager.isRunning());
    EXPECT_EQ(engine.calls, (std::vector<std::string>{"start cam-a", "stop"}));
    EXPECT_EQ(engine.openSessions, 0);
}

TEST_F(CameraRecordingManagerTest, ACameraThatIsMissingOrFailsIsNotShown) {
    EXPECT_EQ(preview(""), false);
    EXPECT_EQ(preview("cam-z"), false);
    EXPECT_EQ(engine.count("start"), 0);

    engine.failStartWith = CameraError::Busy;
    EXPECT_EQ(preview("cam-a"), false);
    EXPECT_EQ(manager.previewPanel(), nullptr);
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0], "Camera preview failed to start: The camera is in use by another program.");
}

TEST_F(CameraRecordingManagerTest, RecordingReusesARunningPreviewAndHoldsItUntilStopped) {
    ASSERT_EQ(preview("cam-a"), true);
    ASSERT_EQ(record("cam-a"), true);
    EXPECT_TRUE(manager.isWriting());
    EXPECT_EQ(engine.count("start"), 1);
    EXPECT_EQ(bubbles.built, 1);

    // The overlay closing or a preview of another camera changes nothing while writing.
    EXPECT_EQ(preview("cam-b"), true);
    manager.stopPreview();
    engine.answerAll();
    EXPECT_EQ(engine.count("start"), 1);
    EXPECT_EQ(engine.count("stop"), 0);
    EXPECT_NE(manager.previewPanel(), nullptr);
    EXPECT_EQ(record("cam-b"), true);
    EXPECT_EQ(engine.count("write"), 1);

    manager.pause();
    manager.resume();
    std::optional<CameraRecordingResult> result;
    manager.stopRecording([&](std::optional<CameraRecordingResult> r) { result = r; });
    engine.answerAll();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->pixelWidth, 1280);
    // The camera stops before the movie is completed.
    EXPECT_EQ(engine.calls, (std::vector<std::string>{"start cam-a", "write camera.mov", "pause",
                                                      "resume", "stop", "finish"}));
    EXPECT_FALSE(manager.isRunning());
    EXPECT_FALSE(manager.isWriting());
    EXPECT_EQ(manager.previewPanel(), nullptr);
}

TEST_F(CameraRecordingManagerTest, RecordingWithoutAPreviewStartsTheCameraFirst) {
    ASSERT_EQ(record("cam-b"), true);
    EXPECT_EQ(engine.calls, (std::vector<std::string>{"start cam-b", "write camera.mov"}));
    manager.cancelRecording();
    engine.answerAll();
    EXPECT_EQ(engine.calls.back(), "cancel");
    EXPECT_FALSE(manager.isWriting());
}

TEST_F(CameraRecordingManagerTest, AMovieThatCantBeginClosesTheCamera) {
    ASSERT_EQ(preview("cam-a"), true);
    engine.failBeginWith = MovieWriteError::CannotCreate;
    EXPECT_EQ(record("cam-a"), false);
    EXPECT_FALSE(manager.isRunning());
    EXPECT_EQ(manager.previewPanel(), nullptr);
    EXPECT_EQ(engine.calls.back(), "stop");
    ASSERT_FALSE(logged.empty());
    EXPECT_TRUE(logged.back().starts_with("Camera recording failed to start: "));
}

TEST_F(CameraRecordingManagerTest, NothingWrittenGivesNothingAndCancelWithNothingRunningDoesNothing) {
    std::optional<std::optional<CameraRecordingResult>> result;
    manager.stopRecording([&](std::optional<CameraRecordingResult> r) { result = r; });
    ASSERT_TRUE(result);
    EXPECT_FALSE(*result);
    manager.cancelRecording();
    manager.pause();
    EXPECT_TRUE(engine.calls.empty());
}

TEST_F(CameraRecordingManagerTest, TheBubbleSitsInTheCornerOfTheVisibleFrameOrWherePlaced) {
    ASSERT_EQ(preview("cam-a", kLeft), true);
    EXPECT_EQ(bubble()->frame(), QRectF(1920 - 184, 1040 - 184, 160, 160));

    // Placing it on its display moves it; the same placement again does nothing.
    manager.updatePlacement(kLeft, QRectF(100, 200, 120, 120));
    manager.updatePlacement(kLeft, QRectF(100, 200, 120, 120));
    EXPECT_EQ(bubbles.moves, 1);
    EXPECT_EQ(bubble()->frame(), QRectF(100, 200, 120, 120));

    // A placement on another display is kept for when the bubble shows there; shown again on
    // its own display, the bubble is not rebuilt.
    manager.updatePlacement(kRight, QRectF(2000, 50, 100, 100));
    EXPECT_EQ(bubbles.moves, 1);
    EXPECT_EQ(preview("cam-a", kLeft), true);
    EXPECT_EQ(bubbles.built, 1);
    EXPECT_EQ(preview("cam-a", kRight), true);
    EXPECT_EQ(bubbles.built, 2);
    EXPECT_EQ(bubble()->frame(), QRectF(2000, 50, 100, 100));

    // None clears it: the next bubble on that display takes the corner again.
    manager.updatePlacement(std::nullopt, std::nullopt);
    EXPECT_FALSE(manager.placement());
    manager.stopPreview();
    engine.answerAll();
    EXPECT_EQ(preview("cam-a", kRight), true);
    EXPECT_EQ(bubble()->frame(), QRectF(1920 + 1280 - 184, 1024 - 184, 160, 160));
}

TEST_F(CameraRecordingManagerTest, WithoutAnyScreenTheBubbleTakesTheDefaultFrame) {
    screens.setScreens({});
    ASSERT_EQ(preview("cam-a", std::nullopt), true);
    EXPECT_EQ(bubble()->frame(), QRectF(616, 416, 160, 160));
}

TEST_F(CameraRecordingManagerTest, WhileWritingTheBubbleHidesOverTheRecordedRegion) {
    ASSERT_EQ(preview("cam-a"), true);
    manager.setRecordedRegion(QRectF(0, 0, 1920, 1080));
    EXPECT_TRUE(bubble()->isVisible);  // only a recording hides it
    ASSERT_EQ(record("cam-a"), true);
    EXPECT_FALSE(bubble()->isVisible);

    manager.setRecordedRegion(QRectF(0, 0, 800, 600));
    EXPECT_TRUE(bubble()->isVisible);
    manager.updatePlacement(kLeft, QRectF(700, 500, 160, 160));
    EXPECT_FALSE(bubble()->isVisible);
    manager.setRecordedRegion(std::nullopt);
    EXPECT_TRUE(bubble()->isVisible);
}

}  // namespace
}  // namespace recorder
