// The Studio's exports on the real FFmpeg renderer, encoder and sound exporter: a recording made
// by the ffmpeg command, exported into a temporary export folder.

#include <gtest/gtest.h>

#include "studio/model/FfmpegStudioExports.h"
#include "studio/model/StudioModelHarness.h"

namespace studio::testing {
namespace {

using State = RecordingStudioExportState;

class StudioExportFfmpegTest : public StudioModelTest {
protected:
    StudioExportFfmpegTest() { useProbe(ffmpeg.probe); }
    void TearDown() override {
        model.reset();
        ffmpeg.drain();
        StudioModelTest::TearDown();
    }

    RecordingStudioModel& openDemo() {
        model = ffmpeg.makeDemo(86, services());
        model->load();
        settle();
        EXPECT_TRUE(model->isLoaded()) << model->loadError().value_or("");
        return *model;
    }

    // Runs the exports and what they post until the state leaves `exporting`.
    void waitFor(const std::function<const State&()>& state) {
        for (int round = 0; round < 200 && state().kind == State::Kind::exporting; ++round) {
            settle();
            ffmpeg.drain();
            poster.drain();
        }
    }

    double lengthOf(const fs::path& file) {
        const auto facts = ffmpeg.probe.probeAsset(file);
        return facts ? facts->duration : -1;
    }

    FfmpegStudioExports ffmpeg{[this] { return root(); }};
};

TEST_F(StudioExportFfmpegTest, APartAMovieOfItsLengthThenSoundAndAGIF) {
    RecordingStudioModel& studio = openDemo();
    VideoCompressionSettings settings = studio.exportSettings();
    settings.container = VideoExportContainer::mp4;
    settings.speed = VideoCompressionSpeed::ultrafast;
    settings.frameRate = VideoExportFrameRate::fps30;
    studio.exportVideo(settings, TimeRange{5.4, 83.5}, false);
    waitFor([&]() -> const State& { return studio.exportState(); });
    const fs::path movie = root() / "Exports" / "Demo (0.05\u20131.24).mp4";
    ASSERT_EQ(studio.exportState(), State::finished(movie)) << studio.exportState().message;
    EXPECT_NEAR(lengthOf(movie), 78.1, 0.1);

    for (const auto format : {RecordingAudioFormat::m4a, RecordingAudioFormat::wav}) {
        studio.setAudioExportFormat(format);
        studio.exportAudio();
        waitFor([&]() -> const State& { return studio.audioExportState(); });
        const fs::path sound = root() / "Exports" / ("Demo." + std::string(rawValue(format)));
        ASSERT_EQ(studio.audioExportState(), State::finished(sound)) << studio.audioExportState().message;
        EXPECT_NEAR(lengthOf(sound), 86, 0.1);
    }

    studio.exportAnimatedImage({VideoCompressionResolution::p480, GIFExportOptions::FrameRate::fps10,
                                GIFExportOptions::Kind::gif},
                               TimeRange{65, 67}, true);
    waitFor([&]() -> const State& { return studio.exportState(); });
    const fs::path gif = root() / "Exports" / "Demo (1.05\u20131.07).gif";
    ASSERT_EQ(studio.exportState(), State::finished(gif)) << studio.exportState().message;
    EXPECT_EQ(readFile(gif).substr(0, 6), "GIF89a");
    EXPECT_TRUE(fs::is_empty(root() / "renders"));
}

}  // namespace
}  // namespace studio::testing
