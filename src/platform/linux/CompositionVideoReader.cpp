#include "platform/linux/CompositionVideoReader.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace platform {

namespace {

constexpr std::int64_t kForever = std::int64_t(1) << 50;
// A cut that skips less source than this reads on; further, the next edit is prepared aside.
constexpr double kReadOnGap = 0.25;
// How long before its edit starts the prepared decoder begins: enough to open a movie and
// decode up to the picture wanted.
constexpr double kPrepareAhead = 1.5;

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

CompositionVideoReader::~CompositionVideoReader() { dropPrepared(); }

std::unique_ptr<FfmpegFrameDecoder> CompositionVideoReader::openDecoder(double sourceSeconds,
                                                                         MovieReader::CancelCheck isCancelled) const
{
    auto decoder = FfmpegFrameDecoder::open(m_file, {.startTime = sourceSeconds, .pixelLayout = m_layout},
                                            std::move(isCancelled), m_threads);
    if (!decoder) return nullptr;
    return std::move(*decoder);
}

void CompositionVideoReader::dropPrepared()
{
    if (!m_prepared.valid()) return;
    m_preparedCancelled->store(true);
    m_prepared.wait();
    m_prepared = {};
}

void CompositionVideoReader::prepareNextEdit(double outputSeconds)
{
    if (m_prepared.valid() || m_edit + 1 >= m_edits.size()) return;
    const auto& edit = m_edits[m_edit];
    const auto& following = m_edits[m_edit + 1];
    if (compositionSeconds(edit.outputStart + edit.outputDuration) - outputSeconds > kPrepareAhead) return;
    const double sourceEnd = compositionSeconds(edit.sourceStart + edit.sourceDuration);
    const double nextStart = compositionSeconds(following.sourceStart);
    if (nextStart >= sourceEnd && nextStart - sourceEnd < kReadOnGap) return;
    m_preparedCancelled = std::make_shared<std::atomic<bool>>(false);
    m_prepared = std::async(std::launch::async, [this, nextStart, cancelled = m_preparedCancelled] {
        Prepared prepared;
        prepared.decoder = openDecoder(nextStart, [cancelled] { return cancelled->load(); });
        if (prepared.decoder) {
            auto frame = prepared.decoder->nextFrame();
            if (frame && *frame) prepared.first = std::move(**frame);
        }
        return prepared;
    });
}

bool CompositionVideoReader::openEditAt(std::size_t index, double outputSeconds)
{
    dropPrepared();
    m_edit = index;
    m_decoder.reset();
    m_carried.reset();
    m_readingOn = false;
    if (index >= m_edits.size()) return false;
    const auto& edit = m_edits[index];
    const double scale = edit.outputDuration > 0 ? double(edit.sourceDuration) / double(edit.outputDuration) : 1.0;
    const double into = std::max(0.0, outputSeconds - compositionSeconds(edit.outputStart)) * scale;
    m_decoder = openDecoder(compositionSeconds(edit.sourceStart) + into, {});
    return m_decoder != nullptr;
}

void CompositionVideoReader::seek(double seconds)
{
    const std::int64_t ticks = compositionTicks(std::max(seconds, 0.0));
    std::size_t index = 0;
    while (index + 1 < m_edits.size() && m_edits[index].outputStart + m_edits[index].outputDuration <= ticks)
        ++index;
    openEditAt(index, seconds);
}

void CompositionVideoReader::skipTo(double seconds)
{
    if (!m_decoder || m_carried || m_edit >= m_edits.size()) return;
    const auto& edit = m_edits[m_edit];
    const double scale = edit.outputDuration > 0 ? double(edit.sourceDuration) / double(edit.outputDuration) : 1.0;
    const double into = std::max(0.0, seconds - compositionSeconds(edit.outputStart)) * scale;
    m_decoder->skipTo(compositionSeconds(edit.sourceStart) + std::min(into, compositionSeconds(edit.sourceDuration)));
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
            prepareNextEdit(frame->presentationTime);
            return frame;
        }
        if (m_edit + 1 >= m_edits.size()) break;
        if (m_prepared.valid()) {
            Prepared prepared = m_prepared.get();
            if (prepared.decoder && prepared.first) {
                ++m_edit;
                m_decoder = std::move(prepared.decoder);
                m_carried = std::move(prepared.first);
                m_readingOn = false;
                continue;
            }
        }
        // A cut that skips under 3 s of source reads on; a longer jump, or one back, seeks.
        const double nextStart = compositionSeconds(m_edits[m_edit + 1].sourceStart);
        if (m_decoder && frame && frame->presentationTime <= nextStart + 0.001 &&
            nextStart - frame->presentationTime < 3.0) {
            ++m_edit;
            m_carried = std::move(frame);
            m_readingOn = true;
            m_decoder->skipTo(nextStart);  // the pictures of the gap are never converted
            continue;
        }
        openEditAt(m_edit + 1, compositionSeconds(m_edits[m_edit + 1].outputStart));
    }
    m_decoder.reset();
    return std::nullopt;
}

}  // namespace platform
