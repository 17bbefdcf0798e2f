#pragma once

#include <QImage>
#include <QPainterPath>
#include <QRectF>
#include <QSizeF>
#include <QTransform>
#include <functional>
#include <optional>
#include <vector>

#include "annotation/engine/AnnoDocument.h"

class QPainter;

namespace annotation {

class AnnoRedactionPreviewCache;

// Draws the marks of a document with a QPainter: the only drawing code for marks, used by the
// canvas views and by the flattening of an annotated picture, so what is saved looks like what
// was edited. Runs on the caller's thread; the document is only read (apart from its render
// cache) and must not change during a call. Leaves the painter's state as it found it.
class AnnoShapeDrawing {
public:
    // Where and how to draw. "User space" is the painter's coordinate space at the call; its
    // y axis points down, as every Qt paint device's does, so sampled pictures are drawn
    // upright without flipping.
    struct Target {
        QTransform transform;  // page space to user space
        QSizeF pageSize;       // (0, 0, pageSize) mapped by `transform` is the picture's area
        // The picture's pixels under a rectangle of user space, or nothing; without it no
        // cover and no lens is drawn.
        std::function<std::optional<QImage>(const QRectF&)> sample;
        // The picture's outline in user space: limits the spotlight dimming and the covers
        // (the picture's area without it).
        std::optional<QPainterPath> spotlightClip;
        // Finished covers; without it covers are made on every pass.
        AnnoRedactionPreviewCache* redactionPreviewCache = nullptr;
        double redactionScale = 1;  // factor on the blur radius and the pixel block size
    };

    AnnoShapeDrawing() = delete;

    // Draws the marks not in `hiddenIds` in four passes, each over the previous: blur and
    // pixelate covers (on the part of the picture under the mark), magnifier lenses, the
    // spotlight dimming, then every other mark from its render elements. Marks in
    // `textlessIds` are drawn without their text.
    static void draw(AnnoDocument& document, QPainter& painter, const Target& target,
                     const AnnoShapeIDSet& hiddenIds = {}, const AnnoShapeIDSet& textlessIds = {});

    // The blurred cover of a sample, of the sample's size: radius (standard deviation)
    // (min(density, 1) × 28 + 2) × scale, 2 × scale for a density ≤ 0.
    static std::optional<QImage> blurredImage(const QImage& image, double density, double scale);
    // One pixel per block of (min(density, 1) × 36 + 4) × scale pixels (4 × scale for a
    // density ≤ 0), at least 1 × 1; stretched over the covered rectangle without smoothing.
    static std::optional<QImage> pixelatedImage(const QImage& image, double density, double scale);
    static void drawMagnifier(const AnnoShape& shape, QPainter& painter, const Target& target);
    static void drawSpotlight(const std::vector<AnnoShape>& highlights, QPainter& painter,
                              const Target& target);
    // In the badge's local space (0, 0, diameter, diameter).
    static void drawNumberedBadge(const NumberedProps& props, QPainter& painter,
                                  AnnoTextMetrics& metrics);
};

}  // namespace annotation
