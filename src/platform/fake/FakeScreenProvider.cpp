#include "platform/fake/FakeScreenProvider.h"

namespace platform {

void FakeScreenProvider::setScreens(std::vector<Screen> screens) {
    m_screens = std::move(screens);
    emit displaysChanged();
}

void FakeScreenProvider::setMainDisplayID(std::optional<std::uint32_t> displayID) {
    m_mainIsScripted = true;
    m_mainDisplayID = displayID;
}

std::optional<Screen> FakeScreenProvider::mainScreen() const {
    if (!m_mainIsScripted) {
        if (m_screens.empty()) return std::nullopt;
        return m_screens.front();
    }
    if (!m_mainDisplayID) return std::nullopt;
    for (const Screen& screen : m_screens) {
        if (screen.displayID == *m_mainDisplayID) return screen;
    }
    return std::nullopt;
}

}  // namespace platform
