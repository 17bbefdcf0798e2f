#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>

#include "annotation/editor/CodableSwatch.h"
#include "annotation/engine/AnnoEditor.h"
#include "annotation/engine/AnnotationSwatch.h"
#include "annotation/engine/AnnotationTool.h"
#include "annotation/engine/ShapeProps.h"
#include "foundation/JsonCoding.h"

namespace platform {
class Defaults;
}

namespace annotation {

// The tool and style the editor last used, kept in the settings so that every new editor
// window starts with them. Read all or nothing: a stored value missing any required key, or
// with a value of the wrong type, is ignored as a whole and the defaults stand.
struct AnnotationStylePreset {
    std::string selectedToolRawValue = "rectangle";
    std::string swatchID = "red";
    std::optional<CodableSwatch> customSwatch;
    double strokeWidth = 4;
    double redactionDensity = 0.55;
    std::string textFontName = "SF Pro";
    double textFontSize = 48;
    bool textIsBold = true;
    bool textIsItalic = false;
    bool textIsUnderline = false;
    // 0 left, 1 right, 2 centre, 3 justified, 4 natural.
    std::int64_t textAlignmentRawValue = 0;
    std::optional<std::string> lineDashRawValue;
    std::optional<bool> arrowIsCurved;
    std::optional<bool> arrowHasTwoHeads;
    std::optional<bool> boxIsRounded;
    std::optional<std::string> markerSwatchID;
    std::optional<double> magnifierZoom;

    bool operator==(const AnnotationStylePreset&) const = default;

    // The custom colour when there is one, else the palette colour named by `swatchID`
    // (exact match), else red.
    AnnotationSwatch resolvedSwatch() const;
    // How each stored value is taken back, unknown texts falling back to the defaults.
    AnnotationTool tool() const;
    AnnoFontFamily fontFamily() const;
    TextAlign engineTextAlign() const;
    DashStyle dash() const;
    AnnotationSwatch markerSwatch() const;
    double zoom() const { return magnifierZoom.value_or(2); }

    // The engine's style of new marks with this preset's values; fields the preset doesn't
    // hold keep those of `base`. Numbers that are not finite keep `base`'s too.
    AnnoCurrentStyle applied(AnnoCurrentStyle base) const;

    static AnnotationStylePreset load(const platform::Defaults& defaults);
    // An encoding failure leaves the stored value as it was.
    void save(platform::Defaults& defaults) const;

    void encode(foundation::json::ObjectWriter& out) const;
    static std::expected<AnnotationStylePreset, foundation::json::DecodeError> decode(
        const foundation::json::ObjectReader& in);
};

}  // namespace annotation
