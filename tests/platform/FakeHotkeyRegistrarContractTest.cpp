// The hotkey registrar's contract on the fake; the X11 half runs in kc_platform_x11_tests.
#include <memory>
#include <vector>

#include "platform/HotkeyRegistrarContract.h"
#include "platform/fake/FakeHotkeyRegistrar.h"

namespace {

using platform::FakeHotkeyRegistrar;
using platform::HotkeyCombination;

// The fake's knobs stand in for the other application and the person typing.
class FakeDesktop {
public:
    FakeDesktop() { (void)m_registrar.install(); }

    platform::HotkeyRegistrar& registrar() { return m_registrar; }
    std::unique_ptr<platform::HotkeyRegistrar> makeRegistrar() {
        return std::make_unique<FakeHotkeyRegistrar>();
    }
    bool grabAsOtherApplication(HotkeyCombination combination) {
        if (m_registrar.isHeld(combination)) return false;
        m_registrar.setTakenByOtherApp(combination);
        return true;
    }
    void releaseAsOtherApplication(HotkeyCombination combination) {
        m_registrar.releaseByOtherApp(combination);
    }
    std::vector<int> type(HotkeyCombination combination) {
        std::vector<int> activated;
        const auto connection =
            QObject::connect(&m_registrar, &platform::HotkeyRegistrar::activated,
                             [&](int hotkeyID) { activated.push_back(hotkeyID); });
        m_registrar.press(combination);
        QObject::disconnect(connection);
        return activated;
    }

private:
    FakeHotkeyRegistrar m_registrar;
};

}  // namespace

namespace hotkey_registrar_contract {
INSTANTIATE_TYPED_TEST_SUITE_P(Fake, HotkeyRegistrarContract, FakeDesktop);
}  // namespace hotkey_registrar_contract
