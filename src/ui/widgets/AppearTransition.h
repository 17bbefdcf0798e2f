#pragma once

#include <functional>

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QWidget>

#include "ui/Motion.h"

namespace ui {

// Shows and hides one widget with a transition of scale combined with opacity: it grows from
// `hiddenScale` of its size about `anchor` (a point given as fractions of its rectangle, so
// (0.5, 1) is its bottom centre and (1, 1) its bottom-trailing corner) while it fades in, and
// shrinks back toward it while it fades out, along `curve`; a widget on its way out is hidden
// once it has faded. A `hiddenScale` of 1 is a plain fade. Before its window is on screen, and
// under reduce motion, it shows and hides at once. Main thread; the widget owns it.
class AppearTransition : public QObject {
    Q_OBJECT

public:
    AppearTransition(QWidget* target, double hiddenScale, QPointF anchor, MotionValue::Curve curve);

    void setShown(bool shown);
    // Brings the widget in again from nothing (a widget that has just taken new contents), as
    // `setShown(true)` does for a hidden one.
    void playIn();
    // Where it is heading (the widget may still be fading out).
    [[nodiscard]] bool isShown() const { return m_shown; }
    [[nodiscard]] bool isMoving() const { return m_amount.isMoving(); }
    // 0 gone … 1 fully there, as drawn now.
    [[nodiscard]] double amount() const { return m_amount.value(); }
    [[nodiscard]] double hiddenScale() const { return m_hiddenScale; }
    [[nodiscard]] QPointF anchor() const { return m_anchor; }
    // One frame at the motion clock's time (tests call it directly).
    void tick() { m_ticker->tick(); }

private:
    bool advance(double seconds);
    void finish();

    QPointer<QWidget> m_target;
    double m_hiddenScale;
    QPointF m_anchor;
    MotionValue::Curve m_curve;
    bool m_shown;
    MotionValue m_amount;
    MotionTicker* m_ticker;
};

// Makes `change` (a new text, say) on `widget` as a cross-fade along `curve`: a picture of the
// widget as it was fades out over it while the widget fades in. At once under reduce motion or
// while the widget is not on screen. Main thread.
void crossFade(QWidget& widget, const std::function<void()>& change, MotionValue::Curve curve);

}  // namespace ui
