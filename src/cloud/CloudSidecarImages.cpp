#include "cloud/CloudSidecarImages.h"

#include <algorithm>
#include <cmath>

#include <QBuffer>
#include <QImage>
#include <QPainter>

#include "foundation/Json.h"
#include "platform/MovieReader.h"

namespace cloud {

namespace {

constexpr int kTileWidth = 160;
constexpr int kPosterMaxPixelSize = 1600;
constexpr int kPosterQuality = 82;
constexpr int kStoryboardQuality = 70;

// A moment on the 1/600 s grid frames are asked for at.
double onTimescale(double seconds) { return std::round(seconds * 600.0) / 600.0; }

std::optional<QByteArray> jpegBytes(const QImage& image, int quality) {
    if (image.isNull()) return std::nullopt;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly)) return std::nullopt;
    if (!image.save(&buffer, "JPEG", quality) || bytes.isEmpty()) return std::nullopt;
    return bytes;
}

// The frame on screen at `seconds`, decoded no larger than `maxPixelSize`.
std::optional<QImage> frameAt(const platform::MovieReader& reader, const std::filesystem::path& movie,
                              double seconds, int maxPixelSize) {
    platform::FrameDecoderOptions options;
    options.startTime = seconds;
    options.maxPixelSize = maxPixelSize;
    auto decoder = reader.openFrameDecoder(movie, options);
    if (!decoder) return std::nullopt;
    auto frame = (*decoder)->nextFrame();
    if (!frame || !*frame || (*frame)->image.isNull()) return std::nullopt;
    return std::move((*frame)->image);
}

}  // namespace

std::string StoryboardMeta::encoded() const {
    foundation::json::Value root = foundation::json::Value::object();
    root["tileWidth"] = tileWidth;
    root["tileHeight"] = tileHeight;
    root["columns"] = columns;
    root["interval"] = interval;
    root["count"] = count;
    return foundation::json::serialize(root, foundation::json::Coding::History).value_or("");
}

std::optional<double> posterTime(double duration) {
    if (!std::isfinite(duration) || !(duration > 0)) return std::nullopt;
    return onTimescale(std::min(0.5, duration / 2));
}

std::optional<StoryboardPlan> planStoryboard(double duration, int width, int height) {
    if (!std::isfinite(duration) || duration < 2) return std::nullopt;
    if (width <= 0 || height <= 0) return std::nullopt;
    const double interval = std::max(1.0, std::ceil(duration / 100));
    const int count = std::max(1, static_cast<int>(std::ceil(duration / interval)));
    const int columns = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(count))));
    const int rows = (count + columns - 1) / columns;

    long tileHeight = std::lround(double(kTileWidth) * height / width);
    if (tileHeight % 2 != 0) ++tileHeight;
    if (tileHeight <= 0) return std::nullopt;

    StoryboardPlan plan;
    plan.meta = StoryboardMeta{kTileWidth, static_cast<int>(tileHeight), columns, interval, count};
    plan.rows = rows;
    plan.frameMaxPixelSize = std::max(2 * kTileWidth, 2 * static_cast<int>(tileHeight));
    const double offset = std::min(0.5 * interval, 0.5);
    plan.sampleTimes.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        plan.sampleTimes.push_back(onTimescale(std::min(i * interval + offset, duration - 0.05)));
    return plan;
}

std::optional<QByteArray> posterJPEG(const platform::MovieReader& reader, const std::filesystem::path& movieURL) {
    const auto info = reader.probe(movieURL);
    if (!info || !info->duration || !info->hasVideo) return std::nullopt;
    const auto time = posterTime(*info->duration);
    if (!time) return std::nullopt;
    const auto frame = frameAt(reader, movieURL, *time, kPosterMaxPixelSize);
    if (!frame) return std::nullopt;
    return jpegBytes(*frame, kPosterQuality);
}

std::optional<Storyboard> storyboard(const platform::MovieReader& reader, const std::filesystem::path& movieURL,
                                     const foundation::CancellationToken& cancel) {
    const auto info = reader.probe(movieURL);
    if (!info || !info->duration || !info->hasVideo) return std::nullopt;
    // The upright size, as the frames come upright: a portrait movie's tiles are portrait.
    const auto plan = planStoryboard(*info->duration, info->pixelWidth, info->pixelHeight);
    if (!plan) return std::nullopt;

    const StoryboardMeta& meta = plan->meta;
    QImage canvas(meta.columns * meta.tileWidth, plan->rows * meta.tileHeight, QImage::Format_RGB32);
    if (canvas.isNull()) return std::nullopt;
    canvas.fill(Qt::black);
    {
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // A frame up to a quarter of the interval before its moment will do: the key frame a
        // seek lands on, rather than every picture after it decoded on to the moment. One
        // decoder goes from moment to moment while it can.
        platform::FrameDecoderOptions options{.earlierBy = meta.interval / 4,
                                              .maxPixelSize = plan->frameMaxPixelSize};
        std::unique_ptr<platform::MovieFrameDecoder> decoder;
        for (int n = 0; n < meta.count; ++n) {
            if (cancel.isCancelled()) return std::nullopt;
            options.startTime = plan->sampleTimes[static_cast<std::size_t>(n)];
            if (!decoder || !decoder->restartAt(options.startTime)) {
                auto opened = reader.openFrameDecoder(movieURL, options);
                decoder = opened ? std::move(*opened) : nullptr;
            }
            if (!decoder) continue;
            auto next = decoder->nextFrame();
            if (!next || !*next || (*next)->image.isNull()) continue;
            const QImage& frame = (*next)->image;
            const QRect tile((n % meta.columns) * meta.tileWidth, (n / meta.columns) * meta.tileHeight,
                             meta.tileWidth, meta.tileHeight);
            painter.drawImage(tile, frame);
        }
    }
    auto jpeg = jpegBytes(canvas, kStoryboardQuality);
    std::string encodedMeta = meta.encoded();
    if (!jpeg || encodedMeta.empty()) return std::nullopt;
    return Storyboard{std::move(*jpeg), std::move(encodedMeta)};
}

}  // namespace cloud
