#include "annotation/editor/AnnotationStylePreset.h"

#include <cmath>
#include <tuple>

#include "annotation/engine/FiniteCoding.h"
#include "platform/Defaults.h"
#include "settings/Settings.h"

namespace annotation {

namespace json = foundation::json;
using P = AnnotationStylePreset;

namespace {

constexpr std::tuple kFields{
    json::Field{"selectedToolRawValue", &P::selectedToolRawValue},
    json::Field{"swatchID", &P::swatchID},
    json::Field{"customSwatch", &P::customSwatch},
    json::Field{"strokeWidth", &P::strokeWidth},
    json::Field{"redactionDensity", &P::redactionDensity},
    json::Field{"textFontName", &P::textFontName},
    json::Field{"textFontSize", &P::textFontSize},
    json::Field{"textIsBold", &P::textIsBold},
    json::Field{"textIsItalic", &P::textIsItalic},
    json::Field{"textIsUnderline", &P::textIsUnderline},
    json::Field{"textAlignmentRawValue", &P::textAlignmentRawValue},
    json::Field{"lineDashRawValue", &P::lineDashRawValue},
    json::Field{"arrowIsCurved", &P::arrowIsCurved},
    json::Field{"arrowHasTwoHeads", &P::arrowHasTwoHeads},
    json::Field{"boxIsRounded", &P::boxIsRounded},
    json::Field{"markerSwatchID", &P::markerSwatchID},
    json::Field{"magnifierZoom", &P::magnifierZoom},
};

// Stored style is outside input: only finite numbers reach the engine.
double finiteOr(double value, double fallback) { return std::isfinite(value) ? value : fallback; }

}  // namespace

AnnotationSwatch P::resolvedSwatch() const {
    if (customSwatch) return customSwatch->swatch();
    for (const AnnotationSwatch& swatch : AnnotationSwatch::palette()) {
        if (swatch.id == swatchID) return swatch;
    }
    return AnnotationSwatch::defaultRed();
}

AnnotationTool P::tool() const {
    return toolFromRawValue(selectedToolRawValue).value_or(AnnotationTool::rectangle);
}

AnnoFontFamily P::fontFamily() const {
    if (textFontName == "compact") return AnnoFontFamily::compact;
    if (textFontName == "rounded") return AnnoFontFamily::rounded;
    return AnnoFontFamily::pro;
}

TextAlign P::engineTextAlign() const {
    if (textAlignmentRawValue == 2) return TextAlign::middle;
    if (textAlignmentRawValue == 1) return TextAlign::end;
    return TextAlign::start;
}

DashStyle P::dash() const {
    if (!lineDashRawValue) return DashStyle::solid;
    return json::enumFromName<DashStyle>(*lineDashRawValue).value_or(DashStyle::solid);
}

AnnotationSwatch P::markerSwatch() const {
    if (markerSwatchID) {
        for (const AnnotationSwatch& swatch : AnnotationSwatch::markerPalette()) {
            if (swatch.id == *markerSwatchID) return swatch;
        }
    }
    return AnnotationSwatch::defaultMarker();
}

AnnoCurrentStyle P::applied(AnnoCurrentStyle base) const {
    AnnotationSwatch swatch = resolvedSwatch();
    if (std::isfinite(swatch.red) && std::isfinite(swatch.green) && std::isfinite(swatch.blue) &&
        std::isfinite(swatch.alpha)) {
        base.currentSwatch = std::move(swatch);
    }
    base.currentStrokeWidth = finiteOr(strokeWidth, base.currentStrokeWidth);
    base.currentRedactionDensity = finiteOr(redactionDensity, base.currentRedactionDensity);
    base.currentTextFontSize = finiteOr(textFontSize, base.currentTextFontSize);
    base.currentFontFamily = fontFamily();
    base.currentTextIsBold = textIsBold;
    base.currentTextIsItalic = textIsItalic;
    base.currentTextIsUnderline = textIsUnderline;
    base.currentTextAlign = engineTextAlign();
    base.currentDash = dash();
    base.currentArrowCurved = arrowIsCurved.value_or(false);
    base.currentArrowheadStart = arrowHasTwoHeads.value_or(false) ? Arrowhead::arrow : Arrowhead::none;
    base.currentBoxRounded = boxIsRounded.value_or(false);
    base.currentMarkerSwatch = markerSwatch();
    base.currentMagnifierZoom = finiteOr(zoom(), base.currentMagnifierZoom);
    return base;
}

P P::load(const platform::Defaults& defaults) {
    const std::optional<foundation::Data> data = settings::read(defaults, settings::annotationStylePreset);
    if (!data) return {};
    auto decoded = json::decode<P>(data->bytes, json::Coding::History);
    return decoded ? std::move(*decoded) : P{};
}

void P::save(platform::Defaults& defaults) const {
    auto bytes = json::encode(*this, json::Coding::History);
    if (!bytes) return;
    settings::write(defaults, settings::annotationStylePreset, foundation::Data{std::move(*bytes)});
}

void P::encode(json::ObjectWriter& out) const { json::encodeFields(out, *this, kFields); }

std::expected<P, json::DecodeError> P::decode(const json::ObjectReader& in) {
    return json::decodeFields<P>(in, kFields);
}

}  // namespace annotation
