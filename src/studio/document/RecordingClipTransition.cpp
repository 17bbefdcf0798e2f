#include "studio/document/RecordingClipTransition.h"

#include <algorithm>
#include <cmath>

namespace studio {

namespace json = foundation::json;

namespace {

double smoothstep(double x) {
    return x * x * (3.0 - 2.0 * x);
}

}  // namespace

void RecordingClipTransition::encode(json::ObjectWriter& out) const {
    out.set("kind", kind);
    out.set("duration", duration);
}

std::expected<RecordingClipTransition, json::DecodeError> RecordingClipTransition::decode(
    const json::ObjectReader& in) {
    RecordingClipTransition transition;
    const auto kindName = in.optional<std::string>("kind");
    transition.kind = kindName ? json::enumFromName<Kind>(*kindName).value_or(Kind::crossfade)
                               : Kind::crossfade;
    double duration = in.value<double>("duration", 0.4);
    if (!std::isfinite(duration)) duration = 0.4;
    transition.duration = std::min(1.0, std::max(0.2, duration));
    return in.finish(transition);
}

bool RecordingClipTransitionWindow::spans(double t) const {
    if (kind == RecordingClipTransition::Kind::crossfade) return cut <= t && t <= cut + duration;
    return cut - duration / 2 <= t && t <= cut + duration / 2;
}

double RecordingClipTransitionWindow::crossfadeOutgoingWeight(double t) const {
    if (kind != RecordingClipTransition::Kind::crossfade || !(duration > 0)) return 0;
    if (!(cut <= t && t < cut + duration)) return 0;
    const double p = std::clamp((t - cut) / duration, 0.0, 1.0);
    return 1.0 - smoothstep(p);
}

double RecordingClipTransitionWindow::blackness(double t) const {
    if (kind != RecordingClipTransition::Kind::fadeToBlack || !(duration > 0)) return 0;
    const double half = duration / 2;
    if (!(cut - half <= t && t <= cut + half)) return 0;
    const double y = std::clamp(1.0 - std::abs(t - cut) / half, 0.0, 1.0);
    return smoothstep(y);
}

}  // namespace studio
