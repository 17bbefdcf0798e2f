#include "studio/document/RecordingCompositionBuilder.h"

#include <gtest/gtest.h>

namespace {

using platform::MovieAsset;
using platform::MovieAssetTrack;
using platform::MovieComposition;
using platform::MovieCompositionEdit;
using platform::MovieCompositionTrack;
using platform::MovieTrackKind;
using studio::RecordingClipSegment;
using studio::RecordingClipTimeline;
namespace builder = studio::RecordingCompositionBuilder;

constexpr std::int64_t s(double seconds) {
    return static_cast<std::int64_t>(seconds * 600 + 0.5);
}

MovieAssetTrack trackOf(const char* file, int id, MovieTrackKind kind, double start, double duration,
                        int turns = 0) {
    return MovieAssetTrack{file, id - 1, id, kind, s(start), s(duration), turns};
}

// A 10 s screen movie: a turned video track and a sound track that starts late.
MovieAsset screenMovie() {
    return MovieAsset{"screen.mov", {trackOf("screen.mov", 1, MovieTrackKind::video, 0, 10, 1),
                                     trackOf("screen.mov", 2, MovieTrackKind::audio, 0.5, 9.5)}};
}

RecordingClipTimeline twoClipTimeline() {
    return RecordingClipTimeline{{RecordingClipSegment::make(0, 4), RecordingClipSegment::make(6, 10, 2)}};
}

const MovieComposition& composition(const builder::Playable& playable) {
    return std::get<MovieComposition>(playable);
}

TEST(RecordingCompositionBuilderTest, AnUntouchedEditPlaysTheSourceItself) {
    const auto whole = RecordingClipTimeline::wholeSource(10);
    const auto result = builder::build(screenMovie(), whole, std::nullopt, std::nullopt, 10);
    ASSERT_TRUE(std::holds_alternative<MovieAsset>(result));
    EXPECT_EQ(std::get<MovieAsset>(result), screenMovie());

    const builder::Music music{trackOf("song.m4a", 1, MovieTrackKind::audio, 0, 30), 0, 30, 0, std::nullopt};
    EXPECT_TRUE(std::holds_alternative<MovieComposition>(builder::build(screenMovie(), whole, music, std::nullopt, 10)));

    // Speeds within a millionth of 1 are laid unscaled.
    const RecordingClipTimeline almost{{RecordingClipSegment::make(0, 4, 1.0000005)}};
    const auto laid = composition(builder::build(screenMovie(), almost, std::nullopt, std::nullopt, 10));
    EXPECT_EQ(laid.tracks[0].edits, (std::vector{MovieCompositionEdit{0, s(4), 0, s(4)}}));

    // Nothing to lay is not an identity.
    const auto empty = composition(builder::build(screenMovie(), whole, std::nullopt, std::nullopt, 0));
    ASSERT_EQ(empty.tracks.size(), 2u);
    EXPECT_TRUE(empty.tracks[0].edits.empty());
}

TEST(RecordingCompositionBuilderTest, SegmentsAreLaidEndToEndOnEveryTrack) {
    const auto effects = trackOf("effects.m4a", 1, MovieTrackKind::audio, 0, 10);
    const auto built = composition(builder::build(screenMovie(), twoClipTimeline(), std::nullopt, effects, 10));
    ASSERT_EQ(built.tracks.size(), 3u);
    EXPECT_EQ(built.duration(), s(6));

    const auto& video = built.tracks[0];
    EXPECT_EQ(video.trackID, 1);
    EXPECT_EQ(video.quarterTurns, 1);
    EXPECT_EQ(video.edits, (std::vector<MovieCompositionEdit>{{0, s(4), 0, s(4)}, {s(6), s(4), s(4), s(2)}}));

    // The late sound keeps its place relative to the footage.
    const auto& sound = built.tracks[1];
    EXPECT_EQ(sound.trackID, 2);
    EXPECT_EQ(sound.edits, (std::vector<MovieCompositionEdit>{{s(0.5), s(3.5), s(0.5), s(3.5)}, {s(6), s(4), s(4), s(2)}}));

    const auto& laidEffects = built.tracks[2];
    EXPECT_EQ(laidEffects.trackID, MovieCompositionTrack::effectsTrackID);
    EXPECT_EQ(laidEffects.source, effects);
    EXPECT_EQ(laidEffects.edits, video.edits);
}

TEST(RecordingCompositionBuilderTest, MusicIsLaidInEditorTime) {
    const RecordingClipTimeline ten{{RecordingClipSegment::make(0, 5), RecordingClipSegment::make(5, 10)}};
    struct Case {
        const char* name;
        double songStart, songDuration, videoStart;
        std::optional<double> videoEnd;
        std::optional<MovieCompositionEdit> expected;
    };
    const Case cases[] = {
        {"plays to the output's end", 5, 30, 2, std::nullopt, MovieCompositionEdit{s(5), s(8), s(2), s(8)}},
        {"stops with the song", 5, 8, 2, std::nullopt, MovieCompositionEdit{s(5), s(3), s(2), s(3)}},
        {"stops at the video end", 0, 30, 1, 4, MovieCompositionEdit{0, s(3), s(1), s(3)}},
        {"negative starts count as 0", -3, 30, -1, std::nullopt, MovieCompositionEdit{0, s(10), 0, s(10)}},
        {"starts after the output", 5, 30, 12, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const builder::Music music{trackOf("song.m4a", 1, MovieTrackKind::audio, 0, c.songDuration), c.songStart,
                                   c.songDuration, c.videoStart, c.videoEnd};
        const auto built = composition(builder::build(screenMovie(), ten, music, std::nullopt, 10));
        if (!c.expected) {
            EXPECT_EQ(built.tracks.size(), 2u);
            continue;
        }
        ASSERT_EQ(built.tracks.size(), 3u);
        EXPECT_EQ(built.tracks[2].trackID, MovieCompositionTrack::musicTrackID);
        EXPECT_EQ(built.tracks[2].edits, (std::vector{*c.expected}));
    }
}

TEST(RecordingCompositionBuilderTest, ReplacementAudio) {
    const auto video = trackOf("screen.mov", 1, MovieTrackKind::video, 0, 10, 1);
    const auto replacement = trackOf("voice.m4a", 1, MovieTrackKind::audio, 0, 60);
    const auto ten = RecordingClipTimeline::wholeSource(10);

    const auto shortSong = builder::buildWithReplacementAudio(video, ten, replacement, 4, 10);
    ASSERT_TRUE(shortSong);
    ASSERT_EQ(shortSong->tracks.size(), 2u);
    EXPECT_EQ(shortSong->tracks[0].quarterTurns, 0);
    EXPECT_EQ(shortSong->tracks[0].edits, (std::vector<MovieCompositionEdit>{{0, s(10), 0, s(10)}}));
    EXPECT_EQ(shortSong->tracks[1].edits, (std::vector<MovieCompositionEdit>{{0, s(4), 0, s(4)}}));
    EXPECT_NE(shortSong->tracks[0].trackID, shortSong->tracks[1].trackID);

    const auto longSong = builder::buildWithReplacementAudio(video, twoClipTimeline(), replacement, 60, 10);
    EXPECT_EQ(longSong->tracks[1].edits, (std::vector<MovieCompositionEdit>{{0, s(6), 0, s(6)}}));

    EXPECT_EQ(builder::buildWithReplacementAudio(replacement, ten, replacement, 4, 10).error(),
              builder::BuildError::noVideoTrack);
}

}  // namespace
