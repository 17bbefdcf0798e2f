#pragma once

#include <functional>

#include <QObject>
#include <QPointer>

class QWidget;

namespace app {

// Tells a view which window hosts it, so the view can set up its own window (the editors do).
// `onChange` runs each time the hosting window changes: the window when the view is placed in
// one (or moved to another), null when it is taken out. A view without a parent hosts itself
// and counts as in no window. Lives as long as the view (it is the view's child).
// The editor windows need no bridge to reach it: each is its own QMainWindow, and any Qt view
// finds its window with QWidget::window().
class WindowAccessor : public QObject {
    Q_OBJECT

public:
    // Attaches to `view`; reports the current window at once when there is one.
    WindowAccessor(QWidget& view, std::function<void(QWidget* window)> onChange);

    // Replaces the closure; the next change is told to the new one.
    void setOnChange(std::function<void(QWidget* window)> onChange);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void check();

    QWidget& m_view;
    std::function<void(QWidget*)> m_onChange;
    QPointer<QWidget> m_window;
};

}  // namespace app
