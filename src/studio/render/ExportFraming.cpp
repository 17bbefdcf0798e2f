#include "studio/render/ExportFraming.h"

#include <algorithm>
#include <cmath>

namespace studio {

std::optional<double> aspectRatio(ExportAspectPreset preset) {
    switch (preset) {
    case ExportAspectPreset::original: return std::nullopt;
    case ExportAspectPreset::wide16x9: return 16.0 / 9.0;
    case ExportAspectPreset::vertical9x16: return 9.0 / 16.0;
    case ExportAspectPreset::square: return 1.0;
    case ExportAspectPreset::portrait4x5: return 4.0 / 5.0;
    }
    return std::nullopt;
}

namespace {

double evenSide(double side) {
    const double n = std::round(side);  // halves away from zero
    if (n < 3) return 2;
    return std::floor(n / 2) * 2;
}

}  // namespace

QSizeF outputSize(ExportAspectPreset preset, QSizeF source) {
    const auto ratio = aspectRatio(preset);
    const double w = source.width();
    const double h = source.height();
    if (!ratio || !(w > 0) || !(h > 0) || !std::isfinite(w) || !std::isfinite(h)) return source;
    const double s = w / h;
    const QSizeF inside = s > *ratio ? QSizeF(*ratio * h, h) : QSizeF(w, w / *ratio);
    return {evenSide(inside.width()), evenSide(inside.height())};
}

namespace {

// The smoothing of the window's centre: a time constant of 0.45 s at 120 samples a second.
const double kSmoothing = 1 - std::exp(-1.0 / 54.0);
constexpr double kDeadZone = 0.28;
constexpr double kHandOverSpan = 0.2;  // magnification over which the zoom anchor takes over

double followAxis(double centre, double target, double window, double anchor, double handOver) {
    const double zone = kDeadZone * window;
    double wanted = centre;
    if (target > centre + zone) wanted = target - zone;
    else if (target < centre - zone) wanted = target + zone;
    const double smoothed = centre + (wanted - centre) * kSmoothing;
    double result = smoothed + handOver * (anchor - smoothed);
    if (window >= 1) return 0.5;
    result = std::max(result, window / 2);
    return std::min(result, 1 - window / 2);
}

}  // namespace

std::optional<ReframeTrack> ReframeTrack::make(ExportAspectPreset preset, const zoom::ViewportTimeline& viewport,
                                               const recorder::PointerTimeline* focus, QSizeF sourceSize,
                                               double duration) {
    FocusAt focusAt;
    if (focus) {
        focusAt = [focus](double t) -> std::optional<zoom::Point> {
            const auto pointer = focus->frame(t);
            if (!pointer) return std::nullopt;
            return zoom::Point{pointer->location.x(), pointer->location.y()};
        };
    }
    return make(preset, [&viewport](double t) { return viewport.frame(t); }, focusAt, sourceSize, duration);
}

std::optional<ReframeTrack> ReframeTrack::make(ExportAspectPreset preset, const ViewportAt& viewport,
                                               const FocusAt& focus, QSizeF sourceSize, double duration) {
    const auto ratio = aspectRatio(preset);
    if (!ratio || !(sourceSize.width() > 0) || !(sourceSize.height() > 0)) return std::nullopt;
    if (!std::isfinite(duration) || duration <= 0) return std::nullopt;
    const double r = *ratio;
    const double s = sourceSize.width() / sourceSize.height();
    const double q = std::max(1.0, r / s);
    const auto count = static_cast<std::size_t>(std::max(2.0, std::round(duration * kFramesPerSecond) + 1));

    zoom::Point centre{0.5, 0.5};
    if (focus) {
        if (const auto start = focus(0)) centre = *start;
    }
    ReframeTrack track{preset, s, {}, duration};
    track.frames.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / kFramesPerSecond;
        const zoom::ViewportFrame zoomed = viewport(t);
        const double m = std::max(zoomed.magnification, 1.0);
        const double windowX = std::min(1.0, r / (m * s * q));
        const double windowY = std::min(1.0, 1 / (m * q));
        zoom::Point target = zoomed.anchor;
        if (focus) {
            if (const auto aim = focus(t)) target = *aim;
        }
        const double handOver = std::clamp((m - 1) / kHandOverSpan, 0.0, 1.0);
        centre = {followAxis(centre.x, target.x, windowX, zoomed.anchor.x, handOver),
                  followAxis(centre.y, target.y, windowY, zoomed.anchor.y, handOver)};
        track.frames.push_back({m, centre});
    }
    return track;
}

zoom::ViewportFrame ReframeTrack::frame(double editorTime) const {
    if (frames.empty()) return {};
    if (frames.size() == 1 || duration <= 0) return frames.front();
    const double x = editorTime > 0 ? std::min(editorTime, duration) * kFramesPerSecond : 0.0;
    const auto i = static_cast<std::size_t>(x);
    if (i >= frames.size() - 1) return frames.back();
    const double f = x - static_cast<double>(i);
    const zoom::ViewportFrame& a = frames[i];
    const zoom::ViewportFrame& b = frames[i + 1];
    return {a.magnification + (b.magnification - a.magnification) * f,
            {a.anchor.x + (b.anchor.x - a.anchor.x) * f, a.anchor.y + (b.anchor.y - a.anchor.y) * f}};
}

namespace render {

ReframeViewport::ReframeViewport(ReframeTrack track, std::shared_ptr<const zoom::ViewportTimeline> zooms)
    : m_track(std::move(track)), m_zooms(std::move(zooms)) {}

std::shared_ptr<const StudioFrameViewport> makeFrameViewport(std::shared_ptr<const zoom::ViewportTimeline> zooms,
                                                             std::optional<ReframeTrack> reframe) {
    if (reframe) return std::make_shared<ReframeViewport>(std::move(*reframe), std::move(zooms));
    return std::make_shared<ViewportTimelineSource>(std::move(zooms));
}

}  // namespace render

}  // namespace studio
