#pragma once

#include <limits>

#include <optional>

#include <QString>

#include "studio/model/StudioTimelineBlocks.h"
#include "studio/timeline/view/StudioLaneBlock.h"
#include "studio/zoom/ZoomCue.h"

namespace studio {

// How a zoom shows on its block and in its tooltip. A cue that skips easing counts as `cut`.
zoom::ZoomStyle effectiveZoomStyle(const zoom::ZoomCue& cue);
// "2×", "1.5×", "1.25×": two decimals without trailing zeros.
QString zoomAmountText(double zoom);
QString zoomStyleName(zoom::ZoomStyle style);
// Seconds the style takes to ease in (and out): the shading at the block's ends.
double zoomEaseSeconds(zoom::ZoomStyle style);
// "1.5× zoom · Snappy · turned left · skipped".
QString zoomCueTip(const zoom::ZoomCue& cue);

// One zoom on the zoom lane: blue (grey when skipped) with its ease shading, amount and style. A
// click selects it; dragging the body moves it in editor time keeping its length in recording
// time, dragging an end trims it (at least 0.5 s); each drag ends as one undo step, "Move Zoom"
// or "Resize Zoom", or none when it changed nothing. Its menu duplicates or removes this zoom.
class StudioZoomCueBlock final : public StudioLaneBlock {
    Q_OBJECT

public:
    enum class LabelDetail { amount, symbolAndAmount, amountAndStyle };

    StudioZoomCueBlock(RecordingStudioModel& model, QWidget* parent);

    // The lane's update: the block as the model lists it now and the timeline's scale. A running
    // drag keeps its origin.
    void setBlock(const RecordingZoomTimelineBlock& block, const StudioTimelineScale& scale);
    [[nodiscard]] const RecordingZoomTimelineBlock& block() const { return m_block; }
    // How far the block shows before the next one lies over it (its whole width when none does).
    // The label keeps inside that room, and a room too small for the amount shows none: labels
    // of blocks packed closer than their width never run into each other.
    void setLabelRoom(double room);
    [[nodiscard]] double labelRoom() const;
    [[nodiscard]] bool showsLabel() const;

    [[nodiscard]] bool isDragging() const override { return m_dragBase.has_value(); }
    [[nodiscard]] bool isSelected() const;
    [[nodiscard]] LabelDetail labelDetail() const;
    // Room between the block's edges and its label: 16 points, less on a block too short for
    // its amount with that much.
    [[nodiscard]] double labelInset() const;
    [[nodiscard]] double easeWidth() const;
    [[nodiscard]] QString tip() const override;

protected:
    [[nodiscard]] StudioLaneBlockPaint blockPaint() const override;
    void paintContent(QPainter& painter, const QRectF& block) override;
    void beginDrag() override;
    void changeDrag(StudioLaneBlockPart part, double translation) override;
    void endDrag(StudioLaneBlockPart part) override;
    void click() override;
    void fillMenu(QMenu& menu) override;

private:
    RecordingZoomTimelineBlock m_block;
    StudioTimelineScale m_scale;
    double m_labelRoom = std::numeric_limits<double>::infinity();
    std::optional<RecordingZoomTimelineBlock> m_dragBase;
};

}  // namespace studio
