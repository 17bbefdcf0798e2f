#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <QWidget>

#include "ui/DesignTokens.h"
#include "ui/Motion.h"

class QPainter;

namespace foundation {
class Clock;
}

namespace ui {

// The roll of a short text that changes in place (a count, a running time, a number and its
// words): the new text rolls in while the old one leaves, both fading, along its curve (a spring
// or an eased curve). Counting up,
// the new text comes from below and the old leaves upwards; counting down, the other way. What
// the two texts share at their start (and, when asked, at their end) can stay in place, so that
// only the digits that changed roll. Its owner paints it and is repainted at each step. Without
// a clock a new text replaces the old at once; so does a first text. Main thread.
class TextRoll final : public QObject {
public:
    enum class Direction { countsUp, countsDown };

    // `clock` (may be null) must outlive it; `owner` owns it.
    TextRoll(const foundation::Clock* clock, MotionValue::Curve curve, Direction direction, QWidget& owner);

    const QString& text() const { return m_text; }
    // Rolls to `text`, or shows it at once when `atOnce` (reduce motion).
    void setText(const QString& text, bool atOnce = false);
    // Shows `text` at once, ending any roll (a count that starts over).
    void jumpTo(const QString& text);
    // With `keeps` on, the start (the end) the old and new texts share stays in place and only
    // the rest rolls, as the digits of a changing figure do.
    void setKeepsCommonStart(bool keeps) { m_keepsStart = keeps; }
    void setKeepsCommonEnd(bool keeps) { m_keepsEnd = keeps; }
    bool isRolling() const { return m_ticker && m_ticker->isActive(); }
    // How far the roll has come, 0…1 (1 at rest).
    double progress() const;
    // One frame at the clock's time (the ticker's beat; tests call it directly).
    void tick();

    // Draws the text as it stands, left-aligned and centred vertically in `rect`, with the
    // painter's pen; what rolls stays within the text's line.
    void paint(QPainter& painter, const QRectF& rect, const QFont& font) const;

private:
    bool advance(double seconds);

    QWidget& m_owner;
    MotionValue::Curve m_curve;
    Direction m_direction;
    QString m_text;
    QString m_previous;
    bool m_keepsStart = false;
    bool m_keepsEnd = false;
    MotionValue m_roll{1};
    MotionTicker* m_ticker = nullptr;
};

// A short text that changes in place as a widget of its own, rolling as `TextRoll` does; as
// wide as its text.
class RollingText final : public QWidget {
public:
    using Direction = TextRoll::Direction;

    // `clock` (may be null) must outlive the widget.
    RollingText(const foundation::Clock* clock, SpringCurve spring, Direction direction,
                QWidget* parent = nullptr);

    const QString& text() const { return m_roll->text(); }
    void setText(const QString& text);
    // Shows `text` at once, ending any roll (a count that starts over).
    void jumpTo(const QString& text);
    void setColor(const QColor& color);
    void setKeepsCommonStart(bool keeps) { m_roll->setKeepsCommonStart(keeps); }
    bool isRolling() const { return m_roll->isRolling(); }
    // One frame at the clock's time (the ticker's beat; tests call it directly).
    void tick() { m_roll->tick(); }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refit();

    QColor m_color = Qt::white;
    TextRoll* m_roll;
};

}  // namespace ui
