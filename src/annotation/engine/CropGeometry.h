#pragma once

#include <array>
#include <optional>
#include <string_view>
#include <vector>
#include <utility>

#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include "annotation/engine/AnnoShape.h"
#include "foundation/JsonCoding.h"

// The crop rectangle of the screenshot editor lives in unit picture space: (0, 0, 1, 1) is the
// whole picture, origin top left, y downwards.

namespace annotation {

enum class CropAspectRatio { freeform, original, square, sixteenNine, nineSixteen, fourThree, threeTwo };

// The width-to-height ratio a crop rectangle needs in unit space for the aspect: nothing for
// freeform or a picture without area; exactly 1 for `original`.
std::optional<double> normalizedAspect(CropAspectRatio aspect, QSizeF imageSize);

// The largest rectangle of unit-space ratio `aspect` inside `rect`, no larger than 1 either
// way, centred on `rect` and shifted back inside the unit square; `rect` itself for an aspect
// that is not above 0.
QRectF fittedCropRect(const QRectF& rect, double aspect);

// The preset's title as the crop picker shows it ("Freeform", "Original", "1:1", …).
std::string_view cropAspectTitle(CropAspectRatio aspect);
// The preset of a stored case name, spelled exactly; nothing for any other text.
std::optional<CropAspectRatio> cropAspectFromRawValue(std::string_view rawValue);

enum class CropHandle { topLeft, top, topRight, left, right, bottomLeft, bottom, bottomRight };

// The handles the crop overlay shows: all eight for freeform, else the four corners.
std::vector<CropHandle> visibleCropHandles(CropAspectRatio aspect);
bool isCornerHandle(CropHandle handle);
// The crop rectangle (unit space) placed on the picture's frame in view points.
QRectF cropRectInView(const QRectF& cropRect, const QRectF& imageFrame);
// Where a handle sits on the crop rectangle in view points.
QPointF cropHandlePosition(CropHandle handle, const QRectF& cropRectInView);
// The pointer's view location in unit picture space; (0, 0) for a frame without area.
QPointF cropUnitPoint(QPointF location, const QRectF& imageFrame);
// The crop rectangle after moving `start` by a drag's translation in view points: the same
// size, its origin kept inside the picture. A frame without area changes nothing.
QRectF movedCropRect(const QRectF& start, QPointF translation, const QRectF& imageFrame);

inline constexpr double kMinimumCropPixels = 24;

enum class CropDragMode {
    fromOppositeEdge,  // the opposite edge or corner stays put
    aboutCentre,       // Alt, or Ctrl with Shift
};

// The least crop width and height in unit space: 24 pixels, held between 0.01 and 0.5 of the
// picture; 0.05 for a side without length.
QSizeF minimumCropSize(QSizeF imageSize);

// The crop rectangle after dragging `handle` of `rect` to `point` (unit space, unclamped).
// Corners keep the aspect when there is one; the rectangle keeps the minimum size and stays in
// the picture, the picture's border winning where the two conflict.
QRectF draggedCropRect(const QRectF& rect, CropHandle handle, QPointF point, QSizeF imageSize,
                       CropAspectRatio aspect, CropDragMode mode);
// The same with the least crop width and height (unit space) given by the caller.
QRectF draggedCropRect(const QRectF& rect, CropHandle handle, QPointF point, QSizeF imageSize,
                       CropAspectRatio aspect, CropDragMode mode, QSizeF minimum);

// Scales a mark's own geometry after a crop that changed the pixel scale: sizes along x by
// `sx`, along y by `sy`, sizes without a direction (strokes, radii, fonts, bends) by `uniform`.
// Position, rotation, opacity, layer, colours and flags stay; arrow ends get pressure 1.
void rescaleKind(AnnoShape& shape, double sx, double sy, double uniform);

}  // namespace annotation

template <>
struct foundation::json::EnumNames<annotation::CropAspectRatio> {
    using T = annotation::CropAspectRatio;
    static constexpr std::array cases{
        std::pair{T::freeform, "freeform"},       std::pair{T::original, "original"},
        std::pair{T::square, "square"},           std::pair{T::sixteenNine, "sixteenNine"},
        std::pair{T::nineSixteen, "nineSixteen"}, std::pair{T::fourThree, "fourThree"},
        std::pair{T::threeTwo, "threeTwo"},
    };
};
