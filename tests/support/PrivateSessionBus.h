// A D-Bus session bus of the test program's own: started by `dbus-daemon` with the tests' bus
// configuration (tests/support/session-bus.conf), its address put in
// DBUS_SESSION_BUS_ADDRESS (so start it before anything in the process touches the bus), and
// ended by its process id. running() is false when it could not start.
#pragma once

#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <QByteArray>

namespace testing_support {

class PrivateSessionBus {
public:
    PrivateSessionBus() {
        // The tests' own configuration, which starts no service on demand (set for every test by
        // the build; the desktop's session configuration otherwise).
        const QByteArray config = qgetenv("KC_SESSION_BUS_CONFIG");
        const std::string command = "dbus-daemon " +
                                    (config.isEmpty() ? std::string("--session") : "'--config-file=" + config.toStdString() + "'") +
                                    " --fork --print-address=1 --print-pid=1";
        FILE* daemon = popen(command.c_str(), "r");
        if (!daemon) return;
        char address[512] = {};
        char pid[64] = {};
        const bool read = fgets(address, sizeof address, daemon) && fgets(pid, sizeof pid, daemon);
        pclose(daemon);
        if (!read) return;
        m_address = address;
        while (!m_address.empty() && (m_address.back() == '\n' || m_address.back() == '\r')) m_address.pop_back();
        m_pid = std::atoi(pid);
        qputenv("DBUS_SESSION_BUS_ADDRESS", QByteArray::fromStdString(m_address));
    }
    ~PrivateSessionBus() {
        if (m_pid > 0) ::kill(m_pid, SIGTERM);
    }
    PrivateSessionBus(const PrivateSessionBus&) = delete;
    PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;

    bool running() const { return m_pid > 0 && !m_address.empty(); }
    const std::string& address() const { return m_address; }

private:
    std::string m_address;
    int m_pid = 0;
};

}  // namespace testing_support
