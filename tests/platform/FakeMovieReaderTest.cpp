#include "platform/fake/FakeMovieReader.h"

#include <gtest/gtest.h>

namespace {

using platform::FakeMovieReader;
using platform::MovieError;
using platform::MovieInfo;

TEST(FakeMovieReaderTest, RecordsEveryProbeAndForgetsRemovedMovies)
{
    FakeMovieReader reader;
    const MovieInfo clip{.pixelWidth = 1920, .pixelHeight = 1080, .duration = 3.5,
                         .hasVideo = true};
    reader.setMovie("/movies/a.mov", clip);
    reader.setError("/movies/b.mov", MovieError::Unreadable);

    EXPECT_EQ(reader.probe("/movies/a.mov"), clip);
    EXPECT_EQ(reader.probe("/movies/b.mov").error(), MovieError::Unreadable);
    reader.remove("/movies/a.mov");
    EXPECT_EQ(reader.probe("/movies/a.mov").error(), MovieError::NotFound);

    const std::vector<std::filesystem::path> expected{"/movies/a.mov", "/movies/b.mov",
                                                      "/movies/a.mov"};
    EXPECT_EQ(reader.probedPaths(), expected);
}

TEST(FakeMovieReaderTest, LaterScriptReplacesEarlierOne)
{
    FakeMovieReader reader;
    reader.setError("/movies/a.mov", MovieError::Unreadable);
    reader.setMovie("/movies/a.mov", MovieInfo{.duration = 2.0, .hasAudio = true});
    ASSERT_TRUE(reader.probe("/movies/a.mov").has_value());

    reader.setError("/movies/a.mov", MovieError::NoVideoTrack);
    EXPECT_EQ(reader.probe("/movies/a.mov").error(), MovieError::NoVideoTrack);
}

}  // namespace
