#include "studio/document/RecordingPieceLook.h"

#include <algorithm>
#include <cmath>

namespace studio {

namespace json = foundation::json;

namespace {

constexpr double kEaseSeconds = 0.5;

constexpr std::tuple kPieceLookFields{
    json::Field{"pieceID", &StoredPieceLook::pieceID},
    json::Field{"background", &StoredPieceLook::background},
    json::Field{"padding", &StoredPieceLook::padding},
    json::Field{"cornerRadius", &StoredPieceLook::cornerRadius},
    json::Field{"shadow", &StoredPieceLook::shadow},
    json::Field{"backgroundBlur", &StoredPieceLook::backgroundBlur},
    json::Field{"camera", &StoredPieceLook::camera},
};

double blend(double from, double to, double mix) {
    return from + (to - from) * mix;
}

QRectF blend(const QRectF& from, const QRectF& to, double mix) {
    const QRectF a = from.normalized();
    const QRectF b = to.normalized();
    return QRectF(blend(a.x(), b.x(), mix), blend(a.y(), b.y(), mix), blend(a.width(), b.width(), mix),
                  blend(a.height(), b.height(), mix));
}

std::optional<double> held(std::optional<double> value, double lower, double upper) {
    if (!value) return std::nullopt;
    return std::min(upper, std::max(lower, *value));
}

bool isEmptyRect(const QRectF& rect) {
    return !(rect.width() > 0 && rect.height() > 0);
}

}  // namespace

bool RecordingPieceLook::hasOverrides() const {
    return background || padding || cornerRadius || shadow || backgroundBlur;
}

RecordingStudioStyle RecordingPieceLook::applying(const RecordingStudioStyle& base) const {
    RecordingStudioStyle style = base;
    if (background) style.background = *background;
    if (padding) style.padding = *padding;
    if (cornerRadius) style.cornerRadius = *cornerRadius;
    if (shadow) style.shadow = *shadow;
    if (backgroundBlur) style.backgroundBlur = *backgroundBlur;
    if (camera) style.camera = *camera;
    return style;
}

StoredPieceLook StoredPieceLook::make(const foundation::Uuid& pieceID, const RecordingPieceLook& look) {
    StoredPieceLook stored;
    stored.pieceID = pieceID;
    if (look.background) stored.background = storedBackground(*look.background);
    stored.padding = look.padding;
    stored.cornerRadius = look.cornerRadius;
    stored.shadow = look.shadow;
    stored.backgroundBlur = look.backgroundBlur;
    if (look.camera) stored.camera = StoredRecordingStudioStyle::fromStyle(RecordingStudioStyle::make({}, *look.camera));
    return stored;
}

void StoredPieceLook::encode(json::ObjectWriter& out) const {
    json::encodeFields(out, *this, kPieceLookFields);
}

std::expected<StoredPieceLook, json::DecodeError> StoredPieceLook::decode(const json::ObjectReader& in) {
    return json::decodeFields<StoredPieceLook>(in, kPieceLookFields);
}

RecordingPieceLook pieceLookFromStored(const StoredPieceLook& stored, const BundledWallpapers& bundled) {
    RecordingPieceLook look;
    if (stored.background) look.background = backgroundFromStored(*stored.background, bundled);
    look.padding = held(stored.padding, 0, 0.475);
    if (stored.cornerRadius) look.cornerRadius = std::max(0.0, *stored.cornerRadius);
    look.shadow = held(stored.shadow, 0, 1);
    look.backgroundBlur = held(stored.backgroundBlur, 0, 1);
    if (stored.camera) look.camera = styleFromStored(*stored.camera, bundled).camera;
    return look;
}

StudioLookMoment StudioLookMoment::still(const RecordingStudioStyle& style) {
    return StudioLookMoment{style, std::nullopt, 0, 1, std::nullopt, 1};
}

std::optional<StudioLookTrack> StudioLookTrack::make(const RecordingStudioStyle& base, const PieceLookTable& pieceLooks,
                                                     const RecordingClipTimeline& timeline) {
    const bool anyLook = std::any_of(pieceLooks.begin(), pieceLooks.end(),
                                     [](const auto& entry) { return !entry.second.isEmpty(); });
    if (!anyLook || timeline.segments.empty()) return std::nullopt;

    StudioLookTrack track{base, {}};
    track.entries.reserve(timeline.segments.size());
    double head = 0;
    for (const RecordingClipSegment& segment : timeline.segments) {
        const double end = head + segment.editorLength();
        const auto look = pieceLooks.find(segment.id);
        track.entries.push_back(Entry{head, end, look != pieceLooks.end() ? look->second.applying(base) : base});
        head = end;
    }
    return track;
}

StudioLookMoment StudioLookTrack::moment(double t) const {
    if (entries.empty()) return StudioLookMoment::still(base);
    std::size_t i = 0;
    for (std::size_t k = entries.size(); k-- > 0;) {
        if (entries[k].editorStart <= t) {
            i = k;
            break;
        }
    }
    const Entry& current = entries[i];
    const double d = t - current.editorStart;
    if (i == 0 || !(d < kEaseSeconds) || entries[i - 1].style == current.style) {
        return StudioLookMoment::still(current.style);
    }

    const RecordingStudioStyle& prev = entries[i - 1].style;
    const RecordingStudioStyle& cur = current.style;
    const double g = std::clamp(2 * d, 0.0, 1.0);
    const double mix = g * g * (3 - 2 * g);

    StudioLookMoment moment = StudioLookMoment::still(cur);
    RecordingStudioStyle& style = moment.style;
    style.padding = blend(prev.padding, cur.padding, mix);
    style.cornerRadius = blend(prev.cornerRadius, cur.cornerRadius, mix);
    style.shadow = blend(prev.shadow, cur.shadow, mix);

    if (prev.camera.layout == cur.camera.layout && prev.camera.isVisible == cur.camera.isVisible) {
        style.camera.center = {blend(prev.camera.center.x, cur.camera.center.x, mix),
                               blend(prev.camera.center.y, cur.camera.center.y, mix)};
        style.camera.size = blend(prev.camera.size, cur.camera.size, mix);
        style.camera.roundness = blend(prev.camera.roundness, cur.camera.roundness, mix);
    } else {
        moment.cameraFrom = style;
        moment.cameraFrom->camera = prev.camera;
    }
    moment.cameraMix = mix;

    if (prev.background == cur.background) {
        style.backgroundBlur = blend(prev.backgroundBlur, cur.backgroundBlur, mix);
    } else {
        moment.fadingBackground = prev.background;
        moment.fadingBackgroundBlur = prev.backgroundBlur;
        moment.backgroundMix = mix;
    }
    return moment;
}

RecordingStudioLayout interpolated(const RecordingStudioLayout& from, const RecordingStudioLayout& to, double amount) {
    const double a = std::clamp(amount, 0.0, 1.0);
    QRectF b1 = from.bubbleRect;
    QRectF b2 = to.bubbleRect;
    if (isEmptyRect(b1) && !isEmptyRect(b2)) b1 = QRectF(b2.center(), QSizeF(0, 0));
    if (isEmptyRect(b2) && !isEmptyRect(b1)) b2 = QRectF(b1.center(), QSizeF(0, 0));

    RecordingStudioLayout result;
    result.canvasSize = to.canvasSize;
    result.cardRect = blend(from.cardRect, to.cardRect, a);
    result.cardCornerRadius = blend(from.cardCornerRadius, to.cardCornerRadius, a);
    result.bubbleRect = blend(b1, b2, a);
    result.bubbleCornerRadius = blend(from.bubbleCornerRadius, to.bubbleCornerRadius, a);
    result.contentFillSize = QSizeF(blend(from.contentFillSize.width(), to.contentFillSize.width(), a),
                                    blend(from.contentFillSize.height(), to.contentFillSize.height(), a));
    result.turnArea = a < 0.5 ? from.turnArea : to.turnArea;
    return result;
}

QSizeF ownShapeCanvasSize(RecordingStudioStyle style, const PieceLookTable& looks, const RecordingClipTimeline& clips,
                          QSizeF contentSize, QRectF videoCrop, bool includesCamera) {
    for (const RecordingClipSegment& segment : clips.segments) {
        const auto look = looks.find(segment.id);
        if (look != looks.end() && look->second.padding) style.padding = std::min(style.padding, *look->second.padding);
    }
    return RecordingStudioLayout::canvasSizeFor(style, contentSize, videoCrop, includesCamera);
}

}  // namespace studio
