#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "studio/export/AnimatedImageError.h"
#include "studio/export/FileSink.h"

namespace studio {

// Writes an endlessly looping animated PNG: every frame is a whole PNG made by the project's
// PNG encoder, taken apart into chunks and put back together as acTL, fcTL and fdAT chunks.
// Times and delays are hundredths of a second. Belongs to one thread.
class APNGWriter {
public:
    // The writer's failures: the animated-image writers share one error type.
    using APNGError = AnimatedImageError;
    struct Chunk {
        std::string type;  // four letters
        std::string data;  // without length and CRC
    };
    // A frame encoded but not yet written, waiting for the next one to give its delay.
    struct Pending {
        std::vector<Chunk> chunks;
        int at = 0;
    };

    // Replaces the file at `file`; couldNotOpen when it can't be opened for writing.
    [[nodiscard]] static std::expected<std::unique_ptr<APNGWriter>, APNGError> create(
        const std::filesystem::path& file, int width, int height);
    APNGWriter(std::unique_ptr<ByteSink> sink, int width, int height);

    // One frame (32-bit pixels in blue, green, red, alpha byte order, alpha ignored) as the
    // chunks of a PNG, in file order. couldNotEncode when the PNG can't be made or has no IDAT.
    [[nodiscard]] static std::expected<std::vector<Chunk>, APNGError> pngChunks(
        const std::uint8_t* pixels, std::ptrdiff_t bytesPerRow, int width, int height);

    // Set and cleared by the caller; finish() writes what is left in it.
    std::optional<Pending> pending;

    // Writes one frame lasting `delay`; the first also writes the file's head.
    [[nodiscard]] std::expected<void, APNGError> writeFrame(const std::vector<Chunk>& chunks,
                                                                     int delay);
    // Writes the pending frame lasting until `endTime` (at least 1), the end, and the frame
    // count; closes the file. couldNotEncode when no frame was ever given.
    [[nodiscard]] std::expected<void, APNGError> finish(int endTime);

    [[nodiscard]] std::expected<void, APNGError> writeChunk(std::string_view type,
                                                                     std::string_view data);

private:
    std::unique_ptr<ByteSink> m_sink;
    int m_width;
    int m_height;
    std::uint32_t m_sequence = 0;
    std::uint32_t m_frameCount = 0;
    std::uint64_t m_controlOffset = 0;
};

}  // namespace studio
