#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QTimer>
#include <QWidget>

#include "ui/Motion.h"

namespace foundation {
class Clock;
}

namespace notch {

// A number that counts up in place (the scrolling pill's height, the recording pill's time): a
// new text rolls in from below while the old one leaves upwards, on a spring; without a clock
// it is replaced at once. Sized to its text. Main thread only.
class NotchRollingText final : public QWidget {
public:
    // `clock` (may be null) must outlive the view.
    NotchRollingText(const QFont& font, const ui::SpringCurve& spring, const foundation::Clock* clock,
                     QWidget* parent);

    const QString& text() const { return m_text; }
    void setText(const QString& text);
    void setColor(const QColor& color);
    bool isRolling() const { return m_timer.isActive(); }
    // One frame of the roll at the clock's time (the timer's beat; tests call it directly).
    void tick();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ui::SpringCurve m_spring;
    const foundation::Clock* m_clock;
    QString m_text;
    QString m_previous;
    QColor m_color = Qt::white;
    ui::SpringValue m_roll{1};
    QTimer m_timer;
    double m_lastStep = 0;
};

}  // namespace notch
