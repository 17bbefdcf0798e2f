#pragma once

#include <optional>

#include "platform/InputMonitor.h"

namespace platform {

// An InputMonitor whose input the test makes. It counts watches as the real one does,
// reports events only while watched, and can refuse the next start.
class FakeInputMonitor final : public InputMonitor {
    Q_OBJECT

public:
    using InputMonitor::InputMonitor;

    std::expected<void, InputMonitorError> startWatching() override;
    void stopWatching() override;
    bool isWatching() const override { return m_watches > 0; }
    std::expected<void, InputMonitorError> startWatchingActivity() override;
    void stopWatchingActivity() override;
    ModifierKeys currentModifiers() const override { return m_modifiers; }

    // Knobs.
    void failNextStartWith(InputMonitorError error) { m_nextFailure = error; }
    // A key pressed in some application: emits keyPressed while watched. False when nobody
    // watches and the press goes unseen.
    bool press(int macKeyCode);
    // Pointer and key activity, reported while the activity watch runs. A modifier change
    // also becomes what currentModifiers() answers, watched or not.
    bool pointer(const PointerActivity& activity);
    bool key(const KeyActivity& activity);
    void setCurrentModifiers(ModifierKeys modifiers) { m_modifiers = modifiers; }

    int watches() const { return m_watches; }
    int activityWatches() const { return m_activityWatches; }
    int startCount() const { return m_starts; }

private:
    int m_watches = 0;
    int m_activityWatches = 0;
    int m_starts = 0;
    ModifierKeys m_modifiers = 0;
    std::optional<InputMonitorError> m_nextFailure;
};

}  // namespace platform
