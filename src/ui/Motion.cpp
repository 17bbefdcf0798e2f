#include "ui/Motion.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <QByteArray>
#include <QVariant>

#include "foundation/Clock.h"

namespace ui {

namespace {

// Closer than this (in points, scale or opacity units) and slower than this per second, a
// value is at rest.
constexpr double kRestDistance = 0.001;
constexpr double kRestSpeed = 0.01;

}  // namespace

void SpringValue::jumpTo(double value) {
    m_value = value;
    m_target = value;
    m_velocity = 0;
}

bool SpringValue::step(double seconds, const SpringCurve& spring) {
    if (!isMoving()) return false;
    // The damped oscillator solved in closed form, so the path is the same whatever the frame
    // times: x'' = -ω₀² x - 2ζω₀ x', x the distance from the target.
    const double response = std::max(spring.response, 0.01);
    const double omega = 2 * std::numbers::pi / response;
    const double zeta = std::max(spring.dampingFraction, 0.0);
    const double t = std::max(seconds, 0.0);
    const double x0 = m_value - m_target;
    const double v0 = m_velocity;
    double x = 0;
    double v = 0;
    if (std::abs(zeta - 1) < 1e-6) {
        const double b = v0 + omega * x0;
        const double decay = std::exp(-omega * t);
        x = decay * (x0 + b * t);
        v = decay * (v0 - omega * b * t);
    } else if (zeta < 1) {
        const double a = zeta * omega;
        const double wd = omega * std::sqrt(1 - zeta * zeta);
        const double b = (v0 + a * x0) / wd;
        const double decay = std::exp(-a * t);
        const double c = std::cos(wd * t);
        const double s = std::sin(wd * t);
        x = decay * (x0 * c + b * s);
        v = decay * (v0 * c - (a * b + x0 * wd) * s);
    } else {
        const double root = omega * std::sqrt(zeta * zeta - 1);
        const double r1 = -zeta * omega + root;
        const double r2 = -zeta * omega - root;
        const double c2 = (v0 - r1 * x0) / (r2 - r1);
        const double c1 = x0 - c2;
        x = c1 * std::exp(r1 * t) + c2 * std::exp(r2 * t);
        v = c1 * r1 * std::exp(r1 * t) + c2 * r2 * std::exp(r2 * t);
    }
    m_value = m_target + x;
    m_velocity = v;
    if (std::abs(x) < kRestDistance && std::abs(v) < kRestSpeed) {
        m_value = m_target;
        m_velocity = 0;
    }
    return isMoving();
}

void EasedValue::setTarget(double target) {
    if (target == m_target) return;
    m_from = m_value;
    m_target = target;
    m_elapsed = 0;
}

void EasedValue::jumpTo(double value) {
    m_value = value;
    m_from = value;
    m_target = value;
    m_elapsed = 0;
}

bool EasedValue::step(double seconds, const EaseCurve& curve) {
    if (!isMoving()) return false;
    m_elapsed += std::max(seconds, 0.0);
    const double progress = curve.duration > 0 ? std::min(1.0, m_elapsed / curve.duration) : 1.0;
    m_value = progress >= 1.0
                  ? m_target
                  : m_from + (m_target - m_from) * curve.easing().valueForProgress(progress);
    return isMoving();
}

void MotionValue::animateTo(double target, Curve curve, double delay) {
    const double from = value();
    m_curve = curve;
    m_delay = std::max(delay, 0.0);
    m_spring.jumpTo(from);
    m_eased.jumpTo(from);
    m_spring.setTarget(target);
    m_eased.setTarget(target);
}

void MotionValue::jumpTo(double value) {
    m_delay = 0;
    m_spring.jumpTo(value);
    m_eased.jumpTo(value);
}

double MotionValue::value() const {
    return std::holds_alternative<SpringCurve>(m_curve) ? m_spring.value() : m_eased.value();
}

bool MotionValue::isMoving() const {
    if (m_delay > 0) return true;
    return std::holds_alternative<SpringCurve>(m_curve) ? m_spring.isMoving() : m_eased.isMoving();
}

bool MotionValue::step(double seconds) {
    seconds = std::max(seconds, 0.0);
    if (m_delay > 0) {
        const double waited = std::min(seconds, m_delay);
        m_delay -= waited;
        seconds -= waited;
        if (m_delay > 0) return true;
    }
    if (const auto* spring = std::get_if<SpringCurve>(&m_curve)) m_spring.step(seconds, *spring);
    else m_eased.step(seconds, std::get<EaseCurve>(m_curve));
    return isMoving();
}

namespace {
const foundation::Clock* g_motionClockInUse = nullptr;  // main thread only
}  // namespace

const foundation::Clock& motionClock() {
    static const foundation::SystemClock clock;
    return g_motionClockInUse ? *g_motionClockInUse : clock;
}

void useMotionClock(const foundation::Clock* clock) { g_motionClockInUse = clock; }

MotionTicker::MotionTicker(const foundation::Clock& clock, std::function<bool(double)> advance,
                           QObject* parent)
    : QObject(parent), m_clock(clock), m_advance(std::move(advance)) {
    m_timer.setInterval(16);
    connect(&m_timer, &QTimer::timeout, this, &MotionTicker::tick);
}

void MotionTicker::start() {
    if (m_timer.isActive()) return;
    m_last = m_clock.uptime();
    m_timer.start();
}

void MotionTicker::tick() {
    const double now = m_clock.uptime();
    const double seconds = std::max(now - m_last, 0.0);
    m_last = now;
    if (!m_advance(seconds)) m_timer.stop();
}

MotionAnimation::MotionAnimation(QObject* target, const char* property)
    : MotionAnimation(
          [target, name = QByteArray(property)](double value) { target->setProperty(name.constData(), value); },
          target->property(property).toDouble(), target) {}

MotionAnimation::MotionAnimation(std::function<void(double)> apply, double value, QObject* parent)
    : QObject(parent),
      m_apply(std::move(apply)),
      m_value(value),
      m_ticker(motionClock(),
               [this](double seconds) {
                   const bool moving = m_value.step(seconds);
                   publish();
                   if (!moving) emit finished();
                   return moving;
               },
               this) {}

void MotionAnimation::animateTo(double target, MotionValue::Curve curve, double delay) {
    if (target == m_value.target() && m_value.isMoving()) return;
    if (target == m_value.value() && !m_value.isMoving()) return;
    m_value.animateTo(target, curve, delay);
    m_ticker.start();
}

void MotionAnimation::animateTo(double target, MotionValue::Curve curve, bool reduceMotion,
                                std::optional<MotionValue::Curve> reduced) {
    if (!reduceMotion) animateTo(target, curve);
    else if (reduced) animateTo(target, *reduced);
    else jumpTo(target);
}

void MotionAnimation::jumpTo(double value) {
    const bool changed = value != m_value.value();
    m_ticker.stop();
    m_value.jumpTo(value);
    if (changed) publish();
}

void MotionAnimation::publish() {
    if (m_apply) m_apply(m_value.value());
    emit valueChanged(m_value.value());
}

}  // namespace ui
