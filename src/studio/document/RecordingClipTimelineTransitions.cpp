// The transition side of RecordingClipTimeline: windows, lookup and audio ramps.
#include <algorithm>

#include "studio/document/RecordingClipTimeline.h"

namespace studio {

namespace {

constexpr double kShortestTransition = 1.0 / 120.0;

using Kind = RecordingClipTransition::Kind;

}  // namespace

std::optional<double> RecordingClipTimeline::effectiveTransitionDuration(std::size_t i) const {
    if (i + 1 >= segments.size() || !segments[i].transitionOut) return std::nullopt;
    const double room = 0.5 * std::min(segments[i].editorLength(), segments[i + 1].editorLength());
    const double duration = std::min(segments[i].transitionOut->duration, room);
    if (duration > kShortestTransition) return duration;
    return std::nullopt;
}

namespace {

// Calls `visit(window)` for each window in segment order until it returns true.
template <typename Visit>
void forEachWindow(const RecordingClipTimeline& timeline, Visit&& visit) {
    const auto& segments = timeline.segments;
    double head = 0;
    for (std::size_t i = 0; i < segments.size(); ++i) {
        head += segments[i].editorLength();
        const auto duration = timeline.effectiveTransitionDuration(i);
        if (!duration) continue;
        const RecordingClipTransitionWindow window{segments[i].transitionOut->kind, head, *duration,
                                                   segments[i].id, segments[i + 1].id,
                                                   segments[i].sourceEnd};
        if (visit(window)) return;
    }
}

}  // namespace

std::vector<RecordingClipTransitionWindow> RecordingClipTimeline::transitionWindows() const {
    std::vector<RecordingClipTransitionWindow> windows;
    forEachWindow(*this, [&](const RecordingClipTransitionWindow& window) {
        windows.push_back(window);
        return false;
    });
    return windows;
}

std::optional<RecordingClipTransitionWindow> RecordingClipTimeline::transitionWindow(double editorTime) const {
    std::optional<RecordingClipTransitionWindow> found;
    forEachWindow(*this, [&](const RecordingClipTransitionWindow& window) {
        if (!window.spans(editorTime)) return false;
        found = window;
        return true;
    });
    return found;
}

std::vector<RecordingTransitionAudioRamp> RecordingClipTimeline::transitionAudioRamps() const {
    std::vector<RecordingTransitionAudioRamp> ramps;
    forEachWindow(*this, [&](const RecordingClipTransitionWindow& w) {
        if (w.kind == Kind::fadeToBlack) {
            ramps.push_back({w.cut - w.duration / 2, w.cut, 1.0f, 0.0f});
            ramps.push_back({w.cut, w.cut + w.duration / 2, 0.0f, 1.0f});
        } else {
            ramps.push_back({w.cut - std::min(0.12, w.duration / 2), w.cut, 1.0f, 0.25f});
            ramps.push_back({w.cut, w.cut + w.duration, 0.25f, 1.0f});
        }
        return false;
    });
    return ramps;
}

}  // namespace studio
