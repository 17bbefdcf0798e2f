#include "recorder/PointerCaptureFile.h"

namespace recorder {

namespace json = foundation::json;

namespace {

constexpr auto kKeepsDefault = json::Missing::keepsDefault;

constexpr std::tuple kTravelFields{
    json::Field{"time", &PointerTravelSample::time},
    json::Field{"x", &PointerTravelSample::x},
    json::Field{"y", &PointerTravelSample::y},
    json::Field{"kind", &PointerTravelSample::kind, kKeepsDefault},
    json::Field{"artworkID", &PointerTravelSample::artworkID},
};

constexpr std::tuple kPressFields{
    json::Field{"time", &PointerPressEvent::time},
    json::Field{"x", &PointerPressEvent::x},
    json::Field{"y", &PointerPressEvent::y},
    json::Field{"button", &PointerPressEvent::button},
    json::Field{"phase", &PointerPressEvent::phase},
    json::Field{"artworkID", &PointerPressEvent::artworkID},
    json::Field{"onOwnWindow", &PointerPressEvent::onOwnWindow},
};

constexpr std::tuple kKeystrokeFields{
    json::Field{"time", &RecordingKeystrokeEvent::time},
    json::Field{"modifiers", &RecordingKeystrokeEvent::modifiers},
    json::Field{"key", &RecordingKeystrokeEvent::key},
};

constexpr std::tuple kPointFields{
    json::Field{"x", &PointerArtwork::Point::x},
    json::Field{"y", &PointerArtwork::Point::y},
};

constexpr std::tuple kSizeFields{
    json::Field{"width", &PointerArtwork::Size::width},
    json::Field{"height", &PointerArtwork::Size::height},
};

constexpr std::tuple kArtworkFields{
    json::Field{"artworkID", &PointerArtwork::artworkID},
    json::Field{"imageData", &PointerArtwork::imageData},
    json::Field{"anchorPoint", &PointerArtwork::anchorPoint},
    json::Field{"referenceSize", &PointerArtwork::referenceSize},
};

// A file missing a list reads it as empty; one missing its version is version 1.
constexpr std::tuple kFileFields{
    json::Field{"formatVersion", &PointerCaptureFile::formatVersion, kKeepsDefault},
    json::Field{"travel", &PointerCaptureFile::travel, kKeepsDefault},
    json::Field{"presses", &PointerCaptureFile::presses, kKeepsDefault},
    json::Field{"keystrokes", &PointerCaptureFile::keystrokes, kKeepsDefault},
    json::Field{"artwork", &PointerCaptureFile::artwork, kKeepsDefault},
    json::Field{"isSanitized", &PointerCaptureFile::isSanitized, kKeepsDefault},
};

}  // namespace

void PointerTravelSample::encode(json::ObjectWriter& out) const {
    json::encodeFields(out, *this, kTravelFields);
}

std::expected<PointerTravelSample, json::DecodeError> PointerTravelSample::decode(const json::ObjectReader& in) {
    return json::decodeFields<PointerTravelSample>(in, kTravelFields);
}

void PointerPressEvent::encode(json::ObjectWriter& out) const {
    json::encodeFields(out, *this, kPressFields);
}

std::expected<PointerPressEvent, json::DecodeError> PointerPressEvent::decode(const json::ObjectReader& in) {
    return json::decodeFields<PointerPressEvent>(in, kPressFields);
}

void RecordingKeystrokeEvent::encode(json::ObjectWriter& out) const {
    json::encodeFields(out, *this, kKeystrokeFields);
}

std::expected<RecordingKeystrokeEvent, json::DecodeError> RecordingKeystrokeEvent::decode(
    const json::ObjectReader& in) {
    return json::decodeFields<RecordingKeystrokeEvent>(in, kKeystrokeFields);
}

void PointerArtwork::Point::encode(json::ObjectWriter& out) const {
    json::encodeFields(out, *this, kPointFields);
}

std::expected<PointerArtwork::Point, json::DecodeError> PointerArtwork::Point::decode(const json::ObjectReader& in) {
    return json::decodeFields<Point>(in, kPointFields);
}

void PointerArtwork::Size::encode(json::ObjectWriter& out) const {
    json::encodeFields(out, *this, kSizeFields);
}

std::expected<PointerArtwork::Size, json::DecodeError> PointerArtwork::Size::decode(const json::ObjectReader& in) {
    return json::decodeFields<Size>(in, kSizeFields);
}

void PointerArtwork::encode(json::ObjectWriter& out) const {
    json::encodeFields(out, *this, kArtworkFields);
}

std::expected<PointerArtwork, json::DecodeError> PointerArtwork::decode(const json::ObjectReader& in) {
    return json::decodeFields<PointerArtwork>(in, kArtworkFields);
}

void PointerCaptureFile::encode(json::ObjectWriter& out) const {
    json::encodeFields(out, *this, kFileFields);
}

std::expected<PointerCaptureFile, json::DecodeError> PointerCaptureFile::decode(const json::ObjectReader& in) {
    return json::decodeFields<PointerCaptureFile>(in, kFileFields);
}

}  // namespace recorder
