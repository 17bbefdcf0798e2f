#pragma once

#include <QWidget>

#include "motion/session/ScreenshotMotionSession.h"
#include "ui/widgets/InspectorContext.h"

class QLabel;

namespace ui {
class EditorSwitch;
class InspectorMenuRow;
}  // namespace ui

namespace annotation {

// The Movement page of the Motion inspector: the feel and pace of the moves, the drift while a
// shot holds, and how the picture comes in and goes out. Feel, pace and drift only change the
// plan; a new opening or ending plays at once. Main thread only.
class MotionMovementPage : public QWidget {
    Q_OBJECT
public:
    MotionMovementPage(motion::ScreenshotMotionSession& session, const ui::InspectorContext& context,
                       QWidget* parent = nullptr);
    ui::InspectorMenuRow* feelRow() const { return m_feel; }
    ui::InspectorMenuRow* paceRow() const { return m_pace; }
    ui::EditorSwitch* driftSwitch() const { return m_drift; }
    ui::InspectorMenuRow* openingRow() const { return m_opening; }
    ui::InspectorMenuRow* endingRow() const { return m_ending; }

private:
    void refresh();

    motion::ScreenshotMotionSession& m_session;
    ui::InspectorMenuRow* m_feel;
    ui::InspectorMenuRow* m_pace;
    ui::EditorSwitch* m_drift;
    ui::InspectorMenuRow* m_opening;
    ui::InspectorMenuRow* m_ending;
};

// "12.4 s · MP4 · 60 fps": the film's length and its fixed format.
std::string motionVideoSummary(double totalDuration);

// The Video page of the Motion inspector: the film's shape, its size and motion blur, under
// the film's length and format. Main thread only.
class MotionVideoPage : public QWidget {
    Q_OBJECT
public:
    MotionVideoPage(motion::ScreenshotMotionSession& session, const ui::InspectorContext& context,
                    QWidget* parent = nullptr);
    QLabel* summary() const { return m_summary; }
    ui::InspectorMenuRow* shapeRow() const { return m_shape; }
    ui::InspectorMenuRow* sizeRow() const { return m_size; }
    ui::EditorSwitch* blurSwitch() const { return m_blur; }

private:
    void refresh();

    motion::ScreenshotMotionSession& m_session;
    QLabel* m_summary;
    ui::InspectorMenuRow* m_shape;
    ui::InspectorMenuRow* m_size;
    ui::EditorSwitch* m_blur;
};

}  // namespace annotation
