#include "platform/linux/FfmpegMovieReader.h"

#include <utility>

#include "platform/linux/FfmpegContainer.h"
#include "platform/linux/FfmpegFrameDecoder.h"
#include "platform/linux/FfmpegHandles.h"

namespace platform {

FfmpegMovieReader::FfmpegMovieReader()
{
    installQuietFfmpegLog();
}

std::expected<MovieInfo, MovieError> FfmpegMovieReader::probe(
    const std::filesystem::path& file) const
{
    auto movie = FfmpegContainer::open(file);
    if (!movie)
        return std::unexpected(movie.error());
    return movie->info();
}

std::expected<QImage, MovieError> FfmpegMovieReader::firstFrame(
    const std::filesystem::path& file, int maxPixelSize, const CancelCheck& isCancelled) const
{
    return FfmpegFrameDecoder::readFirstFrame(file, maxPixelSize, isCancelled);
}

std::expected<std::unique_ptr<MovieFrameDecoder>, MovieError> FfmpegMovieReader::openFrameDecoder(
    const std::filesystem::path& file, FrameDecoderOptions options, CancelCheck isCancelled) const
{
    constexpr int kThreadsAsFfmpegChooses = 0;
    auto decoder = FfmpegFrameDecoder::open(file, options, std::move(isCancelled),
                                            kThreadsAsFfmpegChooses);
    if (!decoder)
        return std::unexpected(decoder.error());
    return std::unique_ptr<MovieFrameDecoder>(std::move(*decoder));
}

}  // namespace platform
