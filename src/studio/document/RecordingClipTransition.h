#pragma once

#include <array>
#include <expected>

#include "foundation/JsonCoding.h"
#include "foundation/Uuid.h"

namespace studio {

// The transition a clip segment plays into the next one. It is stored on the outgoing segment.
struct RecordingClipTransition {
    enum class Kind { crossfade, fadeToBlack };
    static constexpr std::array allKinds{Kind::crossfade, Kind::fadeToBlack};

    Kind kind = Kind::crossfade;
    double duration = 0.4;  // requested length, seconds of editor time

    bool operator==(const RecordingClipTransition&) const = default;

    // An unknown kind reads as a crossfade; the duration reads held to 0.2 ... 1.0 (0.4 when
    // absent). A value of the wrong type fails.
    void encode(foundation::json::ObjectWriter& out) const;
    static std::expected<RecordingClipTransition, foundation::json::DecodeError> decode(
        const foundation::json::ObjectReader& in);
};

// A transition resolved against its two neighbours: where and how long it really plays. A
// crossfade spans cut ... cut + duration, a fade to black cut - duration/2 ... cut + duration/2.
struct RecordingClipTransitionWindow {
    RecordingClipTransition::Kind kind = RecordingClipTransition::Kind::crossfade;
    double cut = 0;       // editor end of the outgoing segment
    double duration = 0;  // effective duration, above 1/120 s
    foundation::Uuid outgoingID;
    foundation::Uuid incomingID;
    double outgoingSourceEnd = 0;

    bool operator==(const RecordingClipTransitionWindow&) const = default;

    bool spans(double editorTime) const;
    // Opacity of the outgoing picture over the incoming one: 1 at the cut, 0 at the end.
    double crossfadeOutgoingWeight(double editorTime) const;
    // Opacity of black over the frame: 1 exactly at the cut, 0 at both ends of the span.
    double blackness(double editorTime) const;
};

// A linear gain ramp on the recording's own sound, in editor time.
struct RecordingTransitionAudioRamp {
    double start = 0;
    double end = 0;
    float from = 1;
    float to = 1;

    bool operator==(const RecordingTransitionAudioRamp&) const = default;
};

}  // namespace studio

template <>
struct foundation::json::EnumNames<studio::RecordingClipTransition::Kind> {
    static constexpr std::array cases{
        std::pair{studio::RecordingClipTransition::Kind::crossfade, "crossfade"},
        std::pair{studio::RecordingClipTransition::Kind::fadeToBlack, "fadeToBlack"}};
};
