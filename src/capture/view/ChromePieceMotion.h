#pragma once

#include <functional>

#include <QObject>
#include <QPointF>
#include <QPointer>

#include "foundation/Clock.h"
#include "ui/DesignTokens.h"
#include "ui/Motion.h"

class QWidget;

namespace capture {

class ChromePieceEffect;

// How one floating piece of the overlay's chrome (a hint strip, the pick bar, the capture bar,
// the ratio menu) comes, goes and moves. The piece's widget always sits at its laid-out
// geometry, so placement and the reported hit rectangles never wait for a movement; only its
// drawing is faded, shifted and scaled, by a graphics effect that exists while it moves.
// A piece that goes stays on screen, untouchable, until it has faded out. With reduce motion
// on, pieces only fade: nothing slides, scales or glides. Steps run on the overlay's
// scheduler. Main thread only.
class ChromePieceMotion final : public QObject {
    Q_OBJECT

public:
    // Where a piece comes from: down from the display's top edge, or grown from 0.96 of its
    // size about its centre or about the middle of its top edge.
    enum class Entrance { fromTopEdge, scaledAboutCentre, scaledFromTop };
    // The curve of its coming and going and of its glides.
    struct Timing {
        enum class Kind { eased, spring } kind = Kind::eased;
        ui::EaseCurve ease = ui::quickEase;
        ui::SpringCurve spring;
    };

    ChromePieceMotion(QWidget& piece, Entrance entrance, Timing timing,
                      foundation::Scheduler& scheduler, std::function<bool()> reduceMotion);
    ~ChromePieceMotion() override;

    // Shows the piece (fading in) or sends it away (fading out, then hidden). Repeating the
    // current choice does nothing.
    void setShown(bool shown);
    // Shown, or coming: what layout and hit testing go by.
    bool isShown() const { return m_shown; }
    // The piece was laid out anew `delta` away from where it was drawn (new minus old
    // position): it glides there from the old place.
    void glideFrom(QPointF delta);

    bool isMoving() const;
    // How the piece is drawn now: its opacity, scale and shift from its laid-out place.
    double opacity() const;
    double scale() const;
    QPointF shift() const;
    Entrance entrance() const { return m_entrance; }

private:
    void step();
    void scheduleStep();
    void settle();
    bool reducesMotion() const { return m_reduceMotion && m_reduceMotion(); }

    QWidget& m_piece;
    Entrance m_entrance;
    Timing m_timing;
    foundation::Scheduler& m_scheduler;
    std::function<bool()> m_reduceMotion;
    bool m_shown = false;
    // 0 gone, 1 shown: eased or sprung as the timing says.
    ui::EasedValue m_easedPresence{0};
    ui::SpringValue m_springPresence{0};
    // The glide: drawn this far from the laid-out place, going to nothing.
    ui::SpringValue m_glideX{0};
    ui::SpringValue m_glideY{0};
    foundation::ScheduledTask m_nextStep;
    QPointer<ChromePieceEffect> m_effect;
};

}  // namespace capture
