#pragma once

#include <chrono>
#include <memory>

namespace platform {

// Tells when Qt has taken from its display connection every event the display server sent it
// up to a point. A round trip alone doesn't: it only puts the events on their way, and Qt's
// reader thread hands them to the event loop in its own time, late on a busy machine. The
// barrier changes a property of a window of its own and waits in the event loop until Qt has
// seen that change; the server sends a client its events in order, so everything sent before
// it has arrived too. Main thread only, with a QGuiApplication on X11; elsewhere every wait
// returns at once.
class EventBarrier {
public:
    EventBarrier();
    ~EventBarrier();
    EventBarrier(const EventBarrier&) = delete;
    EventBarrier& operator=(const EventBarrier&) = delete;

    // Where the requests come from whose consequences Qt must have seen: Qt's own connection,
    // or another Xlib connection (a `Display*`) of this process, such as a test's fake input.
    struct Options {
        void* senderDisplay = nullptr;  // null: Qt's own connection
        bool holdUserInput = false;     // input waits in the queue meanwhile
        std::chrono::milliseconds bound{2000};  // only for a change that never arrives
    };

    // Returns true once Qt has taken every event the server sent it for the sender's requests
    // so far; false when the bound ran out first. The events themselves are handed out in
    // the next round of event processing.
    bool takeEventsSentSoFar(const Options& options);
    bool takeEventsSentSoFar() { return takeEventsSentSoFar(Options{}); }

private:
    struct State;
    std::unique_ptr<State> m_state;
};

}  // namespace platform
