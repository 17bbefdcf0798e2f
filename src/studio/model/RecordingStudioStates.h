#pragma once

#include <filesystem>
#include <string>

#include "studio/export/RecordingAudioExporter.h"  // RecordingAudioFormat

namespace studio {

// Progress of a video or audio-only export; equal by case and payload.
struct RecordingStudioExportState {
    enum class Kind { idle, exporting, finished, failed };
    Kind kind = Kind::idle;
    double progress = 0;          // exporting
    std::filesystem::path url;    // finished
    std::string message;          // failed

    static RecordingStudioExportState idle() { return {}; }
    static RecordingStudioExportState exporting(double progress) { return {Kind::exporting, progress, {}, {}}; }
    static RecordingStudioExportState finished(std::filesystem::path url) { return {Kind::finished, 0, std::move(url), {}}; }
    static RecordingStudioExportState failed(std::string message) { return {Kind::failed, 0, {}, std::move(message)}; }
    bool operator==(const RecordingStudioExportState&) const = default;
};

// Progress of render-and-upload; equal by case and payload.
struct RecordingStudioShareState {
    // cancelled: stopped by the user, who is told so until the next share.
    enum class Kind { idle, rendering, uploading, finished, failed, cancelled };
    Kind kind = Kind::idle;
    double progress = 0;  // rendering
    std::string text;     // finished: the link; failed: the message

    static RecordingStudioShareState idle() { return {}; }
    static RecordingStudioShareState rendering(double progress) { return {Kind::rendering, progress, {}}; }
    static RecordingStudioShareState uploading() { return {Kind::uploading, 0, {}}; }
    static RecordingStudioShareState finished(std::string link) { return {Kind::finished, 0, std::move(link)}; }
    static RecordingStudioShareState failed(std::string message) { return {Kind::failed, 0, std::move(message)}; }
    static RecordingStudioShareState cancelled() { return {Kind::cancelled, 0, {}}; }
    bool operator==(const RecordingStudioShareState&) const = default;
};

struct RecordingTranscriptionState {
    enum class Kind { idle, transcribing, failed };
    Kind kind = Kind::idle;
    std::string message;  // failed
    bool operator==(const RecordingTranscriptionState&) const = default;
};

}  // namespace studio

namespace studio {

// Whether the recording fills the export's shape (cropped and reframed) or fits inside it.
enum class ExportAspectContentMode { fill, fit };

}  // namespace studio
