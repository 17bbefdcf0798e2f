#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QTimer>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include "platform/EventBarrier.h"
#include "platform/linux/X11DisplayLoss.h"

// Xlib last: its macros clash with Qt's names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <xcb/xcb.h>

namespace platform {

namespace {

// Counts the changes of one property of one window as Qt takes them from its connection.
class PropertyChangeWatch final : public QAbstractNativeEventFilter {
public:
    xcb_window_t window = 0;
    xcb_atom_t atom = 0;
    long seen = 0;

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t") return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY) return false;
        const auto* change = static_cast<const xcb_property_notify_event_t*>(message);
        if (change->window == window && change->atom == atom) ++seen;
        return false;
    }
};

}  // namespace

struct EventBarrier::State {
    // Never shown: the window only carries the property changes that mark the points.
    std::unique_ptr<QWindow> marker;
    PropertyChangeWatch watch;
    long marks = 0;
};

EventBarrier::EventBarrier() = default;

EventBarrier::~EventBarrier() {
    if (m_state && qApp) qApp->removeNativeEventFilter(&m_state->watch);
}

bool EventBarrier::takeEventsSentSoFar(const Options& options) {
    Display* qt = qtDisplay();
    if (!qt) return true;
    auto* sender = options.senderDisplay ? static_cast<Display*>(options.senderDisplay) : qt;
    if (!m_state) {
        m_state = std::make_unique<State>();
        m_state->marker = std::make_unique<QWindow>();
        m_state->marker->create();
        m_state->watch.window = static_cast<xcb_window_t>(m_state->marker->winId());
        // Atoms belong to the server, so the one interned here serves every connection.
        m_state->watch.atom =
            static_cast<xcb_atom_t>(XInternAtom(qt, "_KC_EVENTS_TAKEN", False));
        // Installed for good, so a change that arrives after a wait ran out is still counted
        // and the next wait is not thrown off by it.
        qApp->installNativeEventFilter(&m_state->watch);
    }
    State& state = *m_state;
    const long mark = ++state.marks;
    XChangeProperty(sender, state.watch.window, state.watch.atom, XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(&mark), 1);
    XFlush(sender);

    QEventLoop::ProcessEventsFlags flags = QEventLoop::WaitForMoreEvents;
    if (options.holdUserInput) flags |= QEventLoop::ExcludeUserInputEvents;
    const QDeadlineTimer bound(options.bound);
    QTimer wakeUp;  // the wait must notice the bound even when nothing else happens
    wakeUp.start(20);
    while (state.watch.seen < state.marks && !bound.hasExpired()) {
        QCoreApplication::processEvents(flags);
    }
    return state.watch.seen >= state.marks;
}

}  // namespace platform
