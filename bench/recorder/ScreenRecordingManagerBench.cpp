// A screen recording of the whole 1920 x 1080 display through the real frame stream and movie
// writer, run under Xvfb (xvfb-run -a -s "-screen 0 1920x1080x24"): how long from start() until
// the first frame is in the movie, and from stop() until the finished recording is handed on
// (where the card is made) after 10 s of recording.
#include <atomic>
#include <chrono>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <benchmark/benchmark.h>

#include "foundation/Clock.h"
#include "platform/QtMainThreadPoster.h"
#include "platform/QtScheduler.h"
#include "platform/fake/FakeAudioCapture.h"
#include "platform/fake/FakeCursorSource.h"
#include "platform/fake/FakeInputMonitor.h"
#include "platform/linux/FfmpegMovieWriter.h"
#include "platform/linux/X11Connection.h"
#include "platform/linux/X11ScreenFrameStream.h"
#include "platform/linux/X11ScreenProvider.h"
#include "recorder/PointerActivityRecorder.h"
#include "recorder/RecordingKeystrokeRecorder.h"
#include "recorder/ScreenRecordingManager.h"
#include "support/TemporaryStorageRoot.h"

namespace {

using Clock = std::chrono::steady_clock;
using recorder::ScreenRecordingState;

// Notes when the first frame of a movie reaches the encoder.
class WatchedMovie final : public platform::MovieWriter {
public:
    WatchedMovie(std::unique_ptr<platform::MovieWriter> movie, std::atomic<bool>& firstFrame)
        : m_movie(std::move(movie)), m_firstFrame(firstFrame) {}
    bool isReadyForVideo() const override { return m_movie->isReadyForVideo(); }
    std::expected<void, platform::MovieWriteError> appendVideo(const QImage& frame, double time) override {
        auto appended = m_movie->appendVideo(frame, time);
        m_firstFrame = true;
        return appended;
    }
    std::expected<void, platform::MovieWriteError> appendAudio(int track, std::span<const float> samples,
                                                               double time) override {
        return m_movie->appendAudio(track, samples, time);
    }
    std::optional<platform::MovieWriteError> failure() const override { return m_movie->failure(); }
    std::expected<void, platform::MovieWriteError> finish(std::optional<double> endTime) override {
        return m_movie->finish(endTime);
    }
    void cancel() override { m_movie->cancel(); }

private:
    std::unique_ptr<platform::MovieWriter> m_movie;
    std::atomic<bool>& m_firstFrame;
};

class WatchedFactory final : public platform::MovieWriterFactory {
public:
    std::expected<std::unique_ptr<platform::MovieWriter>, platform::MovieWriteError> create(
        const platform::MovieWriterSettings& settings) override {
        firstFrame = false;
        auto movie = m_ffmpeg.create(settings);
        if (!movie) return std::unexpected(movie.error());
        return std::make_unique<WatchedMovie>(std::move(*movie), firstFrame);
    }
    std::atomic<bool> firstFrame = false;

private:
    platform::FfmpegMovieWriterFactory m_ffmpeg;
};

class Quiet final : public recorder::RecordingControls,
                    public recorder::RecordingPreflight,
                    public recorder::RecordingScreenAccess,
                    public recorder::DisplaySleepBlocker {
public:
    void showIndicator(std::optional<std::uint32_t>) override {}
    void hideIndicator() override {}
    void showAreaHighlight(const QRectF&, const QRectF&) override {}
    void hideAreaHighlight() override {}
    recorder::RecordingInputs currentRecordingInputs() const override { return {}; }
    recorder::RecordingInputs validateRecordingInputs(recorder::RecordingInputs inputs) override { return inputs; }
    void showInputWarnings(const std::vector<std::string>&) override {}
    void warnIfDiskIsNearlyFull(const std::filesystem::path&, std::int64_t) override {}
    void showStartFailureAlert(const std::string&) override { std::abort(); }
    void showSaveFailureAlert(const std::string&, recorder::FootageState) override { std::abort(); }
    void requestInputMonitoringOnce() override {}
    bool checkForRecording() override { return true; }
    void begin(const std::string&) override {}
    void end() override {}
};

template <typename Condition>
void runEventsUntil(Condition condition) {
    while (!condition()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

struct Rig {
    bench_support::TemporaryStorageRoot storage;
    std::shared_ptr<platform::X11Connection> x11 = platform::X11Connection::open();
    platform::X11ScreenFrameStream stream{x11};
    platform::FakeAudioCapture systemAudio, microphone;
    WatchedFactory movies;
    platform::FakeInputMonitor input;
    platform::FakeCursorSource cursor;
    foundation::SystemClock clock;
    platform::QtScheduler scheduler;
    recorder::ScreenRecordingCapture capture{stream, systemAudio, microphone};
    recorder::ScreenRecordingWriter writer{movies};
    recorder::PointerActivityRecorder pointer{input, cursor, clock, scheduler};
    recorder::RecordingKeystrokeRecorder keystrokes{input, clock};
    recorder::NoRecordingCamera camera;
    Quiet quiet;
    int handedOn = 0;
    recorder::ScreenRecordingManager manager{{
        .capture = capture,
        .writer = writer,
        .pointer = pointer,
        .keystrokes = keystrokes,
        .camera = camera,
        .controls = quiet,
        .preflight = quiet,
        .screenAccess = quiet,
        .displaySleep = quiet,
        .clock = clock,
        .scheduler = scheduler,
        .poster = platform::mainThreadPoster(),
    }};
    platform::X11ScreenProvider screens{x11};
    recorder::ScreenRecordingSource source;

    Rig() {
        const platform::Screen display = screens.screens().at(0);
        source = {.kind = recorder::ScreenRecordingSource::Kind::fullscreen,
                  .displayID = display.displayID,
                  .display = display};
        manager.setOnFinishRecording([this](const recorder::RecordingSession& session,
                                            std::optional<std::uint32_t>) {
            ++handedOn;
            session.deleteFolder();
        });
    }
};

void BM_StartToFirstFrame(benchmark::State& state) {
    Rig rig;
    for (auto _ : state) {
        const auto began = Clock::now();
        rig.manager.start(rig.source, recorder::ScreenRecordingPurpose::video);
        runEventsUntil([&] { return rig.movies.firstFrame.load(); });
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - began).count());
        runEventsUntil([&] { return rig.manager.state() == ScreenRecordingState::recording; });
        rig.manager.discard();
        runEventsUntil([&] { return rig.manager.state() == ScreenRecordingState::idle; });
    }
}
BENCHMARK(BM_StartToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_StopToHandOnAfterTenSeconds(benchmark::State& state) {
    Rig rig;
    for (auto _ : state) {
        const int before = rig.handedOn;
        rig.manager.start(rig.source, recorder::ScreenRecordingPurpose::video);
        const auto started = Clock::now();
        runEventsUntil([&] { return Clock::now() - started >= std::chrono::seconds(10); });
        const auto stopped = Clock::now();
        rig.manager.stop();
        runEventsUntil([&] { return rig.handedOn > before; });
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - stopped).count());
        runEventsUntil([&] { return rig.manager.state() == ScreenRecordingState::idle; });
    }
}
BENCHMARK(BM_StopToHandOnAfterTenSeconds)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
