#pragma once

#include <map>
#include <optional>
#include <vector>

#include "platform/HotkeyRegistrar.h"

namespace platform {

// A HotkeyRegistrar that holds its registrations in memory and follows the real one's rules
// (unknown bits ignored, one combination per hotkey ID, unknown keys refused). Tests script
// combinations other applications hold, make install() fail, read every call in order and
// press keys.
class FakeHotkeyRegistrar final : public HotkeyRegistrar {
    Q_OBJECT

public:
    enum class CallKind { Register, Unregister };
    struct Call {
        CallKind kind;
        HotkeyCombination combination;
        int hotkeyID;
        HotkeyRegistrationID registration;  // 0 for a refused registration
        bool operator==(const Call&) const = default;
    };
    struct Registration {
        HotkeyRegistrationID id;
        HotkeyCombination combination;
        int hotkeyID;
        bool operator==(const Registration&) const = default;
    };

    using HotkeyRegistrar::HotkeyRegistrar;

    // Knobs.
    void failInstallWith(int status) { m_installFailure = status; }
    // Another application holds the combination (its unknown modifier bits ignored).
    void setTakenByOtherApp(HotkeyCombination combination, int status = 10);
    void releaseByOtherApp(HotkeyCombination combination);

    // Every register and unregister call, in order; refused registrations included.
    const std::vector<Call>& calls() const { return m_calls; }
    void clearCalls() { m_calls.clear(); }
    // Live registrations, oldest first.
    const std::vector<Registration>& registrations() const { return m_live; }
    bool isHeld(HotkeyCombination combination) const;

    // A key press on the desktop: emits activated for the newest registration of the
    // combination. False when nothing here holds it.
    bool press(HotkeyCombination combination);

    std::expected<void, HotkeyFailure> install() override;
    bool isInstalled() const override { return m_installed; }
    std::expected<HotkeyRegistrationID, HotkeyFailure> registerHotkey(HotkeyCombination combination,
                                                                      int hotkeyID) override;
    void unregisterHotkey(HotkeyRegistrationID registration) override;

private:
    static HotkeyCombination effective(HotkeyCombination combination);

    bool m_installed = false;
    std::optional<int> m_installFailure;
    std::vector<std::pair<HotkeyCombination, int>> m_takenByOthers;
    std::vector<Call> m_calls;
    std::vector<Registration> m_live;
    HotkeyRegistrationID m_nextID = 1;
};

}  // namespace platform
