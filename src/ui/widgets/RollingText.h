#pragma once

#include <QColor>
#include <QString>
#include <QTimer>
#include <QWidget>

#include "ui/DesignTokens.h"
#include "ui/Motion.h"

namespace foundation {
class Clock;
}

namespace ui {

// A short text that changes in place (a count, a running time): a new value rolls in while the
// old one leaves, both fading, on a spring. Counting up, the new value comes from below;
// counting down, from above. Without a clock (reduce motion, or a test without one) a new
// value replaces the old at once. As wide as its text.
class RollingText final : public QWidget {
public:
    enum class Direction { countsUp, countsDown };

    // `clock` (may be null) must outlive the widget.
    RollingText(const foundation::Clock* clock, SpringCurve spring, Direction direction,
                QWidget* parent = nullptr);

    const QString& text() const { return m_text; }
    void setText(const QString& text);
    // Shows `text` at once, ending any roll (a count that starts over).
    void jumpTo(const QString& text);
    void setColor(const QColor& color);
    // With `keeps` on, the start the old and new texts share stays in place and only what
    // follows it rolls, as the digits of a changing figure do.
    void setKeepsCommonStart(bool keeps) { m_keepsCommonStart = keeps; }
    bool isRolling() const { return m_timer.isActive(); }
    // One frame at the clock's time (the timer's beat; tests call it directly).
    void tick();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const foundation::Clock* m_clock;
    SpringCurve m_spring;
    Direction m_direction;
    QColor m_color = Qt::white;
    QString m_text;
    QString m_previous;
    bool m_keepsCommonStart = false;
    SpringValue m_roll{1};
    QTimer m_timer;
    double m_lastStep = 0;
};

}  // namespace ui
