#include "platform/linux/CompositionVideoReader.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

constexpr std::int64_t kForever = std::int64_t(1) << 50;

}  // namespace

CompositionVideoReader::CompositionVideoReader(const PlayerItem& item, int decoderThreads)
    : m_threads(decoderThreads)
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
    if (index >= m_edits.size()) return false;
    const auto& edit = m_edits[index];
    const double scale = edit.outputDuration > 0 ? double(edit.sourceDuration) / double(edit.outputDuration) : 1.0;
    const double into = std::max(0.0, outputSeconds - compositionSeconds(edit.outputStart)) * scale;
    auto decoder = FfmpegFrameDecoder::open(m_file, {.startTime = compositionSeconds(edit.sourceStart) + into},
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
        if (m_decoder) {
            auto frame = m_decoder->nextFrame();
            const double sourceEnd = compositionSeconds(edit.sourceStart + edit.sourceDuration);
            if (frame && *frame && (*frame)->presentationTime < sourceEnd - 1e-6) {
                MovieFrame shown = std::move(**frame);
                const double scale = edit.sourceDuration > 0
                                         ? double(edit.outputDuration) / double(edit.sourceDuration)
                                         : 1.0;
                const double into = std::max(0.0, shown.presentationTime - compositionSeconds(edit.sourceStart));
                shown.presentationTime = compositionSeconds(edit.outputStart) + into * scale;
                return shown;
            }
        }
        if (m_edit + 1 >= m_edits.size()) break;
        const double nextStart = compositionSeconds(m_edits[m_edit + 1].outputStart);
        openEditAt(m_edit + 1, nextStart);
    }
    m_decoder.reset();
    return std::nullopt;
}

}  // namespace platform
