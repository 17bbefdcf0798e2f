#pragma once

#include <optional>

#include <QString>

#include "studio/model/StudioTimelineBlocks.h"
#include "studio/timeline/view/StudioLaneBlock.h"

namespace studio {

// One timed mark on the annotation lane, in its row and in its kind's colour, with the kind's
// symbol and its words (or the kind's title) between two trim handles 12 points wide. A click
// selects the mark; dragging the body moves it keeping its recording length ("Move
// Annotation"); dragging an end changes when it starts or ends, never leaving less than 0.4 s of
// recording ("Change Annotation Timing"). Each drag is one undo step, or none when it ends where
// it began. Its menu removes the mark.
class StudioAnnotationBlock final : public StudioLaneBlock {
    Q_OBJECT

public:
    static constexpr double kShortestTrim = 0.4;  // recording seconds a trim leaves
    static constexpr double kHandleWidth = 12;
    static constexpr double kRowPitch = 36;  // a row's height and the space below it

    StudioAnnotationBlock(RecordingStudioModel& model, QWidget* parent);

    // Shows `block` in `row` (0: the top one); nothing is drawn while the scale has no length.
    void setBlock(const RecordingAnnotationTimelineBlock& block, int row, const StudioTimelineScale& scale);
    [[nodiscard]] const RecordingAnnotationTimelineBlock& block() const { return m_block; }
    [[nodiscard]] int row() const { return m_row; }

    [[nodiscard]] bool isDragging() const override { return m_dragBase.has_value(); }
    [[nodiscard]] bool isSelected() const;
    // The words on the block, also its tooltip.
    [[nodiscard]] QString tip() const override;

protected:
    [[nodiscard]] StudioLaneBlockPaint blockPaint() const override;
    void paintContent(QPainter& painter, const QRectF& block) override;
    void beginDrag() override;
    void changeDrag(StudioLaneBlockPart part, double translation) override;
    void endDrag(StudioLaneBlockPart part) override;
    void click() override;
    void fillMenu(QMenu& menu) override;
    [[nodiscard]] double handleWidth() const override { return kHandleWidth; }
    [[nodiscard]] double gripHeight() const override { return 26; }

private:
    RecordingAnnotationTimelineBlock m_block;
    int m_row = 0;
    StudioTimelineScale m_scale;
    // The mark as it was at the first change of the running drag; every change works from it.
    std::optional<RecordingAnnotationTimelineBlock> m_dragBase;
};

}  // namespace studio
