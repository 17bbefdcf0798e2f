#include "recorder/KeystrokeCaptionTimeline.h"

#include <algorithm>
#include <cmath>

namespace recorder {

namespace {

constexpr double kPopInScale = 0.92;
constexpr double kFadeOutScale = 0.97;
constexpr double kVisible = 0.005;

double easeOut(double progress) {
    if (progress <= 0) return 0;
    const double c = std::min(progress, 1.0);
    return 1 - (1 - c) * (1 - c) * (1 - c);
}

}  // namespace

KeystrokeCaptionTimeline::KeystrokeCaptionTimeline(std::vector<RecordingKeystrokeEvent> events) {
    std::erase_if(events, [](const RecordingKeystrokeEvent& e) {
        return !std::isfinite(e.time) || e.key.empty();
    });
    std::stable_sort(events.begin(), events.end(),
                     [](const auto& a, const auto& b) { return a.time < b.time; });
    m_events = std::move(events);
}

std::optional<KeystrokeCaptionFrame> KeystrokeCaptionTimeline::frame(double time) const {
    if (!std::isfinite(time) || m_events.empty()) return std::nullopt;
    const auto later = std::upper_bound(m_events.begin(), m_events.end(), time,
                                        [](double t, const RecordingKeystrokeEvent& e) { return t < e.time; });
    if (later == m_events.begin()) return std::nullopt;
    const auto current = later - 1;
    const double start = current->time;
    const double end = start + kLife;
    const bool hasNext = later != m_events.end();
    if (!(time < (hasNext ? std::min(later->time, end) : end))) return std::nullopt;

    double opacity = 1;
    double scale = 1;
    // A key that follows a caption still showing replaces it at once, without popping in.
    const bool popsIn = current == m_events.begin() || (current - 1)->time + kLife <= start;
    if (popsIn && time - start < kPopIn) {
        const double e = easeOut((time - start) / kPopIn);
        opacity = e;
        scale = kPopInScale + (1 - kPopInScale) * e;
    }
    // A caption replaced early never fades.
    const bool fadesOut = !hasNext || later->time >= end;
    if (fadesOut && time > end - kFadeOut) {
        const double o = easeOut((end - time) / kFadeOut);
        opacity = std::min(opacity, o);
        scale = std::min(scale, kFadeOutScale + (1 - kFadeOutScale) * o);
    }
    if (!(opacity > kVisible)) return std::nullopt;
    return KeystrokeCaptionFrame{current->modifiers, current->key, opacity, scale};
}

QPointF captionOrigin(studio::RecordingKeystrokePlacement placement, QSizeF size, const QRectF& card,
                      double margin) {
    using P = studio::RecordingKeystrokePlacement;
    const double left = card.left() + margin;
    const double centre = card.center().x() - size.width() / 2;
    const double right = card.right() - margin - size.width();
    const double top = card.top() + margin;
    const double bottom = card.bottom() - margin - size.height();
    switch (placement) {
    case P::topLeft:
        return {left, top};
    case P::topCenter:
        return {centre, top};
    case P::topRight:
        return {right, top};
    case P::bottomLeft:
        return {left, bottom};
    case P::bottomCenter:
        return {centre, bottom};
    case P::bottomRight:
        return {right, bottom};
    }
    return {left, top};
}

}  // namespace recorder
