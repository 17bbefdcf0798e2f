#include <memory>

#include <QApplication>
#include <QString>

#include "app/Application.h"
#include "app/PlatformServices.h"
#include "app/SignalWatcher.h"
#include "app/TrayIcon.h"
#include "foundation/Log.h"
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

    auto platformServices = app::makePlatformServices();
    if (!platformServices) {
        foundation::log::notice(
            "No X display could be opened; Kestrel Capture needs an X11 desktop.");
        return 1;
    }
    // Destroyed before the QApplication, while its windows can still be torn down.
    auto kestrel = std::make_unique<app::Application>(std::move(platformServices));

    app::TrayIcon trayIcon;
    QObject::connect(&trayIcon, &app::TrayIcon::quitRequested, &application,
                     &QCoreApplication::quit);
    trayIcon.showIfAvailable();

    kestrel->start();

    const int status = QApplication::exec();
    kestrel.reset();
    foundation::removePrivateTempFolder();
    return status;
}
