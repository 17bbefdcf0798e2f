#pragma once

#include <expected>
#include <filesystem>
#include <string_view>

#include "foundation/BackgroundTask.h"

namespace platform {

enum class AudioTranscodeError {
    Unreadable,          // the source is missing, not a media file, or holds no sound track
    CannotCreate,        // the destination could not be made
    EncoderUnavailable,  // this system has no AAC encoder or MPEG-4 audio muxer
    WriteFailed,         // the encoder or the file refused data
    DiskFull,
    Cancelled,
};

// A sentence for the user, e.g. "The disk is full."
std::string_view describe(AudioTranscodeError error);

// Converts the first sound track of a sound or movie file into AAC in an MPEG-4 audio file
// (".m4a"), the form the Studio keeps imported music in. Works on the calling thread: call it
// from a worker. Implementations hold no per-call state.
class AudioTranscoder {
public:
    virtual ~AudioTranscoder() = default;
    // Writes `destination`, replacing any file there. `token` is checked between chunks; a
    // cancelled or failed conversion leaves no file behind.
    [[nodiscard]] virtual std::expected<void, AudioTranscodeError> transcodeToM4a(
        const std::filesystem::path& source, const std::filesystem::path& destination,
        const foundation::CancellationToken& token) const = 0;
};

}  // namespace platform
