#include "platform/linux/FfmpegAudioTranscoder.h"

#include <algorithm>
#include <array>
#include <vector>

extern "C" {
#include <libavformat/avformat.h>
}

#include "platform/linux/FfmpegAudioDecoder.h"
#include "platform/linux/FfmpegAudioFileWriter.h"
#include "platform/linux/FfmpegContainer.h"
#include "platform/linux/FfmpegHandles.h"

namespace platform {

namespace {

constexpr int kChunkFrames = 8192;
constexpr int kBitRate = 192000;

AudioTranscodeError transcodeError(MovieWriteError error) {
    switch (error) {
    case MovieWriteError::CannotCreate: return AudioTranscodeError::CannotCreate;
    case MovieWriteError::EncoderUnavailable: return AudioTranscodeError::EncoderUnavailable;
    case MovieWriteError::WriteFailed: return AudioTranscodeError::WriteFailed;
    case MovieWriteError::DiskFull: return AudioTranscodeError::DiskFull;
    }
    return AudioTranscodeError::WriteFailed;
}

struct SourceFormat {
    int stream = -1;
    int sampleRate = 48000;
    int channels = 2;
};

// The first sound track and the output format that keeps it as it is where AAC allows.
std::optional<SourceFormat> sourceFormat(const std::filesystem::path& file) {
    const std::vector<int> streams = FfmpegAudioDecoder::audioStreams(file);
    if (streams.empty()) return std::nullopt;
    const QuietFfmpegLog quiet;
    auto movie = FfmpegContainer::open(file);
    if (!movie) return std::nullopt;
    const AVCodecParameters& parameters = *movie->format()->streams[streams.front()]->codecpar;
    constexpr std::array kAacRates{8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000, 64000, 88200, 96000};
    SourceFormat format{.stream = streams.front()};
    if (std::ranges::find(kAacRates, parameters.sample_rate) != kAacRates.end()) format.sampleRate = parameters.sample_rate;
    format.channels = parameters.ch_layout.nb_channels == 1 ? 1 : 2;
    return format;
}

}  // namespace

std::expected<void, AudioTranscodeError> FfmpegAudioTranscoder::transcodeToM4a(
    const std::filesystem::path& source, const std::filesystem::path& destination,
    const foundation::CancellationToken& token) const {
    const std::optional<SourceFormat> format = sourceFormat(source);
    if (!format) return std::unexpected(AudioTranscodeError::Unreadable);
    auto decoder = FfmpegAudioDecoder::open(source, format->stream, 0, format->sampleRate, format->channels);
    if (!decoder) return std::unexpected(AudioTranscodeError::Unreadable);

    FfmpegAudioFileWriterFactory writers;
    auto writer = writers.create(AudioFileSettings{.file = destination,
                                                   .format = AudioFileSettings::Format::m4a,
                                                   .sampleRate = format->sampleRate,
                                                   .channelCount = format->channels,
                                                   .bitRate = kBitRate});
    if (!writer) return std::unexpected(transcodeError(writer.error()));

    std::vector<float> chunk(std::size_t(kChunkFrames) * std::size_t(format->channels));
    std::int64_t total = 0;
    while (true) {
        if (token.isCancelled()) {
            (*writer)->cancel();
            return std::unexpected(AudioTranscodeError::Cancelled);
        }
        const int frames = (*decoder)->read(chunk.data(), kChunkFrames);
        if (frames <= 0) break;
        total += frames;
        if (auto appended = (*writer)->append({chunk.data(), std::size_t(frames) * std::size_t(format->channels)});
            !appended) {
            (*writer)->cancel();
            return std::unexpected(transcodeError(appended.error()));
        }
        if (frames < kChunkFrames) break;
    }
    if (total == 0) {
        (*writer)->cancel();
        return std::unexpected(AudioTranscodeError::Unreadable);
    }
    if (auto finished = (*writer)->finish(); !finished) {
        std::error_code ignored;
        std::filesystem::remove(destination, ignored);
        return std::unexpected(transcodeError(finished.error()));
    }
    return {};
}

}  // namespace platform
