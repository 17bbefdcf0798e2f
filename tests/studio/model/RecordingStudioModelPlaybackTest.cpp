// Playback on fake players: play, pause, seek, the end, the camera in step, the hover scrub,
// the transcript word under the playhead, and the live mix with its gains and music ducking.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "StudioModelHarness.h"
#include "platform/CompositionReading.h"

namespace studio::testing {
namespace {

constexpr double kNotATime = std::numeric_limits<double>::quiet_NaN();

class StudioPlaybackTest : public StudioModelTest {};

TEST_F(StudioPlaybackTest, PlayAtTheEndRestartsFromZeroWithAFreshMix) {
    RecordingStudioModel& studio = openLoaded(makeSession());
    screen->completeSeeks();
    studio.play();
    EXPECT_TRUE(studio.isPlaying());
    screen->advance(10.5);  // ticks up to the end: the playhead stays at the end
    EXPECT_FALSE(studio.isPlaying());
    EXPECT_DOUBLE_EQ(studio.currentTime(), studio.duration());
    screen->completeSeeks();
    const std::size_t mixes = screen->installedMixes().size();
    studio.play();
    EXPECT_EQ(screen->installedMixes().size(), mixes + 1);
    EXPECT_DOUBLE_EQ(studio.currentTime(), 0);
    EXPECT_EQ(screen->rate(), 0);  // starts once the seek to 0 landed
    screen->completeSeeks();
    EXPECT_EQ(screen->rate(), 1);
}

TEST_F(StudioPlaybackTest, AVeryShortRecordingDoesNotPlay) {
    RecordingStudioModel& studio = openLoaded(makeSession({.seconds = 0.1}));
    studio.play();
    EXPECT_FALSE(studio.isPlaying());
}

TEST_F(StudioPlaybackTest, SeeksAreClampedToTheTimeline) {
    RecordingStudioModel& studio = openLoaded(makeSession());
    studio.seek(-3);
    EXPECT_DOUBLE_EQ(studio.currentTime(), 0);
    studio.seek(studio.duration() + 5);
    EXPECT_DOUBLE_EQ(studio.currentTime(), studio.duration());
    EXPECT_NEAR(screen->seeks().back().seconds, studio.duration() - 1.0 / 30.0, 1e-9);
}

TEST_F(StudioPlaybackTest, TheCameraFollowsItsOffsetSpeedAndDrift) {
    recorder::CaptureManifest manifest;
    manifest.cameraLeadIn = 2;
    RecordingStudioModel& studio = openLoaded(makeSession({.camera = true, .manifest = manifest}));
    ASSERT_TRUE(studio.hasCameraVideo());
    EXPECT_TRUE(camera->muted());
    studio.seek(1);
    EXPECT_DOUBLE_EQ(camera->seeks().back().seconds, 0);
    studio.seek(5);
    EXPECT_DOUBLE_EQ(camera->seeks().back().seconds, 3);

    screen->completeSeeks();
    camera->completeSeeks();
    studio.play();
    camera->completeSeeks();
    ASSERT_EQ(camera->rate(), 1);
    const auto playBoth = [&] {
        camera->advance(0.02);
        screen->advance(0.02);
    };
    const std::size_t seeks = camera->seeks().size();
    playBoth();  // in step: no seek
    EXPECT_EQ(camera->seeks().size(), seeks);
    camera->seek(camera->currentTime() - 0.1, {});  // 0.1 s behind: kept
    camera->completeSeeks();
    playBoth();
    EXPECT_EQ(camera->seeks().size(), seeks + 1);
    camera->seek(camera->currentTime() - 0.03, {});  // 0.13 s behind: one exact re-seek
    camera->completeSeeks();
    playBoth();
    EXPECT_EQ(camera->seeks().size(), seeks + 3);
    EXPECT_DOUBLE_EQ(camera->seeks().back().tolerance.after, 0);
}

TEST_F(StudioPlaybackTest, TheCameraRunsAtTheClipsSpeed) {
    RecordingStudioModel& studio = openLoaded(makeSession({.camera = true}));
    RecordingClipSegment fast = RecordingClipSegment::make(0, 4, 2);
    studio.setClipTimeline(RecordingClipTimeline{{fast, RecordingClipSegment::make(4, 10)}});
    screen->completeSeeks();
    studio.play();
    camera->completeSeeks();
    EXPECT_EQ(camera->rate(), 2);
    screen->advance(2.02);  // into the clip at speed 1
    EXPECT_EQ(camera->rate(), 1);
}

TEST_F(StudioPlaybackTest, HoverScrubKeepsOneSeekInFlightAndEndsAtThePlayhead) {
    RecordingStudioModel& studio = openLoaded(makeSession());
    screen->completeSeeks();
    studio.seek(2);
    screen->completeSeeks();
    const std::size_t before = screen->seeks().size();
    studio.setHoverPreviewTime(4);
    studio.setHoverPreviewTime(5);
    studio.setHoverPreviewTime(6);
    EXPECT_EQ(screen->seeks().size(), before + 1);
    EXPECT_NEAR(screen->seeks().back().tolerance.before, 1.0 / 30.0, 1e-9);
    screen->completeSeeks();  // the newest pending time is sought next
    EXPECT_EQ(screen->seeks().size(), before + 2);
    EXPECT_DOUBLE_EQ(screen->seeks().back().seconds, 6);
    screen->completeSeeks();
    EXPECT_DOUBLE_EQ(studio.displayTime(), 6);
    studio.setHoverPreviewTime(std::nullopt);
    EXPECT_DOUBLE_EQ(screen->seeks().back().seconds, 2);
    EXPECT_DOUBLE_EQ(screen->seeks().back().tolerance.before, 0);
    EXPECT_DOUBLE_EQ(studio.currentTime(), 2);
}

TEST_F(StudioPlaybackTest, TheActiveWordStaysAQuarterSecondAfterItEnds) {
    const std::vector<RecordingTranscriptWord> words = {{"one", 1.0, 1.4}, {"two", 2.0, 2.5}};
    const struct {
        double at;
        std::optional<std::size_t> index;
    } cases[] = {{0.5, std::nullopt}, {1.6, 0}, {1.7, std::nullopt}, {2.0, 1}, {kNotATime, std::nullopt}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.at);
        EXPECT_EQ(RecordingStudioModel::transcriptWordIndex(words, c.at), c.index);
    }
}

// The gain a track's last stage gives a one-frame buffer (it ramps from the last buffer's gain
// to its level's, so one frame lands on the level).
float stageGain(const platform::AudioTrackMix& track) {
    float frame[2] = {0.125f, 0.125f};
    (*track.stage)(frame, 1, 2);
    return frame[0] / 0.125f;
}

TEST_F(StudioPlaybackTest, VolumesMoveLiveWhileTheVoiceSwitchRebuildsTheMix) {
    RecordingStudioModel& studio = openLoaded(makeSession({.audioChannels = {1, 2}}));
    ASSERT_TRUE(studio.hasRecordedVoice());
    ASSERT_TRUE(studio.hasRecordedSystemAudio());
    ASSERT_FALSE(screen->installedMixes().empty());
    std::size_t mixes = screen->installedMixes().size();
    studio.setEnhancesVoice(false);
    EXPECT_EQ(screen->installedMixes().size(), mixes + 1);
    const platform::PlayerAudioMix& mix = screen->installedMixes().back();
    ASSERT_EQ(mix.tracks.size(), 2u);
    ASSERT_TRUE(mix.tracks[0].stage && mix.tracks[1].stage);
    mixes = screen->installedMixes().size();
    studio.setVoiceVolume(2);
    studio.setAudioVolume(2);
    EXPECT_EQ(screen->installedMixes().size(), mixes);  // in place
    EXPECT_FLOAT_EQ(stageGain(mix.tracks[0]), 4.0f);
    EXPECT_FLOAT_EQ(stageGain(mix.tracks[1]), 2.0f);
    // Rebuilt while playing: paused around the swap and resumed where it was.
    screen->completeSeeks();
    studio.seek(3);
    screen->completeSeeks();
    studio.play();
    studio.setEnhancesVoice(true);
    EXPECT_EQ(screen->installedMixes().size(), mixes + 1);
    EXPECT_EQ(screen->rate(), 0);
    EXPECT_DOUBLE_EQ(screen->seeks().back().seconds, 3);
    screen->completeSeeks();
    EXPECT_EQ(screen->rate(), 1);
}

TEST_F(StudioPlaybackTest, EqualVolumesAndAnEqualMasterVolume) {
    RecordingStudioModel& studio = openLoaded(makeSession());
    advance(0.3);
    const std::size_t mixes = screen->installedMixes().size();
    studio.setVoiceVolume(1);  // equal: nothing at all
    EXPECT_FALSE(studio.hasPendingProjectSave());
    studio.setAudioVolume(1);  // equal master: updated in place and saved
    EXPECT_TRUE(studio.hasPendingProjectSave());
    EXPECT_EQ(screen->installedMixes().size(), mixes);
}

// Sound that is loud from 2 s to 4 s and all but silent elsewhere, whatever is asked for.
class SpeechReading final : public platform::CompositionReading {
public:
    class Sound final : public platform::CompositionSoundReader {
    public:
        bool hasAudio() const override { return true; }
        void seek(double seconds) override { m_frame = std::int64_t(seconds * 48000); }
        void render(float* samples, int frames) override {
            for (int i = 0; i < frames; ++i, ++m_frame) {
                const double t = double(m_frame) / 48000;
                samples[2 * i] = samples[2 * i + 1] = t >= 2 && t < 4 ? 0.5f : 0.001f;
            }
        }
        void setMix(platform::PlayerAudioMix) override {}

    private:
        std::int64_t m_frame = 0;
    };
    std::expected<platform::MovieAsset, platform::MovieError> loadAsset(const fs::path&) const override {
        return std::unexpected(platform::MovieError{});
    }
    std::expected<double, platform::MovieError> duration(const fs::path&) const override {
        return std::unexpected(platform::MovieError{});
    }
    std::unique_ptr<platform::CompositionPictureReader> openPictures(const platform::PlayerItem&,
                                                                     platform::FramePixelLayout) const override {
        return nullptr;
    }
    std::unique_ptr<platform::CompositionSoundReader> openSound(const platform::PlayerItem&) const override {
        ++opened;
        if (whileReading) whileReading();
        return std::make_unique<Sound>();
    }
    mutable int opened = 0;
    // Runs as a detection starts to read, as if the user edited meanwhile.
    std::function<void()> whileReading;
};

TEST_F(StudioPlaybackTest, TheMusicDucksUnderTheSpeechOnceItIsFound) {
    const SpeechReading speech;
    for (const bool withReading : {false, true}) {
        SCOPED_TRACE(withReading);
        reading = withReading ? &speech : nullptr;
        const fs::path session = makeSession({}, withReading ? "with-reading" : "without-reading");
        writeFile(session / "song.m4a", "song");
        probe.setFacts(session / "song.m4a", platform::FakeMovieAssetProbe::movie(session / "song.m4a", 30, 0, 0, {2}));
        RecordingEditDocument document;
        document.style = StoredRecordingStudioStyle::fromStyle(RecordingStudioStyle{});
        document.backgroundMusic = RecordingMusicSettings{.fileName = "song.m4a", .ducksUnderVoice = true};
        writeDocument(session / "edit.json", document);
        openLoaded(session);
        ASSERT_FALSE(screen->installedMixes().empty());
        const platform::PlayerAudioMix& mix = screen->installedMixes().back();
        const auto music = std::ranges::find(mix.tracks, platform::MovieCompositionTrack::musicTrackID,
                                             &platform::AudioTrackMix::trackID);
        ASSERT_NE(music, mix.tracks.end());
        EXPECT_FLOAT_EQ(platform::rampVolume(music->ramps, 1.0), 1.0f);
        EXPECT_FLOAT_EQ(platform::rampVolume(music->ramps, 3.0), withReading ? 0.3f : 1.0f);
        model.reset();
    }
}

TEST_F(StudioPlaybackTest, AMusicEditDuringTheSpeechDetectionStartsNoOther) {
    SpeechReading speech;
    reading = &speech;
    const fs::path session = makeSession();
    writeFile(session / "song.m4a", "song");
    probe.setFacts(session / "song.m4a", platform::FakeMovieAssetProbe::movie(session / "song.m4a", 30, 0, 0, {2}));
    RecordingEditDocument document;
    document.style = StoredRecordingStudioStyle::fromStyle(RecordingStudioStyle{});
    document.backgroundMusic = RecordingMusicSettings{.fileName = "song.m4a", .ducksUnderVoice = true};
    writeDocument(session / "edit.json", document);
    // The edit reaches the model on the main thread, as the user's would, while the detection reads.
    speech.whileReading = [this] {
        poster.post([this] { model->setMusicSetting(&RecordingMusicSettings::volume, 0.5); });
    };
    openLoaded(session);
    advance(1);
    EXPECT_EQ(speech.opened, 1) << "the voice track was read again";
    const platform::PlayerAudioMix& mix = screen->installedMixes().back();
    const auto music = std::ranges::find(mix.tracks, platform::MovieCompositionTrack::musicTrackID,
                                         &platform::AudioTrackMix::trackID);
    ASSERT_NE(music, mix.tracks.end());
    EXPECT_LT(platform::rampVolume(music->ramps, 3.0), platform::rampVolume(music->ramps, 1.0))
        << "the music does not duck under the speech";
}

}  // namespace
}  // namespace studio::testing
