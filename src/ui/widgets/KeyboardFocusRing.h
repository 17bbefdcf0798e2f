#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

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

    static constexpr double kLineWidth = 2.0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    KeyboardFocusRing();
    bool showsRing(const QWidget* widget) const;
    void setTarget(QWidget* widget);

    QList<QPointer<QWidget>> m_windows;
    // A Tab or Shift+Tab is being pressed: Qt also moves the focus "by Tab" on its own (from a
    // control that is hidden or removed, into a window opened without a focus widget), and
    // that focus is no keyboard's. Taken by the focus the press moves.
    bool m_tabPressed = false;
    QPointer<QWidget> m_target;
    QPointer<QWidget> m_frame;
};

}  // namespace ui
