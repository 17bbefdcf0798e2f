#pragma once

#include <functional>

#include <QWidget>

#include "studio/timeline/StudioTimelineRulerMarks.h"

namespace studio {

// The time scale above the timeline's lanes: labels a step apart with small dots between
// them, in viewport coordinates (it is handed the lanes' scroll offset). A press or drag
// anywhere on it scrubs: `onScrub` gets the time under the pointer on every change, nothing at
// the end. Main thread.
class StudioTimelineRuler final : public QWidget {
    Q_OBJECT

public:
    explicit StudioTimelineRuler(QWidget* parent = nullptr);

    void setScale(double duration, double pointsPerSecond, double scrollX);
    std::function<void(double time)> onScrub;

    // What the last paint drew (or the next one will).
    [[nodiscard]] StudioTimelineRulerMarks marks() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void scrub(double x);

    double m_duration = 0;
    double m_pointsPerSecond = 0;
    double m_scrollX = 0;
    bool m_dragging = false;
};

}  // namespace studio
