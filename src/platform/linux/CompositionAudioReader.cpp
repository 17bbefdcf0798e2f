#include "platform/linux/CompositionAudioReader.h"

#include <algorithm>
#include <cmath>

#include "platform/AudioOutput.h"

namespace platform {

namespace {

constexpr int kRate = AudioOutput::sampleRate;
constexpr int kChannels = AudioOutput::channelCount;

// Whole ticks and the remainder apart, so the longest edits (a file played whole is one edit of
// 2^50 ticks) don't overflow on the way.
std::int64_t framesAt(std::int64_t ticks) {
    return ticks / kCompositionTimescale * kRate + ticks % kCompositionTimescale * kRate / kCompositionTimescale;
}

}  // namespace

struct CompositionAudioReader::Track {
    int trackID = 0;
    std::filesystem::path file;
    int stream = -1;
    std::vector<MovieCompositionEdit> edits;
    // The edit being read, with its decoder and stretcher, or none.
    std::optional<std::size_t> openEdit;
    std::unique_ptr<FfmpegAudioDecoder> decoder;
    std::unique_ptr<TimeStretcher> stretcher;
    std::int64_t sourceFramesLeft = 0;
    std::int64_t decoderPosition = 0;  // the source frame the decoder reads next
    float lastGain = -1;  // the gain of the buffer before; -1 before the first
    // The other tracks of the same file with the same edits (a recording's microphone and
    // system sound): read in step with this one, they open the file once with it.
    std::vector<Track*> partners;
};

CompositionAudioReader::CompositionAudioReader(const PlayerItem& item)
{
    if (const auto* file = std::get_if<std::filesystem::path>(&item)) {
        // A file plays as itself: each audio stream one track over the whole file.
        for (int stream : FfmpegAudioDecoder::audioStreams(*file)) {
            auto track = std::make_unique<Track>();
            track->trackID = stream + 1;
            track->file = *file;
            track->stream = stream;
            constexpr std::int64_t kForever = std::int64_t(1) << 50;
            track->edits.push_back({0, kForever, 0, kForever});
            m_tracks.push_back(std::move(track));
        }
    } else {
        for (const auto& source : std::get<MovieComposition>(item).tracks) {
            if (source.source.kind != MovieTrackKind::audio || source.edits.empty()) continue;
            auto track = std::make_unique<Track>();
            track->trackID = source.trackID;
            track->file = source.source.file;
            track->stream = source.source.stream;
            track->edits = source.edits;
            m_tracks.push_back(std::move(track));
        }
    }
    for (auto& track : m_tracks) {
        for (auto& other : m_tracks) {
            if (other != track && other->file == track->file && other->edits == track->edits)
                track->partners.push_back(other.get());
        }
    }
    m_mix.store(std::make_shared<const PlayerAudioMix>());
}

CompositionAudioReader::~CompositionAudioReader() = default;

void CompositionAudioReader::setMix(PlayerAudioMix mix)
{
    m_mix.store(std::make_shared<const PlayerAudioMix>(std::move(mix)));
}

void CompositionAudioReader::seek(double seconds)
{
    m_position = std::llround(std::max(std::isfinite(seconds) ? seconds : 0.0, 0.0) * kRate);
    for (auto& track : m_tracks) {
        track->openEdit.reset();
        track->decoder.reset();
        track->stretcher.reset();
        track->lastGain = -1;
    }
}

void CompositionAudioReader::openEdit(Track& track, std::size_t index, std::int64_t cursor)
{
    // The partners where this track is, which go on to the edit with it.
    std::vector<Track*> together{&track};
    for (Track* partner : track.partners) {
        if (partner->openEdit == track.openEdit && partner->decoderPosition == track.decoderPosition &&
            bool(partner->decoder) == bool(track.decoder))
            together.push_back(partner);
    }
    const auto& edit = track.edits[index];
    const double speed = edit.outputDuration > 0
                             ? double(edit.sourceDuration) / double(edit.outputDuration)
                             : 1.0;
    const double into = double(cursor - framesAt(edit.outputStart)) / kRate * speed;
    const double sourceStart = compositionSeconds(edit.sourceStart) + into;
    // A cut that skips little of the source reads on through the gap: opening the file
    // again costs more than decoding a few seconds of sound.
    const std::int64_t target = std::llround(sourceStart * kRate);
    const std::int64_t gap = target - track.decoderPosition;
    if (track.decoder && gap >= 0 && gap < 3 * kRate) {
        std::vector<float> skipped(4096 * kChannels);
        for (Track* member : together) {
            for (std::int64_t left = gap; left > 0;) {
                const int got = member->decoder->read(skipped.data(), int(std::min<std::int64_t>(left, 4096)));
                if (got <= 0) break;
                left -= got;
            }
        }
    } else if (together.size() > 1) {
        std::vector<int> streams;
        for (const Track* member : together) streams.push_back(member->stream);
        auto decoders = FfmpegAudioDecoder::openTogether(track.file, streams, sourceStart, kRate, kChannels);
        for (std::size_t i = 0; i < together.size(); ++i)
            together[i]->decoder = decoders ? std::move((*decoders)[i]) : nullptr;
    } else {
        auto decoder = FfmpegAudioDecoder::open(track.file, track.stream, sourceStart, kRate, kChannels);
        track.decoder = decoder ? std::move(*decoder) : nullptr;
    }
    for (Track* member : together) {
        member->openEdit = index;
        member->decoderPosition = target;
        member->stretcher = std::make_unique<TimeStretcher>(speed, kChannels);
        member->sourceFramesLeft = std::max<std::int64_t>(
            0, framesAt(edit.sourceStart + edit.sourceDuration) - std::llround(sourceStart * kRate));
    }
}

void CompositionAudioReader::prepare()
{
    for (auto& track : m_tracks) {
        for (std::size_t i = 0; i < track->edits.size(); ++i) {
            const auto& edit = track->edits[i];
            if (m_position >= framesAt(edit.outputStart) && m_position < framesAt(edit.outputStart + edit.outputDuration)) {
                // A partner opened before may have opened this one with it.
                if (track->openEdit != i) openEdit(*track, i, m_position);
                break;
            }
        }
    }
}

void CompositionAudioReader::renderTrack(Track& track, float* samples, int frames)
{
    std::fill_n(samples, std::size_t(frames) * kChannels, 0.0f);
    std::int64_t cursor = m_position;
    const std::int64_t end = m_position + frames;
    while (cursor < end) {
        // The edit playing at the cursor, or the next one.
        std::optional<std::size_t> at;
        std::int64_t nextStart = end;
        for (std::size_t i = 0; i < track.edits.size(); ++i) {
            const auto& edit = track.edits[i];
            const std::int64_t start = framesAt(edit.outputStart);
            const std::int64_t stop = framesAt(edit.outputStart + edit.outputDuration);
            if (cursor >= start && cursor < stop) {
                at = i;
                break;
            }
            if (start > cursor) nextStart = std::min(nextStart, start);
        }
        if (!at) {
            cursor = nextStart;
            continue;
        }
        const auto& edit = track.edits[*at];
        const std::int64_t editStop = framesAt(edit.outputStart + edit.outputDuration);
        if (track.openEdit != at) openEdit(track, *at, cursor);
        const int count = int(std::min(end, editStop) - cursor);
        float* out = samples + std::size_t(cursor - m_position) * kChannels;
        if (track.decoder) {
            track.stretcher->render(out, count, [&track](float* input, int wanted) {
                const int allowed = int(std::min<std::int64_t>(wanted, track.sourceFramesLeft));
                const int got = allowed > 0 ? track.decoder->read(input, allowed) : 0;
                track.sourceFramesLeft -= got;
                track.decoderPosition += got;
                return got;
            });
        }
        cursor += count;
        if (cursor >= editStop) {
            track.openEdit.reset();
            track.stretcher.reset();
        }
    }
}

void CompositionAudioReader::render(float* samples, int frames)
{
    std::fill_n(samples, std::size_t(frames) * kChannels, 0.0f);
    const std::shared_ptr<const PlayerAudioMix> mix = m_mix.load();
    m_scratch.resize(std::size_t(frames) * kChannels);
    for (auto& track : m_tracks) {
        renderTrack(*track, m_scratch.data(), frames);
        const AudioTrackMix* trackMix = nullptr;
        for (const auto& candidate : mix->tracks)
            if (candidate.trackID == track->trackID) trackMix = &candidate;
        // One read of the level per buffer, ramped across it from the one before.
        const float gain = trackMix && trackMix->level ? trackMix->level->gain() : 1.0f;
        const float from = track->lastGain < 0 ? gain : track->lastGain;
        track->lastGain = gain;
        const bool ramps = trackMix && !trackMix->ramps.empty();
        for (int i = 0; i < frames; ++i) {
            float g = from + (gain - from) * float(i + 1) / float(frames);
            if (ramps) g *= rampVolume(trackMix->ramps, double(m_position + i) / kRate);
            for (int c = 0; c < kChannels; ++c) m_scratch[std::size_t(i) * kChannels + std::size_t(c)] *= g;
        }
        if (trackMix && trackMix->stage && *trackMix->stage) (*trackMix->stage)(m_scratch.data(), frames, kChannels);
        for (std::size_t i = 0; i < std::size_t(frames) * kChannels; ++i) samples[i] += m_scratch[i];
    }
    m_position += frames;
}

}  // namespace platform
