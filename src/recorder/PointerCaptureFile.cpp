#include "recorder/PointerCaptureFile.h"

namespace recorder {

namespace json = foundation::json;
using foundation::Data;

void PointerTravelSample::encode(json::ObjectWriter& out) const {
    out.set("time", time).set("x", x).set("y", y).set("kind", kind).setIfPresent("artworkID", artworkID);
}

std::expected<PointerTravelSample, json::DecodeError> PointerTravelSample::decode(const json::ObjectReader& in) {
    PointerTravelSample sample;
    sample.time = in.required<double>("time");
    sample.x = in.required<double>("x");
    sample.y = in.required<double>("y");
    sample.kind = in.value("kind", PointerTravelKind::move);
    sample.artworkID = in.optional<std::string>("artworkID");
    return in.finish(sample);
}

void PointerPressEvent::encode(json::ObjectWriter& out) const {
    out.set("time", time).set("x", x).set("y", y).set("button", button).set("phase", phase);
    out.setIfPresent("artworkID", artworkID);
}

std::expected<PointerPressEvent, json::DecodeError> PointerPressEvent::decode(const json::ObjectReader& in) {
    PointerPressEvent press;
    press.time = in.required<double>("time");
    press.x = in.required<double>("x");
    press.y = in.required<double>("y");
    press.button = in.required<std::int64_t>("button");
    press.phase = in.required<PressPhase>("phase");
    press.artworkID = in.optional<std::string>("artworkID");
    return in.finish(press);
}

void RecordingKeystrokeEvent::encode(json::ObjectWriter& out) const {
    out.set("time", time).set("modifiers", modifiers).set("key", key);
}

std::expected<RecordingKeystrokeEvent, json::DecodeError> RecordingKeystrokeEvent::decode(
    const json::ObjectReader& in) {
    RecordingKeystrokeEvent event;
    event.time = in.required<double>("time");
    event.modifiers = in.required<std::vector<std::string>>("modifiers");
    event.key = in.required<std::string>("key");
    return in.finish(event);
}

void PointerArtwork::Point::encode(json::ObjectWriter& out) const { out.set("x", x).set("y", y); }

std::expected<PointerArtwork::Point, json::DecodeError> PointerArtwork::Point::decode(const json::ObjectReader& in) {
    Point point;
    point.x = in.required<double>("x");
    point.y = in.required<double>("y");
    return in.finish(point);
}

void PointerArtwork::Size::encode(json::ObjectWriter& out) const {
    out.set("width", width).set("height", height);
}

std::expected<PointerArtwork::Size, json::DecodeError> PointerArtwork::Size::decode(const json::ObjectReader& in) {
    Size size;
    size.width = in.required<double>("width");
    size.height = in.required<double>("height");
    return in.finish(size);
}

void PointerArtwork::encode(json::ObjectWriter& out) const {
    out.set("artworkID", artworkID)
        .set("imageData", imageData)
        .set("anchorPoint", anchorPoint)
        .set("referenceSize", referenceSize);
}

std::expected<PointerArtwork, json::DecodeError> PointerArtwork::decode(const json::ObjectReader& in) {
    PointerArtwork artwork;
    artwork.artworkID = in.required<std::string>("artworkID");
    artwork.imageData = in.required<Data>("imageData");
    artwork.anchorPoint = in.required<Point>("anchorPoint");
    artwork.referenceSize = in.required<Size>("referenceSize");
    return in.finish(artwork);
}

void PointerCaptureFile::encode(json::ObjectWriter& out) const {
    out.set("formatVersion", formatVersion)
        .set("travel", travel)
        .set("presses", presses)
        .set("keystrokes", keystrokes)
        .set("artwork", artwork)
        .set("isSanitized", isSanitized);
}

std::expected<PointerCaptureFile, json::DecodeError> PointerCaptureFile::decode(const json::ObjectReader& in) {
    PointerCaptureFile file;
    file.formatVersion = in.value<std::int64_t>("formatVersion", 1);
    file.travel = in.value<std::vector<PointerTravelSample>>("travel", {});
    file.presses = in.value<std::vector<PointerPressEvent>>("presses", {});
    file.keystrokes = in.value<std::vector<RecordingKeystrokeEvent>>("keystrokes", {});
    file.artwork = in.value<std::vector<PointerArtwork>>("artwork", {});
    file.isSanitized = in.value("isSanitized", false);
    return in.finish(file);
}

}  // namespace recorder
