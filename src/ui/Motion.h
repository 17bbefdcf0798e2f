#pragma once

#include <functional>
#include <optional>
#include <variant>

#include <QObject>
#include <QTimer>

#include "ui/DesignTokens.h"

namespace foundation {
class Clock;
}

namespace ui {

// A number that follows its target as a damped spring (stiffness and damping from the
// spring's response and damping fraction, unit mass), solved in closed form so that its path
// doesn't depend on the frame times. Stepped by its view's frame ticks while it moves; it
// settles exactly on the target. Preview cards and the notch move with it.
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

// A number that moves to each new target along the curve it is given (a spring or an eased
// curve), optionally after a delay: entrances, slides and fades whose curve depends on the
// direction. It starts from wherever it is when the target changes.
class MotionValue {
public:
    using Curve = std::variant<SpringCurve, EaseCurve>;

    explicit MotionValue(double value = 0) : m_spring(value), m_eased(value) {}

    // Heads for `target` along `curve`, starting `delay` seconds from now.
    void animateTo(double target, Curve curve, double delay = 0);
    void jumpTo(double value);
    // Advances by `seconds` (the delay first); true while it still moves or waits afterwards.
    bool step(double seconds);

    double value() const;
    double target() const { return m_spring.target(); }
    bool isMoving() const;

private:
    SpringValue m_spring;
    EasedValue m_eased;
    Curve m_curve = EaseCurve{};
    double m_delay = 0;
};

// The real clock that views' motion is timed on (tests step their values by hand instead).
const foundation::Clock& motionClock();
// Times the views made from now on by `clock` (a test's fake clock), or by the real clock again
// when null. `clock` must outlive those views. Main thread only.
void useMotionClock(const foundation::Clock* clock);

// The frame beat of a view's motion: while running it calls `advance` about 60 times a second
// with the seconds passed on `clock` since the last call, and stops by itself when `advance`
// returns false (nothing moves any more). Idle, it costs nothing.
class MotionTicker final : public QObject {
    Q_OBJECT

public:
    // `clock` must outlive the ticker.
    MotionTicker(const foundation::Clock& clock, std::function<bool(double seconds)> advance,
                 QObject* parent = nullptr);

    // Starts beating unless it already does; the first step counts from now.
    void start();
    void stop() { m_timer.stop(); }
    bool isActive() const { return m_timer.isActive(); }
    // One step at the clock's time (the timer's beat; tests call it directly).
    void tick();

private:
    const foundation::Clock& m_clock;
    std::function<bool(double)> m_advance;
    QTimer m_timer;
    double m_last = 0;
};

// A number-valued property of a view moved along a spring or an eased curve on the motion clock:
// the one way views animate a value. Each new value goes to `apply` (or to the Qt property of the
// target object) and to `valueChanged`; the view repaints or relayouts from it.
class MotionAnimation final : public QObject {
    Q_OBJECT

public:
    // Writes `property` (a number) of `target`, which owns the animation.
    MotionAnimation(QObject* target, const char* property);
    // Calls `apply` with each value, starting at `value`; owned by `parent`.
    MotionAnimation(std::function<void(double)> apply, double value, QObject* parent);

    // Heads for `target` along `curve` after `delay` seconds. Under reduce motion it takes
    // `reduced` instead (the short fade some views keep), or gets there at once without one.
    void animateTo(double target, MotionValue::Curve curve, double delay = 0);
    void animateTo(double target, MotionValue::Curve curve, bool reduceMotion,
                   std::optional<MotionValue::Curve> reduced = std::nullopt);
    // Puts the value at `value` at once, ending any movement.
    void jumpTo(double value);

    double value() const { return m_value.value(); }
    double target() const { return m_value.target(); }
    bool isMoving() const { return m_value.isMoving(); }
    // One frame at the motion clock's time (the ticker's beat; tests call it directly).
    void tick() { m_ticker.tick(); }

signals:
    void valueChanged(double value);
    // The value came to rest on its target after a movement.
    void finished();

private:
    void publish();

    std::function<void(double)> m_apply;
    MotionValue m_value;
    MotionTicker m_ticker;
};

}  // namespace ui
