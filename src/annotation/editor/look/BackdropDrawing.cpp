#include "annotation/editor/look/BackdropDrawing.h"

#include <QImageReader>
#include <QLinearGradient>
#include <QPainter>
#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <system_error>
#include <vector>

#include "annotation/editor/look/BackdropPalette.h"
#include "annotation/engine/BoundedImageCache.h"
#include "annotation/engine/GaussianBlur.h"

namespace annotation {

namespace {

constexpr double kBlurPerUnit = 0.035;
constexpr double kGrainAlpha = 0.55;
constexpr int kDecodeStep = 512;

QColor colorOf(const AnnotationBackgroundColor& color) {
    return QColor::fromRgbF(color.red, color.green, color.blue, color.alpha);
}

void fillGradient(QPainter& painter, const AnnotationBackgroundGradient& gradient,
                  const QRectF& rect) {
    if (gradient.colors.empty()) {
        painter.fillRect(rect, Qt::black);
        return;
    }
    const auto at = [&](UnitPoint p) {
        return QPointF(rect.left() + p.x * rect.width(), rect.top() + p.y * rect.height());
    };
    QLinearGradient linear(at(gradient.startPoint), at(gradient.endPoint));
    linear.setSpread(QGradient::PadSpread);
    const auto count = gradient.colors.size();
    for (std::size_t i = 0; i < count; ++i) {
        const double position = count == 1 ? 0.0 : double(i) / double(count - 1);
        linear.setColorAt(position, colorOf(gradient.colors[i]));
    }
    painter.fillRect(rect, linear);
}

void fillWallpaper(QPainter& painter, const std::filesystem::path& path, const QRectF& rect,
                   double blur) {
    const std::optional<QImage> image = loadWallpaperImage(path, rect.size());
    if (!image) {
        drawWallpaperPlaceholder(painter, rect);
        return;
    }
    drawWallpaperImage(painter, *image, rect, blur);
}

}  // namespace

void drawWallpaperImage(QPainter& painter, const QImage& decoded, const QRectF& rect, double blur) {
    std::optional<QImage> image = decoded;
    const QRectF drawn = aspectFillRect(image->size(), rect);
    if (blur > 0.5) {
        const double scale = drawn.width() / std::max(image->width(), 1);
        const double sigma = blur / std::max(scale, 0.0001);
        // A wide blur loses nothing when made on a smaller copy: at most a quarter of the
        // deviation per pixel of the copy, which is then drawn scaled up like the picture.
        const double reduce = std::clamp(sigma / 4, 1.0, 8.0);
        QImage small =
            reduce > 1
                ? image->scaled((QSizeF(image->size()) / reduce).toSize().expandedTo(QSize(1, 1)),
                                Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                : *image;
        const QImage blurred = gaussianBlur(small, sigma * small.width() / image->width());
        if (!blurred.isNull()) image = blurred;
    }
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(drawn, *image);
    painter.restore();
}

namespace {

// The tile's grey in overlay blending at `alpha` over the image, straight on its pixels: the
// common case of a whole-canvas backdrop, where Qt's generic overlay is slow. Opaque pixels go
// through a table of every (grain, channel) pair; others are blended unpremultiplied.
void overlayGrain(QImage& image, const QImage& tile, double alpha, const QRectF& area,
                  double cell) {
    const QRect rect = area.toAlignedRect().intersected(image.rect());
    if (rect.isEmpty()) return;
    const auto overlay = [](int s, int d) {
        return 2 * d < 255 ? 2 * s * d / 255 : 255 - 2 * (255 - s) * (255 - d) / 255;
    };
    static thread_local std::vector<std::uint8_t> table(256 * 256);
    for (int s = 0; s < 256; ++s) {
        for (int d = 0; d < 256; ++d) {
            table[s * 256 + d] = std::uint8_t(std::lround(d + (overlay(s, d) - d) * alpha));
        }
    }
    std::vector<int> column(rect.width());
    for (int x = 0; x < rect.width(); ++x) {
        const double offset = std::fmod(rect.left() + x + 0.5 - area.left(), cell);
        column[x] = std::clamp(int(offset / cell * tile.width()), 0, tile.width() - 1);
    }
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        const double offset = std::fmod(y + 0.5 - area.top(), cell);
        const int tileRow = std::clamp(int(offset / cell * tile.height()), 0, tile.height() - 1);
        const uchar* grain = tile.constScanLine(tileRow);
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y)) + rect.left();
        for (int x = 0; x < rect.width(); ++x) {
            const QRgb pixel = row[x];
            const int a = qAlpha(pixel);
            if (a == 0) continue;
            const std::uint8_t* lut = table.data() + grain[column[x]] * 256;
            if (a == 255) {
                row[x] = qRgba(lut[qRed(pixel)], lut[qGreen(pixel)], lut[qBlue(pixel)], 255);
            } else {
                const QRgb straight = qUnpremultiply(pixel);
                row[x] = qPremultiply(
                    qRgba(lut[qRed(straight)], lut[qGreen(straight)], lut[qBlue(straight)], a));
            }
        }
    }
}

}  // namespace

double backdropBlurRadius(const AnnotationBackgroundStyle& style, double blur, QSizeF size) {
    if (style.kind() != AnnotationBackgroundStyle::Kind::customWallpaper) return 0;
    const double k = std::isnan(blur) ? 0 : std::clamp(blur, 0.0, 1.0);
    return std::min(size.width(), size.height()) * k * kBlurPerUnit;
}

double grainOpacity(double grain) {
    if (!(grain >= 0)) return 0;
    return grain > 1 ? kGrainAlpha : grain * kGrainAlpha;
}

double grainTileSide(QSizeF size) {
    return std::max(std::min(size.width(), size.height()) * 0.25, 64.0);
}

void AnnotationBackgroundRenderer::drawBackdrop(QPainter& painter,
                                                const AnnotationBackgroundSettings& settings,
                                                const QRectF& rect) {
    fillBackdrop(painter, settings.style, rect,
                 backdropBlurRadius(settings.style, settings.backdropBlur, rect.size()));
    if (!settings.style.isNone()) drawGrain(painter, settings.backdropGrain, rect);
}

void fillBackdrop(QPainter& painter, const AnnotationBackgroundStyle& style, const QRectF& rect,
                  double wallpaperBlur) {
    switch (style.kind()) {
        case AnnotationBackgroundStyle::Kind::solid:
            painter.fillRect(rect, colorOf(*style.solidColor()));
            break;
        case AnnotationBackgroundStyle::Kind::gradient:
            fillGradient(painter, *style.gradientValue(), rect);
            break;
        case AnnotationBackgroundStyle::Kind::customWallpaper:
            fillWallpaper(painter, style.wallpaper()->url, rect, wallpaperBlur);
            break;
        case AnnotationBackgroundStyle::Kind::none: {
            painter.save();
            painter.setCompositionMode(QPainter::CompositionMode_Clear);
            painter.fillRect(rect, Qt::transparent);
            painter.restore();
            break;
        }
    }
}

void drawGrain(QPainter& painter, double amount, const QRectF& rect) {
    const double alpha = grainOpacity(amount);
    if (alpha <= 0.001) return;
    const auto& tile = annotationGrainTile();
    if (!tile) return;
    const double cell = grainTileSide(rect.size());
    auto* image = dynamic_cast<QImage*>(painter.device());
    const QTransform transform = painter.deviceTransform();
    if (image && image->format() == QImage::Format_ARGB32_Premultiplied &&
        transform.type() <= QTransform::TxTranslate && !painter.hasClipping()) {
        overlayGrain(*image, *tile, alpha, transform.mapRect(rect), cell);
        return;
    }
    // One cell of the tile at its drawn size, repeated by the brush without resampling again.
    const int side = std::max(1, int(std::lround(cell)));
    const QImage scaled = tile->scaled(side, side, Qt::IgnoreAspectRatio, Qt::FastTransformation)
                              .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    painter.save();
    painter.setClipRect(rect, Qt::IntersectClip);
    painter.setOpacity(alpha);
    painter.setCompositionMode(QPainter::CompositionMode_Overlay);
    QBrush brush(scaled);
    brush.setTransform(QTransform::fromTranslate(rect.left(), rect.top()));
    painter.fillRect(rect, brush);
    painter.restore();
}

void drawWallpaperPlaceholder(QPainter& painter, const QRectF& rect) {
    painter.fillRect(rect, Qt::black);
    painter.save();
    painter.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.16), 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(rect.adjusted(8, 8, -8, -8));
    painter.restore();
}

QRectF aspectFillRect(QSizeF image, const QRectF& rect) {
    if (!(image.width() > 0 && image.height() > 0 && rect.width() > 0 && rect.height() > 0)) {
        return rect;
    }
    const double scale = std::max(rect.width() / image.width(), rect.height() / image.height());
    QRectF filled(0, 0, image.width() * scale, image.height() * scale);
    filled.moveCenter(rect.center());
    return filled;
}

int wallpaperDecodeSize(QSizeF pixel, QSizeF target) {
    const double scale = std::max(target.width() / pixel.width(), target.height() / pixel.height());
    const double longer = std::max(pixel.width(), pixel.height()) * scale;
    return int(std::ceil(longer / kDecodeStep)) * kDecodeStep;
}

std::optional<QImage> loadWallpaperImage(const std::filesystem::path& path, QSizeF target) {
    const auto& cache = BoundedImageCache::wallpaperImages();
    BoundedImageCache::Lease lease(cache);
    const std::uint64_t epoch = cache->epoch();
    QImageReader reader(QString::fromStdString(path.string()));
    reader.setAutoTransform(true);
    if (!reader.canRead()) return std::nullopt;
    QSizeF pixel = reader.size();
    if (reader.transformation() & QImageIOHandler::TransformationRotate90) pixel.transpose();
    if (!(pixel.width() > 0 && pixel.height() > 0 && target.width() > 0 && target.height() > 0)) {
        QImage full = reader.read();
        if (full.isNull()) return std::nullopt;
        return full.hasAlphaChannel() ? full.convertToFormat(QImage::Format_ARGB32_Premultiplied)
                                      : full;
    }
    const int m = wallpaperDecodeSize(pixel, target);
    const std::string key = wallpaperCacheKey(path, m);
    if (auto hit = cache->image(key)) return hit;
    const double longest = std::max(pixel.width(), pixel.height());
    if (longest > m) {
        QSize scaled = (pixel * (std::max(1, m) / longest)).toSize().expandedTo(QSize(1, 1));
        // The reader scales before it turns the picture upright.
        if (reader.transformation() & QImageIOHandler::TransformationRotate90) scaled.transpose();
        reader.setScaledSize(scaled);
    }
    QImage image = reader.read();
    if (image.isNull()) return std::nullopt;
    // Opaque pictures stay RGB32, which QPainter draws as fast without another copy.
    if (image.hasAlphaChannel()) image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    cache->insert(image, key, std::int64_t(image.bytesPerLine()) * image.height(), epoch);
    return image;
}

std::string wallpaperFileSignature(const std::filesystem::path& path) {
    std::error_code error;
    const auto status = std::filesystem::status(path, error);
    if (error || !std::filesystem::exists(status)) return "unknown";
    const auto size = std::filesystem::file_size(path, error);
    const std::uintmax_t bytes = error ? 0 : size;
    double seconds = 0;
    const auto time = std::filesystem::last_write_time(path, error);
    if (!error) {
        const auto system = std::chrono::file_clock::to_sys(time);
        seconds = std::chrono::duration<double>(system.time_since_epoch()).count();
    }
    return std::to_string(bytes) + "-" + shortestDecimal(seconds);
}

std::string shortestDecimal(double value) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    std::string text(buffer, result.ptr);
    if (text.find_first_of(".eni") == std::string::npos) text += ".0";
    return text;
}

std::string wallpaperCacheKey(const std::filesystem::path& path, double maxPixelSize) {
    const auto size = static_cast<long long>(std::ceil(maxPixelSize));
    return path.lexically_normal().string() + "#" + std::to_string(size) + "#" +
           wallpaperFileSignature(path);
}

}  // namespace annotation
