#pragma once

#include <QPointF>
#include <QSizeF>
#include <string>

#include "annotation/editor/look/AnnotationBackgroundSettings.h"

// The numbers behind the tilt panel's sliders and move pad, apart from any widget.
namespace annotation {

// Slider read-outs. The value is rounded to a whole number (halves away from zero) before its
// sign is read; a value that is not finite reads as 0, one beyond ±1e9 is held there.
std::string turnText(double sliderValue);  // "0°", "L 24°", "R 3°"
std::string leanText(double sliderValue);  // "0°", "Fwd 18°", "Back 26°"
std::string rollText(double sliderValue);  // "-13°", "0°", "12°"

// The card is centred while both pans lie strictly within 0.0005 of 0.
bool isPanCentered(const AnnotationCameraSettings& camera);

// The move pad: shifts of up to ±0.35 on each axis over the whole pad.
inline constexpr double kMovePadTravel = 0.35;
inline constexpr double kMovePadDeadZone = 0.015;
// The knob's centre in a pad of `size`, the pan clamped to the travel first.
QPointF movePadKnobCenter(QPointF pan, QSizeF size);
// The shift a drag at `location` asks for; components inside the dead zone become 0.
QPointF movePadShift(QPointF location, QSizeF size);

}  // namespace annotation
