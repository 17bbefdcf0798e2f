#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/CompositionReading.h"
#include "platform/MovieAssetProbe.h"
#include "platform/MovieReader.h"
#include "platform/MovieWriter.h"
#include "recorder/CaptureManifest.h"
#include "recorder/PointerCaptureFile.h"
#include "recorder/RecordingSession.h"
#include "studio/export/GIFExportOptions.h"
#include "studio/export/RecordingStudioExporter.h"

namespace studio {

// Why a GIF recording couldn't become a GIF; nothing it made is left behind.
struct GIFRecordingError {
    std::string description;  // a sentence, for the log
};

// Turns a finished GIF recording into a GIF file: the screen movie rendered with a plain look
// (no backdrop, frame or camera; the recorded pointer drawn in when it was recorded beside the
// movie) at the stored GIF size, 30 frames a second and silent, then encoded at the stored GIF
// frame rate. Always a GIF, whatever kind the options hold. The rendered movie is removed once
// the encoding ended.
namespace GIFRecording {

struct Services {
    const platform::MovieAssetProbe& probe;
    const platform::CompositionReading& reading;
    const platform::MovieReader& movieReader;
    platform::MovieWriterFactory& writers;
    // Drawn where the recording names no cursor picture.
    std::optional<recorder::PointerArtwork> fallbackPointer;
    std::filesystem::path outputFolder;  // where the intermediate movie is rendered
    std::string encoderPreset = "ultrafast";
};

// The render's configuration for a session whose screen movie lasts `duration` seconds and
// measures `size` pixels.
RecordingStudioExporter::Configuration configuration(const recorder::RecordingSession& session,
                                                     const std::optional<recorder::CaptureManifest>& manifest,
                                                     double duration, QSizeF size, const GIFExportOptions& options,
                                                     const std::optional<recorder::PointerArtwork>& fallbackPointer);

// Returns the GIF in the private temporary folder. Blocks for the render and the encoding:
// call it from a worker. A cancelled `cancel` (from any thread) stops either soon with an
// error, leaving no file.
[[nodiscard]] std::expected<std::filesystem::path, GIFRecordingError> makeGIF(
    const recorder::RecordingSession& session, const GIFExportOptions& options, const Services& services,
    const RecordingStudioExporter::CancelFlag& cancel = {});

}  // namespace GIFRecording

}  // namespace studio
