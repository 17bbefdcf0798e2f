#pragma once

#include <array>
#include <expected>
#include <string>
#include <utility>
#include <vector>

#include "annotation/editor/look/TiltPreset.h"
#include "foundation/JsonCoding.h"
#include "foundation/Uuid.h"
#include "studio/document/KeptRecord.h"

// One zoom on a recording's timeline, as the Studio, its files and the renderer exchange it.
namespace studio::zoom {

enum class ZoomStyle { smooth, snappy, drift, cut };
enum class ZoomAnchorMode { pointerAnchor, smartAnchor, pinnedAnchor };
// The named card tilts, shared with the screenshot editor; stored by their case names.
using TiltPreset = annotation::TiltPreset;

struct Point {
    double x = 0.5;
    double y = 0.5;
    bool operator==(const Point&) const = default;
};

// NaN or infinite → 0.5, ≤ 0 → 0, > 1 → 1.
double unitClamp(double value);

// Times are seconds on the recording's own (source) time line; points are fractions of the
// recorded frame.
struct ZoomCue {
    foundation::Uuid id = foundation::Uuid::make();
    double start = 0;
    double end = 0;
    double zoom = 2.0;  // below 1 acts as 1
    ZoomAnchorMode anchorMode = ZoomAnchorMode::pointerAnchor;
    Point pinnedPoint;
    double boundsBias = 0.25;
    bool isEnabled = true;
    bool isImplicit = false;
    bool skipsEasing = false;
    ZoomStyle style = ZoomStyle::smooth;
    TiltPreset angle = TiltPreset::flat;

    // Plain floating-point equality: a cue holding NaN is not equal to itself.
    bool operator==(const ZoomCue&) const = default;

    // No look-ahead, easing or bridging.
    bool jumps() const { return skipsEasing || style == ZoomStyle::cut; }

    // Lenient: unknown case names fall back to defaults, points and bias are unit-clamped (also
    // on writing, the cue itself keeps its values); "angle" is left out when flat.
    void encode(foundation::json::ObjectWriter& out) const;
    static std::expected<ZoomCue, foundation::json::DecodeError> decode(const foundation::json::ObjectReader& in);

    // The edit document keeps cues as it read them; `path` notes what of one can't be read.
    static std::expected<ZoomCue, foundation::json::DecodeError> fromKept(
        const studio::ZoomCue& kept, const foundation::json::Path& path = foundation::json::ObjectReader::rootPath());
    studio::ZoomCue kept() const;
};

// Cues of an edit document; one that fails to read fails the list.
std::expected<std::vector<ZoomCue>, foundation::json::DecodeError> cuesFromKept(
    const std::vector<studio::ZoomCue>& kept);
std::vector<studio::ZoomCue> keptCues(const std::vector<ZoomCue>& cues);

// "starting-zooms.json" of a session folder: an array of cues. Read only.
std::expected<std::vector<ZoomCue>, foundation::json::DecodeError> readStartingZooms(std::string_view bytes);

}  // namespace studio::zoom

template <>
struct foundation::json::EnumNames<studio::zoom::ZoomStyle> {
    using S = studio::zoom::ZoomStyle;
    static constexpr std::array cases{std::pair{S::smooth, "smooth"}, std::pair{S::snappy, "snappy"},
                                      std::pair{S::drift, "drift"}, std::pair{S::cut, "cut"}};
};

template <>
struct foundation::json::EnumNames<studio::zoom::ZoomAnchorMode> {
    using M = studio::zoom::ZoomAnchorMode;
    static constexpr std::array cases{std::pair{M::pointerAnchor, "pointerAnchor"},
                                      std::pair{M::smartAnchor, "smartAnchor"},
                                      std::pair{M::pinnedAnchor, "pinnedAnchor"}};
};
