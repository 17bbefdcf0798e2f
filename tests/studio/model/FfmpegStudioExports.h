// The Studio's exports on the real FFmpeg renderer, encoders and sound exporter, writing their
// files under a test's folder, and movies made by the ffmpeg command for them to read.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "library/ScreenshotExport.h"
#include "library/VideoExportFolder.h"
#include "platform/linux/FfmpegAudioFileWriter.h"
#include "platform/linux/FfmpegCompositionReading.h"
#include "platform/linux/FfmpegMovieAssetProbe.h"
#include "platform/linux/FfmpegMovieReader.h"
#include "platform/linux/FfmpegMovieWriter.h"
#include "platform/fake/FakeMoviePlayer.h"
#include "studio/export/GIFEncoder.h"
#include "studio/model/RecordingStudioModel.h"
#include "studio/model/StudioExportServices.h"

namespace studio::testing {

// Runs the ffmpeg command with `arguments` after the common ones (quiet, overwrite); true when
// it succeeded.
inline bool runFfmpeg(const std::string& arguments) {
    const std::string command = "ffmpeg -nostdin -y -v error " + arguments;
    return std::system(command.c_str()) == 0;
}

// A small H.264 movie of the test picture with an AAC sine tone of `seconds`.
inline bool makeFfmpegMovie(const std::filesystem::path& file, double seconds) {
    const std::string length = std::to_string(seconds);
    return runFfmpeg("-f lavfi -i testsrc2=size=160x90:rate=30:duration=" + length + " -f lavfi -i sine=frequency=330:duration=" +
                     length + " -c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a aac \"" + file.string() + "\"");
}

// Whether FFmpeg decodes every packet of `file` without an error.
inline bool decodesCleanly(const std::filesystem::path& file) {
    return runFfmpeg("-xerror -i \"" + file.string() + "\" -f null -");
}

// Renders go to "<root>/renders", finished files to "<root>/Exports".
class FfmpegStudioExports {
public:
    explicit FfmpegStudioExports(std::function<std::filesystem::path()> root) : m_root(std::move(root)) {
        exports.render = [this](const RecordingStudioExporter::Configuration& configuration,
                                const RecordingStudioExporter::CancelFlag& flag,
                                const StudioExportServices::Progress& progress) {
            const RecordingStudioExporter::Services services{compositions, movieWriters, m_root() / "renders"};
            return RecordingStudioExporter::run(configuration, flag, progress, services);
        };
        exports.encodeAnimation = [this](const std::filesystem::path& movie, const std::filesystem::path& output,
                                         int fps, GIFExportOptions::Kind kind,
                                         const StudioExportServices::Progress& progress,
                                         const platform::MovieReader::CancelCheck& cancelled) {
            return GIFEncoder::encodeFrames(movieReader, movie, output, fps, kind, progress, cancelled);
        };
        exports.exportAudio = [this](const RecordingAudioExporter::Configuration& configuration,
                                     const RecordingStudioExporter::CancelFlag& flag,
                                     const StudioExportServices::Progress& progress) {
            const RecordingAudioExporter::Services services{compositions, soundWriters, m_root() / "renders"};
            return RecordingAudioExporter::exportAudio(configuration, flag, progress, services);
        };
        exports.saveToExportFolder = [](const std::filesystem::path& source, const std::string& name,
                                        const std::filesystem::path& folder)
            -> std::expected<std::filesystem::path, std::string> {
            auto saved = library::saveVideoToExportFolder(source, name, folder);
            if (!saved) return std::unexpected(saved.error().description);
            return *saved;
        };
        exports.exportFolder = [this] { return exportFolder(); };
        exports.sanitizedFileName = [](std::string_view name) { return library::sanitizedFileName(name); };
    }

    std::filesystem::path exportFolder() const { return m_root() / "Exports"; }
    // The session "Demo" under the root, its screen movie made by ffmpeg (`seconds` long, with
    // sound), opened on fake players with these exports; the caller loads it.
    std::unique_ptr<RecordingStudioModel> makeDemo(double seconds, StudioModelServices services) {
        const std::filesystem::path folder = m_root() / "Demo.zephyrsnaprec";
        std::filesystem::create_directories(folder);
        EXPECT_TRUE(makeFfmpegMovie(folder / "screen.mov", seconds));
        services.exports = &exports;
        return std::make_unique<RecordingStudioModel>(folder, std::move(services),
                                                      std::make_unique<platform::FakeMoviePlayer>(),
                                                      std::make_unique<platform::FakeMoviePlayer>());
    }
    // Runs what the export queues hold.
    void drain() {
        queue.drain();
        audioQueue.drain();
    }

    platform::FfmpegMovieAssetProbe probe;
    platform::FfmpegCompositionReading compositions;
    platform::FfmpegMovieWriterFactory movieWriters;
    platform::FfmpegAudioFileWriterFactory soundWriters;
    platform::FfmpegMovieReader movieReader;
    foundation::SerialQueue queue{"export-ffmpeg-test"};
    foundation::SerialQueue audioQueue{"export-ffmpeg-test-audio"};
    StudioExportServices exports{queue, audioQueue};

private:
    std::function<std::filesystem::path()> m_root;
};

}  // namespace studio::testing
