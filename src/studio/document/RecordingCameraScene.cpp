#include "studio/document/RecordingCameraScene.h"

#include <algorithm>
#include <cmath>

namespace studio {

namespace json = foundation::json;
using Look = RecordingCameraSceneLook;

namespace {

constexpr double kNearCutEdge = 0.15;
constexpr double kLongestRamp = 0.4;

template <typename Accepts>
RecordingCameraScene::Strength strongest(std::span<const RecordingCameraScene> scenes, double t,
                                         std::optional<RecordingCameraScene::Span> span, Accepts accepts) {
    RecordingCameraScene::Strength best;
    if (scenes.empty() || !std::isfinite(t)) return best;
    for (const RecordingCameraScene& scene : scenes) {
        if (!accepts(scene.look) || t < scene.start || t > scene.end) continue;
        const double length = scene.end - scene.start;
        const bool rises = !(span && scene.start <= span->timelineStart + kNearCutEdge);
        const bool falls = !(span && scene.end >= span->timelineEnd - kNearCutEdge);
        double a = 1;
        if (rises && falls) {
            const double r = std::min(kLongestRamp, length / 2);
            if (!(r > 0)) continue;
            a = std::min((t - scene.start) / r, (scene.end - t) / r);
        } else if (rises || falls) {
            const double r = std::min(kLongestRamp, length);
            if (!(r > 0)) continue;
            a = rises ? (t - scene.start) / r : (scene.end - t) / r;
        } else if (!(length > 0)) {
            continue;
        }
        a = std::clamp(a, 0.0, 1.0);
        const double strength = a * a * (3 - 2 * a);
        if (strength > best.amount) best = {scene.look, strength};
    }
    return best;
}

QRectF mix(const QRectF& from, const QRectF& to, double a) {
    return QRectF(from.x() + (to.x() - from.x()) * a, from.y() + (to.y() - from.y()) * a,
                  from.width() + (to.width() - from.width()) * a, from.height() + (to.height() - from.height()) * a);
}

bool isVisible(const QRectF& rect) {
    return rect.width() > 0 && rect.height() > 0;
}

}  // namespace

RecordingCameraScene::Strength RecordingCameraScene::strongestScene(std::span<const RecordingCameraScene> scenes,
                                                                    double t, std::optional<Span> span) {
    return strongest(scenes, t, span, [](Look) { return true; });
}

double RecordingCameraScene::fullCameraAmount(std::span<const RecordingCameraScene> scenes, double t,
                                              std::optional<Span> span) {
    return strongest(scenes, t, span, [](Look look) { return look == Look::full; }).amount;
}

RecordingCameraScene::Strength RecordingCameraScene::framedScene(std::span<const RecordingCameraScene> scenes,
                                                                 double t, std::optional<Span> span) {
    return strongest(scenes, t, span, [](Look look) { return look != Look::full; });
}

void RecordingCameraScene::encode(json::ObjectWriter& out) const {
    out.set("id", id).set("start", start).set("end", end).set("look", look);
}

std::expected<RecordingCameraScene, json::DecodeError> RecordingCameraScene::decode(const json::ObjectReader& in) {
    RecordingCameraScene scene;
    scene.id = in.required<foundation::Uuid>("id");
    scene.start = in.required<double>("start");
    scene.end = in.required<double>("end");
    scene.look = in.value<Look>("look", Look::full);
    return in.finish(scene);
}

RecordingStudioLayout blendedTowardFullCamera(const RecordingStudioLayout& layout, bool spansCardAndBubble,
                                              double amount) {
    if (!(amount > 0.0001)) return layout;
    const double a = std::min(amount, 1.0);
    QRectF start;
    QRectF target;
    double startRadius = 0;
    if (isVisible(layout.bubbleRect)) {
        start = layout.bubbleRect;
        startRadius = layout.bubbleCornerRadius;
        target = spansCardAndBubble ? layout.cardRect.united(layout.bubbleRect) : layout.cardRect;
    } else {
        const QRectF& card = layout.cardRect;
        start = card.adjusted(0.4 * card.width(), 0.4 * card.height(), -0.4 * card.width(), -0.4 * card.height());
        startRadius = layout.cardCornerRadius;
        target = card;
    }
    RecordingStudioLayout result = layout;
    result.bubbleRect = mix(start, target, a);
    result.bubbleCornerRadius = startRadius + (layout.cardCornerRadius - startRadius) * a;
    return result;
}

RecordingStudioLayout blendedTowardCameraScene(const RecordingStudioLayout& layout, Look look, double amount) {
    if (look == Look::full || !(amount > 0.0001)) return layout;
    const double a = std::min(amount, 1.0);
    const double W = layout.canvasSize.width();
    const double H = layout.canvasSize.height();
    const double m = std::min(W, H);
    const bool visible = isVisible(layout.bubbleRect);
    const bool left = visible && layout.bubbleRect.center().x() < W / 2;
    const bool low = visible && layout.bubbleRect.center().y() < H / 2;

    QRectF target;
    if (look == Look::small) {
        const double d = 0.24 * m;
        const double margin = 0.045 * m;
        target = QRectF(left ? margin : W - margin - d, low ? margin : H - margin - d, d, d);
    } else {
        const double margin = 0.09 * m;
        const double d = std::min(0.5 * m, H - 0.09 * m);
        target = QRectF(left ? margin : W - margin - d, (H - d) / 2, d, d);
    }
    const double d = target.width();
    const QRectF start = visible ? layout.bubbleRect : target.adjusted(0.4 * d, 0.4 * d, -0.4 * d, -0.4 * d);
    const double startRadius = visible ? layout.bubbleCornerRadius : d / 2;

    RecordingStudioLayout result = layout;
    result.bubbleRect = mix(start, target, a);
    result.bubbleCornerRadius = startRadius + (d / 2 - startRadius) * a;
    return result;
}

}  // namespace studio
