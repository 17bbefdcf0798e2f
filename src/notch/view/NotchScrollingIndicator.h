#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include "notch/NotchGeometry.h"

class QAbstractButton;
class QLocale;

namespace foundation {
class Clock;
}

namespace ui {
class RollingText;
}

namespace notch {

class NotchPillButton;
class NotchScrollingLink;

// The content of the notch's scrolling pill while a scrolling capture runs: an arrow and the
// height stitched so far on the left, Done and Cancel on the right, the two groups kept apart
// by at least the camera housing's width (8 points without one). Once the capture is being
// saved, a spinning indicator takes the buttons' place. It has no state of its own: it
// follows the capture's session. Main thread only.
class NotchScrollingIndicator final : public QWidget {
    Q_OBJECT

public:
    // `session` may be null (no capture wired in): the count reads "Scroll" and the buttons
    // do nothing. It must outlive the view otherwise.
    // With a clock a new count rolls in from below; without one it just replaces the old one.
    NotchScrollingIndicator(const NotchGeometry& geometry, NotchScrollingLink* session,
                            QWidget* parent = nullptr, const foundation::Clock* clock = nullptr);

    // "Scroll" below 1 pixel, else the height with the locale's grouping ("12,480").
    static QString countText(int pixelHeight, const QLocale& locale);
    // What a screen reader says of the progress: "Scrolling capture" below 1 pixel, else
    // "Scrolling capture, 12480 pixels tall".
    static QString progressLabel(int pixelHeight);

    QString shownCount() const;
    // The count is rolling from its last value to the new one.
    bool isCountRolling() const;
    // One step of the roll at the clock's time (the timer's tick; tests call it directly).
    void tickCount();
    QWidget* progressGroup() const { return m_progress; }
    QAbstractButton* doneButton() const { return m_done; }
    NotchPillButton* cancelButton() const { return m_cancel; }
    QWidget* savingIndicator() const { return m_saving; }

private:
    void sync();

    QPointer<NotchScrollingLink> m_session;
    QWidget* m_progress = nullptr;
    ui::RollingText* m_count = nullptr;
    QAbstractButton* m_done = nullptr;
    NotchPillButton* m_cancel = nullptr;
    QWidget* m_saving = nullptr;
};

}  // namespace notch
