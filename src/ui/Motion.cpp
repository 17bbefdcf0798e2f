#include "ui/Motion.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "foundation/Clock.h"

namespace ui {

namespace {

// Integration step: small enough for the stiffest spring in use to stay stable.
constexpr double kMaxStep = 1.0 / 240.0;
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
    const double response = std::max(spring.response, 0.01);
    const double stiffness = std::pow(2 * std::numbers::pi / response, 2);
    const double damping = 4 * std::numbers::pi * spring.dampingFraction / response;
    double remaining = std::max(seconds, 0.0);
    while (remaining > 0) {
        const double dt = std::min(remaining, kMaxStep);
        const double force = -stiffness * (m_value - m_target) - damping * m_velocity;
        m_velocity += force * dt;
        m_value += m_velocity * dt;
        remaining -= dt;
    }
    if (std::abs(m_value - m_target) < kRestDistance && std::abs(m_velocity) < kRestSpeed) {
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

}  // namespace ui
