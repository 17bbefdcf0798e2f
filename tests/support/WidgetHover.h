// The pointer entering or leaving a widget, as the window system reports it, for tests of hover
// looks run offscreen where no real pointer moves.
#pragma once

#include <QApplication>
#include <QEnterEvent>
#include <QWidget>

namespace testing_support {

inline void hoverWidget(QWidget* widget, bool enters = true, QPointF at = QPointF(5, 5))
{
    if (enters) {
        QEnterEvent event(at, at, widget->mapToGlobal(at));
        QApplication::sendEvent(widget, &event);
    } else {
        QEvent event(QEvent::Leave);
        QApplication::sendEvent(widget, &event);
    }
}

}  // namespace testing_support
