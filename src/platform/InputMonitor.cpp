#include "platform/InputMonitor.h"

namespace platform {

std::string_view describe(InputMonitorError error) {
    switch (error) {
    case InputMonitorError::Unavailable:
        return "There is no connection to the desktop to watch the keyboard.";
    case InputMonitorError::Unsupported:
        return "The display server can't report key presses of other applications.";
    }
    return "The keyboard can't be watched.";
}

}  // namespace platform
