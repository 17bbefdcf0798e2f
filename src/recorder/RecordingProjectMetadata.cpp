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

using Meta = RecordingProjectMetadata;
constexpr std::tuple kMetadataFields{
    json::Field{"version", &Meta::version},
    json::Field{"displayName", &Meta::displayName},
    json::Field{"savedAt", &Meta::savedAt},
    json::Field{"lastOpenedAt", &Meta::lastOpenedAt},
};

}  // namespace

void RecordingProjectMetadata::encode(json::ObjectWriter& out) const {
    json::encodeFields(out, *this, kMetadataFields);
}

std::expected<RecordingProjectMetadata, json::DecodeError> RecordingProjectMetadata::decode(
    const json::ObjectReader& in) {
    return json::decodeFields<RecordingProjectMetadata>(in, kMetadataFields);
}

}  // namespace recorder
