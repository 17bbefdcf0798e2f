#pragma once

#include "platform/CompositionReading.h"

namespace platform {

// Composition reading over FFmpeg: assets from the demuxer's streams, pictures through
// CompositionVideoReader, the mix through CompositionAudioReader (the player's own mixer).
class FfmpegCompositionReading final : public CompositionReading {
public:
    // `decoderThreads` as FFmpeg's thread_count for pictures; 0: one fewer than the cores the
    // process may run on, at least one.
    explicit FfmpegCompositionReading(int decoderThreads = 0) : m_decoderThreads(decoderThreads) {}

    std::expected<MovieAsset, MovieError> loadAsset(const std::filesystem::path& file) const override;
    std::expected<double, MovieError> duration(const std::filesystem::path& file) const override;
    std::unique_ptr<CompositionPictureReader> openPictures(const PlayerItem& item,
                                                           FramePixelLayout layout) const override;
    std::unique_ptr<CompositionSoundReader> openSound(const PlayerItem& item) const override;

private:
    int m_decoderThreads;
};

}  // namespace platform
