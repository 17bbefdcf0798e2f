#include "studio/timeline/StudioTimelineEditorState.h"

#include <algorithm>
#include <cmath>

namespace studio {

double StudioTimelineEditorState::maxScrollX(double duration) const {
    return std::max(scale(duration).contentWidth() - viewportWidth, 0.0);
}

void StudioTimelineEditorState::setViewportWidth(double width, double duration) {
    viewportWidth = std::isfinite(width) ? std::max(1.0, width) : 1.0;
    clampZoom(duration);
}

bool StudioTimelineEditorState::clampZoom(double duration) {
    const double z = std::min(scale(duration).maxZoom(), std::max(1.0, zoom));
    if (std::abs(z - zoom) <= zoomTolerance) return false;
    zoom = z;
    return true;
}

double StudioTimelineEditorState::middleTime(double duration) const {
    const double pps = scale(duration).pointsPerSecond();
    if (!(pps > 0)) return 0;
    return std::clamp((scrollX + viewportWidth * 0.5) / pps, 0.0, duration);
}

bool StudioTimelineEditorState::zoomTimeline(double factor, std::optional<double> anchor, double duration) {
    if (!(duration > 0) || !std::isfinite(factor) || !(factor > 0)) return false;
    const double a = anchor && std::isfinite(*anchor) ? *anchor : middleTime(duration);
    const double held = std::clamp(a, 0.0, duration);
    const double onScreen = scale(duration).pointsPerSecond() * held - scrollX;
    const double z = std::min(scale(duration).maxZoom(), std::max(1.0, factor * zoom));
    if (std::abs(z - zoom) <= zoomTolerance) return false;
    zoom = z;
    const double width = std::max(viewportWidth, viewportWidth * z);
    const double wanted = width / duration * held - onScreen;
    scrollX = wanted <= 0 ? 0 : std::min(wanted, std::max(width - viewportWidth, 0.0));
    return true;
}

double StudioTimelineEditorState::zoomAnchorTime(double currentTime, double duration) const {
    const double p = scale(duration).x(currentTime);
    if (scrollX <= p && p <= scrollX + viewportWidth) return currentTime;
    return middleTime(duration);
}

bool StudioTimelineEditorState::fitTimeline() {
    if (!(zoom > 1)) return false;
    zoom = 1;
    scrollX = 0;
    return true;
}

bool StudioTimelineEditorState::revealPlayhead(double time, double duration, bool isPlaying) {
    const StudioTimelineScale current = scale(duration);
    const double width = current.contentWidth();
    if (width <= viewportWidth + 0.5) return false;
    const double x = current.x(time);
    if (x >= scrollX + revealMargin && x <= scrollX + viewportWidth - revealMargin) return false;
    const double place = isPlaying ? viewportWidth / 3 : viewportWidth * 0.5;
    const double offset = std::min(std::max(width - viewportWidth, 0.0), std::max(x - place, 0.0));
    if (offset == scrollX) return false;
    scrollX = offset;
    return true;
}

bool StudioTimelineEditorState::scrollTo(double offset, double duration) {
    if (!std::isfinite(offset)) return false;
    const double held = std::clamp(offset, 0.0, maxScrollX(duration));
    if (std::abs(held - scrollX) <= scrollTolerance) return false;
    scrollX = held;
    return true;
}

StudioTimelineEditorState::Range StudioTimelineEditorState::visibleRange(double scrollX, double viewportWidth,
                                                                         double duration, double zoom) {
    const double pps = StudioTimelineScale{viewportWidth, duration, zoom}.pointsPerSecond();
    if (!(duration > 0) || !(pps > 0)) return {};
    const double lower = std::clamp((scrollX - visibleMargin) / pps, 0.0, duration);
    const double upper = std::clamp((scrollX + viewportWidth + visibleMargin) / pps, 0.0, duration);
    return {lower, std::max(lower, upper)};
}

double StudioTimelineEditorState::zoomSliderValue(double zoom, double maxZoom) {
    if (!(maxZoom > 1) || !(zoom > 0)) return 0;
    return std::clamp(std::log(zoom) / std::log(maxZoom), 0.0, 1.0);
}

double StudioTimelineEditorState::zoomForSliderValue(double value, double maxZoom) {
    if (!(maxZoom > 1) || !std::isfinite(value)) return 1;
    return std::exp(std::log(maxZoom) * std::clamp(value, 0.0, 1.0));
}

std::string StudioTimelineEditorState::zoomReadout(double zoom) {
    const double percent = std::isfinite(zoom) ? std::round(zoom * 100) : 100;
    return std::to_string(static_cast<long long>(percent)) + "%";
}

}  // namespace studio
