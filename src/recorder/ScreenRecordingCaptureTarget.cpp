#include "recorder/ScreenRecordingCaptureTarget.h"

#include <algorithm>
#include <cmath>

namespace recorder {

namespace {

using TargetKind = ScreenRecordingCaptureTarget::Kind;

bool targetHasArea(const QRectF& rect) { return rect.width() > 0 && rect.height() > 0; }

}  // namespace

int recordingPixelLength(double points, double scale) {
    const double pixels = std::round(points * scale);  // std::round rounds halves away from 0
    if (!std::isfinite(pixels) || pixels < 3) return 2;
    return static_cast<int>(std::min(pixels, 1.0e6));
}

int evenPixelLength(int pixels) { return pixels + (pixels & 1); }

QRectF clampedRect(const QRectF& rect, const QRectF& bounds) {
    if (bounds.width() <= 0 || bounds.height() <= 0) return {};
    const double width = std::min(bounds.width(), std::max(1.0, rect.width()));
    const double height = std::min(bounds.height(), std::max(1.0, rect.height()));
    const double x = std::min(std::max(rect.left(), bounds.left()), bounds.right() - width);
    const double y = std::min(std::max(rect.top(), bounds.top()), bounds.bottom() - height);
    return {x, y, width, height};
}

QRectF areaSourceRect(const QRectF& area, const std::optional<QRectF>& screenFrame,
                      const QRectF& contentRect) {
    if (!screenFrame || !targetHasArea(*screenFrame) || !targetHasArea(contentRect))
        return clampedRect(area, contentRect);
    const QRectF& screen = *screenFrame;
    const auto local = [](double value, double origin, double extent) {
        return std::min(extent, std::max(0.0, value - origin));
    };
    const double x0 = local(area.left(), screen.left(), screen.width());
    const double x1 = local(area.right(), screen.left(), screen.width());
    const double y0 = local(area.top(), screen.top(), screen.height());
    const double y1 = local(area.bottom(), screen.top(), screen.height());
    const double sx = contentRect.width() / screen.width();
    const double sy = contentRect.height() / screen.height();
    const double width = std::max(1.0, (x1 - x0) * sx);
    const double height = std::max(1.0, (y1 - y0) * sy);
    // Both the screen and the content grow downwards, so no flip is needed.
    return clampedRect({contentRect.left() + x0 * sx, contentRect.top() + y0 * sy, width, height},
                       contentRect);
}

ScreenRecordingCaptureTarget makeCaptureTarget(const CaptureTargetRequest& request) {
    ScreenRecordingCaptureTarget target;
    target.kind = request.kind;
    target.capturesSystemAudio = request.capturesSystemAudio;
    target.microphoneDeviceID = request.microphoneDeviceID;

    QSizeF points;
    double reportedScale = 1;
    switch (request.kind) {
    case TargetKind::fullscreen:
    case TargetKind::area: {
        target.displayID = request.display ? request.display->displayID : request.displayID;
        const QRectF frame = request.display ? request.display->frame : QRectF();
        reportedScale = request.display ? request.display->scaleFactor : 1;
        if (request.kind == TargetKind::fullscreen) {
            points = frame.size();
            target.captureRect = frame;
            target.grabRect = frame;
            break;
        }
        const QRectF content(0, 0, frame.width(), frame.height());
        const std::optional<QRectF> screenFrame =
            request.display ? std::optional(frame) : std::nullopt;
        const QRectF source = areaSourceRect(request.area, screenFrame, content);
        target.sourceRect = source;
        target.grabRect = source.translated(frame.topLeft());
        points = source.size();
        target.captureRect = request.area;
        break;
    }
    case TargetKind::window:
        if (request.window) {
            target.windowID = request.window->windowID;
            points = request.window->frame.size();
            target.captureRect = request.window->frame;
            target.grabRect = request.window->frame;
        }
        reportedScale = request.windowScale;
        target.tracksDynamicGeometry = true;
        break;
    }
    const double scale = std::isfinite(reportedScale) ? std::max(reportedScale, 1.0) : 1.0;
    target.pointPixelScale = scale;
    const int width = recordingPixelLength(points.width(), scale);
    const int height = recordingPixelLength(points.height(), scale);
    target.width = evenPixelLength(width);
    target.height = evenPixelLength(height);
    // The pixels added for an even side lie beyond the region's right and bottom edges, where
    // the stream repeats the region's last column and row (the screen there may hold the area's
    // highlight). Pointer positions are measured in the whole picture.
    const QMarginsF added(0, 0, (target.width - width) / scale, (target.height - height) / scale);
    target.captureRect = target.captureRect.marginsAdded(added);
    return target;
}

std::int64_t screenVideoBitRate(int width, int height) {
    const std::int64_t bits = std::int64_t{width} * height * 8;
    return std::clamp<std::int64_t>(bits, 30'000'000, 80'000'000);
}

AudioTrackSettings audioOutputSettings(int channelCount) {
    return {48000, channelCount, channelCount < 2 ? 128000 : 192000};
}

}  // namespace recorder
