#pragma once

#include <array>
#include <vector>

#include <QColor>
#include <QPointF>
#include <QSizeF>

#include "notch/NotchSurface.h"

namespace notch {

struct NotchGeometry;

// How the notch's container and its content look between collapsed (shrunk into the housing)
// and presented, for a surface on a screen.
namespace shell_style {

// The content's pose: presented, or hidden (faded, blurred, smaller about the top centre and a
// little higher). With reduce motion a hidden content only fades.
struct Pose {
    double opacity = 1;
    double blur = 0;
    double scale = 1;
    double offset = 0;
    bool operator==(const Pose&) const = default;
};
Pose contentPose(bool presented, bool reduceMotion);

// The housing, or 140 by 12 on a screen without one.
QSizeF referenceNotch(const NotchGeometry& geometry);
// The container's scale about its top centre: 1 by 1 when presented or with reduce motion,
// else shrunk to the reference housing (never above 1; a size of 1 point or less divides by 1).
QPointF collapseScale(QSizeF contentSize, const NotchGeometry& geometry, bool presented,
                      bool reduceMotion);
// The container's opacity: 1 presented; hidden, 0 with reduce motion, else 0 for sheets and,
// for the rest, 1 on a screen with a housing (it shrinks into the black housing) and 0 without.
double containerOpacity(const NotchSurface& surface, const NotchGeometry& geometry,
                        bool presented, bool reduceMotion);

// The two shadows under the container (black at `alpha`, blurred by `radius`, `dy` down).
struct Shadow {
    double alpha = 0;
    double radius = 0;
    double dy = 0;
    bool operator==(const Shadow&) const = default;
};
std::array<Shadow, 2> shadows(bool isSheet, bool presented);

// The container's fill, top to bottom.
struct GradientStop {
    double position = 0;
    QColor color;
    bool operator==(const GradientStop&) const = default;
};
std::vector<GradientStop> background(const NotchSurface& surface, const NotchGeometry& geometry,
                                     NotchSurface::Expansion expansion, double contentHeight);

// Motion of the presentation: drop-in and lift-out springs (response, damping), or with reduce
// motion ease durations.
inline constexpr double kDropInResponse = 0.44;
inline constexpr double kDropInDamping = 0.76;
inline constexpr double kLiftOutResponse = 0.3;
inline constexpr double kLiftOutDamping = 1.0;
inline constexpr double kReducedDropIn = 0.18;
inline constexpr double kReducedLiftOut = 0.16;
// The content's entrance: a spring after a short delay; its exit: a quick ease-out; with reduce
// motion an ease-in-out fade both ways.
inline constexpr double kContentResponse = 0.4;
inline constexpr double kContentDamping = 0.86;
inline constexpr double kContentDelay = 0.07;
inline constexpr double kContentExit = 0.12;
inline constexpr double kContentReduced = 0.16;
// One surface replacing another while shown: the container's size and the two contents'
// cross-fade follow this spring, or with reduce motion an ease-in-out.
inline constexpr double kSwitchResponse = 0.36;
inline constexpr double kSwitchDamping = 0.82;
inline constexpr double kSwitchReduced = 0.18;

}  // namespace shell_style
}  // namespace notch
