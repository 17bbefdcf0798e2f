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

std::expected<void, InputMonitorError> FakeInputMonitor::startWatchingActivity() {
    ++m_starts;
    if (auto failure = std::exchange(m_nextFailure, std::nullopt)) {
        return std::unexpected(*failure);
    }
    ++m_activityWatches;
    return {};
}

void FakeInputMonitor::stopWatchingActivity() {
    if (m_activityWatches > 0) --m_activityWatches;
}

bool FakeInputMonitor::press(int macKeyCode) {
    if (m_watches == 0) return false;
    emit keyPressed(macKeyCode);
    return true;
}

bool FakeInputMonitor::pointer(const PointerActivity& activity) {
    if (m_activityWatches == 0) return false;
    emit pointerActivity(activity);
    return true;
}

bool FakeInputMonitor::key(const KeyActivity& activity) {
    if (activity.kind == KeyActivity::Kind::modifiersChanged) m_modifiers = activity.modifiers;
    if (m_activityWatches == 0) return false;
    emit keyActivity(activity);
    return true;
}

}  // namespace platform
