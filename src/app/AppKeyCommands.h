#pragma once

#include <functional>

#include <QObject>

class QKeyEvent;

namespace app {

// The keys the tray menu shows, taken in every window of the program: Ctrl+, opens Settings
// (as the menu's "Settings…" does) and Ctrl+Q asks to quit. Not while a dialog or a menu has
// the keyboard, nor while the capture overlay is up. Watches the application's key presses
// from construction to destruction. Main thread only.
class AppKeyCommands final : public QObject {
    Q_OBJECT

public:
    struct Services {
        std::function<void()> showSettings;
        std::function<void()> quit;
        std::function<bool()> isCaptureOverlayActive;
    };

    explicit AppKeyCommands(Services services);
    ~AppKeyCommands() override;

    // Runs the command of `event` when it is one of the keys and may run now; true when it ran.
    bool handle(const QKeyEvent& event);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Services m_services;
};

}  // namespace app
