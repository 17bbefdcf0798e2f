#include <gtest/gtest.h>

#include "support/QtTestApplication.h"

#include <QKeyEvent>
#include <QPushButton>

#include "app/CaptureHotkeySettingsSection.h"
#include "app/HotkeyManager.h"
#include "platform/Defaults.h"
#include "platform/KeyCodes.h"
#include "platform/linux/X11HotkeyRegistrar.h"

// Xlib last, and its macros that collide with other names dropped at once.
#include <X11/Xlib.h>
#undef None
#undef Bool
#undef Status
#undef KeyPress

namespace {

using shortcuts::CaptureHotkeyAction;
using shortcuts::HotkeyShortcut;

// Ctrl+Alt+K in the stored form: the K key (40) with Command and Option.
constexpr platform::HotkeyCombination kCtrlAltK{40, 1 | 2};

// Another application holding a combination on the same server.
class OtherClient {
public:
    OtherClient() : m_display(XOpenDisplay(nullptr)) {}
    ~OtherClient() {
        if (m_display) XCloseDisplay(m_display);
    }
    OtherClient(const OtherClient&) = delete;
    OtherClient& operator=(const OtherClient&) = delete;

    bool grab(platform::HotkeyCombination combination) {
        const auto keycode = XKeysymToKeycode(m_display, 'k');
        XGrabKey(m_display, keycode, platform::x11ModifierMask(combination.modifiers),
                 DefaultRootWindow(m_display), 0, GrabModeAsync, GrabModeAsync);
        XSync(m_display, 0);
        return m_display != nullptr;
    }
    Display* display() const { return m_display; }

private:
    Display* m_display;
};

TEST(CaptureHotkeySettingsX11Test, ACombinationHeldByAnotherClientIsRefusedAndAlt1Stays) {
    testing_support::ensureApplication();
    OtherClient other;
    ASSERT_TRUE(other.display()) << "no X server: this test needs one";
    ASSERT_TRUE(other.grab(kCtrlAltK));

    platform::X11HotkeyRegistrar registrar;
    platform::Defaults defaults;
    app::HotkeyManager manager(registrar, defaults);
    manager.installHandler();
    manager.registerHotkeys();
    ASSERT_TRUE(manager.isRegistered(CaptureHotkeyAction::capture));

    app::CaptureHotkeySettingsSection section(manager);
    int beeps = 0;
    section.setBeep([&beeps] { ++beeps; });
    section.show();
    section.changeButton()->click();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_K, Qt::ControlModifier | Qt::AltModifier, 0, 'k', 0);
    section.recorder().handleKeyDown(press);

    ASSERT_TRUE(section.errorText());
    EXPECT_TRUE(section.errorText()->endsWith(" Your previous shortcut has been kept."))
        << section.errorText()->toStdString();
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(section.shownText(), "Alt+1");
    EXPECT_TRUE(manager.isRegistered(CaptureHotkeyAction::capture));
    EXPECT_EQ(HotkeyShortcut::storedCaptureShortcut(defaults), HotkeyShortcut::defaultShortcut());
}

}  // namespace
