#pragma once

#include <QWidget>

#include "studio/timeline/StudioTimelineScale.h"

namespace studio {

// The part of the timeline editor's content a lane needs: the shared scale and the editor
// seconds currently in view (widened a little each side), so a lane draws and hit-tests only
// what can be seen. A lane is as wide as the content and scrolls with it.
struct StudioTimelineGeometry {
    StudioTimelineScale scale;
    double visibleStart = 0;
    double visibleEnd = 0;
    // The content's horizontal scroll offset: views laid over the lanes (in viewport
    // coordinates) subtract it; lanes, which scroll with the content, don't.
    double scrollX = 0;
};

// A lane of the timeline editor below the clip strip (zooms, camera moments, annotations,
// music). The editor sizes it to the content width and its own height and hands it the
// geometry whenever the zoom, the width or the scroll position changes.
class StudioTimelineLane : public QWidget {
    Q_OBJECT

public:
    using QWidget::QWidget;

    void setTimelineGeometry(const StudioTimelineGeometry& geometry) {
        m_geometry = geometry;
        timelineGeometryChanged();
        update();
    }
    [[nodiscard]] const StudioTimelineGeometry& timelineGeometry() const { return m_geometry; }

protected:
    // After the geometry changed, before the repaint: lay out child blocks here.
    virtual void timelineGeometryChanged() {}

private:
    StudioTimelineGeometry m_geometry;
};

} // namespace studio
