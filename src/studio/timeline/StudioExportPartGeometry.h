#pragma once

#include <QRectF>
#include <QSizeF>

#include "studio/document/RecordingClipTimeline.h"
#include "studio/timeline/StudioTimelineScale.h"

namespace studio {

// Which edge of the export part a handle moves.
enum class StudioExportPartEdge { start, end };

// Where the export part band draws over the timeline, in the band's (viewport) coordinates: the
// content positions of the part's edges less the lanes' scroll offset, the shades over the lanes
// before and after the part, and the centre of the chip.
struct StudioExportPartLayout {
    static constexpr double kChipInset = 70;  // the chip's centre stays this far inside the band

    double startX = 0;
    double endX = 0;
    QRectF shadeBefore;
    QRectF shadeAfter;
    double chipCenterX = 0;

    // `rulerTop` and `rulerHeight` place the ruler strip in the band; the lanes lie below it.
    static StudioExportPartLayout make(TimeRange part, const StudioTimelineScale& scale, double scrollX, QSizeF band,
                                       double rulerTop, double rulerHeight);
};

// The part after its `edge` handle was dragged `translation` points from `base` (the part when
// the drag began): the edge moves, stops half a second from the other one and stays inside the
// recording; the other edge keeps its place.
TimeRange draggedExportPart(TimeRange base, StudioExportPartEdge edge, double translation,
                            const StudioTimelineScale& scale);

}  // namespace studio
