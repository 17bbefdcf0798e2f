#pragma once

#include <memory>

#include "platform/InputMonitor.h"

namespace platform {

// Watches the keyboard through XInput 2 raw key events selected on the root window. Raw
// events reach every client that asks for them, whatever window has the focus and whoever
// holds a grab, and nothing is grabbed, so the key still goes where it was going. The events
// come on a connection of its own, opened by the first watch and closed by the last, read
// through a socket notifier on the main event loop.
class XInputMonitor final : public InputMonitor {
    Q_OBJECT

public:
    explicit XInputMonitor(QObject* parent = nullptr);
    ~XInputMonitor() override;

    // Opens the connection named by $DISPLAY on the first watch.
    std::expected<void, InputMonitorError> startWatching() override;
    void stopWatching() override;
    bool isWatching() const override;

private:
    struct Connection;

    void readEvents();
    // Xlib may have queued events while it waited for a reply; the socket notifier won't see
    // those, so they are read on the next turn of the event loop.
    void scheduleRead();
    void close();

    std::unique_ptr<Connection> m_connection;
    int m_watches = 0;
};

}  // namespace platform
