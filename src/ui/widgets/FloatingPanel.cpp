#include "ui/widgets/FloatingPanel.h"

#include <QObject>
#include <QWidget>

#include "platform/WindowShape.h"

namespace ui {

QRegion nothingVisible() { return QRegion(-1, -1, 1, 1); }

bool isMouseEvent(QEvent::Type type) {
    switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
            return true;
        default:
            return false;
    }
}

bool isWithin(const QObject* object, const QObject* ancestor) {
    for (; object; object = object->parent()) {
        if (object == ancestor) return true;
    }
    return false;
}

void applyInputRegion(platform::WindowShape& windowShape, QWidget& panel, const QWidget& hosting,
                      std::vector<QRect> rects) {
    if (!panel.windowHandle()) return;
    const QPoint offset = hosting.pos();
    for (QRect& rect : rects) rect.translate(offset);
    windowShape.setInputRegion(panel.windowHandle(), rects);
}

}  // namespace ui
