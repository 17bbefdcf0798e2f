#pragma once

#include <optional>

#include "platform/InputMonitor.h"

namespace platform {

// An InputMonitor whose key presses the test makes. It counts watches as the real one does,
// reports presses only while watched, and can refuse the next start.
class FakeInputMonitor final : public InputMonitor {
    Q_OBJECT

public:
    using InputMonitor::InputMonitor;

    std::expected<void, InputMonitorError> startWatching() override;
    void stopWatching() override;
    bool isWatching() const override { return m_watches > 0; }

    // Knobs.
    void failNextStartWith(InputMonitorError error) { m_nextFailure = error; }
    // A key pressed in some application: emits keyPressed while watched. False when nobody
    // watches and the press goes unseen.
    bool press(int macKeyCode);

    int watches() const { return m_watches; }
    int startCount() const { return m_starts; }

private:
    int m_watches = 0;
    int m_starts = 0;
    std::optional<InputMonitorError> m_nextFailure;
};

}  // namespace platform
