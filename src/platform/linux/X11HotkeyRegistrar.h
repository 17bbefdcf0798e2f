#pragma once

#include <memory>
#include <set>
#include <vector>

#include "platform/HotkeyRegistrar.h"

namespace platform {

// Global hotkeys as passive key grabs on the X root window. The grabs live on a connection of
// their own, read through a socket notifier on the main event loop, so Qt's connection and its
// event filters are left alone. Each combination is grabbed four times, with and without
// Caps Lock and Num Lock, so those locks don't disable it. A grab another client holds is
// reported as Taken: the asynchronous BadAccess is caught by syncing with the server under a
// temporary error handler. Grabs are released on unregister and at destruction.
class X11HotkeyRegistrar final : public HotkeyRegistrar {
    Q_OBJECT

public:
    explicit X11HotkeyRegistrar(QObject* parent = nullptr);
    ~X11HotkeyRegistrar() override;

    // Opens the connection named by $DISPLAY; Unavailable when there is none.
    std::expected<void, HotkeyFailure> install() override;
    bool isInstalled() const override;
    std::expected<HotkeyRegistrationID, HotkeyFailure> registerHotkey(HotkeyCombination combination,
                                                                      int hotkeyID) override;
    void unregisterHotkey(HotkeyRegistrationID registration) override;

private:
    struct Connection;
    // One held grab (keycode and core modifier mask) and the registrations sharing it.
    struct Grab {
        unsigned keycode = 0;
        unsigned mask = 0;
        int hotkeyID = 0;
        std::vector<HotkeyRegistrationID> registrations;
    };

    void readEvents();
    // Xlib may have queued events while it waited for a reply; the socket notifier won't see
    // those, so they are read on the next turn of the event loop.
    void scheduleRead();
    void ungrab(const Grab& grab);

    std::unique_ptr<Connection> m_connection;
    std::vector<Grab> m_grabs;
    // Grabbed keycodes that are down: a held key's auto-repeat activates nothing.
    std::set<unsigned> m_keysDown;
    HotkeyRegistrationID m_nextID = 1;
};

}  // namespace platform
