#include "platform/ScreenSaverSuspender.h"

#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

#include "platform/linux/X11Connection.h"
#include "platform/linux/X11DisplayLoss.h"

namespace platform {

namespace {

// The server counts suspensions per client and drops ours when our connection closes, so a
// program that ends while suspended leaves nothing behind.
class X11ScreenSaverSuspender final : public ScreenSaverSuspender {
public:
    explicit X11ScreenSaverSuspender(std::shared_ptr<X11Connection> x11) : m_x11(std::move(x11)) {}

    ~X11ScreenSaverSuspender() override { setSuspended(false); }

    bool setSuspended(bool suspended) override {
        if (!m_x11) return false;
        if (suspended == m_suspended) return true;
        // The server drops the suspension with our connection.
        if (isDisplayLost()) return !suspended;
        const auto lock = m_x11->lock();
        Display* display = m_x11->display();
        int eventBase = 0;
        int errorBase = 0;
        int major = 0;
        int minor = 0;
        // Suspension came with version 1.1 of the extension.
        if (!XScreenSaverQueryExtension(display, &eventBase, &errorBase) ||
            !XScreenSaverQueryVersion(display, &major, &minor) || (major == 1 ? minor < 1 : major < 1)) {
            return false;
        }
        XScreenSaverSuspend(display, suspended ? True : False);
        if (m_x11->checkErrors()) return false;
        m_suspended = suspended;
        return true;
    }

private:
    std::shared_ptr<X11Connection> m_x11;
    bool m_suspended = false;
};

}  // namespace

std::unique_ptr<ScreenSaverSuspender> makeX11ScreenSaverSuspender(std::shared_ptr<X11Connection> x11) {
    return std::make_unique<X11ScreenSaverSuspender>(std::move(x11));
}

}  // namespace platform
