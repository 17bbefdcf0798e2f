#pragma once

#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <filesystem>
#include <optional>
#include <string>

#include "annotation/editor/look/AnnotationBackgroundSettings.h"

class QPainter;

namespace annotation {

namespace AnnotationBackgroundRenderer {
// Fills a rectangle of the painter with the look's backdrop (colour, gradient, wallpaper,
// or clear) and its grain. Any thread with its own painter.
void drawBackdrop(QPainter& painter, const AnnotationBackgroundSettings& settings,
                  const QRectF& rect);
}  // namespace AnnotationBackgroundRenderer
// The fill of one style; `wallpaperBlur` (painter units) blurs wallpapers only.
void fillBackdrop(QPainter& painter, const AnnotationBackgroundStyle& style, const QRectF& rect,
                  double wallpaperBlur);
// The live preview's numbers: the blur radius of a backdrop in a frame of `size` (wallpapers
// only, clamp(blur, 0, 1) × shorter side × 0.035; 0 for colours and gradients), the grain's
// opacity (0.55 × grain, 0.55 above 1; 0 for a negative or NaN grain) and the side one grain
// tile covers (a quarter of the shorter side, at least 64).
double backdropBlurRadius(const AnnotationBackgroundStyle& style, double blur, QSizeF size);
double grainOpacity(double grain);
double grainTileSide(QSizeF size);
// A decoded wallpaper filling the rectangle (aspect fill), blurred by `blur` painter units.
void drawWallpaperImage(QPainter& painter, const QImage& image, const QRectF& rect, double blur);
// The grain tile over the rectangle at `amount` (0 to 1) in overlay blending.
void drawGrain(QPainter& painter, double amount, const QRectF& rect);
// A black rectangle with a faint white frame, for a wallpaper that can't be loaded.
void drawWallpaperPlaceholder(QPainter& painter, const QRectF& rect);
// The image's size scaled to cover the rectangle, centred on it.
QRectF aspectFillRect(QSizeF imageSize, const QRectF& rect);

// The longer side a wallpaper of `pixelSize` is decoded at to cover `target`: rounded up to a
// multiple of 512 so nearby sizes share one decode.
int wallpaperDecodeSize(QSizeF pixelSize, QSizeF target);
// Decodes the wallpaper upright at the size needed to cover `target`, through the shared
// wallpaper store (kept only while someone leases it). None for a missing or broken file.
std::optional<QImage> loadWallpaperImage(const std::filesystem::path& path, QSizeF target);

// Key of a decoded wallpaper: the standardised path, "#", the size rounded up, "#", and the
// file's signature (size "-" modification time), so a changed file decodes again.
std::string wallpaperCacheKey(const std::filesystem::path& path, double maxPixelSize);
std::string wallpaperFileSignature(const std::filesystem::path& path);
// The shortest decimal that reads back to the same double, with at least one digit after the
// point ("3.0", "0.1"): the number form of cache keys.
std::string shortestDecimal(double value);

}  // namespace annotation
