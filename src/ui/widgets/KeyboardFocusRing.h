#pragma once

#include <functional>
#include <optional>

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRectF>

class QWidget;

namespace ui {

// Shows which control has the keyboard focus in the windows it is given: when the focus
// arrives by Tab or Shift+Tab, a rounded frame in the accent colour (of the window's
// appearance, light or dark) is drawn just inside the focused control, over its contents; a
// click that moves the focus, or the control losing it, takes the frame away. One ring for the
// program, made on first use. Main thread only.
class KeyboardFocusRing final : public QObject {
    Q_OBJECT

public:
    static KeyboardFocusRing& shared();

    // Shows the frame for controls in `window` (a top-level window) from now on.
    void addWindow(QWidget* window);

    // The control the frame is drawn around, if any.
    QWidget* target() const { return m_target; }

    // How the frame goes round a control: inside `area` (in the control's coordinates: the
    // cell the keyboard is on in a control that paints several; none: the whole control), with
    // corners of `radius` (held to half the frame's width and height).
    // A control (or cell) filled with the accent wears the ring in the colour drawn on the
    // accent instead, where the accent would not show.
    struct Shape {
        std::function<std::optional<QRectF>()> area;
        double radius = 6;
        std::function<bool()> onAccent = {};
    };
    // Kept for `control` until it goes.
    void setShape(QWidget& control, Shape shape);
    // The area of `control` has changed: its frame, if it wears one, follows.
    void reshape(const QWidget& control);
    // Where the frame is drawn now and its corner, in the target's coordinates (the middle of
    // the line); empty without a target.
    QRectF frameRect() const;
    double frameRadius() const;
    // Whether the frame is drawn in the colour on the accent.
    bool frameOnAccent() const;

    static constexpr double kLineWidth = 2.0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    KeyboardFocusRing();
    bool showsRing(const QWidget* widget) const;
    void setTarget(QWidget* widget);

    QList<QPointer<QWidget>> m_windows;
    QHash<const QWidget*, Shape> m_shapes;
    // A Tab or Shift+Tab is being pressed: Qt also moves the focus "by Tab" on its own (from a
    // control that is hidden or removed, into a window opened without a focus widget), and
    // that focus is no keyboard's. Taken by the focus the press moves.
    bool m_tabPressed = false;
    QPointer<QWidget> m_target;
    QPointer<QWidget> m_frame;
};

}  // namespace ui
