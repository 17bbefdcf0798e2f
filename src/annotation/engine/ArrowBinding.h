#pragma once

#include <array>
#include <expected>
#include <optional>
#include <utility>

#include "annotation/engine/AnnoShape.h"
#include "annotation/engine/Vec.h"
#include "foundation/JsonCoding.h"

namespace annotation {

enum class ArrowTerminal { start, end };

// Ties one end of an arrow to another shape. The anchor is a fraction of the target's local
// bounds (0 = left/top, 1 = right/bottom); how the anchor and the flags place the end is the
// arrow layout's business.
struct ArrowBinding {
    AnnoShapeID arrowId;
    AnnoShapeID toId;
    ArrowTerminal terminal = ArrowTerminal::start;
    Vec normalizedAnchor{0.5, 0.5, 1};
    bool isPrecise = false;
    bool isExact = false;

    bool operator==(const ArrowBinding&) const = default;

    void encode(foundation::json::ObjectWriter& out) const;
    static std::expected<ArrowBinding, foundation::json::DecodeError> decode(
        const foundation::json::ObjectReader& in);
};

// The bindings of one arrow's two ends, as the document finds them (the first of each).
struct ArrowBindings {
    std::optional<ArrowBinding> start;
    std::optional<ArrowBinding> end;

    bool operator==(const ArrowBindings&) const = default;
    const std::optional<ArrowBinding>& at(ArrowTerminal terminal) const {
        return terminal == ArrowTerminal::start ? start : end;
    }
};

}  // namespace annotation

template <>
struct foundation::json::EnumNames<annotation::ArrowTerminal> {
    using T = annotation::ArrowTerminal;
    static constexpr std::array cases{std::pair{T::start, "start"}, std::pair{T::end, "end"}};
};
