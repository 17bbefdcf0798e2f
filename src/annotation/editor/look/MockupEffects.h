#pragma once

#include <QImage>
#include <QRectF>
#include <QSize>
#include <array>
#include <expected>
#include <optional>
#include <string_view>

#include "annotation/editor/look/AnnotationBackgroundSettings.h"

namespace annotation {

struct AnnotationCameraProjection;

enum class AnnotationMockupEffectsError { progressiveBlurFailed, cameraProjectionFailed };
std::string_view describe(AnnotationMockupEffectsError error);

// The progressive blur over the whole image (y down): sharp in the focus, blurred towards the
// edges in three Gaussian levels blended by the mask, edge pixels repeated outward. Returns the
// very same image when the blur isn't present.
std::expected<QImage, AnnotationMockupEffectsError> applyProgressiveBlur(
    const QImage& image, const AnnotationProgressiveBlurSettings& settings);

// Warps `sourceRect` of the plane (the image's pixel (0, 0) lies at its top-left) to where the
// projection's forward mapping puts it, in an output of `outputSize`, bilinearly; transparent
// outside the card. Only the output under `contentRect` (plane coordinates, the part of the
// source that isn't transparent; all of it when absent) is computed, and `coveredArea` (when
// given) receives the output rectangle outside which everything stays transparent. Rows are
// split over the effect threads.
std::expected<QImage, AnnotationMockupEffectsError> applyCameraProjection(
    const QImage& image, const AnnotationCameraProjection& projection, const QRectF& sourceRect,
    QSize outputSize, std::optional<QRectF> contentRect = std::nullopt,
    QRect* coveredArea = nullptr);

// The same warp drawn over `target` (premultiplied ARGB, the canvas the plane lies on) with
// source-over, without an image of its own; returns the rectangle outside which `target` is
// untouched.
std::expected<QRect, AnnotationMockupEffectsError> drawCameraProjection(
    QImage& target, const QImage& image, const AnnotationCameraProjection& projection,
    const QRectF& sourceRect, std::optional<QRectF> contentRect = std::nullopt);

// The same warp given where the corners of `sourceRect` land in `target`'s pixels (top left, top
// right, bottom right, bottom left; all in front of the camera), visiting only the pixels within
// `limit` and the bounding box of `bounds` (the corners of the part that isn't transparent).
std::expected<QRect, AnnotationMockupEffectsError> drawQuadWarp(
    QImage& target, const QImage& image, const QRectF& sourceRect,
    const std::array<QPointF, 4>& corners, const std::array<QPointF, 4>& bounds, QRect limit);

// How many threads the per-frame effects may use (at least 1; by default the cores the process may use).
void setEffectThreadCount(int count);
int effectThreadCount();

}  // namespace annotation
