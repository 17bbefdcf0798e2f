#pragma once

#include <chrono>

#include <QCoreApplication>

#include "platform/EventBarrier.h"

namespace testing_support {

// Returns once the X server has carried out every request Qt made so far: the repaints Qt
// had pending run first (they are posted events and draw at once), then an event barrier on
// Qt's own connection proves the server got that far. For checks another client makes right
// after a change of ours: screen pixels, a click going through a window's shape or input
// region. False (with the reason for the test to print) when the bound ran out.
inline bool serverHasQtRequests() {
    QCoreApplication::sendPostedEvents();
    platform::EventBarrier barrier;
    return barrier.takeEventsSentSoFar({.bound = std::chrono::seconds(10)});
}

// Returns once Qt has taken every event the server sent it for the requests of `display`
// (another Xlib connection of this process: fake input, a window below) so far, and handed
// them to the widgets.
inline bool qtHasEventsFrom(void* display) {
    platform::EventBarrier barrier;
    const bool taken =
        barrier.takeEventsSentSoFar({.senderDisplay = display, .bound = std::chrono::seconds(10)});
    QCoreApplication::processEvents();
    return taken;
}

}  // namespace testing_support
