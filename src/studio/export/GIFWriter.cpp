#include "studio/export/GIFWriter.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <thread>

#include <sched.h>

#include "studio/export/GIFLZW.h"
#include "studio/export/GIFPalette.h"

namespace studio {

namespace {

constexpr int kLargestSide = 65535;
constexpr std::size_t kBufferLimit = 1 << 20;
// A channel may drift this far from the shown picture before the pixel counts as changed.
constexpr int kTolerance = 3;
constexpr float kDiffusion = 0.75F;

bool differs(const std::uint8_t* bgra, const std::uint8_t* rgb, int tolerance = kTolerance) {
    return std::abs(bgra[2] - rgb[0]) > tolerance || std::abs(bgra[1] - rgb[1]) > tolerance ||
           std::abs(bgra[0] - rgb[2]) > tolerance;
}

// Whether a pixel is written again: it drifted past the tolerance from the colour last
// written, or it moved at all and what the viewer shows for it is past the tolerance. A
// pixel that stays exactly as written keeps its table colour, so a still picture's dithering
// is left alone.
bool needsWriting(const std::uint8_t* bgra, const std::uint8_t* written, const std::uint8_t* shown) {
    return differs(bgra, written) || (differs(bgra, written, 0) && differs(bgra, shown));
}

int countProcessors() {
    cpu_set_t set;
    CPU_ZERO(&set);
    int count = 0;
    if (sched_getaffinity(0, sizeof(set), &set) == 0) count = CPU_COUNT(&set);
    if (count <= 0) count = static_cast<int>(std::thread::hardware_concurrency());
    return std::max(count, 2);
}

void ditherInto(const GIFWriter::ChangedPart& part, GIFPalette& palette,
                std::vector<std::uint8_t>& indices) {
    const int width = part.width;
    const auto rowLength = static_cast<std::size_t>(width + 2) * 3;
    std::vector<float> rows(rowLength * 2, 0.0F);
    float* current = rows.data();
    float* below = rows.data() + rowLength;
    const std::vector<float>& colors = palette.colors();
    for (int y = 0; y < part.height; ++y) {
        const bool forward = y % 2 == 0;
        const int step = forward ? 1 : -1;
        for (int n = 0; n < width; ++n) {
            const int x = forward ? n : width - 1 - n;
            const auto pixel = static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                               static_cast<std::size_t>(x);
            if (!part.changed[pixel]) continue;
            const auto here = static_cast<std::size_t>(x + 1) * 3;
            const auto ahead = static_cast<std::size_t>(x + 1 + step) * 3;
            const auto behind = static_cast<std::size_t>(x + 1 - step) * 3;
            std::array<float, 3> value{};
            for (std::size_t c = 0; c < 3; ++c)
                value[c] = std::clamp(static_cast<float>(part.rgb[pixel * 3 + c]) + current[here + c],
                                      0.0F, 255.0F);
            const int index = palette.nearestIndex(static_cast<int>(value[0]), static_cast<int>(value[1]),
                                                   static_cast<int>(value[2]));
            indices[pixel] = static_cast<std::uint8_t>(index);
            if (colors.empty()) continue;
            for (std::size_t c = 0; c < 3; ++c) {
                const float error =
                    (value[c] - colors[static_cast<std::size_t>(index) * 3 + c]) * kDiffusion;
                current[ahead + c] += error * 7.0F / 16.0F;
                below[behind + c] += error * 3.0F / 16.0F;
                below[here + c] += error * 5.0F / 16.0F;
                below[ahead + c] += error * 1.0F / 16.0F;
            }
        }
        std::fill(current, current + rowLength, 0.0F);
        std::swap(current, below);
    }
}

AnimatedImageError gifFileError(int code) {
    return {.kind = AnimatedImageError::Kind::fileError, .code = code};
}

}  // namespace

std::expected<std::unique_ptr<GIFWriter>, AnimatedImageError> GIFWriter::create(
    const std::filesystem::path& file, int width, int height) {
    if (width < 1 || width > kLargestSide || height < 1 || height > kLargestSide)
        return std::unexpected(AnimatedImageError{.kind = AnimatedImageError::Kind::couldNotOpen});
    std::error_code ignored;
    std::filesystem::remove(file, ignored);
    auto sink = FileSink::create(file);
    if (!sink)
        return std::unexpected(
            AnimatedImageError{.kind = AnimatedImageError::Kind::couldNotOpen, .code = sink.error()});
    return std::make_unique<GIFWriter>(std::move(*sink), width, height);
}

std::expected<std::unique_ptr<GIFWriter>, AnimatedImageError> GIFWriter::create(
    std::unique_ptr<ByteSink> sink, int width, int height) {
    if (width < 1 || width > kLargestSide || height < 1 || height > kLargestSide)
        return std::unexpected(AnimatedImageError{.kind = AnimatedImageError::Kind::couldNotOpen});
    return std::make_unique<GIFWriter>(std::move(sink), width, height);
}

GIFWriter::GIFWriter(std::unique_ptr<ByteSink> sink, int width, int height)
    : m_sink(std::move(sink)), m_width(width), m_height(height),
      m_drawn(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3, 0),
      m_shown(m_drawn.size(), 0) {
    static constexpr std::string_view kSignature = "GIF89a";
    m_buffer.reserve(kBufferLimit + (kBufferLimit / 4));
    m_buffer.insert(m_buffer.end(), kSignature.begin(), kSignature.end());
    appendUInt16(width);
    appendUInt16(height);
    m_buffer.insert(m_buffer.end(), {0x00, 0x00, 0x00});
    static constexpr std::string_view kLoop = "NETSCAPE2.0";
    m_buffer.insert(m_buffer.end(), {0x21, 0xFF, 0x0B});
    m_buffer.insert(m_buffer.end(), kLoop.begin(), kLoop.end());
    m_buffer.insert(m_buffer.end(), {0x03, 0x01, 0x00, 0x00, 0x00});
}

int GIFWriter::batchSize() {
    static const int size = countProcessors();
    return size;
}

std::optional<GIFWriter::ChangedPart> GIFWriter::changedPart(const std::uint8_t* pixels,
                                                             std::ptrdiff_t bytesPerRow, int start) {
    const bool first = !m_hasFrame;
    m_hasFrame = true;
    const auto width = static_cast<std::size_t>(m_width);
    const auto offset = [&](int x, int y) {
        return (static_cast<std::size_t>(y) * width + static_cast<std::size_t>(x)) * 3;
    };
    const auto sourceAt = [&](int x, int y) { return pixels + y * bytesPerRow + x * 4; };

    int left = 0;
    int top = 0;
    int right = m_width - 1;
    int bottom = m_height - 1;
    if (!first) {
        left = m_width;
        top = m_height;
        right = -1;
        bottom = -1;
        for (int y = 0; y < m_height; ++y) {
            const std::uint8_t* source = sourceAt(0, y);
            const std::uint8_t* drawn = m_drawn.data() + offset(0, y);
            const std::uint8_t* shown = m_shown.data() + offset(0, y);
            int rowLeft = -1;
            int rowRight = -1;
            for (int x = 0; x < m_width; ++x) {
                if (needsWriting(source + x * 4, drawn + x * 3, shown + x * 3)) {
                    if (rowLeft < 0) rowLeft = x;
                    rowRight = x;
                }
            }
            if (rowLeft < 0) continue;
            left = std::min(left, rowLeft);
            right = std::max(right, rowRight);
            top = std::min(top, y);
            bottom = y;
        }
        if (right < 0) return std::nullopt;
    }

    ChangedPart part{.start = start, .x = left, .y = top, .width = right - left + 1,
                     .height = bottom - top + 1};
    const auto count = static_cast<std::size_t>(part.width) * static_cast<std::size_t>(part.height);
    part.rgb.resize(count * 3);
    part.changed.assign(count, 1);
    std::size_t at = 0;
    for (int y = top; y <= bottom; ++y) {
        const std::uint8_t* source = sourceAt(left, y);
        std::uint8_t* drawn = m_drawn.data() + offset(left, y);
        std::uint8_t* shown = m_shown.data() + offset(left, y);
        for (int x = 0; x < part.width; ++x, ++at) {
            const std::uint8_t* bgra = source + x * 4;
            std::uint8_t* rgb = part.rgb.data() + at * 3;
            rgb[0] = bgra[2];
            rgb[1] = bgra[1];
            rgb[2] = bgra[0];
            if (!first && !needsWriting(bgra, drawn + x * 3, shown + x * 3)) {
                part.changed[at] = 0;
                part.usesTransparency = true;
                continue;
            }
            std::memcpy(drawn + x * 3, rgb, 3);
            std::memcpy(shown + x * 3, rgb, 3);
        }
    }
    return part;
}

GIFWriter::EncodedFrame GIFWriter::encode(const ChangedPart& part) {
    GIFPalette palette(part.rgb, part.changed, part.usesTransparency ? 255 : 256);
    EncodedFrame frame{.start = part.start, .x = part.x, .y = part.y, .width = part.width,
                       .height = part.height};
    if (part.usesTransparency) frame.transparentIndex = palette.colorCount();
    std::vector<std::uint8_t> indices(part.changed.size(),
                                      static_cast<std::uint8_t>(frame.transparentIndex.value_or(0)));
    ditherInto(part, palette, indices);
    const int entries = palette.colorCount() + (part.usesTransparency ? 1 : 0);
    int bits = 1;
    while ((1 << bits) < entries) ++bits;
    frame.tableBits = bits;
    lzwEncode(indices, std::max(2, bits), frame.imageData);
    frame.palette = palette.colorTable(1 << bits);
    frame.indices = std::move(indices);
    return frame;
}

std::expected<void, AnimatedImageError> GIFWriter::flushBatch() {
    if (batch.empty()) return {};
    std::vector<ChangedPart> parts;
    parts.swap(batch);
    std::vector<EncodedFrame> results(parts.size());
    {
        std::vector<std::jthread> workers;
        workers.reserve(parts.size());
        for (std::size_t i = 1; i < parts.size(); ++i)
            workers.emplace_back([&, i] { results[i] = encode(parts[i]); });
        results[0] = encode(parts[0]);
    }
    for (std::size_t i = 0; i < parts.size(); ++i) show(parts[i], results[i]);
    // Give the list its storage back, so the next batch reuses it.
    parts.clear();
    batch.swap(parts);
    for (EncodedFrame& result : results) {
        if (m_pending) {
            m_pending->delay = std::max(2, result.start - m_pending->start);
            writeFrame(*m_pending);
        }
        m_pending = std::move(result);
    }
    return flushBuffer(false);
}

std::expected<void, AnimatedImageError> GIFWriter::finish(int endTime) {
    if (auto flushed = flushBatch(); !flushed) return flushed;
    if (m_pending) {
        m_pending->delay = std::max(2, endTime - m_pending->start);
        writeFrame(*m_pending);
        m_pending.reset();
    }
    m_buffer.push_back(0x3B);
    if (auto flushed = flushBuffer(true); !flushed) return flushed;
    if (auto closed = m_sink->close(); !closed) return std::unexpected(gifFileError(closed.error()));
    return {};
}

// Puts the table colours an encoded part gave its written pixels into the shown picture, in
// frame order, and lets the index image go.
void GIFWriter::show(const ChangedPart& part, EncodedFrame& frame) {
    std::size_t at = 0;
    for (int y = part.y; y < part.y + part.height; ++y) {
        std::uint8_t* shown = m_shown.data() + (static_cast<std::size_t>(y) * static_cast<std::size_t>(m_width) +
                                                static_cast<std::size_t>(part.x)) * 3;
        for (int x = 0; x < part.width; ++x, ++at) {
            if (part.changed[at])
                std::memcpy(shown + x * 3, frame.palette.data() + static_cast<std::size_t>(frame.indices[at]) * 3, 3);
        }
    }
    frame.indices = {};
}

void GIFWriter::writeFrame(const EncodedFrame& frame) {
    m_buffer.insert(m_buffer.end(), {0x21, 0xF9, 0x04});
    m_buffer.push_back(static_cast<std::uint8_t>(0x04 | (frame.transparentIndex ? 1 : 0)));
    appendUInt16(std::min(frame.delay, 65535));
    m_buffer.push_back(static_cast<std::uint8_t>(frame.transparentIndex.value_or(0)));
    m_buffer.push_back(0x00);
    m_buffer.push_back(0x2C);
    appendUInt16(frame.x);
    appendUInt16(frame.y);
    appendUInt16(frame.width);
    appendUInt16(frame.height);
    m_buffer.push_back(static_cast<std::uint8_t>(0x80 | (frame.tableBits - 1)));
    m_buffer.insert(m_buffer.end(), frame.palette.begin(), frame.palette.end());
    m_buffer.push_back(static_cast<std::uint8_t>(std::max(2, frame.tableBits)));
    m_buffer.insert(m_buffer.end(), frame.imageData.begin(), frame.imageData.end());
    m_buffer.push_back(0x00);
}

std::expected<void, AnimatedImageError> GIFWriter::flushBuffer(bool force) {
    if (!force && m_buffer.size() <= kBufferLimit) return {};
    std::size_t done = 0;
    while (done < m_buffer.size()) {
        auto written = m_sink->write(std::span(m_buffer).subspan(done));
        if (!written) {
            m_buffer.erase(m_buffer.begin(), m_buffer.begin() + static_cast<std::ptrdiff_t>(done));
            return std::unexpected(gifFileError(written.error()));
        }
        done += *written;
    }
    m_buffer.clear();
    return {};
}

void GIFWriter::appendUInt16(int value) {
    m_buffer.push_back(static_cast<std::uint8_t>(value & 0xFF));
    m_buffer.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
}

}  // namespace studio
