#pragma once

#include <vector>

#include "platform/ScreenSaverSuspender.h"

namespace platform {

// Records every request; refuses them all while `setAvailable(false)`.
class FakeScreenSaverSuspender final : public ScreenSaverSuspender {
public:
    bool setSuspended(bool suspended) override {
        requests.push_back(suspended);
        if (!m_available) return false;
        m_suspended = suspended;
        return true;
    }

    void setAvailable(bool available) { m_available = available; }
    [[nodiscard]] bool isSuspended() const { return m_suspended; }

    std::vector<bool> requests;

private:
    bool m_available = true;
    bool m_suspended = false;
};

}  // namespace platform
