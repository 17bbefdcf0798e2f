#include "platform/fake/FakeInputMonitor.h"

#include <utility>

namespace platform {

std::expected<void, InputMonitorError> FakeInputMonitor::startWatching() {
    ++m_starts;
    if (auto failure = std::exchange(m_nextFailure, std::nullopt)) {
        return std::unexpected(*failure);
    }
    ++m_watches;
    return {};
}

void FakeInputMonitor::stopWatching() {
    if (m_watches > 0) --m_watches;
}

bool FakeInputMonitor::press(int macKeyCode) {
    if (m_watches == 0) return false;
    emit keyPressed(macKeyCode);
    return true;
}

}  // namespace platform
