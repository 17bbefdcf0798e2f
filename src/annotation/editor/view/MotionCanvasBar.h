#pragma once

#include <QWidget>
#include <string>
#include <vector>

#include "motion/session/ScreenshotMotionSession.h"

class QLabel;
class QShortcut;

namespace ui {
class CanvasToolbar;
class CanvasToolbarButton;
}  // namespace ui

namespace annotation {

// The playhead as the bar writes it: "1:05.3".
std::string formatMotionTime(double seconds);

// The small scrubber of the Motion bar: the track, the played part, a mark at the start of
// every shot but the first, and the knob on the playhead. A press or drag anywhere on it pauses
// and moves the playhead there.
class MotionScrubber : public QWidget {
    Q_OBJECT
public:
    MotionScrubber(motion::ScreenshotMotionSession& session, int width, QWidget* parent = nullptr);
    // The divisor of positions: the film's length, never below 0.01 s.
    double length() const;
    // The playhead's share of the length, 0…1.
    double progress() const;
    // The x of each shot mark's centre.
    std::vector<double> markCentres() const;
    QSize sizeHint() const override { return {m_width, 24}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void scrubTo(double x);

    motion::ScreenshotMotionSession& m_session;
    int m_width;
};

// The bar under the Motion preview: play and pause (also Space), the scrubber, the elapsed
// time beside the film's length, and "Auto", which plans the shots anew. Every control is off
// while the film exports. The session runs the playback clock itself. Main thread only.
class MotionCanvasBar : public QWidget {
    Q_OBJECT
public:
    explicit MotionCanvasBar(motion::ScreenshotMotionSession& session, QWidget* parent = nullptr);
    ui::CanvasToolbar* toolbar() const { return m_toolbar; }
    ui::CanvasToolbarButton* playButton() const { return m_play; }
    MotionScrubber* scrubber() const { return m_scrubber; }
    QLabel* timeLabel() const { return m_time; }
    ui::CanvasToolbarButton* planButton() const { return m_plan; }
    QShortcut* spaceShortcut() const { return m_space; }

    // The play button's action, as Space runs it.
    void togglePlayback();

private:
    void refresh();

    motion::ScreenshotMotionSession& m_session;
    ui::CanvasToolbar* m_toolbar;
    ui::CanvasToolbarButton* m_play;
    MotionScrubber* m_scrubber;
    QLabel* m_time;
    ui::CanvasToolbarButton* m_plan;
    QShortcut* m_space;
};

}  // namespace annotation
