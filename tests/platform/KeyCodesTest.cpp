#include <gtest/gtest.h>

#include "platform/KeyCodes.h"

// Only the protocol constants, to check the tables against X's own names; no Xlib calls.
#include <X11/X.h>
#include <X11/XF86keysym.h>
#include <X11/keysym.h>

namespace {

TEST(KeyCodesTest, KeysMatchXAndQtNames) {
    struct Case {
        int mac;
        std::uint32_t keysym;
        int qtKey;
    };
    const Case cases[] = {
        {0, XK_a, Qt::Key_A},
        {18, XK_1, Qt::Key_1},
        {22, XK_6, Qt::Key_6},
        {23, XK_5, Qt::Key_5},
        {29, XK_0, Qt::Key_0},
        {40, XK_k, Qt::Key_K},
        {24, XK_equal, Qt::Key_Equal},
        {27, XK_minus, Qt::Key_Minus},
        {30, XK_bracketright, Qt::Key_BracketRight},
        {33, XK_bracketleft, Qt::Key_BracketLeft},
        {39, XK_apostrophe, Qt::Key_Apostrophe},
        {41, XK_semicolon, Qt::Key_Semicolon},
        {42, XK_backslash, Qt::Key_Backslash},
        {43, XK_comma, Qt::Key_Comma},
        {44, XK_slash, Qt::Key_Slash},
        {47, XK_period, Qt::Key_Period},
        {50, XK_grave, Qt::Key_QuoteLeft},
        {36, XK_Return, Qt::Key_Return},
        {48, XK_Tab, Qt::Key_Tab},
        {49, XK_space, Qt::Key_Space},
        {51, XK_BackSpace, Qt::Key_Backspace},
        {53, XK_Escape, Qt::Key_Escape},
        {117, XK_Delete, Qt::Key_Delete},
        {122, XK_F1, Qt::Key_F1},
        {120, XK_F2, Qt::Key_F2},
        {99, XK_F3, Qt::Key_F3},
        {118, XK_F4, Qt::Key_F4},
        {96, XK_F5, Qt::Key_F5},
        {97, XK_F6, Qt::Key_F6},
        {98, XK_F7, Qt::Key_F7},
        {100, XK_F8, Qt::Key_F8},
        {101, XK_F9, Qt::Key_F9},
        {109, XK_F10, Qt::Key_F10},
        {103, XK_F11, Qt::Key_F11},
        {111, XK_F12, Qt::Key_F12},
        {105, XK_F13, Qt::Key_F13},
        {90, XK_F20, Qt::Key_F20},
        {123, XK_Left, Qt::Key_Left},
        {124, XK_Right, Qt::Key_Right},
        {125, XK_Down, Qt::Key_Down},
        {126, XK_Up, Qt::Key_Up},
        {115, XK_Home, Qt::Key_Home},
        {119, XK_End, Qt::Key_End},
        {116, XK_Page_Up, Qt::Key_PageUp},
        {121, XK_Page_Down, Qt::Key_PageDown},
        {114, XK_Insert, Qt::Key_Insert},
        {72, XF86XK_AudioRaiseVolume, Qt::Key_VolumeUp},
        {74, XF86XK_AudioMute, Qt::Key_VolumeMute},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mac);
        EXPECT_EQ(platform::keysymForMacKeyCode(c.mac), c.keysym);
        EXPECT_EQ(platform::macKeyCodeForKeysym(c.keysym), c.mac);
        EXPECT_EQ(platform::qtKeyForMacKeyCode(c.mac), c.qtKey);
        EXPECT_EQ(platform::macKeyCodeForQtKey(c.qtKey), c.mac);
    }
}

TEST(KeyCodesTest, ShiftedSymbolsAndKeypadFindTheirKey) {
    const std::pair<std::uint32_t, int> keysyms[] = {
        {XK_A, 0},           {XK_exclam, 18},     {XK_at, 19},           {XK_asciicircum, 22},
        {XK_parenright, 29}, {XK_underscore, 27}, {XK_plus, 24},         {XK_bar, 42},
        {XK_quotedbl, 39},   {XK_asciitilde, 50}, {XK_ISO_Left_Tab, 48}, {XK_KP_1, 83},
        {XK_KP_9, 92},       {XK_KP_Enter, 76},   {XK_KP_Add, 69},
    };
    for (const auto& [keysym, mac] : keysyms) {
        SCOPED_TRACE(keysym);
        EXPECT_EQ(platform::macKeyCodeForKeysym(keysym), mac);
    }
    EXPECT_EQ(platform::macKeyCodeForQtKey(Qt::Key_Exclam), 18);
    EXPECT_EQ(platform::macKeyCodeForQtKey(Qt::Key_Backtab), 48);
    // Qt keys shared by the main block and the keypad.
    EXPECT_EQ(platform::macKeyCodeForQtKey(Qt::Key_Plus), 24);
    EXPECT_EQ(platform::macKeyCodeForQtKey(Qt::Key_Plus, true), 69);
    EXPECT_EQ(platform::macKeyCodeForQtKey(Qt::Key_1, true), 83);
    EXPECT_EQ(platform::macKeyCodeForQtKey(Qt::Key_Home, true), 115);  // keypad with Num Lock off
}

TEST(KeyCodesTest, CodesWithoutAKeyHereGiveNothing) {
    for (std::int64_t code : {10, 55, 56, 57, 63, 71, 127, -1, 1000}) {
        SCOPED_TRACE(code);
        EXPECT_FALSE(platform::keysymForMacKeyCode(code));
        EXPECT_FALSE(platform::qtKeyForMacKeyCode(code));
    }
    EXPECT_FALSE(platform::macKeyCodeForKeysym(0));
    EXPECT_FALSE(platform::macKeyCodeForKeysym(XK_Num_Lock));
    EXPECT_FALSE(platform::macKeyCodeForQtKey(0));
    EXPECT_FALSE(platform::macKeyCodeForQtKey(Qt::Key_Launch0));
}

// A keyboard position names the key that sits there on the US layout, whatever the layout in
// use prints on it; positions without such a key give nothing.
TEST(KeyCodesTest, KeyPositionsNameTheUSKeyThere) {
    struct Case {
        const char* name;
        std::optional<std::uint32_t> usKeysym;
    };
    const Case cases[] = {
        {"AC01", XK_a}, {"AC02", XK_s},      {"AC04", XK_f},         {"AC05", XK_g},
        {"AD04", XK_r}, {"AD05", XK_t},      {"AE01", XK_1},         {"AB10", XK_slash},
        {"TLDE", XK_grave}, {"SPCE", XK_space}, {"RTRN", XK_Return}, {"KPEN", XK_KP_Enter},
        {"ESC", XK_Escape}, {"LEFT", XK_Left}, {"UP", XK_Up},        {"LSGT", std::nullopt},
        {"", std::nullopt}, {"AC0", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<int> code = platform::macKeyCodeForKeyPosition(c.name);
        ASSERT_EQ(code.has_value(), c.usKeysym.has_value());
        if (code) EXPECT_EQ(platform::keysymForMacKeyCode(*code), c.usKeysym);
    }
}

TEST(KeyCodesTest, ModifierBitsMapToXMasksAndQtModifiers) {
    struct Case {
        std::int64_t bits;
        unsigned x11;
        Qt::KeyboardModifiers qt;
    };
    const Case cases[] = {
        {platform::kModifierCommand, ControlMask, Qt::ControlModifier},
        {platform::kModifierOption, Mod1Mask, Qt::AltModifier},
        {platform::kModifierControl, Mod4Mask, Qt::MetaModifier},
        {platform::kModifierShift, ShiftMask, Qt::ShiftModifier},
        {15, ControlMask | Mod1Mask | Mod4Mask | ShiftMask,
         Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier | Qt::ShiftModifier},
        {0, 0, Qt::NoModifier},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bits);
        EXPECT_EQ(platform::x11ModifierMask(c.bits), c.x11);
        EXPECT_EQ(platform::qtModifiers(c.bits), c.qt);
        EXPECT_EQ(platform::modifierBitsFromX11Mask(c.x11), c.bits);
        EXPECT_EQ(platform::modifierBitsFromQt(c.qt), c.bits);
    }
    // Unknown bits convert to nothing; locks and the keypad flag are not modifiers here.
    EXPECT_EQ(platform::x11ModifierMask(16 | 32), 0u);
    EXPECT_EQ(platform::modifierBitsFromX11Mask(LockMask | Mod2Mask), 0);
    EXPECT_EQ(platform::modifierBitsFromQt(Qt::KeypadModifier | Qt::AltModifier),
              platform::kModifierOption);
}

}  // namespace

// The shortcut field and the capture overlay agree on which keys only modify or lock others:
// a lock key pressed alone is neither a shortcut nor an overlay command.
TEST(KeyCodesTest, ModifierAndLockKeysAreNotKeysOfTheirOwn) {
    for (int key : {Qt::Key_Shift, Qt::Key_Control, Qt::Key_Meta, Qt::Key_Alt, Qt::Key_AltGr,
                    Qt::Key_Super_L, Qt::Key_Hyper_R, Qt::Key_CapsLock, Qt::Key_NumLock,
                    Qt::Key_ScrollLock}) {
        EXPECT_TRUE(platform::isModifierQtKey(key)) << key;
    }
    for (int key : {Qt::Key_A, Qt::Key_1, Qt::Key_Escape, Qt::Key_Return, Qt::Key_F1, Qt::Key_Space}) {
        EXPECT_FALSE(platform::isModifierQtKey(key)) << key;
    }
}
