#include "studio/document/StoredBackgroundStyle.h"

#include <array>
#include <string_view>

namespace studio {

namespace json = foundation::json;

namespace {

constexpr std::tuple kColorFields{json::Field{"id", &StoredColor::id}, json::Field{"title", &StoredColor::title},
                                  json::Field{"red", &StoredColor::red}, json::Field{"green", &StoredColor::green},
                                  json::Field{"blue", &StoredColor::blue}, json::Field{"alpha", &StoredColor::alpha}};

constexpr std::tuple kGradientFields{
    json::Field{"id", &StoredGradient::id},         json::Field{"title", &StoredGradient::title},
    json::Field{"colors", &StoredGradient::colors}, json::Field{"startX", &StoredGradient::startX},
    json::Field{"startY", &StoredGradient::startY}, json::Field{"endX", &StoredGradient::endX},
    json::Field{"endY", &StoredGradient::endY}};

constexpr std::array<std::string_view, 4> kCaseNames{"none", "solid", "gradient", "customWallpaper"};

}  // namespace

void StoredColor::encode(json::ObjectWriter& out) const {
    json::encodeFields(out, *this, kColorFields);
}

std::expected<StoredColor, json::DecodeError> StoredColor::decode(const json::ObjectReader& in) {
    return json::decodeFields<StoredColor>(in, kColorFields);
}

void StoredGradient::encode(json::ObjectWriter& out) const {
    json::encodeFields(out, *this, kGradientFields);
}

std::expected<StoredGradient, json::DecodeError> StoredGradient::decode(const json::ObjectReader& in) {
    return json::decodeFields<StoredGradient>(in, kGradientFields);
}

void StoredBackgroundStyle::encode(json::ObjectWriter& out) const {
    json::Value payload = json::Value::object();
    std::visit(
        [&](const auto& content) {
            using T = std::decay_t<decltype(content)>;
            if constexpr (std::is_same_v<T, StoredColor> || std::is_same_v<T, StoredGradient>) {
                payload["_0"] = json::Coder<T>::encode(content, out.coding());
            } else if constexpr (std::is_same_v<T, CustomWallpaper>) {
                payload["path"] = content.path;
            }
        },
        value);
    json::Value object = json::Value::object();
    object[std::string(kCaseNames[value.index()])] = std::move(payload);
    out.merge(object);
}

std::expected<StoredBackgroundStyle, json::DecodeError> StoredBackgroundStyle::decode(const json::ObjectReader& in) {
    const json::Value& object = in.object();
    int found = -1;
    int count = 0;
    for (size_t i = 0; i < kCaseNames.size(); ++i) {
        if (object.contains(std::string(kCaseNames[i]))) {
            found = static_cast<int>(i);
            ++count;
        }
    }
    if (count != 1) {
        return std::unexpected(json::DecodeError{
            "Expected to decode StoredBackgroundStyle but found an object with the wrong keys: Invalid number "
            "of keys found, expected one. (at “" + in.path().text() + "”)"});
    }
    const std::string_view name = kCaseNames[static_cast<size_t>(found)];
    const json::Value& payload = object[std::string(name)];
    const json::Path payloadPath(in.path(), name);
    auto reader = json::ObjectReader::open(payload, in.coding(), payloadPath);
    if (!reader) return std::unexpected(reader.error());
    StoredBackgroundStyle style;
    switch (found) {
    case 0:
        break;
    case 1:
        style.value = reader->required<StoredColor>("_0");
        break;
    case 2:
        style.value = reader->required<StoredGradient>("_0");
        break;
    default:
        style.value = CustomWallpaper{reader->required<std::string>("path")};
        break;
    }
    return reader->finish(style);
}

}  // namespace studio
