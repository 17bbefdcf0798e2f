#pragma once

#include <expected>
#include <map>
#include <optional>
#include <vector>

#include "foundation/JsonCoding.h"
#include "foundation/Uuid.h"
#include "studio/document/RecordingClipTimeline.h"
#include "studio/document/RecordingStudioLayout.h"
#include "studio/document/RecordingStudioStyle.h"
#include "studio/document/StoredRecordingStudioStyle.h"

namespace studio {

// One clip's own look: whatever it sets replaces the recording's base look for that clip.
struct RecordingPieceLook {
    std::optional<AnnotationBackgroundStyle> background;
    std::optional<double> padding;
    std::optional<double> cornerRadius;
    std::optional<double> shadow;
    std::optional<double> backgroundBlur;
    std::optional<RecordingCameraBubbleSettings> camera;

    bool operator==(const RecordingPieceLook&) const = default;

    bool isEmpty() const { return !hasOverrides() && !camera; }
    // A backdrop or frame value is set; the camera does not count.
    bool hasOverrides() const;
    // The base look with each set field put in place; nothing is clamped.
    RecordingStudioStyle applying(const RecordingStudioStyle& base) const;
};

// Clip segment id to its look.
using PieceLookTable = std::map<foundation::Uuid, RecordingPieceLook>;

// The stored form of one clip's look, kept in the edit document's "pieceLooks".
struct StoredPieceLook {
    foundation::Uuid pieceID;
    std::optional<StoredBackgroundStyle> background;
    std::optional<double> padding;
    std::optional<double> cornerRadius;
    std::optional<double> shadow;
    std::optional<double> backgroundBlur;
    // A whole stored look of which only the camera keys mean something.
    std::optional<StoredRecordingStudioStyle> camera;

    static StoredPieceLook make(const foundation::Uuid& pieceID, const RecordingPieceLook& look);

    bool operator==(const StoredPieceLook&) const = default;
    void encode(foundation::json::ObjectWriter& out) const;
    static std::expected<StoredPieceLook, foundation::json::DecodeError> decode(const foundation::json::ObjectReader& in);
};

// The runtime look of a stored one, numbers clamped into their ranges.
RecordingPieceLook pieceLookFromStored(const StoredPieceLook& stored, const BundledWallpapers& bundled);

// The canvas of an export in the recording's own shape (RecordingStudioLayout::canvasSizeFor)
// for the base look `style`, with the smallest padding that any clip of `clips` has in `looks`.
QSizeF ownShapeCanvasSize(RecordingStudioStyle style, const PieceLookTable& looks, const RecordingClipTimeline& clips,
                          QSizeF contentSize, QRectF videoCrop, bool includesCamera);

// The look to draw at one editor time. Over the first half second of a clip whose look
// differs from the one before, values ease; the backdrop and a changed camera arrangement
// cross-fade, with their mix amounts.
struct StudioLookMoment {
    RecordingStudioStyle style;
    std::optional<AnnotationBackgroundStyle> fadingBackground;
    double fadingBackgroundBlur = 0;
    double backgroundMix = 1;
    std::optional<RecordingStudioStyle> cameraFrom;
    double cameraMix = 1;

    static StudioLookMoment still(const RecordingStudioStyle& style);
    bool operator==(const StudioLookMoment&) const = default;
};

// The base look and one entry per clip in output time. Built once, then only read.
struct StudioLookTrack {
    struct Entry {
        double editorStart = 0;
        double editorEnd = 0;
        RecordingStudioStyle style;
    };

    RecordingStudioStyle base;
    std::vector<Entry> entries;

    // None when no clip look sets anything (every time then draws the base look) or there are
    // no clips.
    static std::optional<StudioLookTrack> make(const RecordingStudioStyle& base, const PieceLookTable& pieceLooks,
                                               const RecordingClipTimeline& timeline);

    StudioLookMoment moment(double editorTime) const;
};

// The blend of two frame layouts; a camera coming into view grows from the other bubble's centre.
RecordingStudioLayout interpolated(const RecordingStudioLayout& from, const RecordingStudioLayout& to, double amount);

}  // namespace studio
