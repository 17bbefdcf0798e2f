#include "recorder/RecordingProjectMetadata.h"

#include <QString>

namespace recorder {

namespace json = foundation::json;
using foundation::Date;

std::optional<std::string> RecordingProjectMetadata::trimmedDisplayName() const {
    if (!displayName) return std::nullopt;
    const QString trimmed = QString::fromStdString(*displayName).trimmed();
    if (trimmed.isEmpty()) return std::nullopt;
    return trimmed.toStdString();
}

namespace {

using M = RecordingProjectMetadata;
constexpr std::tuple kFields{
    json::Field{"version", &M::version},
    json::Field{"displayName", &M::displayName},
    json::Field{"savedAt", &M::savedAt},
    json::Field{"lastOpenedAt", &M::lastOpenedAt},
};

}  // namespace

void RecordingProjectMetadata::encode(json::ObjectWriter& out) const {
    json::encodeFields(out, *this, kFields);
}

std::expected<RecordingProjectMetadata, json::DecodeError> RecordingProjectMetadata::decode(
    const json::ObjectReader& in) {
    return json::decodeFields<RecordingProjectMetadata>(in, kFields);
}

}  // namespace recorder
