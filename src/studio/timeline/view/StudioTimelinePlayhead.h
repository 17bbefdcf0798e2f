#pragma once

#include <functional>
#include <optional>

#include <QPointer>
#include <QWidget>

#include "studio/timeline/StudioTimelinePlayheadLayout.h"

namespace studio {

// The playhead drawn over the whole timeline (ruler and lanes): an accent line with a round
// knob at the top, and where the pointer hovers over the timeline a thin line with a small time
// pill. It lives in viewport coordinates (it is handed the lanes' scroll offset). Presses and
// hovering pass through to the ruler and lanes below, except on the knob, whose drag scrubs:
// `onScrub` gets the time under the pointer on every change, nothing at the end. A playhead
// scrolled out of view is not drawn and its knob takes nothing. Main thread.
class StudioTimelinePlayhead final : public QWidget {
    Q_OBJECT

public:
    // The view reaches this far above the top of the timeline, for the hover pill.
    static constexpr int overflowTop = 4;

    explicit StudioTimelinePlayhead(QWidget* parent = nullptr);
    ~StudioTimelinePlayhead() override;

    void setState(const StudioTimelineScale& scale, double scrollX, double currentTime,
                  std::optional<double> hoverTime);
    // Lays the view over the timeline's rectangle (in the parent's coordinates).
    void placeOver(const QRect& timeline);
    std::function<void(double time)> onScrub;

    // The layout in the timeline's coordinates (the knob's top at 0).
    [[nodiscard]] const StudioTimelinePlayheadLayout& layout() const { return m_layout; }
    // The widget that catches the knob's drag (a sibling laid over the knob).
    [[nodiscard]] QWidget* knob() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    class Grip;
    void relayout();

    StudioTimelineScale m_scale;
    double m_scrollX = 0;
    double m_currentTime = 0;
    std::optional<double> m_hoverTime;
    StudioTimelinePlayheadLayout m_layout;
    QPointer<Grip> m_grip;
};

}  // namespace studio
