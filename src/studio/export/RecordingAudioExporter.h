#pragma once

#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/AudioFileWriter.h"
#include "platform/CompositionReading.h"
#include "studio/document/RecordingClipTimeline.h"
#include "studio/document/RecordingMusicSettings.h"
#include "studio/export/RecordingStudioExporter.h"

namespace studio {

enum class RecordingAudioFormat { m4a, wav };
std::string_view rawValue(RecordingAudioFormat format);  // "m4a", "wav": also the extension

struct RecordingAudioExportError {
    enum class Kind { writerFailed, noAudioTrack, invalidRange, unreadable, cancelled };
    Kind kind = Kind::writerFailed;
    std::optional<platform::MovieWriteError> writerError;
    std::optional<platform::MovieError> movieError;
    bool operator==(const RecordingAudioExportError&) const = default;
};
// "Writing the exported audio failed.", "This recording has no audio to export.", "Choose a
// longer trim range.", "Export cancelled." or the platform's sentence.
std::string describe(const RecordingAudioExportError& error);

// Exports only the sound of an edited recording, through the clip timeline and the same mix
// as playback (volumes, voice clean-up, transition fades; no music, no effects), as AAC 48 kHz
// stereo 192 kbit/s in an .m4a or 16-bit stereo WAV. An imported soundtrack is exported from
// its own start instead, at the master volume only. The file goes to the same private folder
// as movie exports; no failure leaves one behind.
namespace RecordingAudioExporter {

struct Configuration {
    std::filesystem::path screenURL;
    RecordingClipTimeline clipTimeline;
    std::optional<std::filesystem::path> replacementURL;
    RecordingAudioFormat format = RecordingAudioFormat::m4a;
    RecordingAudioMix mix;
};

struct Services {
    const platform::CompositionReading& reading;
    platform::AudioFileWriterFactory& writers;
    std::filesystem::path outputFolder;
};

// Runs on the calling thread; progress ≤ 0.98 while copying, 1.0 once complete.
[[nodiscard]] std::expected<std::filesystem::path, RecordingAudioExportError> exportAudio(
    const Configuration& configuration, const RecordingStudioExporter::CancelFlag& cancelFlag,
    const RecordingStudioExporter::Progress& progress, const Services& services);

}  // namespace RecordingAudioExporter

}  // namespace studio
