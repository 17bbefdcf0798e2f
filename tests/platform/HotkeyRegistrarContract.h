// The cases every HotkeyRegistrar must pass, run on the fake (offscreen) and on X11 (Xvfb),
// for what the hotkey manager relies on: a combination held, refused as Taken (with BadAccess
// as the status) while someone else has it, released on unregister, and its presses delivered.
// Each binary instantiates them with a desktop harness:
//
//   struct Desktop {
//       platform::HotkeyRegistrar& registrar();            // installed
//       std::unique_ptr<platform::HotkeyRegistrar> makeRegistrar();  // a new one, not installed
//       // Another application grabs the combination; false when someone holds it already.
//       bool grabAsOtherApplication(platform::HotkeyCombination combination);
//       void releaseAsOtherApplication(platform::HotkeyCombination combination);
//       // Types the combination as a person would and returns the hotkey IDs the registrar
//       // reported, once the first came (or a bound ran out).
//       std::vector<int> type(platform::HotkeyCombination combination);
//   };
#pragma once

#include <memory>
#include <ostream>
#include <vector>

#include <gtest/gtest.h>

#include "platform/HotkeyRegistrar.h"
#include "platform/KeyCodes.h"

namespace platform {
inline void PrintTo(HotkeyRegistrarError error, std::ostream* out) { *out << describe(error); }
}  // namespace platform

namespace hotkey_registrar_contract {

using platform::HotkeyCombination;
using platform::HotkeyRegistrarError;

inline constexpr HotkeyCombination kAltOne{18, platform::kModifierOption};
inline constexpr HotkeyCombination kCtrlAltK{40,
                                             platform::kModifierCommand | platform::kModifierOption};
inline constexpr int kBadAccess = 10;

template <typename Desktop>
class HotkeyRegistrarContract : public ::testing::Test {
protected:
    platform::HotkeyRegistrar& registrar() { return m_desktop.registrar(); }
    Desktop& desktop() { return m_desktop; }

    // True when another application could take the combination now (and gives it back).
    bool otherApplicationCanTake(HotkeyCombination combination) {
        if (!m_desktop.grabAsOtherApplication(combination)) return false;
        m_desktop.releaseAsOtherApplication(combination);
        return true;
    }

private:
    Desktop m_desktop;
};

TYPED_TEST_SUITE_P(HotkeyRegistrarContract);

TYPED_TEST_P(HotkeyRegistrarContract, NothingIsHeldBeforeInstall) {
    auto fresh = this->desktop().makeRegistrar();
    EXPECT_FALSE(fresh->isInstalled());
    auto early = fresh->registerHotkey(kAltOne, 1);
    ASSERT_FALSE(early);
    EXPECT_EQ(early.error().error, HotkeyRegistrarError::Unavailable);

    ASSERT_TRUE(fresh->install());
    EXPECT_TRUE(fresh->isInstalled());
    EXPECT_TRUE(fresh->install()) << "a second install does nothing";
    EXPECT_TRUE(fresh->registerHotkey(kAltOne, 1));
}

TYPED_TEST_P(HotkeyRegistrarContract, APressedCombinationActivatesItsHotkey) {
    ASSERT_TRUE(this->registrar().registerHotkey(kCtrlAltK, 7));
    EXPECT_EQ(this->desktop().type(kCtrlAltK), std::vector{7});
}

TYPED_TEST_P(HotkeyRegistrarContract, ACombinationAnotherApplicationHoldsIsTaken) {
    ASSERT_TRUE(this->desktop().grabAsOtherApplication(kAltOne));

    auto refused = this->registrar().registerHotkey(kAltOne, 1);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().error, HotkeyRegistrarError::Taken);
    EXPECT_EQ(refused.error().status, kBadAccess);

    // Once the other application lets go it is ours, and the other is now the one refused.
    this->desktop().releaseAsOtherApplication(kAltOne);
    auto registered = this->registrar().registerHotkey(kAltOne, 1);
    ASSERT_TRUE(registered);
    EXPECT_FALSE(this->otherApplicationCanTake(kAltOne));

    this->registrar().unregisterHotkey(*registered);
    EXPECT_TRUE(this->otherApplicationCanTake(kAltOne)) << "still held after unregister";
    // Unregistering again, or an ID never given, changes nothing.
    this->registrar().unregisterHotkey(*registered);
    this->registrar().unregisterHotkey(*registered + 1000);
}

// A shortcut replaced by an equal one is registered again before the old registration goes.
TYPED_TEST_P(HotkeyRegistrarContract, OneCombinationServesOneHotkeyUntilItsLastRegistrationGoes) {
    auto first = this->registrar().registerHotkey(kAltOne, 1);
    ASSERT_TRUE(first);
    auto again = this->registrar().registerHotkey(kAltOne, 1);
    ASSERT_TRUE(again);
    EXPECT_NE(*first, *again);
    auto other = this->registrar().registerHotkey(kAltOne, 99);
    ASSERT_FALSE(other);
    EXPECT_EQ(other.error().error, HotkeyRegistrarError::Taken);
    EXPECT_EQ(other.error().status, kBadAccess);

    this->registrar().unregisterHotkey(*first);
    EXPECT_FALSE(this->otherApplicationCanTake(kAltOne));
    EXPECT_EQ(this->desktop().type(kAltOne), std::vector{1});
    this->registrar().unregisterHotkey(*again);
    EXPECT_TRUE(this->otherApplicationCanTake(kAltOne));
}

// Stored shortcuts may carry bits this program doesn't know: they don't make a new combination.
TYPED_TEST_P(HotkeyRegistrarContract, UnknownModifierBitsAreIgnoredAndUnknownKeysRefused) {
    const HotkeyCombination withStrayBits{kAltOne.keyCode, kAltOne.modifiers | 0x100000};
    ASSERT_TRUE(this->registrar().registerHotkey(withStrayBits, 1));
    auto clash = this->registrar().registerHotkey(kAltOne, 2);
    ASSERT_FALSE(clash);
    EXPECT_EQ(clash.error().error, HotkeyRegistrarError::Taken);

    // Code 10 names no key on any keyboard.
    auto unknown = this->registrar().registerHotkey({10, platform::kModifierOption}, 3);
    ASSERT_FALSE(unknown);
    EXPECT_EQ(unknown.error().error, HotkeyRegistrarError::UnknownKey);
}

REGISTER_TYPED_TEST_SUITE_P(HotkeyRegistrarContract, NothingIsHeldBeforeInstall,
                            APressedCombinationActivatesItsHotkey,
                            ACombinationAnotherApplicationHoldsIsTaken,
                            OneCombinationServesOneHotkeyUntilItsLastRegistrationGoes,
                            UnknownModifierBitsAreIgnoredAndUnknownKeysRefused);

}  // namespace hotkey_registrar_contract
