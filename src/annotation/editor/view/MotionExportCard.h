#pragma once

#include <QWidget>
#include <string>

#include "motion/session/ScreenshotMotionSession.h"

class QPushButton;

namespace annotation {

// "1080p · MP4 · 60 fps", with " · with music" when the film has music.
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
    // The progress bar's fill width, inside the 304-wide row.
    double fillWidth() const;
    QPushButton* cancelButton() const { return m_cancel; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();

    motion::ScreenshotMotionSession& m_session;
    QPushButton* m_cancel;
};

}  // namespace annotation
