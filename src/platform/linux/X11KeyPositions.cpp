#include "platform/KeyCodes.h"

#include <cstring>
#include <string>

#include "platform/linux/X11DisplayLoss.h"

// Xlib last: its macros clash with Qt's names.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>

namespace platform {

std::optional<int> macKeyCodeForScanCode(std::uint32_t scanCode) {
    Display* display = qtDisplay();
    if (!display) return std::nullopt;
    // The names are read again each time: a keyboard plugged in or a new keymap may renumber
    // the keys, and a key press is rare enough for one round trip.
    XkbDescPtr keyboard = XkbGetMap(display, 0, XkbUseCoreKbd);
    if (!keyboard) return std::nullopt;
    std::optional<int> code;
    if (XkbGetNames(display, XkbKeyNamesMask, keyboard) == Success && keyboard->names &&
        keyboard->names->keys && scanCode >= keyboard->min_key_code &&
        scanCode <= keyboard->max_key_code) {
        const char* name = keyboard->names->keys[scanCode].name;
        code = macKeyCodeForKeyPosition(std::string(name, strnlen(name, XkbKeyNameLength)));
    }
    XkbFreeKeyboard(keyboard, 0, True);
    return code;
}

}  // namespace platform
