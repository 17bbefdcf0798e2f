#include "app/CaptureHotkeySettingsSection.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include "app/HotkeyManager.h"
#include "platform/Defaults.h"
#include "platform/fake/FakeHotkeyRegistrar.h"
#include "settings/Settings.h"
#include "support/QtTestApplication.h"
#include "ui/DesignTokens.h"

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

// Key caps draw their digits at one width: F11 and F12 take caps of the same size.
TEST_F(CaptureHotkeySettingsSectionTest, KeyCapDigitsAreOfOneWidth) {
    auto section = open();
    const auto capWidth = [&](int key, const QString& name) {
        section->changeButton()->click();
        press(*section, keyPress(key, Qt::AltModifier));
        for (const QLabel* cap : section->findChildren<QLabel*>()) {
            if (cap->text() == name) return cap->sizeHint().width();
        }
        ADD_FAILURE() << "no key cap " << name.toStdString();
        return 0;
    };
    const int f11 = capWidth(Qt::Key_F11, "F11");
    EXPECT_EQ(capWidth(Qt::Key_F12, "F12"), f11);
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
    // In the danger colour: the most inked point of the message is that colour.
    for (QLabel* label : section->findChildren<QLabel*>()) {
        if (label->text() != *section->errorText()) continue;
        QImage image(label->size(), QImage::Format_RGB32);
        image.fill(Qt::white);
        label->render(&image);
        QColor inked = Qt::white;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixelColor(x, y).green() < inked.green()) inked = image.pixelColor(x, y);
        const QColor danger = ui::tokens::danger.resolve(label);
        EXPECT_NEAR(inked.red(), danger.red(), 12);
        EXPECT_NEAR(inked.blue(), danger.blue(), 12);
    }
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
