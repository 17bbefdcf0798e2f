#include "platform/fake/FakeHotkeyRegistrar.h"

#include <algorithm>

#include "platform/KeyCodes.h"

namespace platform {

HotkeyCombination FakeHotkeyRegistrar::effective(HotkeyCombination combination) {
    return {combination.keyCode, combination.modifiers & kKnownModifiers};
}

void FakeHotkeyRegistrar::setTakenByOtherApp(HotkeyCombination combination, int status) {
    releaseByOtherApp(combination);
    m_takenByOthers.emplace_back(effective(combination), status);
}

void FakeHotkeyRegistrar::releaseByOtherApp(HotkeyCombination combination) {
    std::erase_if(m_takenByOthers,
                  [&](const auto& taken) { return taken.first == effective(combination); });
}

bool FakeHotkeyRegistrar::isHeld(HotkeyCombination combination) const {
    return std::ranges::any_of(m_live, [&](const Registration& live) {
        return effective(live.combination) == effective(combination);
    });
}

bool FakeHotkeyRegistrar::press(HotkeyCombination combination) {
    for (auto live = m_live.rbegin(); live != m_live.rend(); ++live) {
        if (effective(live->combination) == effective(combination)) {
            emit activated(live->hotkeyID);
            return true;
        }
    }
    return false;
}

std::expected<void, HotkeyFailure> FakeHotkeyRegistrar::install() {
    if (m_installed) return {};
    if (m_installFailure) {
        return std::unexpected(HotkeyFailure{HotkeyRegistrarError::Unavailable, *m_installFailure});
    }
    m_installed = true;
    return {};
}

std::expected<HotkeyRegistrationID, HotkeyFailure> FakeHotkeyRegistrar::registerHotkey(
    HotkeyCombination combination, int hotkeyID) {
    const auto refuse =
        [&](HotkeyFailure failure) -> std::expected<HotkeyRegistrationID, HotkeyFailure> {
        m_calls.push_back({CallKind::Register, combination, hotkeyID, 0});
        return std::unexpected(failure);
    };
    if (!m_installed) return refuse({HotkeyRegistrarError::Unavailable, 0});
    if (!keysymForMacKeyCode(combination.keyCode)) {
        return refuse({HotkeyRegistrarError::UnknownKey, 0});
    }
    for (const auto& [taken, status] : m_takenByOthers) {
        if (taken == effective(combination)) return refuse({HotkeyRegistrarError::Taken, status});
    }
    for (const Registration& live : m_live) {
        if (effective(live.combination) == effective(combination) && live.hotkeyID != hotkeyID) {
            return refuse({HotkeyRegistrarError::Taken, 10});
        }
    }
    const HotkeyRegistrationID id = m_nextID++;
    m_live.push_back({id, combination, hotkeyID});
    m_calls.push_back({CallKind::Register, combination, hotkeyID, id});
    return id;
}

void FakeHotkeyRegistrar::unregisterHotkey(HotkeyRegistrationID registration) {
    const auto live = std::ranges::find(m_live, registration, &Registration::id);
    if (live == m_live.end()) return;
    m_calls.push_back({CallKind::Unregister, live->combination, live->hotkeyID, registration});
    m_live.erase(live);
}

}  // namespace platform
