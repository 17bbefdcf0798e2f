#include "studio/export/APNGWriter.h"

#include <algorithm>
#include <array>

#include <QImage>
#include <zlib.h>

#include "platform/PngEncoder.h"

namespace studio {

namespace {

constexpr std::array<std::uint8_t, 8> kSignature{0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};

void appendUInt32(std::string& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((value >> shift) & 0xFF));
}

void appendUInt16(std::string& out, int value) {
    out.push_back(static_cast<char>((value >> 8) & 0xFF));
    out.push_back(static_cast<char>(value & 0xFF));
}

std::uint32_t readUInt32(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) value = value << 8 | static_cast<std::uint8_t>(bytes[at + i]);
    return value;
}

std::string frameCountData(std::uint32_t frames) {
    std::string data;
    appendUInt32(data, frames);
    appendUInt32(data, 0);  // plays: forever
    return data;
}

AnimatedImageError fileError(int code) {
    return {.kind = AnimatedImageError::Kind::fileError, .code = code};
}

constexpr AnimatedImageError kCouldNotEncode{.kind = AnimatedImageError::Kind::couldNotEncode};

}  // namespace

std::expected<std::unique_ptr<APNGWriter>, AnimatedImageError> APNGWriter::create(
    const std::filesystem::path& file, int width, int height) {
    auto sink = FileSink::create(file);
    if (!sink)
        return std::unexpected(
            AnimatedImageError{.kind = AnimatedImageError::Kind::couldNotOpen, .code = sink.error()});
    return std::make_unique<APNGWriter>(std::move(*sink), width, height);
}

APNGWriter::APNGWriter(std::unique_ptr<ByteSink> sink, int width, int height)
    : m_sink(std::move(sink)), m_width(width), m_height(height) {}

std::expected<std::vector<APNGWriter::Chunk>, AnimatedImageError> APNGWriter::pngChunks(
    const std::uint8_t* pixels, std::ptrdiff_t bytesPerRow, int width, int height) {
    if (!pixels || width <= 0 || height <= 0 || bytesPerRow < static_cast<std::ptrdiff_t>(width) * 4)
        return std::unexpected(kCouldNotEncode);
    // Read in place: RGB32 is blue, green, red, ignored byte in memory on this machine.
    const QImage image(pixels, width, height, static_cast<qsizetype>(bytesPerRow), QImage::Format_RGB32);
    auto png = platform::encodePng(image, platform::PngOptions{.compressionLevel = 6,
                                                               .filter = platform::PngFilter::up});
    if (!png) return std::unexpected(kCouldNotEncode);
    std::vector<Chunk> chunks;
    bool hasImageData = false;
    std::size_t at = kSignature.size();
    while (png->size() >= at + 12) {
        const std::uint32_t length = readUInt32(*png, at);
        if (length > png->size() - at - 12) break;
        Chunk chunk{.type = png->substr(at + 4, 4), .data = png->substr(at + 8, length)};
        hasImageData = hasImageData || chunk.type == "IDAT";
        chunks.push_back(std::move(chunk));
        at += 12 + length;
    }
    if (!hasImageData) return std::unexpected(kCouldNotEncode);
    return chunks;
}

std::expected<void, AnimatedImageError> APNGWriter::writeFrame(const std::vector<Chunk>& chunks,
                                                               int delay) {
    if (m_frameCount == 0) {
        if (auto written = writeAll(*m_sink, kSignature); !written)
            return std::unexpected(fileError(written.error()));
        for (const Chunk& chunk : chunks) {
            if (chunk.type == "IDAT" || chunk.type == "IEND") continue;
            if (auto written = writeChunk(chunk.type, chunk.data); !written) return written;
        }
        auto offset = m_sink->offset();
        if (!offset) return std::unexpected(fileError(offset.error()));
        m_controlOffset = *offset;
        if (auto written = writeChunk("acTL", frameCountData(0)); !written) return written;
    }
    std::string control;
    appendUInt32(control, m_sequence++);
    appendUInt32(control, static_cast<std::uint32_t>(m_width));
    appendUInt32(control, static_cast<std::uint32_t>(m_height));
    appendUInt32(control, 0);
    appendUInt32(control, 0);
    appendUInt16(control, std::clamp(delay, 0, 65535));
    appendUInt16(control, 100);
    control.push_back(0);  // dispose: none
    control.push_back(0);  // blend: source
    if (auto written = writeChunk("fcTL", control); !written) return written;
    for (const Chunk& chunk : chunks) {
        if (chunk.type != "IDAT") continue;
        if (m_frameCount == 0) {
            if (auto written = writeChunk("IDAT", chunk.data); !written) return written;
            continue;
        }
        std::string data;
        data.reserve(chunk.data.size() + 4);
        appendUInt32(data, m_sequence++);
        data += chunk.data;
        if (auto written = writeChunk("fdAT", data); !written) return written;
    }
    ++m_frameCount;
    return {};
}

std::expected<void, AnimatedImageError> APNGWriter::finish(int endTime) {
    if (!pending) return std::unexpected(kCouldNotEncode);
    const Pending last = std::move(*pending);
    pending.reset();
    if (auto written = writeFrame(last.chunks, std::max(1, endTime - last.at)); !written) return written;
    if (auto written = writeChunk("IEND", {}); !written) return written;
    if (auto moved = m_sink->seek(m_controlOffset); !moved) return std::unexpected(fileError(moved.error()));
    if (auto written = writeChunk("acTL", frameCountData(m_frameCount)); !written) return written;
    if (auto closed = m_sink->close(); !closed) return std::unexpected(fileError(closed.error()));
    return {};
}

std::expected<void, AnimatedImageError> APNGWriter::writeChunk(std::string_view type,
                                                               std::string_view data) {
    std::string bytes;
    bytes.reserve(data.size() + 12);
    appendUInt32(bytes, static_cast<std::uint32_t>(data.size()));
    bytes.append(type);
    bytes.append(data);
    uLong crc = crc32(0L, Z_NULL, 0);
    crc = crc32(crc, reinterpret_cast<const Bytef*>(bytes.data() + 4), static_cast<uInt>(bytes.size() - 4));
    appendUInt32(bytes, static_cast<std::uint32_t>(crc));
    const auto* begin = reinterpret_cast<const std::uint8_t*>(bytes.data());
    if (auto written = writeAll(*m_sink, std::span(begin, bytes.size())); !written)
        return std::unexpected(fileError(written.error()));
    return {};
}

}  // namespace studio
