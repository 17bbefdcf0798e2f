#pragma once

#include <QWidget>
#include <string>

#include "motion/session/ScreenshotMotionSession.h"

class QPushButton;

namespace ui {
class MotionAnimation;
class RollingText;
}  // namespace ui

namespace annotation {

// "1080p · MP4 · 60 fps", with " · with music" when the film has music. The size is the one
// chosen in the Size row, the box the film is fitted into: a smaller canvas is filmed at its
// own size rather than enlarged, and the card still names the choice, as the Size row does.
std::string motionExportSummary(motion::MotionVideoSize size, bool hasMusic);
// The progress as a whole percent, held to 0…100, halves away from zero.
int motionExportPercent(double progress);

// The card over the canvas while a Motion film exports: what is being written, how far it is,
// and Cancel (also Escape). It shows no outcome: the session reports that. Main thread only.
class MotionExportCard : public QWidget {
    Q_OBJECT
public:
    explicit MotionExportCard(motion::ScreenshotMotionSession& session, QWidget* parent = nullptr);
    QString summaryText() const;
    QString percentText() const;
    // The progress bar's fill width as drawn now, inside the 304-wide row: it eases to each new
    // progress over 0.2 s (at once under reduce motion).
    double fillWidth() const;
    ui::MotionAnimation* fillMotion() const { return m_fill; }
    // The percentage; a new number rolls up into place.
    ui::RollingText* percentLabel() const { return m_percent; }
    QPushButton* cancelButton() const { return m_cancel; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();
    double progress() const;

    motion::ScreenshotMotionSession& m_session;
    QPushButton* m_cancel;
    ui::MotionAnimation* m_fill;
    ui::RollingText* m_percent;
};

}  // namespace annotation
