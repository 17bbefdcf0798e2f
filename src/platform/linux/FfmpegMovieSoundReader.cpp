#include "platform/linux/FfmpegMovieSoundReader.h"

#include <algorithm>
#include <memory>
#include <system_error>
#include <vector>

#include "platform/linux/FfmpegAudioDecoder.h"

namespace platform {

std::expected<void, MovieError> FfmpegMovieSoundReader::readMixedSound(
    const std::filesystem::path& file, int sampleRate, int channels, const Consumer& consume,
    Tracks tracks) const
{
    std::error_code error;
    if (!std::filesystem::exists(file, error)) return std::unexpected(MovieError::NotFound);
    std::vector<std::unique_ptr<FfmpegAudioDecoder>> decoders;
    for (int stream : FfmpegAudioDecoder::audioStreams(file)) {
        auto decoder = FfmpegAudioDecoder::open(file, stream, 0, sampleRate, channels);
        if (!decoder) return std::unexpected(decoder.error());
        decoders.push_back(std::move(*decoder));
        if (tracks == Tracks::first) break;
    }
    if (decoders.empty()) return std::unexpected(MovieError::Unreadable);
    constexpr int kBlock = 4096;
    const auto width = std::size_t(channels);
    std::vector<float> mix(kBlock * width);
    std::vector<float> one(kBlock * width);
    while (true) {
        std::fill(mix.begin(), mix.end(), 0.0f);
        int longest = 0;
        for (auto& decoder : decoders) {
            const int got = decoder->read(one.data(), kBlock);
            for (std::size_t i = 0; i < std::size_t(got) * width; ++i) mix[i] += one[i];
            longest = std::max(longest, got);
        }
        if (longest == 0) return {};
        if (!consume(mix.data(), longest)) return std::unexpected(MovieError::Cancelled);
    }
}

}  // namespace platform
