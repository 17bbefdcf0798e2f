#pragma once

// Readers of the files the animated-image writers make, written for the tests from the file
// formats alone: a GIF block walker with its own LZW decoder, a PNG chunk walker, and a byte
// sink that keeps what it is given and fails on cue.

#include <cerrno>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <zlib.h>

#include "studio/export/FileSink.h"

namespace testing_support {

// Keeps every byte in memory; after `failAfter` bytes every write fails with ENOSPC.
class MemorySink final : public studio::ByteSink {
public:
    explicit MemorySink(std::vector<std::uint8_t>& bytes, std::size_t failAfter = SIZE_MAX)
        : m_bytes(bytes), m_failAfter(failAfter) {}

    std::expected<std::size_t, int> write(std::span<const std::uint8_t> bytes) override {
        if (m_written >= m_failAfter) return std::unexpected(ENOSPC);
        const std::size_t taken = std::min(bytes.size(), m_failAfter - m_written);
        for (std::size_t i = 0; i < taken; ++i) {
            if (m_at < m_bytes.size()) m_bytes[m_at] = bytes[i];
            else m_bytes.push_back(bytes[i]);
            ++m_at;
        }
        m_written += taken;
        return taken;
    }
    std::expected<std::uint64_t, int> offset() override { return m_at; }
    std::expected<void, int> seek(std::uint64_t offset) override {
        m_at = static_cast<std::size_t>(offset);
        return {};
    }
    std::expected<void, int> close() override {
        closed = true;
        return {};
    }
    bool closed = false;

private:
    std::vector<std::uint8_t>& m_bytes;
    std::size_t m_failAfter;
    std::size_t m_written = 0;
    std::size_t m_at = 0;
};

// Decodes a GIF LZW stream (sub-blocks already joined) the way viewers do: a code one bit
// wider once the next free code reaches the current width. Records each code's width.
struct LzwDecoded {
    std::vector<std::uint8_t> indices;
    std::vector<int> codeWidths;
    std::vector<int> clearWidths;  // the width of each clear code after the first
    bool sawEnd = false;
};

inline LzwDecoded lzwDecode(std::span<const std::uint8_t> data, int minimumCodeSize) {
    LzwDecoded out;
    const int clear = 1 << minimumCodeSize;
    const int end = clear + 1;
    std::vector<std::vector<std::uint8_t>> table;
    const auto reset = [&] {
        table.assign(static_cast<std::size_t>(clear + 2), {});
        for (int i = 0; i < clear; ++i) table[static_cast<std::size_t>(i)] = {static_cast<std::uint8_t>(i)};
    };
    reset();
    int width = minimumCodeSize + 1;
    std::size_t bit = 0;
    int previous = -1;  // the code before, none after a clear
    bool first = true;
    while (bit + static_cast<std::size_t>(width) <= data.size() * 8) {
        int code = 0;
        for (int i = 0; i < width; ++i, ++bit)
            code |= ((data[bit / 8] >> (bit % 8)) & 1) << i;
        out.codeWidths.push_back(width);
        if (code == clear) {
            if (!first) out.clearWidths.push_back(width);
            first = false;
            reset();
            width = minimumCodeSize + 1;
            previous = -1;
            continue;
        }
        first = false;
        if (code == end) {
            out.sawEnd = true;
            break;
        }
        std::vector<std::uint8_t> entry;
        if (code < static_cast<int>(table.size())) {
            entry = table[static_cast<std::size_t>(code)];
            if (previous >= 0 && table.size() < 4096) {
                auto added = table[static_cast<std::size_t>(previous)];
                added.push_back(entry.front());
                table.push_back(std::move(added));
            }
        } else {
            if (previous < 0) break;  // a broken stream
            entry = table[static_cast<std::size_t>(previous)];
            entry.push_back(entry.front());
            if (table.size() < 4096) table.push_back(entry);
        }
        out.indices.insert(out.indices.end(), entry.begin(), entry.end());
        previous = code;
        if (static_cast<int>(table.size()) == (1 << width) && width < 12) ++width;
    }
    return out;
}

// Joins data sub-blocks from `at` up to and including the empty one; `at` ends past it.
inline std::vector<std::uint8_t> joinSubBlocks(std::span<const std::uint8_t> bytes, std::size_t& at,
                                               std::vector<int>* lengths = nullptr) {
    std::vector<std::uint8_t> data;
    while (at < bytes.size()) {
        const int length = bytes[at++];
        if (length == 0) break;
        if (lengths) lengths->push_back(length);
        data.insert(data.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at),
                    bytes.begin() + static_cast<std::ptrdiff_t>(at + static_cast<std::size_t>(length)));
        at += static_cast<std::size_t>(length);
    }
    return data;
}

inline int u16le(std::span<const std::uint8_t> b, std::size_t at) { return b[at] | b[at + 1] << 8; }

struct GifFrame {
    int delay = 0;
    std::optional<int> transparentIndex;
    int disposal = 0;
    int x = 0, y = 0, width = 0, height = 0;
    int tableBits = 0;
    std::vector<std::uint8_t> table;
    int minimumCodeSize = 0;
    std::vector<std::uint8_t> indices;
};

struct GifFile {
    bool valid = false;
    int width = 0, height = 0;
    bool loops = false;
    std::vector<GifFrame> frames;
    bool trailer = false;

    // The picture after every frame, as RGB bytes.
    std::vector<std::vector<std::uint8_t>> pictures() const {
        std::vector<std::vector<std::uint8_t>> out;
        std::vector<std::uint8_t> canvas(static_cast<std::size_t>(width * height * 3), 0);
        for (const GifFrame& f : frames) {
            for (int row = 0; row < f.height; ++row) {
                for (int col = 0; col < f.width; ++col) {
                    const std::size_t i = static_cast<std::size_t>(row * f.width + col);
                    if (i >= f.indices.size()) continue;
                    const int index = f.indices[i];
                    if (f.transparentIndex && index == *f.transparentIndex) continue;
                    const std::size_t to = static_cast<std::size_t>(((f.y + row) * width + f.x + col) * 3);
                    for (int c = 0; c < 3; ++c) canvas[to + static_cast<std::size_t>(c)] = f.table[static_cast<std::size_t>(index * 3 + c)];
                }
            }
            out.push_back(canvas);
        }
        return out;
    }
};

inline GifFile parseGif(std::span<const std::uint8_t> b) {
    GifFile gif;
    if (b.size() < 13 || std::string(b.begin(), b.begin() + 6) != "GIF89a") return gif;
    gif.width = u16le(b, 6);
    gif.height = u16le(b, 8);
    std::size_t at = 13;  // no global table
    GifFrame next;
    while (at < b.size()) {
        const std::uint8_t introducer = b[at++];
        if (introducer == 0x3B) {
            gif.trailer = true;
            gif.valid = at == b.size();
            return gif;
        }
        if (introducer == 0x21) {
            const std::uint8_t label = b[at++];
            if (label == 0xFF) {
                gif.loops = std::string(b.begin() + static_cast<std::ptrdiff_t>(at + 1),
                                        b.begin() + static_cast<std::ptrdiff_t>(at + 12)) == "NETSCAPE2.0";
                at += 12;
                joinSubBlocks(b, at);
            } else if (label == 0xF9) {
                const std::uint8_t packed = b[at + 1];
                next.disposal = (packed >> 2) & 7;
                next.delay = u16le(b, at + 2);
                if (packed & 1) next.transparentIndex = b[at + 4];
                at += 1 + 4;
                joinSubBlocks(b, at);
            } else {
                joinSubBlocks(b, ++at);
            }
        } else if (introducer == 0x2C) {
            next.x = u16le(b, at);
            next.y = u16le(b, at + 2);
            next.width = u16le(b, at + 4);
            next.height = u16le(b, at + 6);
            const std::uint8_t packed = b[at + 8];
            at += 9;
            next.tableBits = (packed & 0x80) ? (packed & 7) + 1 : 0;
            const std::size_t tableBytes = next.tableBits ? 3u << next.tableBits : 0;
            next.table.assign(b.begin() + static_cast<std::ptrdiff_t>(at),
                              b.begin() + static_cast<std::ptrdiff_t>(at + tableBytes));
            at += tableBytes;
            next.minimumCodeSize = b[at++];
            const auto data = joinSubBlocks(b, at);
            next.indices = lzwDecode(data, next.minimumCodeSize).indices;
            gif.frames.push_back(std::move(next));
            next = {};
        } else {
            return gif;
        }
    }
    return gif;
}

struct PngChunk {
    std::string type;
    std::string data;
    bool crcValid = false;
};

inline std::uint32_t u32be(std::string_view b, std::size_t at) {
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < 4; ++i) v = v << 8 | static_cast<std::uint8_t>(b[at + i]);
    return v;
}

// The chunks of a PNG file; empty when the signature is wrong.
inline std::vector<PngChunk> pngChunks(std::string_view bytes) {
    std::vector<PngChunk> chunks;
    if (bytes.size() < 8 || bytes.substr(0, 8) != std::string_view("\x89PNG\r\n\x1a\n", 8)) return chunks;
    std::size_t at = 8;
    while (at + 12 <= bytes.size()) {
        const std::uint32_t length = u32be(bytes, at);
        if (at + 12 + length > bytes.size()) break;
        PngChunk chunk{.type = std::string(bytes.substr(at + 4, 4)), .data = std::string(bytes.substr(at + 8, length))};
        const uLong crc = crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(bytes.data() + at + 4), length + 4);
        chunk.crcValid = crc == u32be(bytes, at + 8 + length);
        chunks.push_back(std::move(chunk));
        at += 12 + length;
    }
    return chunks;
}

}  // namespace testing_support
