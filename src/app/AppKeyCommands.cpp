#include "app/AppKeyCommands.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace app {

AppKeyCommands::AppKeyCommands(Services services) : m_services(std::move(services)) {
    qApp->installEventFilter(this);
}

AppKeyCommands::~AppKeyCommands() {
    if (qApp) qApp->removeEventFilter(this);
}

bool AppKeyCommands::handle(const QKeyEvent& event) {
    const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
    if (modifiers != Qt::ControlModifier) return false;
    const std::function<void()>* command = nullptr;
    if (event.key() == Qt::Key_Comma) command = &m_services.showSettings;
    else if (event.key() == Qt::Key_Q) command = &m_services.quit;
    if (!command || !*command) return false;
    if (QApplication::activeModalWidget() || QApplication::activePopupWidget()) return false;
    if (m_services.isCaptureOverlayActive && m_services.isCaptureOverlayActive()) return false;
    (*command)();
    return true;
}

bool AppKeyCommands::eventFilter(QObject* watched, QEvent* event) {
    // Widgets only: the window object sees a key before its widgets do.
    if (event->type() == QEvent::KeyPress && watched->isWidgetType() && handle(*static_cast<QKeyEvent*>(event)))
        return true;
    return QObject::eventFilter(watched, event);
}

}  // namespace app
