#include "ui/widgets/OpeningWindowPlacement.h"

#include <cstring>
#include <vector>

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include "ui/WindowScreenFit.h"

namespace ui {

void placeOpeningWindow(QWidget& window, QSize wanted, QSize minimum) {
    const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    if (!screen) {
        window.setMinimumSize(minimum);
        window.resize(wanted);
        return;
    }
    // Before the window manager has framed the window its frame is unknown: one is allowed for.
    QMargins frame = window.windowHandle() ? window.windowHandle()->frameMargins() : QMargins();
    if (frame.isNull()) frame = kUnknownWindowFrame;
    // Another window of the same kind already open: the new one steps aside from it.
    std::vector<QPoint> taken;
    for (const QWidget* other : QApplication::topLevelWidgets()) {
        if (other != &window && other->isVisible() &&
            std::strcmp(other->metaObject()->className(), window.metaObject()->className()) == 0) {
            taken.push_back(other->geometry().topLeft());
        }
    }
    const OpeningWindowGeometry fit =
        openingWindowGeometry(screen->availableGeometry(), frame, wanted, minimum, taken);
    window.setMinimumSize(fit.minimum);
    window.setGeometry(fit.geometry);
}

}  // namespace ui
