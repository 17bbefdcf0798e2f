#pragma once

#include <functional>
#include <optional>

#include <QObject>
#include <QPixmap>
#include <QPointF>
#include <QPointer>
#include <QWidget>

#include "ui/Motion.h"

namespace foundation {
class Clock;
}

namespace ui {

// The one scale-and-fade of the interface: it shows and hides one widget with a transition of
// scale combined with opacity. The widget grows from `hiddenScale` of its size about `anchor` (a
// point given as fractions of its rectangle, so (0.5, 1) is its bottom centre and (1, 1) its
// bottom-trailing corner) while it fades in, and shrinks back toward it while it fades out,
// along `curve`; a widget on its way out is hidden once it has faded. A `hiddenScale` of 1 is a
// plain fade. While it moves the widget is drawn through an effect of its own (a widget that
// already has another effect shows and hides at once); at rest it draws itself. Main thread;
// the widget owns it.
class AppearTransition : public QObject {
    Q_OBJECT

public:
    // What reduce motion leaves of the transition.
    enum class Reduced {
        atOnce,    // the widget shows and hides at once
        fadeOnly,  // it fades, at its full size
    };
    // When the widget's changes begin to move.
    enum class Start {
        // Once its window is on screen; before, it shows and hides at once.
        onScreen,
        // After its first change, which is at once (a control made in its state); from then on,
        // on screen or not.
        afterFirstChange,
    };
    struct Style {
        double hiddenScale = 1;
        QPointF anchor{0.5, 0.5};
        MotionValue::Curve curve = quickEase;
        Reduced reduced = Reduced::atOnce;
        Start start = Start::onScreen;
        // The clock of a view that has its own (it must outlive the transition); by default the
        // motion clock.
        const foundation::Clock* clock = nullptr;
        // The reduce motion setting of a view that has its own; by default the editors' setting
        // as it is at each change.
        std::optional<bool> reduceMotion;
    };

    AppearTransition(QWidget* target, Style style);
    // Instant under reduce motion and before its window is on screen, on the motion clock.
    AppearTransition(QWidget* target, double hiddenScale, QPointF anchor, MotionValue::Curve curve);

    void setShown(bool shown);
    // Brings the widget in again from nothing (a widget that has just taken new contents), as
    // `setShown(true)` does for a hidden one.
    void playIn();
    // Puts the widget in its state at once, ending any movement.
    void settle();
    // Where it is heading (the widget may still be fading out).
    [[nodiscard]] bool isShown() const { return m_shown; }
    [[nodiscard]] bool isMoving() const { return m_amount.isMoving(); }
    // 0 gone … 1 fully there, as drawn now (a spring may carry it a little past 1).
    [[nodiscard]] double amount() const { return m_amount.value(); }
    // The opacity it draws the widget at now, 0…1.
    [[nodiscard]] double opacity() const;
    // The scale it draws the widget at now, about its anchor: 1 when the movement only fades.
    [[nodiscard]] double scale() const;
    [[nodiscard]] double hiddenScale() const { return m_style.hiddenScale; }
    [[nodiscard]] QPointF anchor() const { return m_style.anchor; }
    // Told after every step of the transition (what draws beside the widget follows it).
    void setOnStep(std::function<void()> onStep) { m_onStep = std::move(onStep); }
    // One frame at the clock's time (tests call it directly).
    void tick() { m_ticker->tick(); }

signals:
    // It came to rest in its state after a movement.
    void finished();

private:
    bool advance(double seconds);
    void finish();
    bool reduceMotion() const;

    QPointer<QWidget> m_target;
    Style m_style;
    bool m_shown;
    bool m_known = false;
    bool m_scales = true;
    MotionValue m_amount;
    MotionTicker* m_ticker;
    std::function<void()> m_onStep;
};

// A picture of `widget` as it is drawn now, left in its place while it goes out with `style`'s
// scale-and-fade: what stays of a view whose contents have already changed (a card whose
// capture has left the grid, a notice that gave way to another). Takes no clicks and deletes
// itself once it has gone.
class LeavingPicture : public QWidget {
    Q_OBJECT

public:
    LeavingPicture(QWidget& widget, AppearTransition::Style style);
    // A picture already taken of `widget`.
    LeavingPicture(QWidget& widget, QPixmap picture, AppearTransition::Style style);
    [[nodiscard]] const AppearTransition& transition() const { return *m_transition; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap m_picture;
    AppearTransition* m_transition;
};

// Makes `change` (a new text, say) on `widget` as a cross-fade along `curve`: a picture of the
// widget as it was fades out over it while the widget fades in. At once under reduce motion or
// while the widget is not on screen. Main thread.
void crossFade(QWidget& widget, const std::function<void()>& change, MotionValue::Curve curve);

}  // namespace ui
