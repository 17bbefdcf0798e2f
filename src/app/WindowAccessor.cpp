#include "app/WindowAccessor.h"

#include <QEvent>
#include <QWidget>

namespace app {

namespace {

QWidget* hostingWindow(QWidget& view) {
    QWidget* window = view.window();
    return window == &view ? nullptr : window;
}

}  // namespace

WindowAccessor::WindowAccessor(QWidget& view, std::function<void(QWidget* window)> onChange)
    : QObject(&view), m_view(view), m_onChange(std::move(onChange)) {
    view.installEventFilter(this);
    check();
}

void WindowAccessor::setOnChange(std::function<void(QWidget* window)> onChange) {
    m_onChange = std::move(onChange);
}

bool WindowAccessor::eventFilter(QObject* watched, QEvent* event) {
    // A move of the view itself arrives as ParentChange; a move of one of its ancestors is
    // seen the next time the view is shown.
    if (watched == &m_view &&
        (event->type() == QEvent::ParentChange || event->type() == QEvent::Show)) {
        check();
    }
    return QObject::eventFilter(watched, event);
}

void WindowAccessor::check() {
    QWidget* window = hostingWindow(m_view);
    if (window == m_window.data()) return;
    m_window = window;
    if (m_onChange) m_onChange(window);
}

}  // namespace app
