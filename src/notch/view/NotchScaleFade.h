#pragma once

#include <functional>

#include <QGraphicsEffect>

#include "ui/Motion.h"

class QWidget;

namespace foundation {
class Clock;
}

namespace notch {

// Brings a control of the notch in and takes it out with a transition of scale about its
// centre combined with opacity, eased with quickEase: it grows from `hiddenScale` as it fades
// in and shrinks back as it fades out, and is hidden once it has gone. Under reduce motion it
// only fades. The first change takes effect at once (a control made in its state). Owned by the
// widget it is set on. Main thread only.
class NotchScaleFade final : public QGraphicsEffect {
public:
    // Sets itself as `widget`'s effect; `clock` must outlive it.
    NotchScaleFade(QWidget& widget, double hiddenScale, const foundation::Clock& clock, bool reduceMotion);

    void setShown(bool shown);
    // Where the transition stands: 0 gone, 1 in place.
    double presence() const { return m_value.value(); }
    // The scale the widget is drawn at, about its centre, where the transition stands.
    double scale() const;
    // Told after every step of the transition (what draws beside the widget follows it).
    void setOnStep(std::function<void()> onStep) { m_onStep = std::move(onStep); }
    void tick() { m_ticker.tick(); }

protected:
    void draw(QPainter* painter) override;

private:
    bool advance(double seconds);

    QWidget& m_widget;
    double m_hiddenScale;
    bool m_reduceMotion;
    bool m_known = false;
    ui::MotionValue m_value;
    ui::MotionTicker m_ticker;
    std::function<void()> m_onStep;
};

}  // namespace notch
