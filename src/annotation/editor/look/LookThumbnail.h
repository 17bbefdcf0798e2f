#pragma once

#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QRectF>
#include <QSizeF>
#include <optional>

#include "annotation/editor/look/AnnotationBackgroundSettings.h"
#include "annotation/editor/look/AnnotationCameraProjection.h"

class QPainter;

namespace annotation {

// The backdrop a look without one is shown on: the built-in wallpaper "tide", else the first
// named gradient ("aurora") when that picture is missing.
AnnotationBackgroundStyle defaultBackdrop();

// The small copy of the edited screenshot that look previews show: at most 280 pixels on its
// longer side, never enlarged; none for no picture or an empty one.
std::optional<QImage> makeLookThumbnailPicture(const QImage& image);

// A small preview of a look: the backdrop, the card laid out as the renderer lays it out and
// tilted by the look's camera, a soft shadow, and the picture mapped onto the card (three grey
// placeholder lines without one). No frame chrome, border, blur or grain. Pure drawing, main
// thread or any thread with its own painter.
struct LookThumbnail {
    AnnotationBackgroundSettings settings;
    // What the look is laid out around when the thumbnail shows the lent picture's size is not
    // known; callers without a picture pass a nominal 1600 × 1000.
    QSizeF contentSize{1600, 1000};
    // The caller's own picture; laid out around `contentSize` all the same.
    std::optional<QImage> picture;
    // The screenshot copy lent by the inspector; the look is laid out around its size.
    std::optional<QImage> inheritedPicture;
    // Resolution of the screen drawn on; 0 or less draws the placeholder lines.
    double displayScale = 1;

    // The card rectangle inside a thumbnail of `size`.
    QRectF cardRect(QSizeF size) const;
    AnnotationCameraProjection projection(QSizeF size) const;
    // min(card side) × cornerRadius, at least 1.5.
    double cornerRadius(QSizeF size) const;
    // The three placeholder lines' rectangles on the flat card.
    std::array<QRectF, 3> placeholderLines(QSizeF size) const;

    // Draws the whole thumbnail into (0, 0, size). `backdropPicture` is the decoded wallpaper of
    // a wallpaper style (the tile fill shows until it is at hand, the unreadable-wallpaper mark
    // when `backdropFailed`); `tileFill` fills a look without backdrop.
    void draw(QPainter& painter, QSizeF size, const QImage* backdropPicture, QColor tileFill,
              bool backdropFailed = false) const;
};

// A wallpaper picture that can't be read, wherever a backdrop shows one: black with a
// translucent white warning triangle in the middle, at most `maxSymbolSide` across and a
// third of the shorter side.
void paintUnreadableWallpaper(QPainter& painter, const QRectF& rect, double maxSymbolSide);

// The drop shadow of a card with shadow strength `shadow` (held to 0…1).
struct LookThumbnailShadow {
    double opacity = 0;
    double radius = 0;
    double offsetY = 0;
};
LookThumbnailShadow lookThumbnailShadow(double shadow);

// A rounded rectangle of radius ρ (held to half the shorter side) as 20 points, five on each
// corner arc, clockwise from the top-right corner, each mapped through `forward`.
QPainterPath lookCardPath(const QRectF& rect, double radius, const AnnotationHomography& forward);

}  // namespace annotation
