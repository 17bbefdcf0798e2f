#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "foundation/JsonCoding.h"

namespace recorder {

// What the pointer and keyboard did during a recording, "input.json". Times are seconds from
// the start of the screen movie with paused spans removed; positions are fractions of the
// recorded frame. Lenient at the top level (a missing key takes its default) and strict below
// it: one element that fails to decode loses the whole file.

struct PointerTravelSample {
    enum class PointerTravelKind { move, drag };

    double time = 0;
    double x = 0;
    double y = 0;
    PointerTravelKind kind = PointerTravelKind::move;
    std::optional<std::string> artworkID;

    bool operator==(const PointerTravelSample&) const = default;
    void encode(foundation::json::ObjectWriter& out) const;
    static std::expected<PointerTravelSample, foundation::json::DecodeError> decode(
        const foundation::json::ObjectReader& in);
};

struct PointerPressEvent {
    enum class PressPhase { down, up };

    double time = 0;
    double x = 0;
    double y = 0;
    std::int64_t button = 0;  // 0 the primary button, 1 the secondary, higher the others
    PressPhase phase = PressPhase::down;
    std::optional<std::string> artworkID;
    // True when the press went to one of the program's own windows (the recording controls, a
    // notice); absent otherwise, so files without it read as before.
    std::optional<bool> onOwnWindow;

    bool operator==(const PointerPressEvent&) const = default;
    void encode(foundation::json::ObjectWriter& out) const;
    static std::expected<PointerPressEvent, foundation::json::DecodeError> decode(
        const foundation::json::ObjectReader& in);
};

struct RecordingKeystrokeEvent {
    double time = 0;
    std::vector<std::string> modifiers;
    std::string key;

    bool operator==(const RecordingKeystrokeEvent&) const = default;
    void encode(foundation::json::ObjectWriter& out) const;
    static std::expected<RecordingKeystrokeEvent, foundation::json::DecodeError> decode(
        const foundation::json::ObjectReader& in);
};

// A cursor image that samples and presses refer to by artworkID.
struct PointerArtwork {
    struct Point {
        double x = 0;
        double y = 0;
        bool operator==(const Point&) const = default;
        void encode(foundation::json::ObjectWriter& out) const;
        static std::expected<Point, foundation::json::DecodeError> decode(const foundation::json::ObjectReader& in);
    };
    struct Size {
        double width = 0;
        double height = 0;
        bool operator==(const Size&) const = default;
        void encode(foundation::json::ObjectWriter& out) const;
        static std::expected<Size, foundation::json::DecodeError> decode(const foundation::json::ObjectReader& in);
    };

    std::string artworkID;
    foundation::Data imageData;  // PNG
    Point anchorPoint;           // the hot spot, in the image
    Size referenceSize;          // the size anchorPoint refers to

    bool operator==(const PointerArtwork&) const = default;
    void encode(foundation::json::ObjectWriter& out) const;
    static std::expected<PointerArtwork, foundation::json::DecodeError> decode(
        const foundation::json::ObjectReader& in);
};

struct PointerCaptureFile {
    std::int64_t formatVersion = 1;
    std::vector<PointerTravelSample> travel;
    std::vector<PointerPressEvent> presses;
    std::vector<RecordingKeystrokeEvent> keystrokes;
    // Kept in memory only: never written, always absent after a read.
    std::optional<std::vector<double>> keyPresses;
    std::vector<PointerArtwork> artwork;
    // The content was already cleaned by the pointer stream, which then uses it unchanged.
    bool isSanitized = false;

    bool operator==(const PointerCaptureFile&) const = default;
    void encode(foundation::json::ObjectWriter& out) const;
    static std::expected<PointerCaptureFile, foundation::json::DecodeError> decode(
        const foundation::json::ObjectReader& in);
};

}  // namespace recorder

template <>
struct foundation::json::EnumNames<recorder::PointerTravelSample::PointerTravelKind> {
    using Kind = recorder::PointerTravelSample::PointerTravelKind;
    static constexpr std::array cases{std::pair{Kind::move, "move"}, std::pair{Kind::drag, "drag"}};
};

template <>
struct foundation::json::EnumNames<recorder::PointerPressEvent::PressPhase> {
    using Phase = recorder::PointerPressEvent::PressPhase;
    static constexpr std::array cases{std::pair{Phase::down, "down"}, std::pair{Phase::up, "up"}};
};
