#include "platform/linux/CompositionVideoReader.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace platform {

namespace {

constexpr std::int64_t kForever = std::int64_t(1) << 50;

}  // namespace

CompositionVideoReader::CompositionVideoReader(const PlayerItem& item, int decoderThreads, FramePixelLayout layout)
    : m_threads(decoderThreads), m_layout(layout)
{
    if (const auto* file = std::get_if<std::filesystem::path>(&item)) {
        m_file = *file;
        m_edits.push_back({0, kForever, 0, kForever});
        return;
    }
    for (const auto& track : std::get<MovieComposition>(item).tracks) {
        if (track.source.kind != MovieTrackKind::video || track.edits.empty()) continue;
        m_file = track.source.file;
        m_edits = track.edits;
        break;
    }
}

bool CompositionVideoReader::openEditAt(std::size_t index, double outputSeconds)
{
    m_edit = index;
    m_decoder.reset();
    m_carried.reset();
    m_readingOn = false;
    if (index >= m_edits.size()) return false;
    const auto& edit = m_edits[index];
    const double scale = edit.outputDuration > 0 ? double(edit.sourceDuration) / double(edit.outputDuration) : 1.0;
    const double into = std::max(0.0, outputSeconds - compositionSeconds(edit.outputStart)) * scale;
    auto decoder = FfmpegFrameDecoder::open(m_file, {.startTime = compositionSeconds(edit.sourceStart) + into, .pixelLayout = m_layout},
                                            {}, m_threads);
    if (!decoder) return false;
    m_decoder = std::move(*decoder);
    return true;
}

void CompositionVideoReader::seek(double seconds)
{
    const std::int64_t ticks = compositionTicks(std::max(seconds, 0.0));
    std::size_t index = 0;
    while (index + 1 < m_edits.size() && m_edits[index].outputStart + m_edits[index].outputDuration <= ticks)
        ++index;
    openEditAt(index, seconds);
}

std::optional<MovieFrame> CompositionVideoReader::next()
{
    while (m_edit < m_edits.size()) {
        const auto& edit = m_edits[m_edit];
        const double sourceStart = compositionSeconds(edit.sourceStart);
        const double sourceEnd = compositionSeconds(edit.sourceStart + edit.sourceDuration);
        std::optional<MovieFrame> frame = std::exchange(m_carried, std::nullopt);
        if (!frame && m_decoder) {
            auto decoded = m_decoder->nextFrame();
            if (decoded && *decoded) frame = std::move(**decoded);
        }
        // Reading on from the edit before: pictures of the gap are passed over.
        if (m_readingOn && frame && frame->presentationTime < sourceStart - 0.001) continue;
        if (frame && frame->presentationTime < sourceEnd - 1e-6) {
            m_readingOn = false;
            const double scale = edit.sourceDuration > 0 ? double(edit.outputDuration) / double(edit.sourceDuration) : 1.0;
            const double into = std::max(0.0, frame->presentationTime - sourceStart);
            frame->presentationTime = compositionSeconds(edit.outputStart) + into * scale;
            return frame;
        }
        if (m_edit + 1 >= m_edits.size()) break;
        // A cut that skips under 3 s of source reads on; a longer jump, or one back, seeks.
        const double nextStart = compositionSeconds(m_edits[m_edit + 1].sourceStart);
        if (m_decoder && frame && frame->presentationTime <= nextStart + 0.001 &&
            nextStart - frame->presentationTime < 3.0) {
            ++m_edit;
            m_carried = std::move(frame);
            m_readingOn = true;
            continue;
        }
        openEditAt(m_edit + 1, compositionSeconds(m_edits[m_edit + 1].outputStart));
    }
    m_decoder.reset();
    return std::nullopt;
}

}  // namespace platform
