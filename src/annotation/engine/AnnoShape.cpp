#include "annotation/engine/AnnoShape.h"

#include "annotation/engine/FiniteCoding.h"
#include "foundation/Uuid.h"

namespace annotation {

namespace json = foundation::json;

namespace {

constexpr std::array<std::string_view, 8> kKindNames{
    "geo", "draw", "arrow", "text", "redaction", "highlight", "numbered", "magnifier"};

static_assert(kKindNames.size() == std::variant_size_v<AnnoShapeKind>);

// Reads {"_0": props} as the kind case with index I.
template <size_t I>
std::expected<AnnoShapeKind, json::DecodeError> decodeCase(const json::Value& value,
                                                           json::Coding coding,
                                                           const json::Path& path) {
    using Props = std::variant_alternative_t<I, AnnoShapeKind>;
    auto wrapper = json::ObjectReader::open(value, coding, path);
    if (!wrapper) return std::unexpected(wrapper.error());
    Props props = wrapper->required<Props>("_0");
    auto read = wrapper->finish(std::move(props));
    if (!read) return std::unexpected(read.error());
    return AnnoShapeKind(std::in_place_index<I>, std::move(*read));
}

template <size_t... I>
std::expected<AnnoShapeKind, json::DecodeError> decodeCaseAt(size_t index, const json::Value& value,
                                                             json::Coding coding,
                                                             const json::Path& path,
                                                             std::index_sequence<I...>) {
    using Decoder = std::expected<AnnoShapeKind, json::DecodeError> (*)(
        const json::Value&, json::Coding, const json::Path&);
    static constexpr std::array<Decoder, sizeof...(I)> decoders{&decodeCase<I>...};
    return decoders[index](value, coding, path);
}

}  // namespace

AnnoShapeID AnnoShapeID::make() { return {foundation::Uuid::make().toString()}; }

void AnnoShapeID::encode(json::ObjectWriter& out) const { out.set("raw", raw); }

std::expected<AnnoShapeID, json::DecodeError> AnnoShapeID::decode(const json::ObjectReader& in) {
    AnnoShapeID id;
    id.raw = in.required<std::string>("raw");
    return in.finish(id);
}

std::string_view kindName(const AnnoShapeKind& kind) { return kKindNames[kind.index()]; }

AnnotationTool AnnoShape::tool() const {
    struct Visitor {
        AnnotationTool operator()(const GeoProps& p) const {
            if (p.geo == GeoKind::ellipse) return AnnotationTool::ellipse;
            return p.fill == AnnoFillStyle::solid ? AnnotationTool::filledRectangle
                                                  : AnnotationTool::rectangle;
        }
        AnnotationTool operator()(const DrawProps& p) const {
            return p.marker() ? AnnotationTool::marker : AnnotationTool::freehand;
        }
        AnnotationTool operator()(const ArrowProps& p) const {
            const bool headless =
                p.arrowheadStart == Arrowhead::none && p.arrowheadEnd == Arrowhead::none;
            return headless ? AnnotationTool::line : AnnotationTool::arrow;
        }
        AnnotationTool operator()(const TextProps& p) const {
            return p.callout() ? AnnotationTool::callout : AnnotationTool::text;
        }
        AnnotationTool operator()(const RedactionProps& p) const {
            return p.kind == RedactionKind::blur ? AnnotationTool::blur : AnnotationTool::pixelate;
        }
        AnnotationTool operator()(const HighlightProps&) const { return AnnotationTool::highlight; }
        AnnotationTool operator()(const NumberedProps&) const {
            return AnnotationTool::numberedCircle;
        }
        AnnotationTool operator()(const MagnifierProps&) const { return AnnotationTool::magnifier; }
    };
    return std::visit(Visitor{}, kind);
}

void AnnoShape::encode(json::ObjectWriter& out) const {
    out.set("id", id)
        .set("x", x)
        .set("y", y)
        .set("rotation", rotation)
        .set("opacity", opacity)
        .set("kind", kind)
        .setIfPresent("layer", layer);
}

std::expected<AnnoShape, json::DecodeError> AnnoShape::decode(const json::ObjectReader& in) {
    AnnoShape shape;
    shape.id = in.required<AnnoShapeID>("id");
    shape.x = in.required<Finite<double>>("x").value;
    shape.y = in.required<Finite<double>>("y").value;
    shape.rotation = in.required<Finite<double>>("rotation").value;
    shape.opacity = in.required<Finite<double>>("opacity").value;
    shape.kind = in.required<AnnoShapeKind>("kind");
    shape.layer = in.optional<AnnoShapeLayer>("layer");
    return in.finish(std::move(shape));
}

}  // namespace annotation

namespace foundation::json {

Value Coder<annotation::AnnoShapeKind>::encode(const annotation::AnnoShapeKind& kind,
                                               Coding coding) {
    Value payload = Value::object();
    payload["_0"] = std::visit(
        [coding](const auto& props) {
            return Coder<std::decay_t<decltype(props)>>::encode(props, coding);
        },
        kind);
    Value object = Value::object();
    object[std::string(annotation::kindName(kind))] = std::move(payload);
    return object;
}

std::expected<annotation::AnnoShapeKind, DecodeError> Coder<annotation::AnnoShapeKind>::decode(
    const Value& value, Coding coding, const Path& path) {
    if (!value.is_object()) return std::unexpected(DecodeError{typeMismatch(path, "an object")});
    size_t found = 0;
    size_t index = 0;
    for (size_t i = 0; i < annotation::kKindNames.size(); ++i) {
        if (value.contains(annotation::kKindNames[i])) {
            ++found;
            index = i;
        }
    }
    if (found != 1) {
        const std::string where = path.text();
        return std::unexpected(
            DecodeError{"Invalid number of keys found, expected one. (at “" + where + "”)"});
    }
    const std::string_view name = annotation::kKindNames[index];
    const Path casePath(path, name);
    return annotation::decodeCaseAt(index, value[std::string(name)], coding, casePath,
                                    std::make_index_sequence<annotation::kKindNames.size()>{});
}

}  // namespace foundation::json
