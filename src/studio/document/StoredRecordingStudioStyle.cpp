#include "studio/document/StoredRecordingStudioStyle.h"

#include <algorithm>
#include <cmath>

#include "platform/Defaults.h"

namespace studio {

namespace json = foundation::json;

namespace {

using Style = StoredRecordingStudioStyle;

constexpr std::tuple kStyleFields{
    json::Field{"background", &Style::background},
    json::Field{"padding", &Style::padding},
    json::Field{"cornerRadius", &Style::cornerRadius},
    json::Field{"shadow", &Style::shadow},
    json::Field{"cursorScale", &Style::cursorScale},
    json::Field{"hidesCursor", &Style::hidesCursor},
    json::Field{"cameraIsVisible", &Style::cameraIsVisible},
    json::Field{"cameraCenterX", &Style::cameraCenterX},
    json::Field{"cameraCenterY", &Style::cameraCenterY},
    json::Field{"cameraSize", &Style::cameraSize},
    json::Field{"cameraRoundness", &Style::cameraRoundness},
    json::Field{"cameraMirrored", &Style::cameraMirrored},
    json::Field{"cameraLayout", &Style::cameraLayout},
    json::Field{"cameraSplitShare", &Style::cameraSplitShare},
    json::Field{"cameraSplitSpacing", &Style::cameraSplitSpacing},
    json::Field{"cameraSplitFits", &Style::cameraSplitFits},
    json::Field{"cameraShrinksDuringZoom", &Style::cameraShrinksDuringZoom},
    json::Field{"cameraBackgroundBlur", &Style::cameraBackgroundBlur},
    json::Field{"cameraPopOutBackdrop", &Style::cameraPopOutBackdrop},
    json::Field{"cameraBesideTilt", &Style::cameraBesideTilt},
    json::Field{"cameraGrade", &Style::cameraGrade},
    json::Field{"screenGrade", &Style::screenGrade},
    json::Field{"backgroundBlur", &Style::backgroundBlur},
    json::Field{"hidesIdleCursor", &Style::hidesIdleCursor},
    json::Field{"cursorSmoothing", &Style::cursorSmoothing},
    json::Field{"shadowDirectional", &Style::shadowDirectional},
    json::Field{"shadowDistance", &Style::shadowDistance},
    json::Field{"shadowAngle", &Style::shadowAngle},
    json::Field{"shadowBlur", &Style::shadowBlur},
    json::Field{"motionBackground", &Style::motionBackground},
    json::Field{"cursorStyle", &Style::cursorStyle},
    json::Field{"cursorTilts", &Style::cursorTilts},
    json::Field{"cursorSquishes", &Style::cursorSquishes},
    json::Field{"clickRippleSize", &Style::clickRippleSize},
    json::Field{"zoomFillsFrame", &Style::zoomFillsFrame},
};

// Lower bound first, then upper: a NaN stays NaN only if both comparisons keep it.
double held(double value, double lower, double upper) {
    return std::min(upper, std::max(lower, value));
}

template <typename E>
std::string nameOf(E value) {
    return std::string(json::enumName(value));
}

template <typename E>
E parsed(const std::optional<std::string>& text, E fallback) {
    if (!text) return fallback;
    return json::enumFromName<E>(*text).value_or(fallback);
}

std::optional<bool> onlyWhen(bool value, bool written) {
    return value == written ? std::optional<bool>(value) : std::nullopt;
}

}  // namespace

void StoredRecordingStudioStyle::encode(json::ObjectWriter& out) const {
    json::encodeFields(out, *this, kStyleFields);
}

std::expected<StoredRecordingStudioStyle, json::DecodeError> StoredRecordingStudioStyle::decode(
    const json::ObjectReader& in) {
    return json::decodeFields<StoredRecordingStudioStyle>(in, kStyleFields);
}

StoredRecordingStudioStyle StoredRecordingStudioStyle::fromStyle(const RecordingStudioStyle& style) {
    const RecordingCameraBubbleSettings& camera = style.camera;
    StoredRecordingStudioStyle stored;
    stored.background = storedBackground(style.background);
    stored.padding = style.padding;
    stored.cornerRadius = style.cornerRadius;
    stored.shadow = style.shadow;
    stored.cursorScale = style.cursorScale;
    stored.hidesCursor = onlyWhen(style.hidesCursor, true);
    stored.cameraIsVisible = camera.isVisible;
    stored.cameraCenterX = camera.center.x;
    stored.cameraCenterY = camera.center.y;
    stored.cameraSize = camera.size;
    stored.cameraRoundness = camera.roundness;
    stored.cameraMirrored = onlyWhen(camera.mirrored, true);
    stored.cameraLayout = nameOf(camera.layout);
    stored.cameraSplitShare = camera.splitShare;
    stored.cameraSplitSpacing = camera.splitSpacing;
    stored.cameraSplitFits = onlyWhen(camera.splitFitsScreen, true);
    stored.cameraShrinksDuringZoom = camera.shrinksDuringZoom;
    stored.cameraBackgroundBlur = nameOf(camera.backgroundBlur);
    stored.cameraPopOutBackdrop = nameOf(camera.popOutBackdrop);
    stored.cameraBesideTilt = onlyWhen(camera.besideTilt, true);
    if (camera.grade.isNoticeable()) stored.cameraGrade = camera.grade;
    if (style.screenGrade.isNoticeable()) stored.screenGrade = style.screenGrade;
    if (style.backgroundBlur > 0.001) stored.backgroundBlur = style.backgroundBlur;
    stored.hidesIdleCursor = onlyWhen(style.hidesIdleCursor, true);
    stored.cursorSmoothing = nameOf(style.cursorSmoothing);
    stored.shadowDirectional = onlyWhen(style.shadowDirectional, true);
    stored.shadowDistance = style.shadowDistance;
    stored.shadowAngle = style.shadowAngle;
    stored.shadowBlur = style.shadowBlur;
    stored.motionBackground = style.motionBackground;
    stored.cursorStyle = nameOf(style.cursorStyle);
    stored.cursorTilts = onlyWhen(style.cursorTilts, false);
    stored.cursorSquishes = onlyWhen(style.cursorSquishes, false);
    if (!(std::abs(style.clickRippleSize - 1) < 0.001)) stored.clickRippleSize = style.clickRippleSize;
    stored.zoomFillsFrame = onlyWhen(style.zoomFillsFrame, false);
    return stored;
}

RecordingStudioStyle styleFromStored(const StoredRecordingStudioStyle& stored, const BundledWallpapers& bundled) {
    RecordingStudioStyle style;
    style.background = backgroundFromStored(stored.background, bundled);
    style.padding = stored.padding;
    style.cornerRadius = stored.cornerRadius;
    // The shadow's strength, the pointer's size and the camera's size size the pictures drawn
    // for them in every frame: held to what their sliders offer, so a stored number can't ask
    // for gigabytes.
    style.shadow = held(stored.shadow, 0, 1);
    style.cursorScale = held(stored.cursorScale.value_or(1.7), 1, 4);
    style.hidesCursor = stored.hidesCursor.value_or(false);

    RecordingCameraBubbleSettings& camera = style.camera;
    camera.isVisible = stored.cameraIsVisible;
    camera.center = {stored.cameraCenterX, stored.cameraCenterY};
    camera.size = held(stored.cameraSize, 0.12, 0.6);
    camera.roundness = stored.cameraRoundness;
    camera.mirrored = stored.cameraMirrored.value_or(false);
    camera.layout = parsed(stored.cameraLayout, RecordingCameraLayout::bubble);
    if (stored.cameraSplitShare) camera.splitShare = held(*stored.cameraSplitShare, 0.2, 0.65);
    if (stored.cameraSplitSpacing) camera.splitSpacing = held(*stored.cameraSplitSpacing, 0, 0.1);
    camera.splitFitsScreen = stored.cameraSplitFits.value_or(false);
    camera.shrinksDuringZoom = stored.cameraShrinksDuringZoom.value_or(false);
    camera.backgroundBlur = parsed(stored.cameraBackgroundBlur, RecordingCameraBackgroundBlur::off);
    camera.popOutBackdrop = parsed(stored.cameraPopOutBackdrop, RecordingPopOutBackdrop::none);
    camera.besideTilt = stored.cameraBesideTilt.value_or(false);
    camera.grade = stored.cameraGrade.value_or(StudioColorGrade{});

    style.screenGrade = stored.screenGrade.value_or(StudioColorGrade{});
    style.backgroundBlur = held(stored.backgroundBlur.value_or(0), 0, 1);
    style.hidesIdleCursor = stored.hidesIdleCursor.value_or(false);
    style.cursorSmoothing = parsed(stored.cursorSmoothing, CursorSmoothing::smooth);
    style.shadowDirectional = stored.shadowDirectional.value_or(false);
    style.shadowDistance = held(stored.shadowDistance.value_or(0.35), 0, 1);
    style.shadowAngle = held(stored.shadowAngle.value_or(30), -180, 180);
    style.shadowBlur = held(stored.shadowBlur.value_or(0.5), 0, 1);
    style.motionBackground = stored.motionBackground;
    style.cursorStyle = parsed(stored.cursorStyle, CursorStyle::mac);
    style.cursorTilts = stored.cursorTilts.value_or(true);
    style.cursorSquishes = stored.cursorSquishes.value_or(true);
    style.clickRippleSize = held(stored.clickRippleSize.value_or(1), 0.5, 3);
    style.zoomFillsFrame = stored.zoomFillsFrame.value_or(true);
    return style;
}

RememberedStudioLooks::RememberedStudioLooks(platform::Defaults& defaults, BundledWallpapers bundled)
    : m_defaults(defaults), m_bundled(std::move(bundled)) {}

AnnotationBackgroundStyle RememberedStudioLooks::defaultBackground() const {
    if (auto tide = m_bundled.builtInWallpaper("tide")) return *tide;
    if (!m_bundled.gradients.empty()) return AnnotationBackgroundStyle{m_bundled.gradients.back()};
    return {};
}

AnnotationBackgroundStyle RememberedStudioLooks::lastUsedBackground() const {
    if (const auto data = m_defaults.data(backgroundKey)) {
        if (auto stored = json::decode<StoredBackgroundStyle>(data->bytes, json::Coding::History)) {
            return backgroundFromStored(*stored, m_bundled);
        }
    }
    return defaultBackground();
}

void RememberedStudioLooks::rememberBackground(const AnnotationBackgroundStyle& background) {
    if (auto bytes = json::encode(storedBackground(background), json::Coding::History)) {
        m_defaults.setData(backgroundKey, foundation::Data{std::move(*bytes)});
    }
}

RecordingCameraBubbleSettings RememberedStudioLooks::lastUsedCamera() const {
    const auto data = m_defaults.data(cameraKey);
    if (!data) return {};
    const auto stored = json::decode<StoredRecordingStudioStyle>(data->bytes, json::Coding::History);
    if (!stored) return {};
    RecordingCameraBubbleSettings camera = styleFromStored(*stored, m_bundled).camera;
    camera.isVisible = true;
    if (camera.layout == RecordingCameraLayout::camera) camera.layout = RecordingCameraLayout::wide;
    camera.shrinksDuringZoom = stored->cameraShrinksDuringZoom.value_or(true);
    // Bubbles remembered before the default size grew from 0.26 to 0.34.
    if (std::abs(camera.size - 0.26) < 0.0001) {
        camera.size = 0.34;
        if (std::abs(camera.center.x - 0.85) < 0.0001 && std::abs(camera.center.y - 0.82) < 0.0001) {
            camera.center = {0.86, 0.82};
        }
    }
    return camera;
}

void RememberedStudioLooks::rememberCamera(const RecordingCameraBubbleSettings& camera) {
    RecordingCameraBubbleSettings visible = camera;
    visible.isVisible = true;
    const auto stored = StoredRecordingStudioStyle::fromStyle(RecordingStudioStyle::make({}, visible));
    if (auto bytes = json::encode(stored, json::Coding::History)) {
        m_defaults.setData(cameraKey, foundation::Data{std::move(*bytes)});
    }
}

RecordingStudioStyle RememberedStudioLooks::newStyle() const {
    return RecordingStudioStyle::make(lastUsedBackground(), lastUsedCamera());
}

}  // namespace studio
