#pragma once

#include <functional>
#include <optional>

#include <QObject>
#include <QPixmap>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QRegion>

#include "foundation/Clock.h"
#include "ui/DesignTokens.h"
#include "ui/Motion.h"
#include "ui/Shadow.h"

class QPainter;
class QPainterPath;
class QWidget;

namespace capture {

class ChromePieceEffect;

// How one floating piece of the overlay's chrome (a hint strip, the pick bar, the capture bar,
// the ratio menu) comes, goes and moves. The piece's widget always sits at its laid-out
// geometry, so placement and the reported hit rectangles never wait for a movement; only its
// drawing is faded, shifted and scaled, by a graphics effect that exists while it moves.
// A piece that goes stays on screen, untouchable, until it has faded out.
// A piece with a backdrop (its panel, and the highlight of its chosen tile) has the motion
// draw that backdrop, so that when its content changes the panel springs from its old size to
// the new one about the piece's anchor while the old content fades out and the new fades in,
// and the highlight glides from tile to tile. With reduce motion on, pieces only fade: nothing
// slides, scales, springs or glides, and a change of content is a plain cross-fade of the old
// look into the new. Steps run on the overlay's scheduler. Main thread only.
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

    // What the piece draws under its content: its panel, filling the rectangle given, and the
    // chosen tile's highlight, filling the rectangle given. Both in the piece's coordinates.
    // The panel's shadow is drawn by the piece's parent beneath the piece (a widget draws
    // nothing past its frame at rest), in the outline `shape` gives for the panel's rectangle.
    struct Backdrop {
        std::function<void(QPainter&, const QRectF&)> panel;
        std::function<void(QPainter&, const QRectF&)> highlight;
        std::function<QPainterPath(const QRectF&)> shape;
        std::optional<ui::ShadowStyle> shadow;
    };

    ChromePieceMotion(QWidget& piece, Entrance entrance, Timing timing,
                      foundation::Scheduler& scheduler, std::function<bool()> reduceMotion);
    ~ChromePieceMotion() override;

    void setBackdrop(Backdrop backdrop);
    // The piece's paintEvent draws its backdrop through this; while a change of content is
    // drawn by the motion it draws nothing.
    void paintBackdrop(QPainter& painter) const;
    // For the piece's parent: paints the panel's shadow where and as the piece is drawn now
    // (faded, shifted and scaled with it), in the parent's coordinates. Nothing while the
    // piece is hidden or without a shadow.
    void paintShadow(QPainter& painter) const;
    // Where that shadow reaches, in the parent's coordinates, while the piece is on screen.
    QRegion shadowArea() const;
    // Where the highlight goes, in the piece's coordinates; none hides it. A shown piece's
    // highlight glides there on the spring from where it was.
    void setHighlight(std::optional<QRectF> rect);

    // Shows the piece (fading in) or sends it away (fading out, then hidden). Repeating the
    // current choice does nothing.
    void setShown(bool shown);
    // Shown, or coming: what layout and hit testing go by.
    bool isShown() const { return m_shown; }
    // The piece was laid out anew `delta` away from where it was drawn (new minus old
    // position): it glides there from the old place.
    void glideFrom(QPointF delta);
    // Called just before the piece's content changes: keeps a picture of how it looks now, to
    // fade out while the new content fades in and the panel springs to the new size.
    void beginContentChange();

    bool isMoving() const;
    // How the piece is drawn now: its opacity, scale and shift from its laid-out place.
    double opacity() const;
    double scale() const;
    QPointF shift() const;
    Entrance entrance() const { return m_entrance; }
    // A change of content under way: the panel's drawn rectangle, and how far the new content
    // has faded in (0 … 1). At rest the panel fills the piece and the fade is 1.
    QRectF panelRect() const;
    double contentFade() const;
    bool isChangingContent() const { return m_change.has_value(); }
    std::optional<QRectF> highlightRect() const;

    // For the effect: draws the piece mid-change. `source` is the piece as it draws itself now,
    // at `offset`.
    void paintChange(QPainter& painter, const QPixmap& source, QPoint offset) const;
    // Everything the piece may draw while it moves, in its coordinates.
    QRectF drawnExtent() const { return m_extent; }
    // The same in its parent's coordinates; empty at rest.
    QRegion drawnArea() const;

signals:
    // The piece began to draw beyond its place, or stopped.
    void drawnAreaChanged();

protected:
    // Follows the piece's moves and resizes while it moves.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The picture of the old content and the springs that carry the panel and the fade.
    struct ContentChange {
        QPixmap before;
        QSizeF beforeSize;
        // The backdrop is drawn by the motion (panel springs), else it is in both pictures.
        bool springsPanel = true;
        ui::SpringValue fade{0};
    };

    void step();
    void scheduleStep();
    void settle();
    void ensureEffect();
    void growExtent();
    // The anchor that changes of size keep: the middle of the top edge or the centre.
    QPointF anchorOf(const QRectF& rect) const;
    QRectF anchoredRect(QSizeF size) const;
    // How far past the panel its shadow draws, on every side.
    double shadowReach() const;
    const ui::SpringCurve& spring() const;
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
    Backdrop m_backdrop;
    // The panel's drawn size.
    ui::SpringValue m_panelWidth{0};
    ui::SpringValue m_panelHeight{0};
    std::optional<ContentChange> m_change;
    // The highlight's drawn rectangle.
    bool m_hasHighlight = false;
    ui::SpringValue m_highlightX{0};
    ui::SpringValue m_highlightY{0};
    ui::SpringValue m_highlightW{0};
    ui::SpringValue m_highlightH{0};
    QRectF m_extent;
    QPoint m_extentOrigin;  // the piece's place when its extent was taken
    bool m_grabbing = false;
    foundation::ScheduledTask m_nextStep;
    QPointer<ChromePieceEffect> m_effect;
};

}  // namespace capture
