#pragma once

#include <optional>

#include <QPointer>
#include <QWidget>

#include "studio/timeline/StudioExportPartGeometry.h"
#include "studio/timeline/view/StudioDragTracker.h"

namespace studio {

class RecordingStudioModel;
class StudioExportPartShade;
enum class StudioProperty;

// The part of the timeline the next export covers, drawn over the ruler and the lanes: the lanes
// dimmed before and after it, its two edges across the timeline, its stretch of the ruler lit, a
// chip with its length and a button that clears it, and a handle on each edge to drag it. It
// shows itself only while the model's export range is a part (at least 0.5 s, not the whole
// recording) and hides itself otherwise.
//
// The timeline editor makes it with the model and a parent covering the ruler and the lanes, gives
// it the geometry of that area (viewport coordinates: it subtracts the lanes' scroll offset
// itself) and keeps it on top; it feeds it the scale and scroll offset. Only the chip and the
// handles take the pointer: the band's input mask is theirs, and the shades and edges are drawn by
// a sibling just below it that takes no input, so presses elsewhere reach the ruler and lanes.
class StudioExportPartBand final : public QWidget {
    Q_OBJECT

public:
    static constexpr double kRulerTop = 18;
    static constexpr double kRulerHeight = 18;
    static constexpr double kDragThreshold = 10;

    StudioExportPartBand(RecordingStudioModel& model, QWidget* parent);
    ~StudioExportPartBand() override;

    void setTimeline(const StudioTimelineScale& scale, double scrollX);
    // The ruler strip's top and height in the band.
    void setRuler(double top, double height);

    // The part shown; none while the band is hidden.
    [[nodiscard]] const std::optional<TimeRange>& part() const { return m_part; }
    [[nodiscard]] StudioExportPartLayout layout() const;
    [[nodiscard]] QRectF chipRect() const;
    [[nodiscard]] QRectF clearButtonRect() const;
    [[nodiscard]] QRectF handleBox(StudioExportPartEdge edge) const;
    [[nodiscard]] QString chipText() const;
    // The layer below the band that draws the shades, edges and the lit ruler.
    [[nodiscard]] QWidget* shade() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

private:
    friend class StudioExportPartShade;
    void modelChanged(StudioProperty property);
    void sync();
    void followGeometry();
    [[nodiscard]] std::optional<StudioExportPartEdge> edgeAt(QPointF point) const;

    RecordingStudioModel& m_model;
    StudioTimelineScale m_scale;
    double m_scrollX = 0;
    double m_rulerTop = kRulerTop;
    double m_rulerHeight = kRulerHeight;
    std::optional<TimeRange> m_part;
    std::optional<TimeRange> m_dragBase;
    std::optional<StudioExportPartEdge> m_pressedEdge;
    bool m_pressedClear = false;
    StudioDragTracker m_tracker{kDragThreshold};
    QPointer<StudioExportPartShade> m_shade;
};

}  // namespace studio
