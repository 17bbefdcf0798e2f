#include "app/CaptureHotkeySettingsSection.h"

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QPushButton>

#include "app/HotkeyManager.h"
#include "platform/Defaults.h"
#include "platform/fake/FakeHotkeyRegistrar.h"
#include "settings/Settings.h"
#include "support/QtTestApplication.h"

namespace app {
namespace {

using shortcuts::CaptureHotkeyAction;
using shortcuts::HotkeyShortcut;

constexpr platform::HotkeyCombination kAltShiftK{40, 2 | 8};

QKeyEvent keyPress(int key, Qt::KeyboardModifiers modifiers, quint32 keysym = 0) {
    return QKeyEvent(QEvent::KeyPress, key, modifiers, 0, keysym, 0);
}

class CaptureHotkeySettingsSectionTest : public ::testing::Test {
protected:
    CaptureHotkeySettingsSectionTest() {
        testing_support::ensureApplication();
        manager.installHandler();
        manager.registerHotkeys();
    }

    // The section as the settings page makes it, on screen.
    std::unique_ptr<CaptureHotkeySettingsSection> open() {
        auto section = std::make_unique<CaptureHotkeySettingsSection>(manager);
        section->setBeep([this] { ++beeps; });
        section->show();
        return section;
    }

    void press(CaptureHotkeySettingsSection& section, QKeyEvent event) {
        section.recorder().handleKeyDown(event);
    }

    platform::FakeHotkeyRegistrar registrar;
    platform::Defaults defaults;
    HotkeyManager manager{registrar, defaults};
    int beeps = 0;
};

TEST_F(CaptureHotkeySettingsSectionTest, EscapeEndsRecordingWithNothingStored) {
    auto section = open();
    EXPECT_EQ(section->shownText(), "Alt+1");
    EXPECT_FALSE(section->isResetShown());
    section->changeButton()->click();
    EXPECT_TRUE(section->isRecording(CaptureHotkeyAction::capture));
    EXPECT_EQ(section->shownText(), "Press keys…");
    EXPECT_EQ(section->changeButton()->text(), "Cancel");
    press(*section, keyPress(Qt::Key_Escape, Qt::NoModifier));
    EXPECT_FALSE(section->isRecording(CaptureHotkeyAction::capture));
    EXPECT_EQ(section->shownText(), "Alt+1");
    EXPECT_FALSE(defaults.hasStoredValue(settings::captureHotkey.key));
    EXPECT_FALSE(section->errorText());
}

TEST_F(CaptureHotkeySettingsSectionTest, ABareLetterBeepsThenAModifiedOneIsStored) {
    auto section = open();
    section->changeButton()->click();
    press(*section, keyPress(Qt::Key_K, Qt::NoModifier, 'k'));
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(section->shownText(), "Press keys…");
    press(*section, keyPress(Qt::Key_K, Qt::AltModifier | Qt::ShiftModifier, 'K'));
    EXPECT_FALSE(section->isRecording(CaptureHotkeyAction::capture));
    const HotkeyShortcut expected{HotkeyShortcut::Modifiers{kAltShiftK.modifiers}, kAltShiftK.keyCode};
    EXPECT_EQ(section->shownShortcut(CaptureHotkeyAction::capture), expected);
    EXPECT_EQ(HotkeyShortcut::storedCaptureShortcut(defaults), expected);
    EXPECT_TRUE(section->isResetShown());

    // Alt+1 again, recorded or by the reset button, hides the reset.
    section->changeButton()->click();
    press(*section, keyPress(Qt::Key_1, Qt::AltModifier));
    EXPECT_FALSE(section->isResetShown());
    EXPECT_EQ(section->shownText(), "Alt+1");
}

TEST_F(CaptureHotkeySettingsSectionTest, ARefusalKeepsThePreviousShortcutAndSaysWhy) {
    registrar.setTakenByOtherApp(kAltShiftK);
    auto section = open();
    section->changeButton()->click();
    press(*section, keyPress(Qt::Key_K, Qt::AltModifier | Qt::ShiftModifier, 'K'));
    ASSERT_TRUE(section->errorText());
    EXPECT_TRUE(section->errorText()->endsWith(" Your previous shortcut has been kept."));
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(section->shownText(), "Alt+1");
    EXPECT_EQ(HotkeyShortcut::storedCaptureShortcut(defaults), HotkeyShortcut::defaultShortcut());
    // The next "Change" clears the message at once.
    section->changeButton()->click();
    EXPECT_FALSE(section->errorText());
}

TEST_F(CaptureHotkeySettingsSectionTest, ALaunchFailureShowsUnderCapture) {
    platform::FakeHotkeyRegistrar refusing;
    refusing.setTakenByOtherApp({18, 2});
    HotkeyManager launched{refusing, defaults};
    launched.installHandler();
    launched.registerHotkeys();
    CaptureHotkeySettingsSection section(launched);
    const auto message = launched.registrationErrors().at(CaptureHotkeyAction::capture);
    EXPECT_EQ(section.errorText(), "Capture: " + QString::fromStdString(message));
}

TEST_F(CaptureHotkeySettingsSectionTest, LeavingThePageStopsRecording) {
    auto section = open();
    section->changeButton()->click();
    section->hide();
    EXPECT_FALSE(section->recorder().isRecording());
}

}  // namespace
}  // namespace app
