// Pictures of a composition in output time, across cuts that read on and cuts that seek.
#include "platform/linux/CompositionVideoReader.h"

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

namespace platform {
namespace {

namespace fs = std::filesystem;

QImage sourcePicture(const std::filesystem::path& movie, double seconds)
{
    auto decoder = FfmpegFrameDecoder::open(movie, {.startTime = seconds}, {}, 0);
    if (!decoder) return {};
    auto frame = (*decoder)->nextFrame();
    return frame && *frame ? (**frame).image : QImage();
}

TEST(CompositionVideoReaderTest, EditsPlayInOutputTimeAtTheirSpeedsSkippingWhatWasCut)
{
    char folder[] = "/tmp/kc-composition-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const fs::path movie = fs::path(folder) / "movie.mp4";
    const std::string command = "ffmpeg -nostdin -y -v error -f lavfi -i testsrc=size=160x120:rate=30:duration=6 "
                                "-c:v mpeg4 -g 300 '" + movie.string() + "'";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
    const auto t = [](double s) { return compositionTicks(s); };
    struct Case {
        const char* name;
        std::vector<MovieCompositionEdit> edits;
        int frames;
        double length;
    };
    const Case cases[] = {
        // 0-1 s, then 1-2 s at 2x: 30 + 30 pictures in 1.5 s.
        {"a contiguous cut into 2x", {{0, t(1), 0, t(1)}, {t(1), t(1), t(1), t(0.5)}}, 60, 1.5},
        // 0-0.5 s, 1-2 s: the half second between is read on and passed over.
        {"a short gap", {{0, t(0.5), 0, t(0.5)}, {t(1), t(1), t(0.5), t(1)}}, 45, 1.5},
        // 0-0.5 s, 5-6 s: too far to read on, the second edit seeks.
        {"a long jump", {{0, t(0.5), 0, t(0.5)}, {t(5), t(1), t(0.5), t(1)}}, 45, 1.5},
        // 4-5 s, then back to 0-1 s.
        {"a jump back", {{t(4), t(1), 0, t(1)}, {0, t(1), t(1), t(1)}}, 60, 2.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MovieComposition composition;
        composition.tracks.push_back({1, {movie, 0, 1, MovieTrackKind::video, 0, t(6)}, 0, c.edits});
        CompositionVideoReader reader(composition);
        reader.seek(0);
        std::vector<double> times;
        QImage secondFirst;
        const double secondStart = compositionSeconds(c.edits[1].outputStart);
        while (auto frame = reader.next()) {
            times.push_back(frame->presentationTime);
            if (std::abs(frame->presentationTime - secondStart) < 1e-6) secondFirst = frame->image;
        }
        ASSERT_EQ(int(times.size()), c.frames);
        EXPECT_NEAR(times.front(), 0, 1e-9);
        EXPECT_TRUE(std::is_sorted(times.begin(), times.end()));
        EXPECT_LT(times.back(), c.length);
        // The first picture of the second edit lands on its output start, and is the source's
        // picture there.
        EXPECT_TRUE(std::any_of(times.begin(), times.end(), [&](double x) { return std::abs(x - secondStart) < 1e-6; }));
        EXPECT_EQ(secondFirst, sourcePicture(movie, compositionSeconds(c.edits[1].sourceStart)));
    }

    // A player that fell behind passes over pictures: the next one is on screen at the time
    // asked (output 1.25 s is source 1.5 s in the 2x edit); an earlier time changes nothing.
    MovieComposition composition;
    composition.tracks.push_back({1, {movie, 0, 1, MovieTrackKind::video, 0, t(6)}, 0, cases[0].edits});
    CompositionVideoReader reader(composition);
    reader.seek(1.0);
    ASSERT_TRUE(reader.next());
    reader.skipTo(1.25);
    auto skipped = reader.next();
    ASSERT_TRUE(skipped);
    EXPECT_NEAR(skipped->presentationTime, 1.25, 1e-6);
    EXPECT_EQ(skipped->image, sourcePicture(movie, 1.5));
    reader.skipTo(0.2);
    auto after = reader.next();
    ASSERT_TRUE(after);
    EXPECT_NEAR(after->presentationTime, 1.25 + 1.0 / 60, 1e-6);
    fs::remove_all(folder);
}

}  // namespace
}  // namespace platform
