#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <optional>
#include <string>
#include <vector>

#include "recorder/PointerCaptureFile.h"
#include "studio/document/CursorStyle.h"

namespace recorder {

// One caption as drawn at a moment: the modifiers and key of a recorded keystroke, with how
// far it has popped in or faded out.
struct KeystrokeCaptionFrame {
    std::vector<std::string> modifiers;
    std::string key;
    double opacity = 1;  // 0 ... 1
    double scale = 1;    // 0.92 ... 1
    bool operator==(const KeystrokeCaptionFrame&) const = default;
};

// When the keystroke captions of a recording show: one at a time, popping in over 0.16 s,
// holding 1.1 s and fading out over 0.3 s, or replaced at once by the next key. A plain value.
class KeystrokeCaptionTimeline {
public:
    static constexpr double kPopIn = 0.16;
    static constexpr double kHold = 1.1;
    static constexpr double kFadeOut = 0.3;
    static constexpr double kLife = kPopIn + kHold + kFadeOut;

    KeystrokeCaptionTimeline() = default;  // no captions
    // Keeps the events with a finite time and a key, in time order (equal times keep theirs).
    explicit KeystrokeCaptionTimeline(std::vector<RecordingKeystrokeEvent> events);

    // The caption showing at `time`, if any.
    std::optional<KeystrokeCaptionFrame> frame(double time) const;
    const std::vector<RecordingKeystrokeEvent>& events() const { return m_events; }

private:
    std::vector<RecordingKeystrokeEvent> m_events;
};

// Where a caption box of `size` sits in `card` (y down) for a placement, `margin` in from the
// card's edges.
QPointF captionOrigin(studio::RecordingKeystrokePlacement placement, QSizeF size, const QRectF& card,
                      double margin);

// A value and its rate of change, advanced by the viewport timeline's springs.
struct DampedSpring {
    double position = 0;
    double velocity = 0;
    bool operator==(const DampedSpring&) const = default;
};

}  // namespace recorder
