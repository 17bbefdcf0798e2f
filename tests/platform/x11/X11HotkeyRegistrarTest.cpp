#include <gtest/gtest.h>

#include "support/QtTestApplication.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QTimer>
#include <vector>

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

using platform::HotkeyCombination;
using platform::HotkeyRegistrarError;
using platform::X11HotkeyRegistrar;

constexpr HotkeyCombination kAltOne{18, platform::kModifierOption};
constexpr HotkeyCombination kCtrlAltK{40, platform::kModifierCommand | platform::kModifierOption};
constexpr int kBadAccess = 10;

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

class X11HotkeyRegistrarTest : public testing::Test {
protected:
    void SetUp() override {
        ensureApplication();
        ASSERT_TRUE(m_other.display()) << "no X server: these tests need one";
        ASSERT_TRUE(m_registrar.install());
    }

    // Runs the event loop until the registrar reports a press. The bound only keeps a broken
    // backend from hanging the run; the press normally arrives within a few loop turns.
    std::vector<int> typeAndWaitForActivation(HotkeyCombination combination) {
        std::vector<int> activated;
        QEventLoop loop;
        QObject::connect(&m_registrar, &platform::HotkeyRegistrar::activated, &loop,
                         [&](int hotkeyID) {
                             activated.push_back(hotkeyID);
                             loop.quit();
                         });
        QTimer::singleShot(10'000, &loop, &QEventLoop::quit);
        m_typist.type(combination);
        loop.exec();
        return activated;
    }

    OtherClient m_other;
    OtherClient m_typist;
    X11HotkeyRegistrar m_registrar;
};

TEST_F(X11HotkeyRegistrarTest, ACombinationAnotherClientHoldsIsTaken) {
    ASSERT_TRUE(m_other.grab(kAltOne));

    auto registered = m_registrar.registerHotkey(kAltOne, 1);
    ASSERT_FALSE(registered);
    EXPECT_EQ(registered.error().error, HotkeyRegistrarError::Taken);
    EXPECT_EQ(registered.error().status, kBadAccess);

    // Once the other client lets go it is ours, and the other client is now the one refused.
    m_other.ungrab(kAltOne);
    auto second = m_registrar.registerHotkey(kAltOne, 1);
    ASSERT_TRUE(second);
    EXPECT_FALSE(m_other.grab(kAltOne));

    // Released on unregister.
    m_registrar.unregisterHotkey(*second);
    EXPECT_TRUE(m_other.grab(kAltOne));
    m_other.ungrab(kAltOne);
}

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

TEST_F(X11HotkeyRegistrarTest, OneCombinationServesOneHotkeyUntilItsLastRegistrationGoes) {
    auto first = m_registrar.registerHotkey(kAltOne, 1);
    ASSERT_TRUE(first);
    // The same hotkey again (a shortcut replaced by an equal one) shares the grab...
    auto again = m_registrar.registerHotkey(kAltOne, 1);
    ASSERT_TRUE(again);
    // ...another hotkey can't have it.
    auto other = m_registrar.registerHotkey(kAltOne, 99);
    ASSERT_FALSE(other);
    EXPECT_EQ(other.error().error, HotkeyRegistrarError::Taken);

    m_registrar.unregisterHotkey(*first);
    EXPECT_FALSE(m_other.grab(kAltOne));
    m_registrar.unregisterHotkey(*again);
    EXPECT_TRUE(m_other.grab(kAltOne));
    m_other.ungrab(kAltOne);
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
