#pragma once

#include "ui/DesignTokens.h"

namespace ui {

// A number that follows its target as a damped spring (stiffness and damping from the
// spring's response and damping fraction, unit mass). Stepped by its view's frame ticks while
// it moves; it settles exactly on the target. Preview cards and the notch move with it.
class SpringValue {
public:
    explicit SpringValue(double value = 0) : m_value(value), m_target(value) {}

    void setTarget(double target) { m_target = target; }
    // Puts the value at `value` at rest, without a movement.
    void jumpTo(double value);
    // Advances by `seconds`; true while it still moves afterwards.
    bool step(double seconds, const SpringCurve& spring);

    double value() const { return m_value; }
    double target() const { return m_target; }
    bool isMoving() const { return m_value != m_target || m_velocity != 0; }

private:
    double m_value;
    double m_target;
    double m_velocity = 0;
};

// A number that moves to its target along an eased curve of fixed length (hover states,
// fades), starting from wherever it is when the target changes.
class EasedValue {
public:
    explicit EasedValue(double value = 0) : m_value(value), m_from(value), m_target(value) {}

    void setTarget(double target);
    void jumpTo(double value);
    // Advances by `seconds`; true while it still moves afterwards.
    bool step(double seconds, const EaseCurve& curve);

    double value() const { return m_value; }
    double target() const { return m_target; }
    bool isMoving() const { return m_value != m_target; }

private:
    double m_value;
    double m_from;
    double m_target;
    double m_elapsed = 0;
};

}  // namespace ui
