#include "ui/Motion.h"

#include <algorithm>
#include <cmath>
#include <numbers>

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

}  // namespace ui
