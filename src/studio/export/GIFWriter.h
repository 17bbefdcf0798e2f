#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "studio/export/AnimatedImageError.h"
#include "studio/export/FileSink.h"

namespace studio {

// Writes an endlessly looping GIF89a from video frames. It keeps the picture a viewer shows
// after the frames so far, writes only the rectangle that changed, with unchanged pixels in
// it transparent and a colour table of its own, and lasts each written frame until the next
// one begins. Frames are encoded a batch at a time on several threads and written in order.
// Times and delays are hundredths of a second. Belongs to one thread (the export's), except
// for the batch encoding it runs itself.
class GIFWriter {
public:
    // The writer's failures: the animated-image writers share one error type.
    using WriterError = AnimatedImageError;
    // What changed in one frame.
    struct ChangedPart {
        int start = 0;
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;
        std::vector<std::uint8_t> rgb;      // three bytes per pixel, rows top to bottom
        std::vector<std::uint8_t> changed;  // per pixel; 0 where the shown picture already matches
        bool usesTransparency = false;
    };

    // One frame ready to be written.
    struct EncodedFrame {
        int start = 0;
        int delay = 0;
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;
        std::vector<std::uint8_t> palette;
        int tableBits = 1;
        std::optional<int> transparentIndex;
        std::vector<std::uint8_t> imageData;  // data sub-blocks without the closing empty one
        std::vector<std::uint8_t> indices;    // the index image before compression, one per pixel
    };

    // Replaces the file at `file`. couldNotOpen for a side outside 1…65535 (before the disk
    // is touched) or a file that can't be created.
    [[nodiscard]] static std::expected<std::unique_ptr<GIFWriter>, WriterError> create(
        const std::filesystem::path& file, int width, int height);
    // Writes into `sink`; fails only on the size.
    [[nodiscard]] static std::expected<std::unique_ptr<GIFWriter>, WriterError> create(
        std::unique_ptr<ByteSink> sink, int width, int height);

    // The processors this process may run on, at least 2; counted once.
    static int batchSize();

    // The change of one frame of the writer's size, given as 32-bit pixels in blue, green,
    // red, alpha byte order (alpha ignored). The first frame is whole; a later one gives
    // nothing when every channel is within 3 of the colour last written there. A pixel that
    // moved at all since then is also written again when the table colour it shows is more
    // than 3 off, so the error of a table made for another picture doesn't stay behind (the
    // trail of a pointer written with a table full of its own colours). Table colours are
    // known once a batch is encoded.
    [[nodiscard]] std::optional<ChangedPart> changedPart(const std::uint8_t* pixels,
                                                         std::ptrdiff_t bytesPerRow, int start);

    // Parts waiting to be encoded; the caller appends what changedPart() returns.
    std::vector<ChangedPart> batch;

    // Encodes the batch in parallel and writes it in order.
    [[nodiscard]] std::expected<void, WriterError> flushBatch();
    // Writes what is left, the last frame lasting until `endTime`, and closes the file.
    [[nodiscard]] std::expected<void, WriterError> finish(int endTime);

    // Quantises, dithers and compresses one part. Runs on any thread.
    [[nodiscard]] static EncodedFrame encode(const ChangedPart& part);

    // Bytes produced but not yet handed to the file.
    [[nodiscard]] std::span<const std::uint8_t> bufferedBytes() const { return m_buffer; }

    GIFWriter(std::unique_ptr<ByteSink> sink, int width, int height);

private:
    void show(const ChangedPart& part, EncodedFrame& frame);
    void writeFrame(const EncodedFrame& frame);
    [[nodiscard]] std::expected<void, WriterError> flushBuffer(bool force);
    void appendUInt16(int value);

    std::unique_ptr<ByteSink> m_sink;
    int m_width;
    int m_height;
    std::vector<std::uint8_t> m_buffer;
    std::vector<std::uint8_t> m_drawn;  // RGB of the source colours last written
    // RGB of what a viewer shows after the encoded frames: the table colours they were given;
    // the source colour for a pixel of a frame not yet encoded.
    std::vector<std::uint8_t> m_shown;
    bool m_hasFrame = false;
    std::optional<EncodedFrame> m_pending;
};

}  // namespace studio
