#include "notch/NotchRecordingPill.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "notch/NotchGeometry.h"
#include "settings/Settings.h"
#include "shortcuts/HotkeyShortcut.h"

namespace notch::recording_pill {

namespace {

constexpr double kHousingInset = 20;
constexpr double kPlainInset = 16;
constexpr double kPlainGap = 8;
constexpr double kPlainHeight = 30;

constexpr std::array<double, kMeterBars> kBarWeights{0.55, 0.8, 1.0, 0.8, 0.55};
constexpr double kShimmer = 0.12;

constexpr double kPulseGrow = 1.3;
constexpr std::int64_t kRetakeKeyCode = 18;  // the "1" key

std::string joinedShortcut(const shortcuts::HotkeyShortcut& shortcut) {
    return shortcut.displayString();
}

}  // namespace

RowMetrics rowMetrics(const NotchGeometry& geometry) {
    if (!geometry.hasHousing()) return {kPlainHeight, kPlainInset, kPlainGap};
    return {geometry.notch.height(), kHousingInset, geometry.notch.width()};
}

bool isStarting(NotchRecordingState state) {
    return state == NotchRecordingState::idle || state == NotchRecordingState::starting;
}

bool controlsLocked(NotchRecordingState state) {
    return isStarting(state) || state == NotchRecordingState::finishing;
}

std::string elapsedText(double seconds) {
    const double floored = std::isfinite(seconds) ? std::floor(seconds) : 0.0;
    // Beyond any real recording, but keeps the conversion defined.
    const long long s = static_cast<long long>(std::clamp(floored, -1.0, 1e12));
    char text[32];
    if (s > 3599) {
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", s / 3600, s / 60 % 60, s % 60);
    } else {
        const long long m = std::max(s, 0LL);
        std::snprintf(text, sizeof text, "%lld:%02lld", m / 60, m % 60);
    }
    return text;
}

std::string accessibilitySummary(NotchRecordingState state, NotchRecordingPurpose purpose,
                                 double elapsedSeconds) {
    const bool gif = purpose == NotchRecordingPurpose::gif;
    if (isStarting(state)) return "Starting the recording";
    if (state == NotchRecordingState::paused)
        return std::string(gif ? "GIF" : "Recording") + " paused at " + elapsedText(elapsedSeconds);
    return std::string(gif ? "Recording a GIF" : "Recording") + ", " + elapsedText(elapsedSeconds) +
           " elapsed";
}

Inputs readInputs(const platform::Defaults& defaults) {
    Inputs inputs;
    const auto microphone = settings::read(defaults, settings::recordingMicrophoneDevice);
    const auto camera = settings::read(defaults, settings::recordingCameraDevice);
    inputs.microphone = microphone && !microphone->empty();
    inputs.camera = camera && !camera->empty();
    inputs.systemSound = settings::read(defaults, settings::recordingSystemAudio);
    if (inputs.microphone) inputs.microphoneID = *microphone;
    return inputs;
}

std::string microphoneTooltip(const std::string& deviceName) {
    return "Microphone: " + (deviceName.empty() ? std::string("Microphone") : deviceName);
}

// The capture shortcut is what stops a recording, so the tip names the one the user has set.
std::string stopTooltip(const platform::Defaults& defaults) {
    return "Stop and open the recording  " +
           joinedShortcut(shortcuts::HotkeyShortcut::storedCaptureShortcut(defaults));
}

std::string retakeTooltip() {
    using Modifiers = shortcuts::HotkeyShortcut::Modifiers;
    const shortcuts::HotkeyShortcut retake{{Modifiers::option | Modifiers::shift}, kRetakeKeyCode};
    return "Retake: throw this take away and start again  " + joinedShortcut(retake);
}

std::array<double, kMeterBars> meterBarHeights(float level, double t) {
    std::array<double, kMeterBars> heights{};
    for (int i = 0; i < kMeterBars; ++i) {
        const double s = std::sin(t * (2.3 * i + 9) + i);
        const double h = std::clamp(level * kBarWeights[i] + kShimmer * s * level, 0.0, 1.0);
        heights[i] = kMeterBarMinimum + kMeterBarRange * h;
    }
    return heights;
}

std::array<SpinnerDot, 3> spinnerDots(double t) {
    std::array<SpinnerDot, 3> dots;
    const double phase = 2.2 * t;
    for (int i = 0; i < 3; ++i) {
        const double p = (std::sin(std::numbers::pi * phase - 0.9 * i) + 1) * 0.5;
        dots[i] = {0.3 + 0.7 * p, 0.8 + 0.3 * p};
    }
    return dots;
}

PulseRing pulseRing(double t) {
    double local = std::fmod(t, kPulsePeriod);
    if (local < 0) local += kPulsePeriod;
    if (local >= kPulseGrow) {
        // The 0.01 s linear return to the start.
        const double back = (local - kPulseGrow) / (kPulsePeriod - kPulseGrow);
        return {2.4 + (1 - 2.4) * back, 0.55 * back};
    }
    const double x = local / kPulseGrow;
    const double eased = 1 - (1 - x) * (1 - x);  // ease-out
    return {1 + 1.4 * eased, 0.55 * (1 - eased)};
}

DiscardArming::DiscardArming(foundation::Scheduler& scheduler, std::function<void()> onChange)
    : m_scheduler(scheduler), m_onChange(std::move(onChange)) {}

DiscardArming::~DiscardArming() { m_reset.cancel(); }

void DiscardArming::arm() {
    m_reset.cancel();
    setArmed(true);
    m_reset = m_scheduler.schedule(kArmedSeconds, [this] { setArmed(false); });
}

bool DiscardArming::confirm() {
    const bool wasArmed = m_armed;
    m_reset.cancel();
    setArmed(false);
    return wasArmed;
}

void DiscardArming::setArmed(bool armed) {
    if (armed == m_armed) return;
    m_armed = armed;
    if (m_onChange) m_onChange();
}

}  // namespace notch::recording_pill
