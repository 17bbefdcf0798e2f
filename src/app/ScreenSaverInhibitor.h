#pragma once

#include <QDBusConnection>
#include <QObject>
#include <cstdint>
#include <optional>

#include "recorder/RecordingCollaborators.h"

namespace platform {
class ScreenSaverSuspender;
}

namespace app {

// Keeps the display awake while a recording runs, through the session's screen saver service
// (org.freedesktop.ScreenSaver Inhibit and UnInhibit). Calls don't wait for the bus: a hold
// ended before the service answered is released when the answer comes. Where no service
// answers (no session bus, nobody owning the name, an error reply) the display server's own
// blanking is suspended instead, until end(). Main thread only.
class ScreenSaverInhibitor final : public QObject, public recorder::DisplaySleepBlocker {
    Q_OBJECT

public:
    // `fallback` may be null (nothing is held without the service); it must outlive this.
    // `bus` is where the service is asked for: the session bus unless a test hands in another.
    explicit ScreenSaverInhibitor(platform::ScreenSaverSuspender* fallback,
                                  QDBusConnection bus = QDBusConnection::sessionBus(),
                                  QObject* parent = nullptr);
    ~ScreenSaverInhibitor() override;

    void begin(const std::string& reason) override;
    void end() override;

    // The hold went to the display server rather than the session's service.
    bool isSuspendingServer() const { return m_suspendsServer; }

private:
    void release(std::uint32_t cookie);
    void suspendServer();

    platform::ScreenSaverSuspender* m_fallback;
    QDBusConnection m_bus;
    // Each begin() gets a number; an answer for an older one is released at once.
    std::uint64_t m_generation = 0;
    bool m_isHeld = false;
    bool m_suspendsServer = false;
    std::optional<std::uint32_t> m_cookie;
};

}  // namespace app
