#pragma once

#include <algorithm>
#include <functional>

#include <QMenu>
#include <QPointer>
#include <QWidget>

#include "studio/timeline/StudioLaneBlockGeometry.h"
#include "studio/timeline/StudioTimelineScale.h"
#include "studio/timeline/view/StudioDragTracker.h"
#include "ui/Motion.h"

namespace studio {

class RecordingStudioModel;

// The rounded block of a timed item on a lane (a zoom, a camera moment): face, border, shadow and
// trim handles, hover, and the gesture that tells a click from a move of the body or a trim of
// either end. A press becomes a drag after 10 points of travel; what a click, a drag or the menu
// does is the item's own. The widget is a little larger than the block so its shadow shows;
// presses outside the block's rounded shape go on to the lane beneath. Its hover lift and its
// selection border follow springs (response 0.15 s and 0.18 s, damping fraction 0.85), at once
// under reduce motion. Main thread.
class StudioLaneBlock : public QWidget {
    Q_OBJECT

public:
    static constexpr int kShadowMargin = 4;
    static constexpr double kDragThreshold = 10;
    static constexpr ui::SpringCurve kHoverSpring{0.15, 0.85, 0.0};
    static constexpr ui::SpringCurve kSelectionSpring{0.18, 0.85, 0.0};

    StudioLaneBlock(RecordingStudioModel& model, QWidget* parent);

    // A block whose hover and selection show at once, without their springs.
    void setStatesJump(bool jumps) { m_statesJump = jumps; }
    // A block whose selection shows at once and whose hover eases in and out on the kit's
    // quick 0.12 s ease-out, in place of the springs.
    void setQuickHoverAndPlainSelection(bool on) { m_quickHover = on; }
    // How far in from each end the grips' 7-point frames stand.
    void setGripInset(double inset) { m_gripInset = inset; }

    // Places the block on its lane (content points), `top` below the lane's top edge; the widget
    // takes the block's place and the shadow margin above and below.
    void setFrame(const StudioLaneBlockFrame& frame, double top = StudioLaneBlockFrame::kTop);
    [[nodiscard]] const StudioLaneBlockFrame& frame() const { return m_frame; }
    // The block's rounded rectangle in the widget.
    [[nodiscard]] QRectF blockRect() const;
    // What a press at `point` (widget coordinates) would grab; none outside the block's shape.
    [[nodiscard]] std::optional<StudioLaneBlockPart> partAt(QPointF point) const;
    [[nodiscard]] bool isHovered() const { return m_pointer.isHovered(); }
    // Drawn without colour and faded (the zooms of a recording whose zooms are off).
    void setMuted(bool muted);
    [[nodiscard]] bool isMuted() const { return m_isMuted; }
    // A drag is running: the block shows as selected and keeps its origin.
    [[nodiscard]] virtual bool isDragging() const = 0;
    // How far the hover lift and the selection border are drawn now, 0 … 1.
    [[nodiscard]] double hoverAmount() const {
        return std::clamp(m_quickHover ? m_hoverEase.value() : m_hoverAmount.value(), 0.0, 1.0);
    }
    [[nodiscard]] double selectionAmount() const { return std::clamp(m_selectionAmount.value(), 0.0, 1.0); }
    // The menu of the last right-click while it is open; for tests.
    [[nodiscard]] QMenu* openMenu() const { return m_menu; }

protected:
    [[nodiscard]] RecordingStudioModel& model() const { return m_model; }
    [[nodiscard]] virtual StudioLaneBlockPaint blockPaint() const = 0;
    // The ease shading and the label, over the face and under the handles, clipped to the block.
    virtual void paintContent(QPainter& painter, const QRectF& block) = 0;
    // The first change of a drag (store the origin, take the undo snapshot, select), each change
    // with the total horizontal translation, and the end of the gesture.
    virtual void beginDrag() = 0;
    virtual void changeDrag(StudioLaneBlockPart part, double translation) = 0;
    virtual void endDrag(StudioLaneBlockPart part) = 0;
    virtual void click() = 0;
    virtual void fillMenu(QMenu& menu) = 0;
    [[nodiscard]] virtual QString tip() const = 0;
    // The width of each trim handle and the height of the grip drawn in it.
    [[nodiscard]] virtual double handleWidth() const { return m_frame.handleWidth(); }
    [[nodiscard]] virtual double gripHeight() const { return 24; }
    // The item's new recording span for a drag of `translation` points on `part` from `origin`:
    // moved keeping its recording length, or trimmed to leave at least `shortest` seconds.
    [[nodiscard]] TimeRange draggedSpan(const StudioLaneItemOrigin& origin, StudioLaneBlockPart part,
                                        double translation, double shortest, const StudioTimelineScale& scale) const;

    // The menu's last part: a divider and "Remove" with the bin symbol.
    void addRemoveItem(QMenu& menu, std::function<void()> remove);

    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool event(QEvent* event) override;

private:
    // Heads the hover and selection springs for the state `paint` shows.
    void follow(const StudioLaneBlockPaint& paint);

    RecordingStudioModel& m_model;
    ui::SpringValue m_hoverAmount;
    ui::SpringValue m_selectionAmount;
    bool m_hasPainted = false;
    bool m_statesJump = false;
    bool m_quickHover = false;
    ui::EasedValue m_hoverEase;
    double m_gripInset = 3;
    ui::MotionTicker* m_ticker = nullptr;
    StudioLaneBlockFrame m_frame;
    StudioBlockPointer m_pointer{kDragThreshold};
    bool m_isMuted = false;
    QPointer<QMenu> m_menu;
};

// The grip drawn in a block's trim handle: a white capsule 2.5 points wide, centred in a frame 7
// points wide and `height` tall.
void paintStudioBlockHandle(QPainter& painter, const QRectF& frame, double height);

// The lane font: the interface face at `size` points.
QFont studioLaneFont(double size, QFont::Weight weight);

}  // namespace studio
