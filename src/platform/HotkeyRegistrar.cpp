#include "platform/HotkeyRegistrar.h"

namespace platform {

std::string_view describe(HotkeyRegistrarError error) {
    switch (error) {
        case HotkeyRegistrarError::Unavailable:
            return "The desktop's keyboard can't be reached for global shortcuts.";
        case HotkeyRegistrarError::Taken:
            return "The key combination is already in use.";
        case HotkeyRegistrarError::UnknownKey:
            return "The key isn't on this keyboard.";
    }
    return {};
}

}  // namespace platform
