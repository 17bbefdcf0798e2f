#pragma once

#include <functional>

struct _XDisplay;
union _XEvent;

namespace platform {

// Hands `handle` every event of a private Xlib connection that is queued or waiting on its
// socket, without blocking; for the backends that read their own connection on the main event
// loop. A MappingNotify first brings Xlib's keyboard mapping up to date, so keycodes translate
// as the server now maps them, and is then handed on like any other event.
void readPendingEvents(_XDisplay* display, const std::function<void(_XEvent&)>& handle);

}  // namespace platform
