#pragma once

#include <expected>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "foundation/BackgroundTask.h"
#include "platform/MovieReader.h"
#include "studio/export/GIFEncoder.h"
#include "studio/export/GIFExportOptions.h"
#include "studio/export/RecordingAudioExporter.h"
#include "studio/export/RecordingStudioExporter.h"

namespace foundation {
class SerialQueue;
}

namespace platform {
class DockExportProgressCoordinator;
}

namespace studio {

using DockExportProgressCoordinator = platform::DockExportProgressCoordinator;
class RecordingStudioModel;

// What the Studio's movie, animated-image and sound exports use of the program. The blocking
// calls run on the two queues (renders and encodes on `queue`, sound-only exports on
// `audioQueue`, so a sound export runs beside a movie one); the rest on the main thread.
// Everything here outlives every model that uses it: an export whose Studio closed still ends
// its taskbar entry and announces a file it saved.
struct StudioExportServices {
    using Progress = std::function<void(double)>;

    foundation::SerialQueue& queue;
    foundation::SerialQueue& audioQueue;
    // The frame renderer: the movie in its private temporary folder.
    std::function<std::expected<std::filesystem::path, RecordingStudioExportError>(
        const RecordingStudioExporter::Configuration&, const RecordingStudioExporter::CancelFlag&, const Progress&)>
        render;
    // Turns a movie into an animated image at `output`.
    std::function<std::expected<void, GIFEncoder::Error>(
        const std::filesystem::path& movie, const std::filesystem::path& output, int framesPerSecond,
        GIFExportOptions::Kind kind, const Progress&, const platform::MovieReader::CancelCheck&)>
        encodeAnimation;
    // The sound of the edit alone, in the same private folder.
    std::function<std::expected<std::filesystem::path, RecordingAudioExportError>(
        const RecordingAudioExporter::Configuration&, const RecordingStudioExporter::CancelFlag&, const Progress&)>
        exportAudio;
    // Copies a finished file into `folder` (made when missing) under `name` made unique; the
    // file system's sentence on failure.
    std::function<std::expected<std::filesystem::path, std::string>(
        const std::filesystem::path& source, const std::string& name, const std::filesystem::path& folder)>
        saveToExportFolder;
    // The export folder of the moment; asked on the main thread when an export starts.
    std::function<std::filesystem::path()> exportFolder;
    // The program's file-name rule for titles.
    std::function<std::string(std::string_view)> sanitizedFileName;

    // Main thread. Any may be left empty (or null) and is then skipped.
    DockExportProgressCoordinator* dock = nullptr;
    std::function<void(const std::filesystem::path&)> announce;         // the "… exported" notification
    std::function<void(const std::filesystem::path&)> copyToClipboard;  // the one file URL
    std::function<void(const std::filesystem::path&)> reveal;           // shown in the file manager
    std::function<void(const std::filesystem::path&)> dismissCards;     // of the session folder
    // Saves the edit after an export that ended with a file, so the saved edit matches it.
    std::function<void(RecordingStudioModel&)> save;

    // What a worker posts back is dropped once these services are gone (the program ending
    // while an export still runs).
    foundation::Lifetime lifetime;
};

// An editor time as minutes "." two-digit seconds, rounded to the nearest second (halves away
// from zero): 5.4 → "0.05", 83.5 → "1.24", 3600 → "60.00".
std::string exportTimeLabel(double seconds);

}  // namespace studio
