#pragma once

#include <expected>
#include <filesystem>
#include <memory>
#include <span>

#include "platform/MovieWriter.h"

namespace platform {

// What a sound file holds: AAC in an MPEG-4 audio file (".m4a") or 16-bit little-endian PCM in
// a WAVE file (".wav").
struct AudioFileSettings {
    enum class Format { m4a, wav };

    std::filesystem::path file;
    Format format = Format::m4a;
    int sampleRate = 48000;
    int channelCount = 2;
    int bitRate = 192000;  // AAC only
};

// One sound file being written from interleaved float samples, encoded on the calling thread.
class AudioFileWriter {
public:
    virtual ~AudioFileWriter() = default;
    [[nodiscard]] virtual std::expected<void, MovieWriteError> append(std::span<const float> samples) = 0;
    // Flushes the encoder and closes the file.
    [[nodiscard]] virtual std::expected<void, MovieWriteError> finish() = 0;
    // Stops and deletes the file.
    virtual void cancel() = 0;
};

class AudioFileWriterFactory {
public:
    virtual ~AudioFileWriterFactory() = default;
    // Creates the file, replacing any there.
    [[nodiscard]] virtual std::expected<std::unique_ptr<AudioFileWriter>, MovieWriteError> create(
        const AudioFileSettings& settings) = 0;
};

}  // namespace platform
