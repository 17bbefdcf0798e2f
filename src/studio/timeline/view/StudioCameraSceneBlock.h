#pragma once

#include <optional>

#include <QString>

#include "studio/model/StudioTimelineBlocks.h"
#include "studio/timeline/view/StudioLaneBlock.h"

namespace studio {

// "Full", "Side", "Small".
QString cameraSceneLookTitle(RecordingCameraSceneLook look);
// The block's text where there is room: "Camera only", "Camera side", "Camera small".
QString cameraSceneLabel(RecordingCameraSceneLook look);

// One camera moment on the camera lane, drawn in orange with the person symbol and, above 70
// points, what the camera does. It works as a zoom's block does: a click selects it, dragging the
// body moves it keeping its recording length ("Move Camera Moment"), dragging an end trims it
// ("Change Camera Moment"); each drag is one undo step or none. Its menu switches the look or
// removes the moment.
class StudioCameraSceneBlock final : public StudioLaneBlock {
    Q_OBJECT

public:
    static constexpr double kShortestTrim = 1;  // source seconds a trim leaves, unless shorter already

    StudioCameraSceneBlock(RecordingStudioModel& model, QWidget* parent);

    void setBlock(const RecordingCameraSceneTimelineBlock& block, const StudioTimelineScale& scale);
    [[nodiscard]] const RecordingCameraSceneTimelineBlock& block() const { return m_block; }

    [[nodiscard]] bool isDragging() const override { return m_dragBase.has_value(); }
    [[nodiscard]] bool isSelected() const;
    // Whether the label has room for its text beside the symbol.
    [[nodiscard]] bool showsText() const;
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
    RecordingCameraSceneTimelineBlock m_block;
    StudioTimelineScale m_scale;
    std::optional<RecordingCameraSceneTimelineBlock> m_dragBase;
};

}  // namespace studio
