#include <clocale>
#include <cstdlib>
#include <memory>

#include <QApplication>
#include <QDir>
#include <QString>

#include "app/Application.h"
#include "app/commands/LaunchArguments.h"
#include "app/LaunchTiming.h"
#include "app/PlatformServices.h"
#include "app/SignalWatcher.h"
#include "app/SingleInstanceLink.h"
#include "app/AppIconStyle.h"
#include "foundation/Log.h"
#include "foundation/Memory.h"
#include "foundation/Paths.h"
#include "foundation/TempFolder.h"
#include "platform/linux/X11DisplayLoss.h"

int main(int argc, char* argv[]) {
    app::noteLaunchStep("main() began");
    foundation::tuneAllocatorForLargeBuffers();
    QApplication application(argc, argv);
    // Qt takes the user's locale for the C library too; numbers stay in the one notation the
    // program's texts and typed values use ("4.4s", "1.5"), whatever the desktop's decimal mark.
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setApplicationName(QStringLiteral("Kestrel Capture"));
    QApplication::setOrganizationDomain(QString::fromLatin1(foundation::bundleIdentifier()));
    QApplication::setDesktopFileName(QString::fromLatin1(foundation::bundleIdentifier()));
    // The program lives in the tray: closing its last window must not end it.
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setWindowIcon(app::bundleIcon());

    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();
    const auto launch = app::LaunchArguments::parse(arguments, QDir::currentPath());

    // One instance per user: a later start hands over what it was given and ends.
    const auto socket = app::SingleInstanceLink::defaultSocketPath();
    app::SingleInstanceLink instanceLink;
    switch (instanceLink.forwardOrListen(socket, launch.forwarded())) {
        case app::SingleInstanceLink::ForwardResult::delivered:
            return 0;
        case app::SingleInstanceLink::ForwardResult::refused:
            foundation::log::notice(
                "Kestrel Capture is running but refused what this start handed over: the "
                "arguments are too long or unreadable");
            return 1;
        case app::SingleInstanceLink::ForwardResult::failed:
            foundation::log::notice("Kestrel Capture is running but didn't answer");
            return 1;
        case app::SingleInstanceLink::ForwardResult::noInstance:
            break;
    }

    app::SignalWatcher signalWatcher;

    auto platformServices = app::makePlatformServices();
    if (!platformServices) {
        foundation::log::notice(
            "No X display could be opened; Kestrel Capture needs an X11 desktop.");
        return 1;
    }
    // Destroyed before the QApplication, while its windows can still be torn down.
    auto kestrel = std::make_unique<app::Application>(std::move(platformServices));

    QObject::connect(&instanceLink, &app::SingleInstanceLink::argumentsReceived, &application,
                     [&kestrel](const QStringList& forwarded) {
                         kestrel->handleForwardedArguments(forwarded);
                     });
    signalWatcher.setOnFirstSignal([&kestrel] { kestrel->quitForSignal(); });
    // A lost display ends the program as a signal does, but at once: nothing may run in the
    // event loop again, nor in the destructors of windows and threads that needed the display.
    platform::setDisplayLossHandler([&kestrel] {
        kestrel->finishForLostDisplay();
        foundation::removePrivateTempFolder();
        std::_Exit(0);
    });
    kestrel->start(launch);

    const int status = QApplication::exec();
    signalWatcher.setOnFirstSignal({});
    // What the end saves is saved by now. Without a display the windows can't be taken down
    // through it: the process ends at once, when the display is gone already or goes while
    // they are taken down, before the connections are closed.
    const auto endAtOnce = [status] {
        foundation::removePrivateTempFolder();
        std::_Exit(status);
    };
    platform::setDisplayLossHandler(endAtOnce);
    if (platform::isDisplayLost()) endAtOnce();
    // A start from now on gets nothing done here: it becomes the instance itself.
    instanceLink.stopListening();
    kestrel.reset();
    if (platform::isDisplayLost()) endAtOnce();
    foundation::removePrivateTempFolder();
    return status;
}
