// The Studio's one mix heard through PulseAudio: the player plays a recording with an enhanced,
// louder voice, ducked music and synthesized clicks into a private server's float output, and
// what its monitor hears equals the same mix pulled offline, 100 ms block by block.

#include <cmath>
#include <filesystem>
#include <mutex>
#include <optional>

#include <gtest/gtest.h>

#include "platform/QtMainThreadPoster.h"
#include "platform/QtScheduler.h"
#include "platform/linux/FfmpegAudioFileWriter.h"
#include "platform/linux/FfmpegCompositionReading.h"
#include "platform/linux/FfmpegMoviePlayer.h"
#include "platform/linux/PulseAudioCapture.h"
#include "platform/linux/PulseAudioOutput.h"
#include "studio/audio/RecordingAudioGain.h"
#include "studio/audio/RecordingSoundEffects.h"
#include "studio/document/RecordingClipSegment.h"
#include "studio/document/RecordingCompositionBuilder.h"
#include "support/PrivateSoundServer.h"
#include "support/QtTestApplication.h"
#include "support/ScreenMovieChecker.h"

namespace studio {
namespace {

namespace fs = std::filesystem;
using testing_support::quotedPath;
using testing_support::runCommand;

constexpr std::size_t kBlock = 4800 * 2;  // 100 ms of stereo

struct Fixture {
    fs::path folder;
    platform::MovieComposition composition;
    std::vector<RecordingAudioTrack> tracks;
    RecordingMusicLevel music;

    Fixture()
    {
        std::string pattern = (fs::temp_directory_path() / "kc-mixplay-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) return;
        folder = pattern;
        runCommand("ffmpeg -nostdin -y -v error -f lavfi -i testsrc2=size=64x36:rate=30:duration=3 "
                   "-f lavfi -i \"flite=voice=slt:text='Kestrel plays the studio mix.',aresample=48000,apad,atrim=0:3\" "
                   "-f lavfi -i sine=frequency=220:sample_rate=48000:duration=3 "
                   "-filter_complex \"[2:a]pan=stereo|c0=0.2*c0|c1=0.1*c0[sys]\" -map 0:v -map 1:a -map [sys] "
                   "-c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a aac " + quotedPath(folder / "screen.mov"));
        runCommand("ffmpeg -nostdin -y -v error -f lavfi -i sine=frequency=523:sample_rate=44100:duration=5 -ac 2 "
                   "-c:a aac " + quotedPath(folder / "music.m4a"));
        RecordingSoundEffects::Events clicks;
        clicks.clickDowns = {0.5, 1.5, 2.2};
        clicks.clickUps = {0.6, 1.6};
        platform::FfmpegAudioFileWriterFactory writers;
        (void)RecordingSoundEffects::render(clicks, folder / "sound-effects-1.m4a", 3, writers);

        platform::FfmpegCompositionReading reading;
        const auto screen = *reading.loadAsset(folder / "screen.mov");
        const auto song = *reading.loadAsset(folder / "music.m4a");
        const auto effects = *reading.loadAsset(folder / "sound-effects-1.m4a");
        RecordingClipTimeline timeline;
        timeline.segments = {RecordingClipSegment::make(0, 3)};
        composition = std::get<platform::MovieComposition>(RecordingCompositionBuilder::build(
            screen, timeline, RecordingCompositionBuilder::Music{song.tracks.front(), 0, 5, 0, std::nullopt},
            effects.tracks.front(), 3));
        for (const auto& track : composition.tracks)
            if (track.source.kind == platform::MovieTrackKind::audio) tracks.push_back({track.trackID, track.source.channelCount});
        music.settings.volume = 0.6;
        music.settings.ducksUnderVoice = true;
        music.speech = {{0.3, 1.8}};
        music.length = 3;
    }
    ~Fixture()
    {
        std::error_code ignored;
        if (!folder.empty()) fs::remove_all(folder, ignored);
    }
    // A new mix each time: the voice enhancer's state belongs to one playback.
    platform::PlayerAudioMix mix() const
    {
        return RecordingPlaybackAudioMix::make(tracks, {1, 2, 1, true}, music, {}, 0.8)->audioMix;
    }
};

TEST(StudioMixPlaybackTest, TheSinkHearsTheOfflineMix)
{
    testing_support::PrivateSoundServer server(testing_support::PrivateSoundServer::Output::exactFloat);
    if (!server.running()) GTEST_SKIP() << "pulseaudio could not start here";
    testing_support::ensureApplication();
    Fixture fixture;
    ASSERT_FALSE(fixture.tracks.empty());

    platform::FfmpegCompositionReading reading;
    auto offline = reading.openSound(fixture.composition);
    offline->setMix(fixture.mix());
    std::vector<float> expected(std::size_t(3 * 48000) * 2);
    offline->render(expected.data(), 3 * 48000);

    std::mutex mutex;
    std::vector<float> heard;
    platform::PulseAudioCapture capture;
    ASSERT_TRUE(capture.start({.kind = platform::AudioCaptureRequest::Kind::systemSound},
                              [&](platform::AudioBuffer buffer) {
                                  std::lock_guard lock(mutex);
                                  heard.insert(heard.end(), buffer.samples.begin(), buffer.samples.end());
                              },
                              {}));
    platform::QtScheduler scheduler;
    platform::FfmpegMoviePlayer player(platform::mainThreadPoster(), scheduler,
                                       [] { return std::make_unique<platform::PulseAudioOutput>(); }, {});
    player.replaceItem(fixture.composition);
    player.setAudioMix(fixture.mix());
    int ends = 0;
    player.setEndHandler([&] { ++ends; });
    player.play();
    ASSERT_TRUE(testing_support::processEventsUntil([&] { return ends == 1; }));
    ASSERT_TRUE(testing_support::processEventsUntil([&] {
        std::lock_guard lock(mutex);
        return heard.size() > expected.size() + 48000;
    }));
    capture.stop();

    // Where the mix starts in what was heard: the first sample that isn't silence.
    const auto firstSound = [](const std::vector<float>& samples) {
        for (std::size_t i = 0; i < samples.size(); i += 2)
            if (std::fabs(samples[i]) > 1e-4f || std::fabs(samples[i + 1]) > 1e-4f) return i;
        return samples.size();
    };
    const std::size_t expectedStart = firstSound(expected);
    std::ptrdiff_t offset = std::ptrdiff_t(firstSound(heard)) - std::ptrdiff_t(expectedStart);
    ASSERT_LT(expectedStart, expected.size());
    // The offset is below zero when the capture began after the mix's silent lead-in had started.

    // Each block is found at the running offset, or a little later after a gap in the sink's
    // sound or a little earlier after samples the capture lost on a busy machine (either may
    // fall inside the block: what was heard before it at the running offset, the rest shifted);
    // a block heard nowhere near is an altered one.
    const auto matches = [&](std::size_t first, std::size_t count, std::ptrdiff_t at) {
        const std::ptrdiff_t start = at + std::ptrdiff_t(first);
        if (start < 0 || std::size_t(start) + count > heard.size()) return false;
        for (std::size_t i = 0; i < count; ++i)
            if (std::fabs(heard[std::size_t(start) + i] - expected[first + i]) > 1e-5f) return false;
        return true;
    };
    int gaps = 0, compared = 0;
    for (std::size_t first = expectedStart; first + kBlock <= expected.size(); first += kBlock) {
        if (!matches(first, kBlock, offset)) {
            std::size_t kept = 0;
            while (kept < kBlock && matches(first + kept, 2, offset)) kept += 2;
            std::optional<std::ptrdiff_t> found;
            for (std::ptrdiff_t shift = 2; shift <= 2 * 4800 && !found; shift += 2) {
                if (matches(first + kept, kBlock - kept, offset + shift)) found = offset + shift;
                else if (matches(first + kept, kBlock - kept, offset - shift)) found = offset - shift;
            }
            ASSERT_TRUE(found) << "the block at " << double(first) / 96000 << " s was altered";
            offset = *found;
            ++gaps;
        }
        ++compared;
    }
    EXPECT_GT(compared, 20);
    if (gaps > 0) std::printf("the sound heard skipped %d times\n", gaps);
}

}  // namespace
}  // namespace studio
