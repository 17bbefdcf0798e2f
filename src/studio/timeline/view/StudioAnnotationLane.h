#pragma once

#include <functional>
#include <vector>

#include <QMenu>
#include <QPointer>

#include "foundation/Uuid.h"
#include "studio/timeline/view/StudioAnnotationBlock.h"
#include "studio/timeline/view/StudioLaneBlockSet.h"
#include "studio/timeline/view/StudioTimelineLane.h"
#include "studio/timeline/view/StudioAnnotationLaneLayout.h"

namespace studio {

class RecordingStudioModel;
enum class StudioProperty;

// The timeline row of the timed marks: a block for each mark in view, in the row the layout
// gives it, the selected one above the others. Pressing or dragging on empty space pauses and
// moves the playhead with the pointer; its menu adds a mark of any kind at the playhead (a
// picture through `chooseImage`, which asks for one first). As tall as the layout's rows; main
// thread.
class StudioAnnotationLane final : public StudioTimelineLane {
    Q_OBJECT

public:
    StudioAnnotationLane(RecordingStudioModel& model, std::function<void()> chooseImage, QWidget* parent = nullptr);

    // The marks and their rows, from the timeline editor whenever the marks or the cuts change.
    void setLaneLayout(StudioAnnotationLaneLayout layout);
    [[nodiscard]] const StudioAnnotationLaneLayout& laneLayout() const { return m_layout; }

    // What the lane shows now; for tests.
    [[nodiscard]] std::vector<StudioAnnotationBlock*> blocks() const { return m_blocks.blocks(); }
    [[nodiscard]] StudioAnnotationBlock* block(const foundation::Uuid& id) const { return m_blocks.find(id); }
    [[nodiscard]] QMenu* openMenu() const { return m_menu; }

protected:
    void timelineGeometryChanged() override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void modelChanged(StudioProperty property);
    void syncBlocks();
    void raiseSelected();
    void scrub(double x);

    RecordingStudioModel& m_model;
    std::function<void()> m_chooseImage;
    StudioAnnotationLaneLayout m_layout;
    StudioLaneBlockSet<StudioAnnotationBlock> m_blocks;
    bool m_isScrubbing = false;
    QPointer<QMenu> m_menu;
};

}  // namespace studio
