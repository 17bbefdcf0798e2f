#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/HotkeyManager.h"
#include "foundation/Log.h"
#include "platform/Defaults.h"
#include "settings/Settings.h"
#include "platform/fake/FakeHotkeyRegistrar.h"

namespace {

using shortcuts::CaptureHotkeyAction;
using app::HotkeyErrorKind;
using app::HotkeyManager;
using shortcuts::HotkeyShortcut;
using platform::FakeHotkeyRegistrar;
using platform::HotkeyCombination;
using Call = FakeHotkeyRegistrar::Call;
using CallKind = FakeHotkeyRegistrar::CallKind;

constexpr HotkeyCombination kAltOne{18, 2};
constexpr HotkeyCombination kShiftAltOne{18, 2 | 8};
constexpr HotkeyCombination kCtrlShiftA{0, 1 | 8};

shortcuts::HotkeyShortcut shortcut(HotkeyCombination combination) {
    return shortcuts::HotkeyShortcut{shortcuts::HotkeyShortcut::Modifiers{combination.modifiers}, combination.keyCode};
}

class HotkeyManagerTest : public testing::Test {
protected:
    void launch() {
        m_manager.installHandler();
        m_manager.registerHotkeys();
    }
    void store(const std::string& bytes) {
        m_defaults.setData(settings::captureHotkey.key, foundation::Data{bytes});
    }
    std::optional<std::string> stored() const {
        auto data = m_defaults.data(settings::captureHotkey.key);
        return data ? std::optional(data->bytes) : std::nullopt;
    }
    std::vector<HotkeyCombination> held() const {
        std::vector<HotkeyCombination> combinations;
        for (const auto& live : m_registrar.registrations())
            combinations.push_back(live.combination);
        return combinations;
    }
    std::optional<std::string> captureError() const {
        auto entry = m_manager.registrationErrors().find(shortcuts::CaptureHotkeyAction::capture);
        if (entry == m_manager.registrationErrors().end()) return std::nullopt;
        return entry->second;
    }

    FakeHotkeyRegistrar m_registrar;
    platform::Defaults m_defaults;
    HotkeyManager m_manager{m_registrar, m_defaults};
};

TEST_F(HotkeyManagerTest, LaunchRegistersTheStoredShortcutOrAltOne) {
    struct Case {
        const char* name;
        std::optional<std::string> bytes;
        HotkeyCombination registered;
    };
    const Case cases[] = {
        {"nothing stored", std::nullopt, kAltOne},
        {"undecodable", "{\"keyCode\":0}", kAltOne},
        {"empty modifier set", R"({"modifiers":0,"keyCode":49})", kAltOne},
        {"unknown bits only", R"({"modifiers":16,"keyCode":49})", kAltOne},
        {"shift only", R"({"modifiers":8,"keyCode":0})", kAltOne},
        {"custom", R"({"modifiers":9,"keyCode":0})", kCtrlShiftA},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeHotkeyRegistrar registrar;
        platform::Defaults defaults;
        if (c.bytes) defaults.setData(settings::captureHotkey.key, foundation::Data{*c.bytes});
        HotkeyManager manager(registrar, defaults);
        manager.installHandler();
        manager.registerHotkeys();

        ASSERT_EQ(registrar.registrations().size(), 1u);
        EXPECT_EQ(registrar.registrations()[0].combination, c.registered);
        EXPECT_EQ(registrar.registrations()[0].hotkeyID, HotkeyManager::captureHotkeyID);
        EXPECT_TRUE(manager.registrationErrors().empty());
        // The stored value is read, never rewritten.
        auto data = defaults.data(settings::captureHotkey.key);
        EXPECT_EQ(data ? std::optional(data->bytes) : std::nullopt, c.bytes);
    }
}

TEST_F(HotkeyManagerTest, LaunchWithATakenShortcutRecordsTheMessage) {
    m_registrar.setTakenByOtherApp(kAltOne, 10);
    int changes = 0;
    QObject::connect(&m_manager, &HotkeyManager::registrationErrorsChanged, [&] { ++changes; });

    launch();

    EXPECT_EQ(captureError(),
              "Alt+1 could not be registered. It may be used by another app. Choose a different "
              "shortcut.");
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(m_manager.isRegistered(shortcuts::CaptureHotkeyAction::capture));

    // Registering afresh once the other app let go clears the entry.
    m_registrar.releaseByOtherApp(kAltOne);
    m_manager.registerHotkeys();
    EXPECT_FALSE(captureError());
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(held(), std::vector{kAltOne});
}

TEST_F(HotkeyManagerTest, WithoutAKeyboardConnectionEveryRegistrationFailsAsNotInitialized) {
    std::vector<std::string> printed;
    foundation::log::setSinkForTesting(
        [&](foundation::log::Channel, std::string_view line) { printed.emplace_back(line); });
    m_registrar.failInstallWith(-1);

    launch();
    foundation::log::setSinkForTesting({});

    EXPECT_EQ(printed, std::vector<std::string>{"Failed to install hotkey handler, status=-1"});
    EXPECT_EQ(captureError(),
              "Keyboard shortcuts could not be initialized. Try reopening Kestrel Capture.");

    auto updated = m_manager.updateShortcut(shortcut(kCtrlShiftA));
    ASSERT_FALSE(updated);
    EXPECT_EQ(updated.error().kind, HotkeyErrorKind::notInitialized);
    EXPECT_EQ(updated.error().domain, "Kestrelcapture.Hotkeys");
    EXPECT_EQ(updated.error().code, 1);
    EXPECT_FALSE(stored());

    m_manager.setRetakeHotkeyEnabled(true);  // silent
    EXPECT_FALSE(m_manager.isRetakeHotkeyRegistered());
}

TEST_F(HotkeyManagerTest, UpdateRegistersTheNewKeyBeforeReleasingTheOldAndStoresIt) {
    launch();
    m_registrar.clearCalls();

    ASSERT_TRUE(m_manager.updateShortcut(shortcut(kCtrlShiftA)));

    const std::vector<Call> expected{
        {CallKind::Register, kCtrlShiftA, HotkeyManager::captureHotkeyID, 2},
        {CallKind::Unregister, kAltOne, HotkeyManager::captureHotkeyID, 1},
    };
    EXPECT_EQ(m_registrar.calls(), expected);
    EXPECT_EQ(held(), std::vector{kCtrlShiftA});
    EXPECT_EQ(stored(), R"({"modifiers":9,"keyCode":0})");
    EXPECT_EQ(m_manager.currentShortcut(), shortcut(kCtrlShiftA));

    // Back to Alt+1: registered, the custom key released, the stored value removed.
    m_registrar.clearCalls();
    ASSERT_TRUE(m_manager.updateShortcut(shortcuts::HotkeyShortcut::defaultShortcut()));
    ASSERT_EQ(m_registrar.calls().size(), 2u);
    EXPECT_EQ(m_registrar.calls()[0].kind, CallKind::Register);
    EXPECT_EQ(m_registrar.calls()[1].kind, CallKind::Unregister);
    EXPECT_EQ(held(), std::vector{kAltOne});
    EXPECT_FALSE(stored());
    EXPECT_FALSE(m_defaults.hasStoredValue(settings::captureHotkey.key));
}

TEST_F(HotkeyManagerTest, ChoosingTheRegisteredShortcutAgainChangesNothing) {
    launch();
    m_registrar.clearCalls();
    int writes = 0;
    QObject::connect(&m_defaults, &platform::Defaults::changed, [&] { ++writes; });

    EXPECT_TRUE(m_manager.updateShortcut(shortcuts::HotkeyShortcut::defaultShortcut()));

    EXPECT_TRUE(m_registrar.calls().empty());
    EXPECT_EQ(writes, 0);
}

TEST_F(HotkeyManagerTest, UpdateAfterAFailedLaunchRegistersAndClearsTheError) {
    m_registrar.setTakenByOtherApp(kAltOne);
    launch();
    ASSERT_TRUE(captureError());

    // The stored shortcut itself: not registered yet, so it is tried again.
    m_registrar.releaseByOtherApp(kAltOne);
    ASSERT_TRUE(m_manager.updateShortcut(shortcuts::HotkeyShortcut::defaultShortcut()));
    EXPECT_EQ(held(), std::vector{kAltOne});
    EXPECT_FALSE(captureError());
}

TEST_F(HotkeyManagerTest, ATakenNewShortcutKeepsTheOldOneWorkingAndStored) {
    store(R"({"modifiers":9,"keyCode":0})");
    launch();
    m_registrar.setTakenByOtherApp(kShiftAltOne, 10);
    int captures = 0;
    m_manager.setCaptureToggle([&] { ++captures; });

    auto updated = m_manager.updateShortcut(shortcut(kShiftAltOne));

    ASSERT_FALSE(updated);
    EXPECT_EQ(updated.error().kind, HotkeyErrorKind::notRegistered);
    EXPECT_EQ(updated.error().domain, HotkeyManager::statusErrorDomain);
    EXPECT_EQ(updated.error().code, 10);
    EXPECT_EQ(updated.error().localizedDescription,
              "Alt+Shift+1 could not be registered. It may be used by another app. Choose a "
              "different shortcut.");
    EXPECT_EQ(held(), std::vector{kCtrlShiftA});
    EXPECT_EQ(stored(), R"({"modifiers":9,"keyCode":0})");
    EXPECT_TRUE(m_manager.registrationErrors().empty());
    EXPECT_TRUE(m_registrar.press(kCtrlShiftA));
    EXPECT_EQ(captures, 1);
}

TEST_F(HotkeyManagerTest, ShortcutsWithoutCtrlAltOrSuperAreRefused) {
    launch();
    m_registrar.clearCalls();
    const shortcuts::HotkeyShortcut refused[] = {
        shortcut({0, 8}),    // Shift-A
        shortcut({49, 0}),   // bare Space
        shortcut({49, 16}),  // unknown bits only: the grab would be bare Space
    };
    for (const shortcuts::HotkeyShortcut& candidate : refused) {
        SCOPED_TRACE(candidate.displayString());
        auto updated = m_manager.updateShortcut(candidate);
        ASSERT_FALSE(updated);
        EXPECT_EQ(updated.error().kind, HotkeyErrorKind::notGlobal);
        EXPECT_EQ(updated.error().domain, "Kestrelcapture.Hotkeys");
        EXPECT_TRUE(updated.error().localizedDescription.starts_with(
            candidate.displayString() + " can't be a global shortcut"));
    }
    EXPECT_EQ(m_manager.updateShortcut(shortcut({0, 8})).error().localizedDescription,
              "Shift+A can't be a global shortcut: without Ctrl, Alt or Super it would take that "
              "key from every other app. Choose a different shortcut.");
    EXPECT_TRUE(m_registrar.calls().empty());
    EXPECT_EQ(held(), std::vector{kAltOne});
    EXPECT_FALSE(stored());
}

TEST_F(HotkeyManagerTest, RetakeKeyIsHeldExactlyWhileRecordingOrPaused) {
    launch();
    // The recorder's state changes as it reports them: true for recording and paused only.
    const std::pair<const char*, bool> states[] = {
        {"starting", false},  {"recording", true}, {"paused", true},    {"recording", true},
        {"finishing", false}, {"idle", false},     {"recording", true}, {"idle", false},
    };
    for (const auto& [state, enabled] : states) {
        SCOPED_TRACE(state);
        m_manager.setRetakeHotkeyEnabled(enabled);
        EXPECT_EQ(m_manager.isRetakeHotkeyRegistered(), enabled);
        EXPECT_EQ(m_registrar.isHeld(kShiftAltOne), enabled);
    }
    // Enabled twice in a row (paused, then resumed) it was registered once each run.
    int retakeRegistrations = 0;
    for (const Call& call : m_registrar.calls()) {
        if (call.kind == CallKind::Register && call.hotkeyID == HotkeyManager::retakeHotkeyID) {
            ++retakeRegistrations;
            EXPECT_EQ(call.combination, kShiftAltOne);
        }
    }
    EXPECT_EQ(retakeRegistrations, 2);
    // The capture key was never touched.
    EXPECT_EQ(held(), std::vector{kAltOne});
}

TEST_F(HotkeyManagerTest, RetakeKeySurvivesCaptureKeyChangesAndIsReleasedAtDestruction) {
    {
        HotkeyManager manager(m_registrar, m_defaults);
        manager.installHandler();
        manager.registerHotkeys();
        manager.setRetakeHotkeyEnabled(true);
        manager.registerHotkeys();
        ASSERT_TRUE(manager.updateShortcut(shortcut(kCtrlShiftA)));
        EXPECT_TRUE(m_registrar.isHeld(kShiftAltOne));
    }
    EXPECT_TRUE(m_registrar.registrations().empty());
}

TEST_F(HotkeyManagerTest, KeyPressesReachTheWiredActions) {
    int captures = 0;
    int restarts = 0;
    m_manager.setCaptureToggle([&] { ++captures; });
    m_manager.setRecordingRestart([&] { ++restarts; });
    launch();
    m_manager.setRetakeHotkeyEnabled(true);

    EXPECT_TRUE(m_registrar.press(kAltOne));
    EXPECT_TRUE(m_registrar.press(kShiftAltOne));
    EXPECT_TRUE(m_registrar.press(kAltOne));
    emit m_registrar.activated(7);  // an ID nobody registered does nothing

    EXPECT_EQ(captures, 2);
    EXPECT_EQ(restarts, 1);
}

}  // namespace
