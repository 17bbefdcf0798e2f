#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include "ui/Motion.h"

namespace studio {

// Shows and hides one widget with the scale-and-fade transition of the Studio's toolbars: it
// grows from 0.8 of its size about its centre while it fades in, and shrinks back while it
// fades out, following a spring (response 0.18 s, damping fraction 0.85); a widget on its way
// out is hidden once it has faded. Before its window is on screen, and under reduce motion, it
// shows and hides at once. Main thread; the widget owns it.
class StudioAppearTransition final : public QObject {
    Q_OBJECT

public:
    static constexpr ui::SpringCurve spring{0.18, 0.85, 0.0};
    static constexpr double hiddenScale = 0.8;

    explicit StudioAppearTransition(QWidget* target);

    void setShown(bool shown);
    // Where it is heading: shown or not (the widget may still be fading out).
    [[nodiscard]] bool isShown() const { return m_shown; }
    [[nodiscard]] bool isMoving() const { return m_amount.isMoving(); }
    // 0 gone … 1 fully there, as drawn now.
    [[nodiscard]] double amount() const { return m_amount.value(); }

private:
    bool advance(double seconds);
    void finish();

    QPointer<QWidget> m_target;
    bool m_shown;
    ui::SpringValue m_amount;
    ui::MotionTicker* m_ticker;
};

}  // namespace studio
