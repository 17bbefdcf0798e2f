#pragma once

#include <QImage>
#include <QRectF>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace capture {

// The record setup step of the capture bar: before a recording starts, the camera shows as a
// round bubble inside the selection and the microphone feeds the level meter. The previews
// themselves belong to the screen recorder; the overlay drives them through these hooks,
// which the app wires. An unset hook means the service is not available: the step still opens
// and closes, it only shows no preview.

// The step reads the chosen devices from the settings (settings::recordingCameraDevice and
// settings::recordingMicrophoneDevice); the device menus write them.

// Where the camera bubble sits: a square in global logical coordinates on one display.
struct CameraPlacement {
    std::uint32_t displayID = 0;
    QRectF frame;

    bool operator==(const CameraPlacement&) const = default;
};

enum class MediaKind { camera, microphone };

// A camera or microphone that can be recorded: its stable identifier (what the settings
// store) and its name as the system gives it (plain text, never markup).
struct CaptureDevice {
    std::string uniqueID;
    std::string localizedName;

    bool operator==(const CaptureDevice&) const = default;
};

// What the microphone meter makes of the sound so far.
enum class MeterHealth { waiting, silent, hearing, crackling };

// The microphone's level to draw (0 to 1, already decayed) and the moment it is drawn for,
// in seconds of a monotonic clock (the bars shimmer with it).
struct MeterSample {
    float level = 0;
    double time = 0;
};

struct RecordingPreviews {
    // Shows the live camera of `deviceID` on the display (at the last placement, if any).
    std::function<void(const std::string& deviceID, std::optional<std::uint32_t> displayID)>
        startCameraPreview;
    std::function<void()> stopCameraPreview;
    // The running camera preview's newest picture; null while none came or none runs.
    std::function<QImage()> latestCameraFrame;
    // Nothing clears the placement.
    std::function<void(std::optional<CameraPlacement>)> updateCameraPlacement;
    // Starts (or restarts) the level preview of a microphone; nothing or an empty ID stops it.
    std::function<void(const std::optional<std::string>& deviceID)> startMicrophonePreview;
    std::function<void()> stopMicrophonePreview;
    // Whether the medium may be used without asking. Unset: yes (X11 asks nobody).
    std::function<bool(MediaKind)> isAccessAuthorized;
    // Asks the user for access and reports the answer; called only when not authorised.
    std::function<void(MediaKind, std::function<void(bool granted)>)> requestAccess;
    // The devices of a kind, in the order the system finds them. Unset: none.
    std::function<std::vector<CaptureDevice>(MediaKind)> availableDevices;
    // The verdict of the microphone preview's meter. Unset: waiting.
    std::function<MeterHealth()> microphoneHealth;
    // The microphone preview's level now. Unset: the bars stay still.
    std::function<MeterSample()> microphoneLevel;
    // Whether keystrokes can be recorded. Unset: yes (X11 asks nobody).
    std::function<bool()> mayRecordKeys;
    // Asks for keystroke access and leads the user to grant it. Unset: nothing to ask.
    std::function<void()> requestKeysAccess;
};

// Camera bubble constants, in display-local points.
inline constexpr double kBubbleShare = 0.34;  // of the selection's shorter side
inline constexpr double kBubbleMinimum = 64;
inline constexpr double kBubbleMaximum = 200;
inline constexpr double kBubbleFit = 1.5;  // each side of the selection holds this many bubbles
inline constexpr double kBubbleMargin = 8;

// The bubble inside a selection (display-local), towards its bottom right; nothing when the
// selection is too small to hold it (under 96 pt on a side).
std::optional<QRectF> cameraBubbleRect(const QRectF& selection);

}  // namespace capture
