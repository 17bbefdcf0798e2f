// A real movie read through a composition: the builder's edits, mapped back to source time,
// pick the frames of the kept stretches at their speeds.
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "platform/linux/FfmpegMovieReader.h"
#include "studio/document/RecordingCompositionBuilder.h"
#include "support/TempStorage.h"

namespace {

using platform::MovieComposition;
using studio::RecordingClipSegment;
using studio::RecordingClipTimeline;
namespace builder = studio::RecordingCompositionBuilder;

class RecordingCompositionPlaybackTest : public testing_support::TempStorage {};

// Mean luma of a grey frame, 0 ... 255.
double meanGrey(const QImage& image) {
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    double sum = 0;
    for (int y = 0; y < grey.height(); ++y) {
        const uchar* line = grey.constScanLine(y);
        for (int x = 0; x < grey.width(); ++x) sum += line[x];
    }
    return sum / (grey.width() * grey.height());
}

TEST_F(RecordingCompositionPlaybackTest, FramesOfTheKeptStretchesAtTheirSpeeds) {
    // 10 s at 10 frames a second whose grey level tells the time: 20 per second.
    const auto movie = root() / "screen.mp4";
    const std::string command =
        "ffmpeg -nostdin -y -v error -f lavfi -i \"nullsrc=s=64x64:r=10:d=10,geq=lum='20*T':cb=128:cr=128\" "
        "-c:v libx264 -qp 0 -pix_fmt yuv444p '" + movie.string() + "'";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;

    const platform::MovieAsset asset{movie, {platform::MovieAssetTrack{movie, 0, 1, platform::MovieTrackKind::video, 0,
                                                                        platform::compositionTicks(10), 0}}};
    const RecordingClipTimeline edit{{RecordingClipSegment::make(0, 4), RecordingClipSegment::make(6, 10, 2)}};
    const auto playable = builder::build(asset, edit, std::nullopt, std::nullopt, 10);
    const auto& composition = std::get<MovieComposition>(playable);
    EXPECT_EQ(composition.duration(), platform::compositionTicks(6));
    const auto& track = composition.tracks.at(0);

    const platform::FfmpegMovieReader reader;
    struct Case {
        double output;
        double sourceFrame;  // the frame on screen at the mapped source time
    };
    for (const Case& c : {Case{0, 0}, Case{1, 1}, Case{2.5, 2.5}, Case{3.95, 3.9}, Case{4, 6}, Case{4.5, 7},
                          Case{5, 8}, Case{5.5, 9}, Case{6, 9.9}}) {
        SCOPED_TRACE(c.output);
        const auto source = track.sourceSeconds(c.output);
        ASSERT_TRUE(source);
        auto decoder = reader.openFrameDecoder(track.source.file, {.startTime = *source});
        ASSERT_TRUE(decoder);
        const auto frame = (*decoder)->nextFrame();
        ASSERT_TRUE(frame && *frame);
        EXPECT_NEAR((*frame)->presentationTime, c.sourceFrame, 0.001);
        // The stored luma 20 t is in video range: it shows as (20 t - 16) x 255 / 219.
        EXPECT_NEAR(meanGrey((*frame)->image), std::max(0.0, 20 * c.sourceFrame - 16) * 255 / 219, 3.0);
    }
    EXPECT_FALSE(track.sourceSeconds(6.01));
}

}  // namespace
