#include "recorder/ScreenRecordingManager.h"

#include <cerrno>
#include <condition_variable>
#include <functional>
#include <future>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include "foundation/Log.h"
#include "platform/fake/FakeAudioCapture.h"
#include "platform/fake/FakeCursorSource.h"
#include "platform/fake/FakeInputMonitor.h"
#include "platform/fake/FakeMainThreadPoster.h"
#include "support/WaitUntil.h"
#include "platform/fake/FakeMovieWriter.h"
#include "platform/fake/FakeScreenFrameStream.h"
#include "recorder/PointerActivityRecorder.h"
#include "recorder/RecordingKeystrokeRecorder.h"
#include "support/TempStorage.h"

namespace recorder {
namespace {

namespace fs = std::filesystem;
using State = ScreenRecordingState;

class FakeCamera final : public RecordingCamera {
public:
    void startRecording(const fs::path& outputURL, const std::string& deviceID,
                        std::optional<std::uint32_t>, std::function<void(bool)> done) override {
        startedURL = outputURL;
        startedDevice = deviceID;
        pendingStart = std::move(done);
    }
    void stopRecording(std::function<void(std::optional<CameraRecordingResult>)> done) override {
        ++stopRecordingCount;
        writing = false;
        done(std::exchange(result, std::nullopt));
    }
    void cancelRecording() override { ++cancelCount; }
    void stopPreview() override { ++stopPreviewCount; }
    bool isWriting() const override { return writing; }
    std::optional<CameraRecordingResult> recordingSoFar() const override {
        return writing ? soFar : std::nullopt;
    }
    void pause() override {}
    void resume() override {}
    void setRecordedRegion(std::optional<QRectF> region) override { recordedRegion = region; }

    // Answers the start that waits.
    void finishStart(bool started) {
        writing = started;
        if (auto done = std::exchange(pendingStart, {})) {
            done(started);
        } else {
            ADD_FAILURE() << "the camera was never asked to start";
        }
    }

    std::optional<fs::path> startedURL;
    std::string startedDevice;
    std::function<void(bool)> pendingStart;
    std::optional<CameraRecordingResult> result;
    // What the movie being written says, before the stop.
    std::optional<CameraRecordingResult> soFar;
    std::optional<QRectF> recordedRegion;
    bool writing = false;
    int stopRecordingCount = 0;
    int cancelCount = 0;
    int stopPreviewCount = 0;
};

class FakeControls final : public RecordingControls {
public:
    void showIndicator(std::optional<std::uint32_t> displayID) override {
        indicator = displayID.value_or(0);
    }
    void hideIndicator() override {
        indicator.reset();
        ++hideCount;
    }
    void showAreaHighlight(std::uint32_t, const QRectF& area) override { highlight = area; }
    void hideAreaHighlight() override { highlight.reset(); }

    std::optional<std::uint32_t> indicator;
    std::optional<QRectF> highlight;
    int hideCount = 0;
};

class FakePreflight final : public RecordingPreflight {
public:
    RecordingInputs currentRecordingInputs() const override { return inputs; }
    RecordingInputs validateRecordingInputs(RecordingInputs given) override { return given; }
    void showInputWarnings(const std::vector<std::string>& list) override {
        if (!list.empty()) warnings.push_back(list);
    }
    void warnIfDiskIsNearlyFull(const fs::path&, std::int64_t bitrate) override {
        diskBitrate = bitrate;
    }
    void showStartFailureAlert(const std::string& description) override {
        startAlerts.push_back(description);
    }
    void showSaveFailureAlert(const std::string& message, FootageState footage) override {
        saveAlerts.push_back({message, footage});
    }
    void requestInputMonitoringOnce() override {}

    RecordingInputs inputs;
    std::vector<std::vector<std::string>> warnings;
    std::optional<std::int64_t> diskBitrate;
    std::vector<std::string> startAlerts;
    std::vector<std::pair<std::string, FootageState>> saveAlerts;
};

class FakeScreenAccess final : public RecordingScreenAccess {
public:
    bool checkForRecording() override { return granted; }
    bool granted = true;
};

class FakeDisplaySleep final : public DisplaySleepBlocker {
public:
    void begin(const std::string&) override { held = true; }
    void end() override { held = false; }
    bool held = false;
};

ScreenRecordingSource areaSource(QRectF area = QRectF(100, 50, 800.5, 600.4)) {
    platform::Screen display{.displayID = 7, .name = "DP-1", .frame = QRectF(0, 0, 1920, 1080),
                             .visibleFrame = QRectF(0, 0, 1920, 1080)};
    return {.kind = ScreenRecordingSource::Kind::area, .displayID = 7, .display = display,
            .area = area};
}


// An encoder far slower than the screen: a queue of four frames, and a thread that encodes
// nothing until the test lets it go. The frames it keeps are counted.
class SlowEncoder final : public platform::MovieWriter {
public:
    static constexpr int kQueueLimit = 4;

    explicit SlowEncoder(std::shared_future<void> go) : m_go(std::move(go)) {
        m_worker = std::thread([this] { run(); });
    }
    ~SlowEncoder() override { stopWorker(); }

    bool isReadyForVideo() const override {
        std::lock_guard lock(m_mutex);
        return m_queued < kQueueLimit;
    }
    std::expected<void, platform::MovieWriteError> appendVideo(const QImage&, double) override {
        std::lock_guard lock(m_mutex);
        if (m_queued >= kQueueLimit) return std::unexpected(platform::MovieWriteError::WriteFailed);
        ++m_queued;
        m_wake.notify_one();
        return {};
    }
    std::expected<void, platform::MovieWriteError> appendAudio(int, std::span<const float>,
                                                               double) override {
        return {};
    }
    std::optional<platform::MovieWriteError> failure() const override { return std::nullopt; }
    std::expected<void, platform::MovieWriteError> finish(std::optional<double>) override {
        stopWorker();
        return {};
    }
    void cancel() override { stopWorker(); }

private:
    void run() {
        m_go.wait();
        std::unique_lock lock(m_mutex);
        while (true) {
            m_wake.wait(lock, [&] { return m_stopping || m_queued > 0; });
            if (m_queued == 0) return;
            --m_queued;
        }
    }
    void stopWorker() {
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_one();
        if (m_worker.joinable()) m_worker.join();
    }

    std::shared_future<void> m_go;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    int m_queued = 0;  // guarded by m_mutex
    bool m_stopping = false;  // guarded by m_mutex
    std::thread m_worker;
};

class ScreenRecordingManagerTest : public testing_support::TempStorage {
protected:
    void SetUp() override {
        TempStorage::SetUp();
        foundation::log::setSinkForTesting(
            [this](foundation::log::Channel, std::string_view line) { logged.emplace_back(line); });
        manager.setOnFinishRecording(
            [this](const RecordingSession& session, std::optional<std::uint32_t> displayID) {
                finished.push_back(session);
                finishedDisplay = displayID;
            });
    }
    void TearDown() override {
        // The manager goes first: its queue may still be writing into the scratch folder.
        managerSlot.reset();
        foundation::log::setSinkForTesting({});
        TempStorage::TearDown();
    }

    // Runs the main thread's posted work until `done`, waiting (with a limit) for the work the
    // writer's queue posts back.
    template <typename Condition>
    bool settle(Condition done) {
        for (int round = 0; round < 100; ++round) {
            poster.drain();
            if (done()) return true;
            if (!poster.waitForPending(1, std::chrono::seconds(5))) return done();
        }
        return done();
    }
    bool settleIdle() {
        return settle([this] { return manager.state() == State::idle && poster.pendingCount() == 0; });
    }
    // Starts and runs the start sequence to its end.
    void startRecording(ScreenRecordingSource source = areaSource(),
                        ScreenRecordingPurpose purpose = ScreenRecordingPurpose::video) {
        manager.start(source, purpose);
        poster.drain();
    }
    // Frames over `seconds`, one each 1/30 s, the clock moving with them.
    void grab(double seconds) {
        const int count = static_cast<int>(seconds * 30);
        for (int i = 0; i < count; ++i) {
            QImage image(16, 16, QImage::Format_RGB32);
            image.fill(0xff000000u + static_cast<unsigned>(i));
            stream.deliver({.image = image, .uptime = clock.uptime()});
            clock.advance(1.0 / 30);
        }
    }
    // Both sounds give their first buffer, before the first frame.
    void beginSound() {
        systemAudio.deliver({.samples = std::vector<float>(320), .channelCount = 2, .uptime = clock.uptime()});
        microphone.deliver({.samples = std::vector<float>(160), .channelCount = 1, .uptime = clock.uptime()});
        clock.advance(0.01);
    }
    // Frames and pointer moves over `seconds`, one each 1/30 s, with sound before them and
    // alongside: what a recording with both sounds on gets.
    void grabWithSoundAndMoves(double seconds) {
        const int count = static_cast<int>(seconds * 30);
        for (int i = 0; i < count; ++i) {
            systemAudio.deliver({.samples = std::vector<float>(320), .channelCount = 2, .uptime = clock.uptime()});
            microphone.deliver({.samples = std::vector<float>(160), .channelCount = 1, .uptime = clock.uptime()});
            input.pointer({platform::PointerActivity::Kind::moved, clock.uptime(), QPointF(200 + i, 300)});
            QImage image(16, 16, QImage::Format_RGB32);
            image.fill(0xff000000u + static_cast<unsigned>(i));
            stream.deliver({.image = image, .uptime = clock.uptime()});
            clock.advance(1.0 / 30);
        }
    }
    // Waits, with a limit, for a file the finish's queue writes without telling the main thread.
    static bool eventuallyExists(const fs::path& file) {
        return testing_support::waitUntil([&] { return fs::exists(file); }, std::chrono::seconds(5));
    }
    std::vector<fs::path> sessionFolders() const {
        std::vector<fs::path> folders;
        std::error_code ignored;
        for (const auto& entry : fs::directory_iterator(RecordingSession::recordingsRootURL(), ignored))
            folders.push_back(entry.path());
        return folders;
    }

    foundation::FakeClock clock;
    platform::FakeMainThreadPoster poster;
    platform::FakeScreenFrameStream stream;
    platform::FakeAudioCapture systemAudio, microphone;
    platform::FakeMovieWriterFactory movies;
    platform::FakeInputMonitor input;
    platform::FakeCursorSource cursor;
    ScreenRecordingCapture capture{stream, systemAudio, microphone};
    ScreenRecordingWriter writer{movies};
    PointerActivityRecorder pointer{input, cursor, clock, clock};
    RecordingKeystrokeRecorder keystrokes{input, clock};
    FakeCamera camera;
    FakeControls controls;
    FakePreflight preflight;
    FakeScreenAccess screenAccess;
    FakeDisplaySleep displaySleep;
    std::vector<bool> retakeHotkey;
    std::function<std::expected<void, foundation::FileError>(const fs::path&, std::string_view,
                                                             SessionFileWrite)>
        writeFile = writeSessionFileToDisk;
    std::function<void()> screenRepainted;  // the wait for the screen, when one was asked for
    std::function<std::expected<void, foundation::FileError>(const fs::path&, std::uintmax_t)> reserveSpace =
        foundation::reserveFileSpace;
    ScreenRecordingManager::TargetMaker makeTarget = defaultCaptureTarget;
    std::vector<RecordingSession> finished;
    std::optional<std::uint32_t> finishedDisplay;
    std::vector<std::string> logged;

    std::optional<ScreenRecordingManager> managerSlot;
    ScreenRecordingManager& manager = managerSlot.emplace(ScreenRecordingManager::Services{
        .capture = capture,
        .writer = writer,
        .pointer = pointer,
        .keystrokes = keystrokes,
        .camera = camera,
        .controls = controls,
        .preflight = preflight,
        .screenAccess = screenAccess,
        .displaySleep = displaySleep,
        .clock = clock,
        .scheduler = clock,
        .poster = poster,
        .makeTarget =
            [this](const ScreenRecordingSource& source, bool audio, std::optional<std::string> mic) {
                return makeTarget(source, audio, std::move(mic));
            },
        .displayUnderPointer = [] { return std::optional<std::uint32_t>(3); },
        .setRetakeHotkeyActive = [this](bool active) { retakeHotkey.push_back(active); },
        .writeSessionFile =
            [this](const fs::path& file, std::string_view bytes, SessionFileWrite mode) {
                return writeFile(file, bytes, mode);
            },
        .whenScreenRepainted = [this](std::function<void()> done) { screenRepainted = std::move(done); },
        .reserveSpace = [this](const fs::path& file, std::uintmax_t bytes) { return reserveSpace(file, bytes); },
    });
};

TEST_F(ScreenRecordingManagerTest, RecordsAnAreaIntoASessionFolderAndHandsItOn) {
    int stateChanges = 0;
    QObject::connect(&manager, &ScreenRecordingManager::stateChanged, [&] { ++stateChanges; });
    startRecording();
    ASSERT_EQ(manager.state(), State::recording);
    EXPECT_EQ(manager.currentSourceLabel(), "Area · 801 × 600");
    EXPECT_EQ(manager.currentSourceSymbolName(), "rectangle.dashed");
    EXPECT_EQ(controls.indicator, 7u);
    EXPECT_EQ(controls.highlight, QRectF(100, 50, 800.5, 600.4));
    // The camera bubble keeps out of what is recorded.
    ASSERT_TRUE(camera.recordedRegion);
    EXPECT_TRUE(camera.recordedRegion->intersects(QRectF(100, 50, 800, 600)));
    EXPECT_TRUE(displaySleep.held);
    EXPECT_EQ(retakeHotkey, std::vector<bool>({false, true}));
    ASSERT_TRUE(manager.currentRecordingSessionURL());
    EXPECT_EQ(stream.starts.at(0).pixelSize, QSize(802, 600));  // even sides for the encoder
    EXPECT_EQ(preflight.diskBitrate, 30'000'000);

    grab(1.0);
    manager.pause();
    manager.pause();  // a second pause changes nothing
    clock.advance(2.0);  // the clock's ticks run meanwhile
    EXPECT_NEAR(manager.elapsedTime(), 1.0, 0.26);
    manager.resume();
    grab(1.0);
    manager.updateElapsedTime();
    EXPECT_NEAR(manager.elapsedTime(), 2.0, 1e-4);

    const fs::path folder = *manager.currentRecordingSessionURL();
    manager.stop();
    manager.stop();  // ignored while finishing
    EXPECT_EQ(manager.state(), State::finishing);
    ASSERT_TRUE(settleIdle());

    ASSERT_EQ(finished.size(), 1u);
    EXPECT_EQ(finished[0].directoryURL(), folder);
    EXPECT_EQ(finishedDisplay, 7u);
    EXPECT_FALSE(controls.indicator);
    EXPECT_FALSE(controls.highlight);
    EXPECT_FALSE(camera.recordedRegion);
    EXPECT_FALSE(displaySleep.held);
    EXPECT_EQ(retakeHotkey.back(), false);
    EXPECT_TRUE(preflight.saveAlerts.empty());
    EXPECT_FALSE(manager.currentSourceLabel());
    EXPECT_EQ(stateChanges, 6);  // starting, recording, paused, recording, finishing, idle

    const std::string manifestText = readFile(folder / "capture.json");
    auto manifest = RecordingSession::decode<CaptureManifest>(manifestText);
    ASSERT_TRUE(manifest) << manifestText;
    EXPECT_EQ(manifest->version, 1);
    EXPECT_EQ(manifest->pixelWidth, 802);
    EXPECT_EQ(manifest->pixelHeight, 600);
    EXPECT_EQ(manifest->pointerSynthesized, true);
    EXPECT_EQ(manifest->pressEffectsEnabled, true);
    EXPECT_NEAR(manifest->duration, 2.0, 0.05);
    EXPECT_FALSE(manifest->cameraLeadIn);
    EXPECT_LT(manifestText.find("\"createdAt\""), manifestText.find("\"version\""));  // sorted keys
    EXPECT_TRUE(fs::exists(folder / "input.json"));
}

// A window or an area an odd number of pixels across is recorded whole: the picture gets a
// column or row more, beyond its right or bottom edge, for the encoder's even sides. The
// stream, the writer, the manifest and the pointer positions all measure that one picture, so
// the pointer over the region's last pixel lands on it.
TEST_F(ScreenRecordingManagerTest, OddSizedRegionIsRecordedWholeInOneEvenPicture) {
    const auto window = [](QRectF frame, double scale) {
        return ScreenRecordingSource{.kind = ScreenRecordingSource::Kind::window,
                                     .window = platform::WindowInfo{.windowID = 0x400001, .frame = frame},
                                     .windowScale = scale};
    };
    const struct {
        const char* name;
        ScreenRecordingSource source;
        QSize region;  // the region's own pixels
        QSize picture;
    } cases[] = {
        {"window 301 x 413", window({200, 100, 301, 413}, 1), {301, 413}, {302, 414}},
        {"window at scale 2, 601 x 827 px", window({200, 100, 300.5, 413.5}, 2), {601, 827}, {602, 828}},
        {"even window unchanged", window({200, 100, 300, 414}, 1), {300, 414}, {300, 414}},
        {"area 300 x 413", areaSource({100, 50, 300, 413}), {300, 413}, {300, 414}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        movies.logs.clear();
        startRecording(c.source);
        ASSERT_EQ(manager.state(), State::recording);
        const bool isWindow = c.source.kind == ScreenRecordingSource::Kind::window;
        const QRectF region = isWindow ? c.source.window->frame : c.source.area;
        const double scale = isWindow ? c.source.windowScale : 1.0;
        EXPECT_EQ(stream.starts.back().pixelSize, c.picture);
        // Frames as the screen stream gives them: the region at the top left, unscaled.
        // The pointer rests on the centre of the region's last pixel, then of its first.
        const QPointF last = region.topLeft() + QPointF((c.region.width() - 0.5) / scale,
                                                        (c.region.height() - 0.5) / scale);
        const QPointF first = region.topLeft() + QPointF(0.5 / scale, 0.5 / scale);
        for (int i = 0; i < 40; ++i) {
            input.pointer({platform::PointerActivity::Kind::moved, clock.uptime(), i < 20 ? last : first});
            QImage image(c.picture, QImage::Format_RGB32);
            image.fill(0xff000000u + static_cast<unsigned>(i));
            platform::ScreenFrame frame{.image = image, .uptime = clock.uptime()};
            if (isWindow) {
                frame.screenRect = region;
                frame.contentRect = QRectF(QPointF(0, 0), QSizeF(c.region));
                frame.scale = scale;
            }
            stream.deliver(frame);
            clock.advance(1.0 / 30);
        }
        const RecordingSession session(*manager.currentRecordingSessionURL());
        manager.stop();
        ASSERT_TRUE(settleIdle());

        ASSERT_FALSE(movies.logs.empty());
        const auto& settings = movies.logs.back()->settings;
        EXPECT_EQ(QSize(settings.width, settings.height), c.picture);
        const auto manifest = session.readRecord<CaptureManifest>("capture.json");
        ASSERT_TRUE(manifest);
        EXPECT_EQ(manifest->pixelWidth, c.picture.width());
        EXPECT_EQ(manifest->pixelHeight, c.picture.height());
        const auto input = session.readRecord<PointerCaptureFile>("input.json");
        ASSERT_TRUE(input);
        ASSERT_GE(input->travel.size(), 2u);
        const auto at = [&](const PointerTravelSample& sample) {
            return QPointF(sample.x * c.picture.width(), sample.y * c.picture.height());
        };
        const QPointF lastPixel(c.region.width() - 0.5, c.region.height() - 0.5);
        const auto onLast = std::find_if(input->travel.begin(), input->travel.end(), [&](const auto& sample) {
            return QLineF(at(sample), lastPixel).length() < 0.01;
        });
        EXPECT_NE(onLast, input->travel.end()) << "first sample at " << at(input->travel.front()).x() << ", "
                                               << at(input->travel.front()).y();
        EXPECT_LT(QLineF(at(input->travel.back()), QPointF(0.5, 0.5)).length(), 0.01);
    }
}

TEST_F(ScreenRecordingManagerTest, StopWhileStartingLeavesNothingBehind) {
    manager.start(areaSource(), ScreenRecordingPurpose::video);
    EXPECT_EQ(manager.state(), State::starting);
    manager.pause();  // nothing while starting
    manager.restart();  // nothing while starting
    manager.stop();
    ASSERT_TRUE(settleIdle());
    EXPECT_TRUE(sessionFolders().empty());
    EXPECT_TRUE(finished.empty());
    EXPECT_TRUE(preflight.saveAlerts.empty());
    EXPECT_TRUE(preflight.startAlerts.empty());
    EXPECT_FALSE(manager.errorMessage());
    EXPECT_FALSE(controls.indicator);
    EXPECT_FALSE(stream.isRunning());
}

TEST_F(ScreenRecordingManagerTest, StopDuringTheCameraStartClosesTheCameraAndKeepsNothing) {
    preflight.inputs.cameraDeviceID = "cam-1";
    manager.start(areaSource(), ScreenRecordingPurpose::video);
    poster.drain();
    ASSERT_TRUE(camera.pendingStart);
    ASSERT_EQ(sessionFolders().size(), 1u);
    EXPECT_EQ(camera.startedURL->filename(), "camera.mov");
    manager.stop();
    poster.drain();
    EXPECT_EQ(manager.state(), State::finishing);  // the finish waits for the camera's answer
    camera.finishStart(true);
    ASSERT_TRUE(settleIdle());
    EXPECT_EQ(camera.stopRecordingCount, 1);
    EXPECT_TRUE(stream.starts.empty());
    EXPECT_TRUE(sessionFolders().empty());
    EXPECT_TRUE(finished.empty());
    EXPECT_TRUE(preflight.saveAlerts.empty());
}

TEST_F(ScreenRecordingManagerTest, ACameraThatFailsLeavesAWarningAndTheRecordingGoesOn) {
    preflight.inputs.cameraDeviceID = "cam-1";
    startRecording();
    camera.finishStart(false);
    EXPECT_EQ(manager.state(), State::recording);
    ASSERT_EQ(preflight.warnings.size(), 1u);
    EXPECT_EQ(preflight.warnings[0].at(0), kCameraStartWarning);
}

TEST_F(ScreenRecordingManagerTest, CameraLeadInIsTheCameraFirstFrameAfterTheScreens) {
    preflight.inputs.cameraDeviceID = "cam-1";
    startRecording();
    const double screenStart = clock.uptime();
    camera.finishStart(true);
    camera.result = CameraRecordingResult{.firstFrameUptime = screenStart + 0.4,
                                          .pixelWidth = 1280, .pixelHeight = 720};
    grab(1.0);
    manager.stop();
    ASSERT_TRUE(settleIdle());
    ASSERT_EQ(finished.size(), 1u);
    auto manifest = finished[0].readRecord<CaptureManifest>("capture.json");
    ASSERT_TRUE(manifest);
    EXPECT_NEAR(manifest->cameraLeadIn.value_or(0), 0.4, 1e-9);
    EXPECT_EQ(manifest->cameraWidth, 1280);
}

// A recording cut off after its camera's first picture keeps the camera in step: the manifest
// on disk has the lead-in while it records. A camera movie that was not kept leaves none at
// the stop.
TEST_F(ScreenRecordingManagerTest, TheCameraLeadInIsOnDiskWhileRecordingAndGoneWithTheCameraMovie) {
    preflight.inputs.cameraDeviceID = "cam-1";
    startRecording();
    const double screenStart = clock.uptime();
    camera.finishStart(true);
    camera.soFar = CameraRecordingResult{.firstFrameUptime = screenStart - 0.2,
                                         .pixelWidth = 1280, .pixelHeight = 720};
    const RecordingSession session(*manager.currentRecordingSessionURL());
    grab(ScreenRecordingManager::kSessionFileSaveInterval + 0.5);
    const auto onDisk = [&] { return session.readRecord<CaptureManifest>("capture.json"); };
    ASSERT_TRUE(settle([&] {
        const auto manifest = onDisk();
        return manifest && manifest->cameraLeadIn;
    }));
    EXPECT_NEAR(*onDisk()->cameraLeadIn, -0.2, 1e-9);
    EXPECT_EQ(onDisk()->cameraWidth, 1280);
    EXPECT_EQ(onDisk()->cameraHeight, 720);
    EXPECT_EQ(onDisk()->duration, 0);  // still not finished

    camera.result.reset();  // the camera movie could not be kept
    manager.stop();
    ASSERT_TRUE(settleIdle());
    ASSERT_EQ(finished.size(), 1u);
    const auto manifest = onDisk();
    ASSERT_TRUE(manifest);
    EXPECT_GT(manifest->duration, 0);
    EXPECT_FALSE(manifest->cameraLeadIn);
    EXPECT_FALSE(manifest->cameraWidth);
}

TEST_F(ScreenRecordingManagerTest, ATargetThatCannotBeBuiltFailsTheStartAndLeavesNoFolder) {
    makeTarget = [](const ScreenRecordingSource&, bool, std::optional<std::string>)
        -> std::expected<ScreenRecordingCaptureTarget, std::string> {
        return std::unexpected(std::string("The display being recorded is no longer available."));
    };
    startRecording();
    ASSERT_TRUE(settleIdle());
    EXPECT_EQ(manager.errorMessage(),
              "Failed to start screen recording: The display being recorded is no longer available.");
    EXPECT_EQ(preflight.startAlerts,
              std::vector<std::string>({"The display being recorded is no longer available."}));
    EXPECT_TRUE(sessionFolders().empty());
    EXPECT_FALSE(controls.indicator);
    EXPECT_FALSE(controls.highlight);

    // The same when the stream refuses to start: nothing runs afterwards.
    makeTarget = defaultCaptureTarget;
    stream.failStartWith = platform::CaptureError::displayUnavailable;
    startRecording();
    ASSERT_TRUE(settleIdle());
    EXPECT_EQ(preflight.startAlerts.size(), 2u);
    EXPECT_TRUE(sessionFolders().empty());
    EXPECT_TRUE(movies.logs.back()->cancelled);
}

TEST_F(ScreenRecordingManagerTest, FootageTooShortIsDeletedAndReported) {
    startRecording();
    grab(0.05);
    manager.stop();
    ASSERT_TRUE(settleIdle());
    EXPECT_TRUE(sessionFolders().empty());
    EXPECT_TRUE(finished.empty());
    ASSERT_EQ(preflight.saveAlerts.size(), 1u);
    EXPECT_EQ(preflight.saveAlerts[0].first, "Failed to finish recording.");
    EXPECT_EQ(preflight.saveAlerts[0].second, FootageState::notSaved);
}

TEST_F(ScreenRecordingManagerTest, DiscardDeletesTheFolderAndShowsNoCard) {
    startRecording();
    grab(1.0);
    manager.discard();
    ASSERT_TRUE(settleIdle());
    EXPECT_TRUE(sessionFolders().empty());
    EXPECT_TRUE(finished.empty());
    EXPECT_TRUE(preflight.saveAlerts.empty());
    controls.indicator = 1;
    manager.discard();  // idle: clears controls left on screen
    EXPECT_FALSE(controls.indicator);
}

TEST_F(ScreenRecordingManagerTest, RetakeDeletesTheRecordingAndRecordsTheSameSourceAgain) {
    startRecording();
    grab(1.0);
    const fs::path first = *manager.currentRecordingSessionURL();
    manager.restart();
    ASSERT_TRUE(settle([this] { return manager.state() == State::recording; }));
    EXPECT_FALSE(fs::exists(first));
    EXPECT_TRUE(finished.empty());
    EXPECT_EQ(manager.currentSourceLabel(), "Area · 801 × 600");
    ASSERT_EQ(stream.starts.size(), 2u);
    EXPECT_EQ(stream.starts[1].area, stream.starts[0].area);
    EXPECT_EQ(sessionFolders().size(), 1u);
    EXPECT_NE(*manager.currentRecordingSessionURL(), first);
}

TEST_F(ScreenRecordingManagerTest, SideFileWritesFallBackOrWarnButKeepTheFootage) {
    // input.json refused atomically but written plainly: nothing to tell.
    writeFile = [](const fs::path& file, std::string_view bytes, SessionFileWrite mode)
        -> std::expected<void, foundation::FileError> {
        if (file.filename() == "input.json" && mode == SessionFileWrite::atomic) {
            return std::unexpected(foundation::FileError{.code = 5, .description = "I/O error"});
        }
        return writeSessionFileToDisk(file, bytes, mode);
    };
    startRecording();
    grab(1.0);
    manager.stop();
    ASSERT_TRUE(settleIdle());
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_TRUE(fs::exists(finished[0].fileURL("input.json")));
    EXPECT_TRUE(preflight.saveAlerts.empty());

    // capture.json unwritable: the card still comes, after the alert that footage was saved.
    writeFile = [](const fs::path& file, std::string_view bytes, SessionFileWrite mode)
        -> std::expected<void, foundation::FileError> {
        if (file.filename() == "capture.json") {
            return std::unexpected(foundation::FileError{.code = 28, .description = "No space"});
        }
        return writeSessionFileToDisk(file, bytes, mode);
    };
    startRecording();
    grab(1.0);
    manager.stop();
    ASSERT_TRUE(settleIdle());
    EXPECT_EQ(finished.size(), 2u);
    ASSERT_EQ(preflight.saveAlerts.size(), 1u);
    EXPECT_EQ(preflight.saveAlerts[0].first,
              "The screen footage was saved, but some Studio metadata could not be saved.");
    EXPECT_EQ(preflight.saveAlerts[0].second, FootageState::saved);
    EXPECT_EQ(logged.back(), "[Kestrel Capture] Failed to save recording manifest: No space");

    // Quitting with capture.json unwritable: the session is handed over, no alert.
    startRecording();
    grab(1.0);
    std::optional<std::optional<RecordingSession>> handedOver;
    manager.finishForTermination([&](std::optional<RecordingSession> session) { handedOver = session; });
    ASSERT_TRUE(settleIdle());
    ASSERT_TRUE(handedOver && *handedOver);
    EXPECT_TRUE(fs::exists((*handedOver)->fileURL("input.json")));
    EXPECT_EQ(preflight.saveAlerts.size(), 1u);
    EXPECT_EQ(finished.size(), 2u);
}

TEST_F(ScreenRecordingManagerTest, GifRecordsThePictureAloneAndFallsBackToTheVideoHandler) {
    preflight.inputs = {.includesSystemAudio = true, .microphoneDeviceID = "mic",
                        .cameraDeviceID = "cam"};
    startRecording(areaSource(), ScreenRecordingPurpose::gif);
    EXPECT_FALSE(camera.pendingStart);
    EXPECT_TRUE(movies.logs.back()->settings.audioTracks.empty());
    EXPECT_TRUE(systemAudio.starts.empty());
    EXPECT_TRUE(microphone.starts.empty());
    grab(1.0);
    manager.stop();
    ASSERT_TRUE(settleIdle());
    EXPECT_EQ(finished.size(), 1u);  // no GIF handler is set
    EXPECT_EQ(manager.purpose(), ScreenRecordingPurpose::gif);
}

TEST_F(ScreenRecordingManagerTest, RefusedOrBusyStartsChangeNothing) {
    screenAccess.granted = false;
    controls.indicator = 7;  // shown by the coordinator before the start
    manager.start(areaSource(), ScreenRecordingPurpose::video);
    EXPECT_EQ(manager.state(), State::idle);
    EXPECT_FALSE(controls.indicator);
    EXPECT_EQ(camera.stopPreviewCount, 1);
    EXPECT_EQ(poster.pendingCount(), 0);

    screenAccess.granted = true;
    startRecording();
    const auto folder = manager.currentRecordingSessionURL();
    manager.start(areaSource(QRectF(0, 0, 10, 10)), ScreenRecordingPurpose::gif);
    EXPECT_EQ(manager.state(), State::recording);
    EXPECT_EQ(manager.currentRecordingSessionURL(), folder);
    EXPECT_EQ(manager.purpose(), ScreenRecordingPurpose::video);
    EXPECT_EQ(controls.indicator, 7u);
}

TEST_F(ScreenRecordingManagerTest, FailuresWhileRecordingKeepWhatWasCapturedAndSayTheCause) {
    // The alert says why the recording stopped; a failed writer's result says it ended early.
    const struct {
        const char* name;
        std::function<void()> fail;
        std::string message;
    } cases[] = {
        {"the window closed",
         [this] { stream.fail(platform::CaptureError::windowUnavailable); },
         "Recording stopped (The window being recorded closed). Everything captured so far was saved."},
        {"the disk filled up",
         [this] {
             movies.logs.back()->failNextAppendWith = platform::MovieWriteError::DiskFull;
             grab(0.2);
         },
         "Recording stopped (The disk is full). Everything captured so far was saved.\n\n"
         "Recording ended early (The disk is full). Everything captured so far was saved."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        preflight.saveAlerts.clear();
        finished.clear();
        startRecording();
        grab(1.0);
        c.fail();
        ASSERT_TRUE(settleIdle());
        EXPECT_EQ(finished.size(), 1u);
        ASSERT_EQ(preflight.saveAlerts.size(), 1u);
        EXPECT_EQ(preflight.saveAlerts[0].second, FootageState::saved);
        EXPECT_EQ(preflight.saveAlerts[0].first, c.message);
    }
}

// A recording cut off at any moment (the program killed) keeps its manifest as it started and
// all but the last seconds of its pointer; the stop writes both whole.
TEST_F(ScreenRecordingManagerTest, ARunningRecordingKeepsItsSideFilesOnDiskAsItGoes) {
    preflight.inputs = {.includesSystemAudio = true, .microphoneDeviceID = "mic"};
    startRecording();
    beginSound();
    ASSERT_EQ(manager.state(), State::recording);
    const RecordingSession session(*manager.currentRecordingSessionURL());
    ASSERT_TRUE(eventuallyExists(session.fileURL("capture.json")));
    const auto started = session.readRecord<CaptureManifest>("capture.json");
    ASSERT_TRUE(started);
    EXPECT_TRUE(started->includesSystemAudio);
    EXPECT_TRUE(started->includesMicrophone);
    EXPECT_EQ(started->pointerSynthesized, true);
    EXPECT_EQ(started->duration, 0);  // not finished
    EXPECT_TRUE(fs::exists(session.fileURL(".reserved-space")));
    EXPECT_FALSE(fs::exists(session.fileURL("input.json")));

    grabWithSoundAndMoves(ScreenRecordingManager::kSessionFileSaveInterval + 0.5);
    ASSERT_TRUE(settle([&] { return fs::exists(session.fileURL("input.json")); }));
    const auto soFar = session.readRecord<PointerCaptureFile>("input.json");
    ASSERT_TRUE(soFar);
    ASSERT_FALSE(soFar->travel.empty());
    EXPECT_GE(soFar->travel.back().time, ScreenRecordingManager::kSessionFileSaveInterval - 0.1);
    // The space held grows with what the stop has to write again (just after the file is
    // written, on the same worker).
    const auto reserveHoldsTheStopsWrite = [&] {
        return fs::file_size(session.fileURL(".reserved-space")) >=
               ScreenRecordingManager::kSpaceReserveBase + 2 * fs::file_size(session.fileURL("input.json"));
    };
    EXPECT_TRUE(settle(reserveHoldsTheStopsWrite))
        << fs::file_size(session.fileURL(".reserved-space")) << " bytes held for "
        << fs::file_size(session.fileURL("input.json")) << " bytes of input.json";

    grabWithSoundAndMoves(1.0);
    manager.stop();
    ASSERT_TRUE(settleIdle());
    ASSERT_EQ(finished.size(), 1u);
    const auto manifest = session.readRecord<CaptureManifest>("capture.json");
    ASSERT_TRUE(manifest);
    EXPECT_NEAR(manifest->duration, ScreenRecordingManager::kSessionFileSaveInterval + 1.5, 0.05);
    EXPECT_EQ(manifest->createdAt, started->createdAt);
    EXPECT_TRUE(manifest->includesMicrophone);
    const auto whole = session.readRecord<PointerCaptureFile>("input.json");
    ASSERT_TRUE(whole);
    EXPECT_GT(whole->travel.size(), soFar->travel.size());
    EXPECT_FALSE(fs::exists(session.fileURL(".reserved-space")));
    EXPECT_TRUE(preflight.saveAlerts.empty());
}

// A sound server may hold its first buffer back for a second or two: the picture starts at
// once all the same, so nothing the user does at the start is lost, and the sound joins the
// movie at the time it was heard, in step with the picture; a stop before the first frame
// keeps nothing.
// The picture waits for the system sound's first buffer, so the movie's sound starts with its
// first frame, and for a sink that never gives one only so long; the microphone isn't waited
// for, and what either gives later joins the movie at the time it was heard.
TEST_F(ScreenRecordingManagerTest, ThePictureWaitsForTheSystemSoundAndTheSoundJoinsAtItsTime) {
    preflight.inputs = {.includesSystemAudio = true, .microphoneDeviceID = "mic"};
    startRecording();
    EXPECT_TRUE(systemAudio.isRunning());
    EXPECT_TRUE(microphone.isRunning());
    clock.advance(0.5);
    EXPECT_TRUE(stream.starts.empty());
    EXPECT_EQ(manager.state(), State::starting);
    microphone.deliver({.samples = std::vector<float>(160), .channelCount = 1, .uptime = clock.uptime()});
    clock.advance(ScreenRecordingManager::kStartCheckInterval);
    EXPECT_TRUE(stream.starts.empty());
    systemAudio.deliver({.samples = std::vector<float>(320), .channelCount = 2, .uptime = clock.uptime()});
    clock.advance(ScreenRecordingManager::kStartCheckInterval);
    ASSERT_EQ(stream.starts.size(), 1u);
    EXPECT_EQ(manager.state(), State::recording);
    grab(1.0);
    // Heard 0.2 s after the first frame, given 0.8 s later.
    const double heardAt = clock.uptime() - 0.8;
    systemAudio.deliver({.samples = std::vector<float>(960), .channelCount = 2, .uptime = heardAt});
    microphone.deliver({.samples = std::vector<float>(480), .channelCount = 1, .uptime = heardAt});
    grab(0.5);
    manager.stop();
    ASSERT_TRUE(settleIdle());
    ASSERT_EQ(finished.size(), 1u);
    const auto& movie = *movies.logs.back();
    ASSERT_EQ(movie.audio.size(), 2u);
    for (const auto& sound : movie.audio) EXPECT_NEAR(sound.time, 0.2, 1e-6);

    // A system sound that gives nothing: the picture starts once the wait is over.
    startRecording();
    clock.advance(ScreenRecordingManager::kSystemSoundWait - 0.1);
    EXPECT_EQ(stream.starts.size(), 1u);
    clock.advance(0.1 + ScreenRecordingManager::kStartCheckInterval);
    ASSERT_EQ(stream.starts.size(), 2u);
    EXPECT_EQ(manager.state(), State::recording);
    manager.discard();
    ASSERT_TRUE(settleIdle());

    // Without the system sound nothing is waited for; a start stopped while it waits leaves nothing.
    preflight.inputs = {.microphoneDeviceID = "mic"};
    startRecording();
    EXPECT_EQ(stream.starts.size(), 3u);
    manager.discard();
    ASSERT_TRUE(settleIdle());
    preflight.inputs = {.includesSystemAudio = true};
    startRecording();
    const std::size_t folders = sessionFolders().size();
    manager.stop();
    ASSERT_TRUE(settleIdle());
    EXPECT_EQ(sessionFolders().size(), folders - 1);
    EXPECT_EQ(stream.starts.size(), 3u);
    EXPECT_FALSE(systemAudio.isRunning());
    EXPECT_FALSE(microphone.isRunning());
}

// A recording asked for from the capture overlay starts its picture once the screen is drawn
// again where the overlay's bars were, and its first frame waits for a still screen; one asked
// for otherwise (a shortcut, a script) waits for neither.
TEST_F(ScreenRecordingManagerTest, ARecordingFromTheOverlayStartsOnceTheScreenIsDrawnAgain) {
    ScreenRecordingSource fromOverlay = areaSource();
    fromOverlay.followsOwnWindows = true;
    startRecording(fromOverlay);
    ASSERT_TRUE(screenRepainted);
    clock.advance(0.5);
    EXPECT_TRUE(stream.starts.empty());
    std::exchange(screenRepainted, {})();
    clock.advance(ScreenRecordingManager::kStartCheckInterval);
    ASSERT_EQ(stream.starts.size(), 1u);
    EXPECT_TRUE(stream.starts[0].waitsForStillScreen);
    EXPECT_EQ(manager.state(), State::recording);
    manager.discard();
    ASSERT_TRUE(settleIdle());

    startRecording(areaSource());
    EXPECT_FALSE(screenRepainted);
    ASSERT_EQ(stream.starts.size(), 2u);
    EXPECT_FALSE(stream.starts[1].waitsForStillScreen);
}

// A disk that fills up during a recording: one alert says the footage was kept and what was
// lost; the side files are whole, written into the space held for them.
TEST_F(ScreenRecordingManagerTest, ADiskThatFillsUpKeepsTheSideFilesWholeAndSaysTheFootageWasSaved) {
    // Said when the writer fails, and again from its result when the movie it wrote ends early.
    const std::string kStopped = "Recording stopped (The disk is full). Everything captured so far was saved.";
    const std::string kEndedEarly = "Recording ended early (The disk is full). Everything captured so far was saved.";
    const foundation::FileError noSpace{.code = ENOSPC, .description = "No space left on device"};
    const struct {
        const char* name;
        int refusedReserve;  // the reserve call that fails (1: the start's), 0 none
        bool movieRefuses;
        bool inputRefusedAtStop;
        std::string message;  // the alert's text; empty: the start fails
    } cases[] = {
        {"the movie's file is refused", 0, true, false, kStopped + "\n\n" + kEndedEarly},
        {"no room to hold more space", 2, false, false, kStopped},
        {"input.json refused at the stop", 0, true, true,
         kStopped + "\n\nThe screen footage was saved, but the cursor and click data of its last seconds could "
                    "not be saved.\n\n" + kEndedEarly},
        {"no room at the start", 1, false, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        preflight.saveAlerts.clear();
        preflight.startAlerts.clear();
        finished.clear();
        int reserveCalls = 0;
        reserveSpace = [&](const fs::path& file, std::uintmax_t bytes) -> std::expected<void, foundation::FileError> {
            if (++reserveCalls == c.refusedReserve) return std::unexpected(noSpace);
            return foundation::reserveFileSpace(file, bytes);
        };
        bool stopped = false;
        std::vector<bool> reservedWhileWritingInput;
        writeFile = [&](const fs::path& file, std::string_view bytes,
                        SessionFileWrite mode) -> std::expected<void, foundation::FileError> {
            if (file.filename() == "input.json") {
                reservedWhileWritingInput.push_back(fs::exists(file.parent_path() / ".reserved-space"));
                if (stopped && c.inputRefusedAtStop) return std::unexpected(noSpace);
            }
            return writeSessionFileToDisk(file, bytes, mode);
        };
        const std::size_t foldersBefore = sessionFolders().size();
        startRecording();
        if (c.message.empty()) {
            ASSERT_TRUE(settleIdle());
            EXPECT_EQ(preflight.startAlerts, std::vector<std::string>{"The disk is full, so the movie couldn’t be written."});
            EXPECT_EQ(sessionFolders().size(), foldersBefore);
            continue;
        }
        beginSound();
        const RecordingSession session(*manager.currentRecordingSessionURL());
        grabWithSoundAndMoves(ScreenRecordingManager::kSessionFileSaveInterval + 0.5);
        ASSERT_TRUE(settle([&] { return fs::exists(session.fileURL("input.json")); }));
        if (c.movieRefuses) {
            movies.logs.back()->failNextAppendWith = platform::MovieWriteError::DiskFull;
            movies.logs.back()->keptDuration = 2.0;  // the file ends with its last whole fragment
            stopped = true;
            grabWithSoundAndMoves(0.2);
        } else {
            stopped = true;
        }
        ASSERT_TRUE(settleIdle());
        ASSERT_EQ(finished.size(), 1u);
        const auto manifest = session.readRecord<CaptureManifest>("capture.json");
        ASSERT_TRUE(manifest);
        if (c.movieRefuses) {
            EXPECT_EQ(manifest->duration, 2.0);
        }
        const auto input = session.readRecord<PointerCaptureFile>("input.json");
        ASSERT_TRUE(input);
        EXPECT_FALSE(input->travel.empty());
        EXPECT_FALSE(fs::exists(session.fileURL(".reserved-space")));
        ASSERT_FALSE(reservedWhileWritingInput.empty());
        EXPECT_FALSE(reservedWhileWritingInput.back());  // the held space was given back first
        ASSERT_EQ(preflight.saveAlerts.size(), 1u);
        EXPECT_EQ(preflight.saveAlerts[0].first, c.message);
        EXPECT_EQ(preflight.saveAlerts[0].second, FootageState::saved);
    }
}

TEST_F(ScreenRecordingManagerTest, ASlowEncoderNeverHoldsUpTheGrabAndTheDroppedFramesAreLogged) {
    std::promise<void> letGo;
    const std::shared_future<void> go = letGo.get_future().share();
    movies.makeWriter = [go](const platform::MovieWriterSettings&) {
        return std::make_unique<SlowEncoder>(go);
    };
    startRecording();
    ASSERT_EQ(manager.state(), State::recording);

    // 35 frames at 60 a second from a thread of its own, as the grab delivers them, while the
    // encoder takes none: the grab must get through them all without waiting for it.
    const double start = clock.uptime();
    auto grabbing = std::async(std::launch::async, [&] {
        QImage image(16, 16, QImage::Format_RGB32);
        for (int i = 0; i < 35; ++i) {
            image.fill(0xff000000u + static_cast<unsigned>(i));
            stream.deliver({.image = image.copy(), .uptime = start + i / 60.0});
        }
    });
    const bool grabFinished = grabbing.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    letGo.set_value();
    ASSERT_TRUE(grabFinished) << "the grab waited for the encoder";
    grabbing.get();
    stream.droppedFrames = 5;  // and five the grab itself dropped, its pool all held

    clock.advance(1.0);
    manager.stop();
    ASSERT_TRUE(settleIdle());
    ASSERT_EQ(finished.size(), 1u);
    const std::string expected =
        "Screen recording: 5 frames written, 35 dropped (5 with every grab buffer in use, 30 with "
        "the encoder's queue full)";
    EXPECT_NE(std::find_if(logged.begin(), logged.end(),
                           [&](const std::string& line) { return line.find(expected) != std::string::npos; }),
              logged.end())
        << testing::PrintToString(logged);
}

TEST(ScreenRecordingSourceTest, LabelsNameWhatIsRecorded) {
    const auto window = [](std::string owner, std::string title) {
        return ScreenRecordingSource{.kind = ScreenRecordingSource::Kind::window,
                                     .window = platform::WindowInfo{.title = std::move(title)},
                                     .windowOwnerName = std::move(owner)};
    };
    ScreenRecordingSource display{.display = platform::Screen{.frame = QRectF(0, 0, 1512, 982)}};
    const struct {
        const char* name;
        ScreenRecordingSource source;
        std::string label;
    } cases[] = {
        {"display", display, "Screen · 1512 × 982"},
        {"area rounds halves away from zero", areaSource(QRectF(0, 0, 800.5, 600.4)),
         "Area · 801 × 600"},
        {"owner and title", window("Editor", " notes.txt \n"), "Editor · notes.txt"},
        {"title of spaces", window("Editor", "   "), "Editor"},
        {"no owner", window("", "Inbox"), "Inbox"},
        {"same text", window("Files", "Files"), "Files"},
        {"nothing known", window("", ""), "Window"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(sourceLabel(c.source), c.label);
    }
    EXPECT_EQ(sourceSymbolName(display), "display");
    EXPECT_EQ(sourceSymbolName(window("", "")), "macwindow");
    EXPECT_EQ(sourceSymbolName(std::nullopt), "rectangle.dashed");
}

}  // namespace
}  // namespace recorder
