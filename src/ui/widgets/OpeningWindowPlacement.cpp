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

namespace {
constexpr const char* kOpeningWorkArea = "openingWorkArea";
}  // namespace

void setOpeningWorkArea(QWidget& window, const QRect& workArea) {
    window.setProperty(kOpeningWorkArea, workArea);
}

void placeOpeningWindow(QWidget& window, QSize wanted, QSize minimum) {
    const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    const QRect named = window.property(kOpeningWorkArea).toRect();
    if (!screen && named.isEmpty()) {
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
    const OpeningWindowGeometry fit = openingWindowGeometry(
        named.isEmpty() ? screen->availableGeometry() : named, frame, wanted, minimum, taken);
    window.setMinimumSize(fit.minimum);
    window.setGeometry(fit.geometry);
}

}  // namespace ui
