#include <QApplication>
#include <QString>

#include "app/SignalWatcher.h"
#include "app/TrayIcon.h"
#include "foundation/Paths.h"
#include "foundation/TempFolder.h"

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kestrel Capture"));
    QApplication::setOrganizationDomain(QString::fromLatin1(foundation::bundleIdentifier()));
    QApplication::setDesktopFileName(QString::fromLatin1(foundation::bundleIdentifier()));
    // The program lives in the tray: closing its last window must not end it.
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setWindowIcon(app::TrayIcon::drawIcon());

    app::SignalWatcher signalWatcher;

    app::TrayIcon trayIcon;
    QObject::connect(&trayIcon, &app::TrayIcon::quitRequested, &application,
                     &QCoreApplication::quit);
    trayIcon.showIfAvailable();

    const int status = QApplication::exec();
    foundation::removePrivateTempFolder();
    return status;
}
