#include "platform/linux/X11PendingEvents.h"

#include <X11/Xlib.h>

namespace platform {

void readPendingEvents(Display* display, const std::function<void(XEvent&)>& handle) {
    while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == MappingNotify) XRefreshKeyboardMapping(&event.xmapping);
        handle(event);
    }
}

}  // namespace platform
