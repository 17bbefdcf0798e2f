// Moves and trims of the music block: inside the video, at least half a second, never before the
// song's own start nor past its end.
#include <gtest/gtest.h>

#include "studio/timeline/StudioMusicBlockDrag.h"

namespace studio {
namespace {

TEST(MusicBlockDrag, MovesInsideTheVideo) {
    struct Case {
        const char* name;
        StudioMusicDragBase base;
        double delta;
        double start;
    };
    const Case cases[] = {
        {"later", {2, 8, 0, false}, 3, 5},
        {"not below 0", {2, 8, 0, false}, -5, 0},
        {"stops where its end meets the video's", {2, 8, 0, true}, 30, 14},
        {"longer than the video stays at 0", {0, 30, 0, false}, 4, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(movedMusicStart(c.base, c.delta, 20), c.start);
    }
}

TEST(MusicBlockDrag, TrimsKeepHalfASecondAndStayInsideTheSong) {
    // Plays seconds 3…9 of a 12 s song at editor 2…8 of a 20 s video.
    const StudioMusicDragBase base{2, 8, 3, true};
    struct StartCase {
        const char* name;
        double delta;
        std::optional<StudioMusicStartTrim> trim;
    };
    const StartCase starts[] = {
        {"in", 1, StudioMusicStartTrim{3, 1}},
        {"out by the song's 3 s", -2, StudioMusicStartTrim{0, -2}},
        {"past the end stops half a second before it", 10, StudioMusicStartTrim{7.5, 5.5}},
    };
    for (const StartCase& c : starts) {
        SCOPED_TRACE(c.name);
        const auto trim = trimmedMusicStart(base, c.delta);
        ASSERT_EQ(trim.has_value(), c.trim.has_value());
        EXPECT_DOUBLE_EQ(trim->start, c.trim->start);
        EXPECT_DOUBLE_EQ(trim->shift, c.trim->shift);
    }
    EXPECT_FALSE(trimmedMusicStart({2, 8, 0, false}, -1)) << "the song already plays from its beginning";
    EXPECT_FALSE(trimmedMusicStart({4, 8, 1, false}, -2)) << "would begin 1 s before the song";

    struct EndCase {
        const char* name;
        StudioMusicDragBase base;
        double delta;
        double end;
    };
    const EndCase ends[] = {
        {"in", base, -2, 6},
        {"past the start stops half a second after it", base, -10, 2.5},
        {"not past the song's end", base, 10, 11},
        {"not past the video's end", {12, 16, 0, false}, 10, 20},
        // A start point past the song's end leaves nothing to play: the end meets the start.
        {"song shorter than its start point", {2, 8, 15, false}, 1, 2},
    };
    for (const EndCase& c : ends) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(trimmedMusicEnd(c.base, c.delta, 12, 20), c.end);
    }
}

TEST(MusicBlockDrag, FadesOverFortyPointsAtMostAFifth) {
    EXPECT_DOUBLE_EQ(musicFadeShare(100), 0.2);
    EXPECT_DOUBLE_EQ(musicFadeShare(400), 0.1);
}

}  // namespace
}  // namespace studio
