#pragma once

#include <vector>

#include <QMenu>
#include <QPointer>

#include "foundation/Uuid.h"
#include "studio/timeline/view/StudioCameraSceneBlock.h"
#include "studio/timeline/view/StudioDragTracker.h"
#include "studio/timeline/view/StudioLaneBlockSet.h"
#include "studio/timeline/view/StudioTimelineLane.h"

namespace studio {

class RecordingStudioModel;
enum class StudioProperty;

// The timeline row of the camera moments: a block for each moment. A click on empty space clears
// the moment selection and moves the playhead there; the menu adds a moment at the playhead.
// 40 points high; main thread.
class StudioCameraSceneLane final : public StudioTimelineLane {
    Q_OBJECT

public:
    static constexpr int kHeight = 40;

    explicit StudioCameraSceneLane(RecordingStudioModel& model, QWidget* parent = nullptr);

    [[nodiscard]] std::vector<StudioCameraSceneBlock*> blocks() const { return m_blocks.blocks(); }
    [[nodiscard]] StudioCameraSceneBlock* block(const foundation::Uuid& id) const { return m_blocks.find(id); }
    [[nodiscard]] QMenu* openMenu() const { return m_menu; }

protected:
    void timelineGeometryChanged() override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void modelChanged(StudioProperty property);
    void syncBlocks();

    RecordingStudioModel& m_model;
    StudioLaneBlockSet<StudioCameraSceneBlock> m_blocks;
    StudioDragTracker m_click{StudioLaneBlock::kDragThreshold};
    QPointF m_pressedAt;
    QPointer<QMenu> m_menu;
};

}  // namespace studio
