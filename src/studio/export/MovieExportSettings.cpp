#include "studio/export/MovieExportSettings.h"

#include <algorithm>
#include <cmath>

#include "platform/MovieFrameSize.h"

namespace studio {

namespace MovieExportSettings {

namespace {

std::optional<double> shorterSideLimit(VideoCompressionResolution resolution)
{
    switch (resolution) {
    case VideoCompressionResolution::original: return std::nullopt;
    case VideoCompressionResolution::p1440: return 1440.0;
    case VideoCompressionResolution::p1080: return 1080.0;
    case VideoCompressionResolution::p720: return 720.0;
    case VideoCompressionResolution::p480: return 480.0;
    }
    return std::nullopt;
}

double qualityFactor(VideoCompressionQuality quality)
{
    switch (quality) {
    case VideoCompressionQuality::high: return 0.107;
    case VideoCompressionQuality::medium: return 0.07;
    case VideoCompressionQuality::low: return 0.042;
    }
    return 0.07;
}

int qualityIndex(VideoCompressionQuality quality)
{
    switch (quality) {
    case VideoCompressionQuality::high: return 0;
    case VideoCompressionQuality::medium: return 1;
    case VideoCompressionQuality::low: return 2;
    }
    return 1;
}

}  // namespace

QSize outputSize(const VideoCompressionSettings& settings, QSizeF canvasSize)
{
    const auto codec = settings.codec == VideoCompressionCodec::hevc ? platform::MovieExportEncoding::Codec::hevc
                                                                     : platform::MovieExportEncoding::Codec::h264;
    const QSize size =
        platform::movieFrameSize(canvasSize, shorterSideLimit(settings.resolution), platform::ShorterSideRule::atMost, codec);
    return size.isEmpty() ? QSize(1920, 1080) : size;
}

QSize encodedSize(const VideoCompressionSettings& settings, QSizeF canvasSize)
{
    return platform::evenMovieFrameSize(outputSize(settings, canvasSize));
}

int framesPerSecond(const VideoCompressionSettings& settings)
{
    return studio::framesPerSecond(settings.effectiveFrameRate());
}

std::int64_t videoBitRate(const VideoCompressionSettings& settings, QSize encodedSize)
{
    const double pixels = double(encodedSize.width()) * double(encodedSize.height());
    const double fps = framesPerSecond(settings);
    const double codec = settings.codec == VideoCompressionCodec::hevc ? 0.7 : 1.0;
    const double rate =
        pixels * 30.0 * qualityFactor(settings.quality) * std::pow(std::max(fps, 1.0) / 30.0, 0.75) * codec;
    return std::max<std::int64_t>(std::int64_t(rate), minimumVideoBitRate);
}

int audioBitRate(VideoCompressionQuality quality)
{
    return 256000 - 64000 * qualityIndex(quality);
}

}  // namespace MovieExportSettings

std::optional<std::int64_t> estimatedMovieByteCount(const VideoCompressionSettings& settings,
                                                    QSizeF canvasSize, double duration)
{
    if (!(duration > 0) || !(canvasSize.width() > 0) || !(canvasSize.height() > 0)) return std::nullopt;
    const QSize size = MovieExportSettings::encodedSize(settings, canvasSize);
    const double video = double(MovieExportSettings::videoBitRate(settings, size));
    const double audio = settings.removeAudio ? 0.0 : MovieExportSettings::audioBitRate(settings.quality);
    return std::int64_t(duration * (video + audio) * 0.125 * 1.01);
}

}  // namespace studio
