#include <gtest/gtest.h>

#include "support/QtTestApplication.h"

#include <QGuiApplication>
#include <chrono>
#include <memory>
#include <vector>

#include "platform/HotkeyRegistrarContract.h"
#include "platform/KeyCodes.h"
#include "platform/linux/X11HotkeyRegistrar.h"

// Xlib last, and its macros that collide with other names dropped at once.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#undef None
#undef Bool
#undef Status

namespace {

using hotkey_registrar_contract::kAltOne;
using hotkey_registrar_contract::kCtrlAltK;
using platform::HotkeyCombination;
using platform::HotkeyRegistrarError;
using platform::X11HotkeyRegistrar;

void ensureApplication() { testing_support::ensureApplication(); }

// Another client on the same server: its grabs compete with ours, and it types through XTest.
class OtherClient {
public:
    OtherClient() : m_display(XOpenDisplay(nullptr)) {}
    ~OtherClient() {
        if (m_display) XCloseDisplay(m_display);
    }
    OtherClient(const OtherClient&) = delete;
    OtherClient& operator=(const OtherClient&) = delete;

    Display* display() const { return m_display; }

    // Grabs a combination as another application would; false when someone else holds it.
    bool grab(HotkeyCombination combination) {
        s_error = 0;
        XErrorHandler previous = XSetErrorHandler(&OtherClient::recordError);
        XGrabKey(m_display, keycode(combination), platform::x11ModifierMask(combination.modifiers),
                 DefaultRootWindow(m_display), 0, GrabModeAsync, GrabModeAsync);
        XSync(m_display, 0);
        XSetErrorHandler(previous);
        return s_error == 0;
    }

    void ungrab(HotkeyCombination combination) {
        XUngrabKey(m_display, keycode(combination),
                   platform::x11ModifierMask(combination.modifiers), DefaultRootWindow(m_display));
        XSync(m_display, 0);
    }

    // Presses and releases the key with its modifiers held, as a person would type it.
    void type(HotkeyCombination combination) {
        std::vector<unsigned> held;
        if (combination.modifiers & platform::kModifierCommand)
            held.push_back(keycodeOf(XK_Control_L));
        if (combination.modifiers & platform::kModifierOption) held.push_back(keycodeOf(XK_Alt_L));
        if (combination.modifiers & platform::kModifierShift) held.push_back(keycodeOf(XK_Shift_L));
        for (unsigned key : held) XTestFakeKeyEvent(m_display, key, 1, 0);
        tap(static_cast<unsigned>(keycode(combination)));
        for (auto key = held.rbegin(); key != held.rend(); ++key)
            XTestFakeKeyEvent(m_display, *key, 0, 0);
        XFlush(m_display);
    }

    void toggleNumLock() {
        tap(keycodeOf(XK_Num_Lock));
        XSync(m_display, 0);
    }

    bool numLockIsOn() {
        XkbStateRec state{};
        XkbGetState(m_display, XkbUseCoreKbd, &state);
        const unsigned numLock = XkbKeysymToModifiers(m_display, XK_Num_Lock);
        return numLock != 0 && (state.locked_mods & numLock) != 0;
    }

private:
    static int recordError(Display*, XErrorEvent* error) {
        s_error = error->error_code;
        return 0;
    }
    unsigned keycodeOf(KeySym keysym) { return XKeysymToKeycode(m_display, keysym); }
    int keycode(HotkeyCombination combination) {
        return static_cast<int>(keycodeOf(*platform::keysymForMacKeyCode(combination.keyCode)));
    }
    void tap(unsigned key) {
        XTestFakeKeyEvent(m_display, key, 1, 0);
        XTestFakeKeyEvent(m_display, key, 0, 0);
    }

    static inline int s_error = 0;
    Display* m_display;
};

// Types `combination` on `typist` and runs the event loop until `registrar` reports a press.
// The bound only keeps a broken backend from hanging the run; the press normally arrives
// within a few loop turns.
std::vector<int> typeAndWaitForActivation(platform::HotkeyRegistrar& registrar, OtherClient& typist,
                                          HotkeyCombination combination) {
    std::vector<int> activated;
    const auto connection = QObject::connect(&registrar, &platform::HotkeyRegistrar::activated,
                                             [&](int hotkeyID) { activated.push_back(hotkeyID); });
    typist.type(combination);
    testing_support::processEventsUntil([&] { return !activated.empty(); },
                                        std::chrono::seconds(10));
    QObject::disconnect(connection);
    EXPECT_FALSE(activated.empty()) << "no activation within 10 s of the key press";
    return activated;
}

// The contract's desktop: the real registrar, another client that grabs keys, and a third
// that types through XTest.
class X11Desktop {
public:
    X11Desktop() {
        ensureApplication();
        EXPECT_TRUE(m_other.display()) << "no X server: these tests need one";
        EXPECT_TRUE(m_registrar.install());
    }
    ~X11Desktop() {
        for (HotkeyCombination combination : m_grabbed) m_other.ungrab(combination);
    }
    X11Desktop(const X11Desktop&) = delete;
    X11Desktop& operator=(const X11Desktop&) = delete;

    platform::HotkeyRegistrar& registrar() { return m_registrar; }
    std::unique_ptr<platform::HotkeyRegistrar> makeRegistrar() {
        return std::make_unique<X11HotkeyRegistrar>();
    }
    bool grabAsOtherApplication(HotkeyCombination combination) {
        if (!m_other.grab(combination)) return false;
        m_grabbed.push_back(combination);
        return true;
    }
    void releaseAsOtherApplication(HotkeyCombination combination) {
        m_other.ungrab(combination);
        std::erase(m_grabbed, combination);
    }
    std::vector<int> type(HotkeyCombination combination) {
        return typeAndWaitForActivation(m_registrar, m_typist, combination);
    }

private:
    OtherClient m_other;
    OtherClient m_typist;
    X11HotkeyRegistrar m_registrar;
    std::vector<HotkeyCombination> m_grabbed;
};

class X11HotkeyRegistrarTest : public testing::Test {
protected:
    void SetUp() override {
        ensureApplication();
        ASSERT_TRUE(m_other.display()) << "no X server: these tests need one";
        ASSERT_TRUE(m_registrar.install());
    }

    std::vector<int> typeAndWaitForActivation(HotkeyCombination combination) {
        return ::typeAndWaitForActivation(m_registrar, m_typist, combination);
    }

    OtherClient m_other;
    OtherClient m_typist;
    X11HotkeyRegistrar m_registrar;
};

TEST_F(X11HotkeyRegistrarTest, APressedCombinationActivatesItsHotkeyAlsoWithNumLockOn) {
    ASSERT_TRUE(m_registrar.registerHotkey(kCtrlAltK, 7));

    EXPECT_EQ(typeAndWaitForActivation(kCtrlAltK), std::vector{7});

    ASSERT_FALSE(m_typist.numLockIsOn());
    m_typist.toggleNumLock();
    ASSERT_TRUE(m_typist.numLockIsOn());
    const auto withNumLock = typeAndWaitForActivation(kCtrlAltK);
    m_typist.toggleNumLock();
    EXPECT_EQ(withNumLock, std::vector{7});
}

TEST_F(X11HotkeyRegistrarTest, GrabsGoWithTheRegistrarAndUnknownKeysAreRefused) {
    {
        X11HotkeyRegistrar registrar;
        ASSERT_TRUE(registrar.install());
        ASSERT_TRUE(registrar.registerHotkey(kAltOne, 1));
        auto unknown = registrar.registerHotkey({10, platform::kModifierOption}, 1);
        ASSERT_FALSE(unknown);
        EXPECT_EQ(unknown.error().error, HotkeyRegistrarError::UnknownKey);
        EXPECT_FALSE(m_other.grab(kAltOne));
    }
    EXPECT_TRUE(m_other.grab(kAltOne));
    m_other.ungrab(kAltOne);
}

}  // namespace

namespace hotkey_registrar_contract {
INSTANTIATE_TYPED_TEST_SUITE_P(X11, HotkeyRegistrarContract, X11Desktop);
}  // namespace hotkey_registrar_contract
