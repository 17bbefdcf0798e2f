#pragma once

#include <map>
#include <optional>
#include <vector>

#include <QMenu>
#include <QPointer>

#include "foundation/Uuid.h"
#include "studio/document/RecordingClipTimeline.h"
#include "studio/timeline/view/StudioLaneBlockSet.h"
#include "studio/timeline/view/StudioTimelineLane.h"
#include "studio/timeline/view/StudioZoomCueBlock.h"



namespace studio {

class RecordingStudioModel;
enum class StudioProperty;

// The timeline row of the zooms: a block per zoom in view, a dot per recorded click in view, and
// the empty space between them. A click there pauses and moves the playhead; a drag across it
// draws a new zoom (kept clear of its neighbours, all of them, in view or not) that is added on
// release; the menu's "Zoom Here" adds one at the playhead. While zooms are off for the
// recording the blocks show grey and faded. 40 points high; main thread.
class StudioZoomLane final : public StudioTimelineLane {
    Q_OBJECT

public:
    static constexpr int kHeight = 40;

    explicit StudioZoomLane(RecordingStudioModel& model, QWidget* parent = nullptr);
    ~StudioZoomLane() override;

    // What the lane shows now; for tests.
    [[nodiscard]] std::vector<StudioZoomCueBlock*> blocks() const;
    [[nodiscard]] StudioZoomCueBlock* block(const foundation::Uuid& id) const;
    [[nodiscard]] std::vector<double> visibleClickTimes() const { return m_clickTimes; }
    [[nodiscard]] const std::optional<TimeRange>& pendingZoomRange() const { return m_pendingZoomRange; }
    [[nodiscard]] QMenu* openMenu() const { return m_menu; }

protected:
    void timelineGeometryChanged() override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void modelChanged(StudioProperty property);
    void syncBlocks();
    void dragTo(double x);

    RecordingStudioModel& m_model;
    StudioLaneBlockSet<StudioZoomCueBlock> m_blocks;
    std::vector<double> m_clickTimes;
    std::optional<double> m_dragStartTime;
    std::optional<TimeRange> m_pendingZoomRange;
    QPointer<QMenu> m_menu;
};

}  // namespace studio
