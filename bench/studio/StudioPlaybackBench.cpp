// The Studio's playback and timeline caches on real movies made with the ffmpeg command.
//  - EditedPlayback: 20 s of a 1080p60 recording cut to three clips (the middle at 2x) played
//    in real time; counters: the worst lateness of a shown picture in frames (at most 1 is the
//    goal) and the sound buffers rendered too late (0 is the goal). Run on two cores:
//    taskset -c 0,1 build/bench/kc_studio_playback_bench --benchmark_filter=EditedPlayback
//  - Filmstrip: the 32 level-0 frames of a 10-minute 1080p30 recording through the store's
//    image maker, against 32 one-thread ffmpeg input-seek extractions of the same moments in
//    the same run; the counter "ratio" is store time over ffmpeg time (at most 0.8 is the goal).
//  - Waveform: the peaks of that recording's sound; run with taskset -c 0 for one core.
//  - SpaceToPicture: a 3-minute 1080p60 recording as the recorder writes it (fragmented, a key
//    frame a second, a mono microphone and a stereo system-sound track) in the Studio's player,
//    paused at ten places through it: from play() to the first new picture handed out, with
//    the picture under the playhead shown ("shownMs", the goal: within one frame, 16.7 ms) and
//    right after a seek whose picture is still decoding ("seekingMs"), beside the time to
//    decode one picture in order ("decodeMs"). The sound plays on a stand-in output, or on the
//    sound server PULSE_SERVER names.
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <QCoreApplication>
#include <QTimer>

#include <benchmark/benchmark.h>

#include "foundation/BackgroundTask.h"
#include "platform/QtMainThreadPoster.h"
#include "platform/QtScheduler.h"
#include "platform/fake/FakeAudioOutput.h"
#include "platform/linux/CompositionVideoReader.h"
#include "platform/linux/FfmpegMoviePlayer.h"
#include "platform/linux/FfmpegMovieReader.h"
#include "platform/linux/FfmpegMovieSoundReader.h"
#include "platform/linux/PulseAudioOutput.h"
#include "studio/document/RecordingCompositionBuilder.h"
#include "studio/timeline/RecordingTimelineThumbnailStore.h"
#include "studio/timeline/RecordingTimelineWaveformStore.h"
#include "support/TemporaryStorageRoot.h"

namespace {

namespace fs = std::filesystem;

void run(const std::string& command)
{
    const int status = std::system(command.c_str());
    if (status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) std::abort();
}

bench_support::TemporaryStorageRoot& folder()
{
    static bench_support::TemporaryStorageRoot root;
    return root;
}

// 26 s of 1080p60 picture with a tone, as the recorder writes it (H.264, AAC).
const fs::path& hdRecording()
{
    static const fs::path movie = [] {
        const fs::path file = folder().path() / "screen60.mp4";
        run("ffmpeg -nostdin -y -v error -f lavfi -i testsrc2=s=1920x1080:d=26:r=60 -f lavfi -i sine=f=440:d=26 "
            "-c:v libx264 -preset veryfast -pix_fmt yuv420p -c:a aac '" + file.string() + "'");
        return file;
    }();
    return movie;
}

// Ten minutes of 1080p30 picture with a tone.
const fs::path& longRecording()
{
    static const fs::path movie = [] {
        const fs::path file = folder().path() / "screen30.mp4";
        run("ffmpeg -nostdin -y -v error -f lavfi -i testsrc2=s=1920x1080:d=600:r=30 -f lavfi -i sine=f=440:d=600 "
            "-c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a aac '" + file.string() + "'");
        return file;
    }();
    return movie;
}

// Three minutes of 1080p60 picture as the recorder writes it, with a microphone and system sound.
const fs::path& recorderLikeRecording()
{
    static const fs::path movie = [] {
        const fs::path file = folder().path() / "screen.mov";
        run("ffmpeg -nostdin -y -v error -f lavfi -i testsrc2=s=1920x1080:d=180:r=60 "
            "-f lavfi -i sine=f=300:d=180 -f lavfi -i sine=f=500:d=180 -map 0 -map 1 -map 2 "
            "-c:v libx264 -preset ultrafast -g 60 -bf 0 -sc_threshold 0 -pix_fmt yuv420p "
            "-c:a aac -ac:a:0 1 -ac:a:1 2 -movflags +frag_keyframe+empty_moov+default_base_moof '" +
            file.string() + "'");
        return file;
    }();
    return movie;
}

QCoreApplication& application()
{
    static int argc = 1;
    static char name[] = "kc_studio_playback_bench";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

void BM_EditedPlayback(benchmark::State& state)
{
    application();
    const fs::path& movie = hdRecording();
    const platform::MovieAsset asset{
        movie,
        {platform::MovieAssetTrack{movie, 0, 1, platform::MovieTrackKind::video, 0, platform::compositionTicks(26), 0},
         platform::MovieAssetTrack{movie, 1, 2, platform::MovieTrackKind::audio, 0, platform::compositionTicks(26), 0}}};
    // 0-8 s, 8-16 s at 2x (4 s), 18-26 s: 20 s of output.
    const studio::RecordingClipTimeline edit{{studio::RecordingClipSegment::make(0, 8),
                                              studio::RecordingClipSegment::make(8, 16, 2),
                                              studio::RecordingClipSegment::make(18, 26)}};
    const auto composition =
        std::get<platform::MovieComposition>(studio::RecordingCompositionBuilder::build(asset, edit, {}, {}, 26));
    for (auto _ : state) {
        platform::QtScheduler scheduler;
        platform::FakeAudioOutput* output = nullptr;
        platform::FfmpegMoviePlayer player(
            platform::mainThreadPoster(), scheduler,
            [&output] {
                auto made = std::make_unique<platform::FakeAudioOutput>();
                output = made.get();
                return made;
            },
            {});
        player.replaceItem(composition);
        bool ended = false;
        player.setEndHandler([&] { ended = true; });
        player.play();
        while (!ended) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        const auto stats = player.pictureStats();
        state.counters["worstLateFrames"] = stats.worstLateness * 60;
        state.counters["shown"] = stats.shown;
        state.counters["lateSoundBuffers"] = output ? output->lateBuffers() : -1;
    }
}
BENCHMARK(BM_EditedPlayback)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// Runs the event loop until `done` holds or `seconds` pass; false on the time limit.
template <typename Done>
bool spinUntil(Done done, double seconds)
{
    const auto limit = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > limit) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

void BM_SpaceToPicture(benchmark::State& state)
{
    application();
    const fs::path& movie = recorderLikeRecording();
    for (auto _ : state) {
        platform::QtScheduler scheduler;
        // With a sound server named (PULSE_SERVER), the sound plays there, as in the program.
        const bool realSound = std::getenv("PULSE_SERVER") != nullptr;
        platform::FfmpegMoviePlayer player(
            platform::mainThreadPoster(), scheduler,
            [realSound]() -> std::unique_ptr<platform::AudioOutput> {
                if (realSound) return std::make_unique<platform::PulseAudioOutput>();
                return std::make_unique<platform::FakeAudioOutput>();
            },
            {});
        int frames = 0;
        player.setFrameHandler([&] { ++frames; });
        player.replaceItem(movie);
        double shownWorst = 0, shownSum = 0, seekingWorst = 0, seekingSum = 0;
        constexpr int kPlaces = 10;
        for (int place = 0; place < kPlaces; ++place) {
            const double at = 7.3 + place * 17.1;
            for (const bool waitForPicture : {true, false}) {
                bool landed = false;
                player.seek(at, {}, [&](platform::SeekOutcome) { landed = true; });
                if (waitForPicture) {
                    const int before = frames;
                    if (!spinUntil([&] { return landed && frames > before; }, 10)) std::abort();
                    // A moment to look at the paused picture before Space.
                    spinUntil([] { return false; }, 1.0);
                }
                const auto shown = player.currentFrame();
                const auto started = std::chrono::steady_clock::now();
                player.play();
                if (!spinUntil([&] { return player.currentFrame() != shown && player.currentFrame(); }, 10)) std::abort();
                const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
                player.pause();
                (waitForPicture ? shownWorst : seekingWorst) = std::max(waitForPicture ? shownWorst : seekingWorst, ms);
                (waitForPicture ? shownSum : seekingSum) += ms;
            }
        }
        state.counters["shownMs"] = shownSum / kPlaces;
        state.counters["shownWorstMs"] = shownWorst;
        state.counters["seekingMs"] = seekingSum / kPlaces;
        state.counters["seekingWorstMs"] = seekingWorst;

        // One picture decoded in order, converted as the player converts it.
        platform::CompositionVideoReader reader{platform::PlayerItem(movie)};
        reader.seek(60);
        (void)reader.next();
        constexpr int kDecoded = 120;
        const auto decodeStart = std::chrono::steady_clock::now();
        for (int i = 0; i < kDecoded; ++i) {
            if (!reader.next()) std::abort();
        }
        state.counters["decodeMs"] =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - decodeStart).count() / kDecoded;
    }
}
BENCHMARK(BM_SpaceToPicture)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

void BM_FilmstripLevelZero(benchmark::State& state)
{
    application();
    const fs::path& movie = longRecording();
    const platform::FfmpegMovieReader reader;
    const auto maker = studio::RecordingTimelineThumbnailStore::movieImageMaker(reader);
    std::vector<studio::RecordingTimelineThumbnailStore::Request> requests;
    for (int i = 0; i < 32; ++i) requests.push_back({{0, i}, (i + 0.5) * 600.0 / 32, 0.25});
    for (auto _ : state) {
        const auto started = std::chrono::steady_clock::now();
        // The store serves level 0 in batches of 8.
        std::size_t made = 0;
        for (std::size_t at = 0; at < requests.size(); at += 8)
            made += maker(movie, {requests.begin() + std::ptrdiff_t(at), requests.begin() + std::ptrdiff_t(at + 8)}, {}).size();
        const std::chrono::duration<double> store = std::chrono::steady_clock::now() - started;
        if (made != 32) std::abort();
        const auto ffmpegStarted = std::chrono::steady_clock::now();
        for (const auto& request : requests)
            run("ffmpeg -nostdin -y -v error -threads 1 -ss " + std::to_string(request.sourceTime) + " -i '" +
                movie.string() + "' -frames:v 1 -s 320x180 '" + (folder().path() / "frame.png").string() + "'");
        const std::chrono::duration<double> ffmpeg = std::chrono::steady_clock::now() - ffmpegStarted;
        state.counters["storeSeconds"] = store.count();
        state.counters["ffmpegSeconds"] = ffmpeg.count();
        state.counters["ratio"] = store.count() / ffmpeg.count();
    }
}
BENCHMARK(BM_FilmstripLevelZero)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

void BM_WaveformOfTenMinutes(benchmark::State& state)
{
    const fs::path& movie = longRecording();
    const platform::FfmpegMovieSoundReader reader;
    for (auto _ : state) {
        studio::RecordingTimelineWaveformStore::PeakBuilder builder;
        const auto read = reader.readMixedSound(movie, studio::RecordingTimelineWaveformStore::sampleRate, 1,
                                                [&](const float* samples, int frames) {
                                                    builder.add(samples, frames);
                                                    return true;
                                                });
        if (!read) std::abort();
        const auto peaks = builder.finish();
        state.counters["peaks"] = double(peaks.size());
    }
}
BENCHMARK(BM_WaveformOfTenMinutes)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
