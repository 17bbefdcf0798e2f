#pragma once

#include <array>
#include <functional>
#include <string>

#include "foundation/Clock.h"
#include "notch/NotchRecordingLink.h"

namespace platform {
class Defaults;
}

namespace notch {

struct NotchGeometry;

// The rules of the recording pill that hold without a view: its row measurements, texts,
// input badges, the meter's bars, the spinner's dots, the recording dot's pulse and the
// two-click discard.
namespace recording_pill {

// The compact row: its height, its side insets and the least gap between the state group and
// the trailing group (the housing sits in the gap).
struct RowMetrics {
    double height = 30;
    double inset = 16;
    double minimumGap = 8;
    bool operator==(const RowMetrics&) const = default;
};
RowMetrics rowMetrics(const NotchGeometry& geometry);
// The compact Stop button's frame, each way: the 24-point circle and room to grow on hover. It
// ends the compact row's trailing group, at the row's inset from the pill's right edge.
inline constexpr double kCompactStopSize = 28;

// The drawer under the compact row.
inline constexpr double kDrawerHeight = 54;
inline constexpr double kDrawerInset = 24;
inline constexpr double kDrawerTopInset = 8;
// How far above its place the drawer starts when it slides in.
inline constexpr double kDrawerRise = 6;

// A pill shown before the recording runs reads as starting.
bool isStarting(NotchRecordingState state);
// While starting or finishing, Stop, Retake, Discard and Pause are disabled.
bool controlsLocked(NotchRecordingState state);

// "0:05", "59:59", "1:00:00"; a negative time reads "0:00".
std::string elapsedText(double seconds);
// What a screen reader says of the compact row: "Starting the recording", "Recording, 1:05
// elapsed", "Recording a GIF, 0:05 elapsed", "GIF paused at 0:05".
std::string accessibilitySummary(NotchRecordingState state, NotchRecordingPurpose purpose,
                                 double elapsedSeconds);

// The inputs the recording uses, as the settings hold them now.
struct Inputs {
    bool microphone = false;
    bool camera = false;
    bool systemSound = true;
    std::string microphoneID;

    bool any() const { return microphone || camera || systemSound; }
};
Inputs readInputs(const platform::Defaults& defaults);
// "Microphone: " and the device's name, "Microphone" when the catalogue has no name for it.
std::string microphoneTooltip(const std::string& deviceName);
// The desktop has no video-effects panel to open from the badge, so it only says the camera is on.
inline constexpr const char* kCameraTooltip = "Camera on";
inline constexpr const char* kSystemSoundTooltip = "Recording the system sound";

// Tooltips that end with a shortcut: two spaces, then its tokens joined with "+".
std::string stopTooltip(const platform::Defaults& defaults);
std::string retakeTooltip();

// Microphone meter: five bars, 3 to 14 points tall. `level` is the meter's decayed level
// (0 while not live), `t` the frame's time in seconds.
inline constexpr int kMeterBars = 5;
inline constexpr double kMeterBarMinimum = 3;
inline constexpr double kMeterBarRange = 11;
std::array<double, kMeterBars> meterBarHeights(float level, double t);

// The starting spinner's three dots at time `t`.
struct SpinnerDot {
    double opacity = 1;
    double scale = 1;
};
std::array<SpinnerDot, 3> spinnerDots(double t);

// The recording dot's pulse ring `t` seconds into its cycle: it swells to 2.4 times the dot
// and fades out over 1.3 s (ease-out), then snaps back.
struct PulseRing {
    double scale = 1;
    double opacity = 0.55;
};
PulseRing pulseRing(double t);
inline constexpr double kPulsePeriod = 1.31;

// Discard takes two clicks: the first arms it for 3 seconds, a second within them confirms.
class DiscardArming {
public:
    static constexpr double kArmedSeconds = 3.0;

    // `onChange` runs whenever isArmed() changes. The scheduler must outlive this.
    DiscardArming(foundation::Scheduler& scheduler, std::function<void()> onChange);
    ~DiscardArming();
    DiscardArming(const DiscardArming&) = delete;
    DiscardArming& operator=(const DiscardArming&) = delete;

    bool isArmed() const { return m_armed; }
    // The first click: armed until the 3 seconds run out.
    void arm();
    // The second click: disarms and returns true when it was armed (the caller discards).
    bool confirm();

private:
    void setArmed(bool armed);

    foundation::Scheduler& m_scheduler;
    std::function<void()> m_onChange;
    foundation::ScheduledTask m_reset;
    bool m_armed = false;
};

}  // namespace recording_pill
}  // namespace notch
