#include "annotation/engine/ShapeProps.h"

#include <functional>
#include <string_view>

#include "annotation/engine/FiniteCoding.h"

namespace annotation {

namespace json = foundation::json;

namespace {

double number(const json::ObjectReader& in, std::string_view key) {
    return in.required<Finite<double>>(key).value;
}

Vec point(const json::ObjectReader& in, std::string_view key) {
    return in.required<Vec>(key);
}

}  // namespace

void GeoProps::encode(json::ObjectWriter& out) const {
    out.set("geo", geo)
        .set("w", w)
        .set("h", h)
        .set("swatch", swatch)
        .set("strokeWidth", strokeWidth)
        .set("fill", fill)
        .set("dash", dash)
        .set("cornerRadius", cornerRadius);
}

std::expected<GeoProps, json::DecodeError> GeoProps::decode(const json::ObjectReader& in) {
    GeoProps props;
    props.geo = in.required<GeoKind>("geo");
    props.w = number(in, "w");
    props.h = number(in, "h");
    props.swatch = in.required<AnnotationSwatch>("swatch");
    props.strokeWidth = number(in, "strokeWidth");
    props.fill = in.required<AnnoFillStyle>("fill");
    props.dash = in.required<DashStyle>("dash");
    props.cornerRadius = number(in, "cornerRadius");
    return in.finish(props);
}

void DrawProps::encode(json::ObjectWriter& out) const {
    out.set("points", points)
        .set("isComplete", isComplete)
        .set("isPen", isPen)
        .set("isClosed", isClosed)
        .set("swatch", swatch)
        .set("strokeWidth", strokeWidth)
        .setIfPresent("isMarker", isMarker);
}

std::expected<DrawProps, json::DecodeError> DrawProps::decode(const json::ObjectReader& in) {
    DrawProps props;
    props.points = in.required<std::vector<Vec>>("points");
    props.isComplete = in.required<bool>("isComplete");
    props.isPen = in.required<bool>("isPen");
    props.isClosed = in.required<bool>("isClosed");
    props.swatch = in.required<AnnotationSwatch>("swatch");
    props.strokeWidth = number(in, "strokeWidth");
    props.isMarker = in.optional<bool>("isMarker");
    return in.finish(props);
}

void ArrowProps::encode(json::ObjectWriter& out) const {
    out.set("start", start)
        .set("end", end)
        .set("bend", bend)
        .set("arrowheadStart", arrowheadStart)
        .set("arrowheadEnd", arrowheadEnd)
        .set("swatch", swatch)
        .set("strokeWidth", strokeWidth)
        .set("dash", dash);
}

std::expected<ArrowProps, json::DecodeError> ArrowProps::decode(const json::ObjectReader& in) {
    ArrowProps props;
    props.start = point(in, "start");
    props.end = point(in, "end");
    props.bend = number(in, "bend");
    props.arrowheadStart = in.required<Arrowhead>("arrowheadStart");
    props.arrowheadEnd = in.required<Arrowhead>("arrowheadEnd");
    props.swatch = in.required<AnnotationSwatch>("swatch");
    props.strokeWidth = number(in, "strokeWidth");
    props.dash = in.required<DashStyle>("dash");
    return in.finish(props);
}

void TextProps::encode(json::ObjectWriter& out) const {
    out.set("text", text)
        .set("swatch", swatch)
        .set("fontSize", fontSize)
        .set("fontFamily", fontFamily)
        .set("isBold", isBold)
        .set("isItalic", isItalic)
        .set("isUnderline", isUnderline)
        .set("align", align)
        .set("w", w)
        .set("autoSize", autoSize)
        .setIfPresent("isCallout", isCallout);
}

std::expected<TextProps, json::DecodeError> TextProps::decode(const json::ObjectReader& in) {
    TextProps props;
    props.text = in.required<std::string>("text");
    props.swatch = in.required<AnnotationSwatch>("swatch");
    props.fontSize = number(in, "fontSize");
    props.fontFamily = in.required<AnnoFontFamily>("fontFamily");
    props.isBold = in.required<bool>("isBold");
    props.isItalic = in.required<bool>("isItalic");
    props.isUnderline = in.required<bool>("isUnderline");
    props.align = in.required<TextAlign>("align");
    props.w = number(in, "w");
    props.autoSize = in.required<bool>("autoSize");
    props.isCallout = in.optional<bool>("isCallout");
    return in.finish(props);
}

void RedactionProps::encode(json::ObjectWriter& out) const {
    out.set("kind", kind).set("w", w).set("h", h).set("density", density);
}

std::expected<RedactionProps, json::DecodeError> RedactionProps::decode(
    const json::ObjectReader& in) {
    RedactionProps props;
    props.kind = in.required<RedactionKind>("kind");
    props.w = number(in, "w");
    props.h = number(in, "h");
    props.density = number(in, "density");
    return in.finish(props);
}

void HighlightProps::encode(json::ObjectWriter& out) const { out.set("w", w).set("h", h); }

std::expected<HighlightProps, json::DecodeError> HighlightProps::decode(
    const json::ObjectReader& in) {
    HighlightProps props;
    props.w = number(in, "w");
    props.h = number(in, "h");
    return in.finish(props);
}

void NumberedProps::encode(json::ObjectWriter& out) const {
    out.set("value", value).set("diameter", diameter).set("swatch", swatch);
}

std::expected<NumberedProps, json::DecodeError> NumberedProps::decode(
    const json::ObjectReader& in) {
    NumberedProps props;
    props.value = in.required<std::int64_t>("value");
    props.diameter = number(in, "diameter");
    props.swatch = in.required<AnnotationSwatch>("swatch");
    return in.finish(props);
}

void MagnifierProps::encode(json::ObjectWriter& out) const {
    out.set("w", w).set("h", h).set("zoom", zoom).set("swatch", swatch);
}

std::expected<MagnifierProps, json::DecodeError> MagnifierProps::decode(
    const json::ObjectReader& in) {
    MagnifierProps props;
    props.w = number(in, "w");
    props.h = number(in, "h");
    props.zoom = number(in, "zoom");
    props.swatch = in.required<AnnotationSwatch>("swatch");
    return in.finish(props);
}

}  // namespace annotation

std::size_t std::hash<annotation::TextProps>::operator()(const annotation::TextProps& props) const {
    using annotation::hashCombine;
    namespace json = foundation::json;
    const auto name = [](auto value) {
        return std::hash<std::string_view>{}(json::enumName(value));
    };
    std::size_t seed = 0;
    hashCombine(seed, std::hash<std::string>{}(props.text));
    hashCombine(seed, std::hash<annotation::AnnotationSwatch>{}(props.swatch));
    hashCombine(seed, props.fontSize);
    hashCombine(seed, name(props.fontFamily));
    hashCombine(seed, static_cast<std::size_t>(props.isBold));
    hashCombine(seed, static_cast<std::size_t>(props.isItalic));
    hashCombine(seed, static_cast<std::size_t>(props.isUnderline));
    hashCombine(seed, name(props.align));
    hashCombine(seed, props.w);
    hashCombine(seed, static_cast<std::size_t>(props.autoSize));
    hashCombine(seed, static_cast<std::size_t>(props.isCallout.has_value()));
    if (props.isCallout) hashCombine(seed, static_cast<std::size_t>(*props.isCallout));
    return seed;
}
