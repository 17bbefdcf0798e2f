#include "notch/NotchShellStyle.h"

#include <algorithm>

#include "notch/NotchGeometry.h"

namespace notch::shell_style {

Pose contentPose(bool presented, bool reduceMotion) {
    if (presented) return {1, 0, 1, 0};
    if (reduceMotion) return {0, 0, 1, 0};
    return {0, 6, 0.97, -6};
}

QSizeF referenceNotch(const NotchGeometry& geometry) {
    return geometry.hasHousing() ? geometry.notch : QSizeF(140, 12);
}

QPointF collapseScale(QSizeF contentSize, const NotchGeometry& geometry, bool presented,
                      bool reduceMotion) {
    if (presented || reduceMotion) return {1, 1};
    const QSizeF reference = referenceNotch(geometry);
    const auto divisor = [](double size) { return size > 1 ? size : 1.0; };
    return {std::min(reference.width() / divisor(contentSize.width()), 1.0),
            std::min(reference.height() / divisor(contentSize.height()), 1.0)};
}

double containerOpacity(const NotchSurface& surface, const NotchGeometry& geometry,
                        bool presented, bool reduceMotion) {
    if (presented) return 1;
    if (reduceMotion || surface.isSheet()) return 0;
    return geometry.hasHousing() ? 1 : 0;
}

std::array<Shadow, 2> shadows(bool isSheet, bool presented) {
    const Shadow first = isSheet ? Shadow{0.35, 4, 2} : Shadow{0.25, 2, 1};
    Shadow second = isSheet ? Shadow{0.38, 28, 14} : Shadow{0.22, 10, 4};
    if (!presented) second.alpha = 0;
    return {first, second};
}

std::vector<GradientStop> background(const NotchSurface& surface, const NotchGeometry& geometry,
                                     NotchSurface::Expansion expansion, double contentHeight) {
    const QColor black(0, 0, 0);
    if (surface.isSheet()) return {{0, black}, {1, black}};
    if (surface.kind() == NotchSurface::Case::recording && expansion.recordingPill) {
        const QColor grey = QColor::fromRgbF(0.105f, 0.105f, 0.115f);
        const double d = contentHeight > 1 ? contentHeight : 1;
        const double t = geometry.hasHousing() ? geometry.notch.height() : 30;
        const double s = std::min(t / d, 0.9);
        return {{0, black}, {s, black}, {std::min(s + 40 / d, 1.0), grey}, {1, grey}};
    }
    return {{0, black}, {0.5, black}, {1, QColor::fromRgbF(0.05f, 0.055f, 0.075f)}};
}

}  // namespace notch::shell_style
