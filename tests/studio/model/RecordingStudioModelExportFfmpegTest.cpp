// The Studio's exports on the real FFmpeg renderer, encoder and sound exporter: a recording made
// by the ffmpeg command, exported into a temporary export folder.

#include <gtest/gtest.h>

#include <cstdlib>

#include "library/ScreenshotExport.h"
#include "library/VideoExportFolder.h"
#include "platform/linux/FfmpegAudioFileWriter.h"
#include "platform/linux/FfmpegCompositionReading.h"
#include "platform/linux/FfmpegMovieAssetProbe.h"
#include "platform/linux/FfmpegMovieReader.h"
#include "platform/linux/FfmpegMovieWriter.h"
#include "studio/model/StudioModelHarness.h"

namespace studio::testing {
namespace {

using State = RecordingStudioExportState;

class StudioExportFfmpegTest : public StudioModelTest {
protected:
    StudioExportFfmpegTest() : exports{queue, audioQueue} {
        exports.render = [this](const RecordingStudioExporter::Configuration& configuration,
                                const RecordingStudioExporter::CancelFlag& flag, const StudioExportServices::Progress& progress) {
            const RecordingStudioExporter::Services services{compositions, movieWriters, root() / "renders"};
            return RecordingStudioExporter::run(configuration, flag, progress, services);
        };
        exports.encodeAnimation = [this](const fs::path& movie, const fs::path& output, int fps, GIFExportOptions::Kind kind,
                                         const StudioExportServices::Progress& progress,
                                         const platform::MovieReader::CancelCheck& cancelled) {
            return GIFEncoder::encodeFrames(movieReader, movie, output, fps, kind, progress, cancelled);
        };
        exports.exportAudio = [this](const RecordingAudioExporter::Configuration& configuration,
                                     const RecordingStudioExporter::CancelFlag& flag,
                                     const StudioExportServices::Progress& progress) {
            const RecordingAudioExporter::Services services{compositions, soundWriters, root() / "renders"};
            return RecordingAudioExporter::exportAudio(configuration, flag, progress, services);
        };
        exports.saveToExportFolder = [](const fs::path& source, const std::string& name,
                                        const fs::path& folder) -> std::expected<fs::path, std::string> {
            auto saved = library::saveVideoToExportFolder(source, name, folder);
            if (!saved) return std::unexpected(saved.error().description);
            return *saved;
        };
        exports.exportFolder = [this] { return root() / "Exports"; };
        exports.sanitizedFileName = [](std::string_view name) { return library::sanitizedFileName(name); };
        useProbe(realProbe);
    }
    void TearDown() override {
        model.reset();
        queue.drain();
        audioQueue.drain();
        StudioModelTest::TearDown();
    }

    RecordingStudioModel& openDemo() {
        const fs::path folder = root() / "Demo.zephyrsnaprec";
        fs::create_directories(folder);
        const std::string command =
            "ffmpeg -nostdin -y -v error -f lavfi -i testsrc2=size=160x90:rate=30:duration=86 "
            "-f lavfi -i sine=frequency=330:duration=86 -c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a aac \"" +
            (folder / "screen.mov").string() + "\"";
        EXPECT_EQ(std::system(command.c_str()), 0);
        auto screenPlayer = std::make_unique<platform::FakeMoviePlayer>();
        StudioModelServices made = services();
        made.exports = &exports;
        model = std::make_unique<RecordingStudioModel>(folder, std::move(made), std::move(screenPlayer),
                                                       std::make_unique<platform::FakeMoviePlayer>());
        model->load();
        settle();
        EXPECT_TRUE(model->isLoaded()) << model->loadError().value_or("");
        return *model;
    }

    // Runs the exports and what they post until the state leaves `exporting`.
    void waitFor(const std::function<const State&()>& state) {
        for (int round = 0; round < 200 && state().kind == State::Kind::exporting; ++round) {
            settle();
            queue.drain();
            audioQueue.drain();
            poster.drain();
        }
    }

    double lengthOf(const fs::path& file) {
        const auto facts = realProbe.probeAsset(file);
        return facts ? facts->duration : -1;
    }

    platform::FfmpegMovieAssetProbe realProbe;
    platform::FfmpegCompositionReading compositions;
    platform::FfmpegMovieWriterFactory movieWriters;
    platform::FfmpegAudioFileWriterFactory soundWriters;
    platform::FfmpegMovieReader movieReader;
    foundation::SerialQueue queue{"export-ffmpeg-test"};
    foundation::SerialQueue audioQueue{"export-ffmpeg-test-audio"};
    StudioExportServices exports;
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
