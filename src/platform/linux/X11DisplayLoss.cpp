#include "platform/linux/X11DisplayLoss.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMetaObject>
#include <QString>
#include <QtGui/qguiapplication_platform.h>
#include <QThread>
#include <atomic>
#include <mutex>
#include <set>
#include <utility>

#include <unistd.h>

#include "foundation/Log.h"

// Xlib last: its macros must not meet Qt's headers.
#include <X11/Xlib.h>
#include <X11/Xlibint.h>  // the connection's output buffer and flags, for the one repair below
#include <xcb/xcb.h>

namespace platform {

namespace {

struct LossState {
    std::mutex mutex;
    // Guarded by mutex. A multiset: a display closed on one thread may have its address reused
    // by one opened on another before the first is taken out.
    std::multiset<Display*> displays;
    // Guarded by mutex.
    XIOErrorHandler previous = nullptr;
    // Guarded by mutex.
    bool installed = false;
};

LossState& lossState() {
    static LossState state;
    return state;
}

std::atomic<bool> g_lost{false};
std::atomic<bool> g_announced{false};
// Main thread only.
std::function<void()> g_end;
QtMessageHandler g_previousMessageHandler = nullptr;
// Qt's Xlib connection while it is watched. Set on the main thread; read on any.
std::atomic<Display*> g_qtDisplay = nullptr;

bool onMainThread() {
    const QCoreApplication* application = QCoreApplication::instance();
    return application && QThread::currentThread() == application->thread();
}

void runEnd() {
    static bool running = false;
    // Once: the end runs posted work, which may hold the posted call of a second notice.
    if (!onMainThread() || running) return;
    running = true;
    // A copy: the handler may reset itself while it runs.
    if (const std::function<void()> end = g_end) end();
    running = false;
}

// Any thread: tells the main thread once.
void announceLoss() {
    g_lost = true;
    if (g_announced.exchange(true)) return;
    foundation::log::notice("The X server went away");
    if (QCoreApplication* application = QCoreApplication::instance()) {
        QMetaObject::invokeMethod(application, [] { runEnd(); }, Qt::QueuedConnection);
    }
}

// Xlib's handler is process-wide (Qt has one for its own connection, which ends the process):
// a loss on one of ours is only noted; the others go on to the handler that was there before.
int noteIOError(Display* display) {
    XIOErrorHandler previous = nullptr;
    {
        LossState& state = lossState();
        const std::lock_guard guard(state.mutex);
        if (state.displays.contains(display)) return 0;
        previous = state.previous;
    }
    return previous ? previous(display) : 0;
}

// Qt's own requests on its Xlib connection (a window's title, a cursor) go on after the loss,
// from whatever runs until the end, and no check of ours can stop them. Xlib, having met the
// loss, would crash in the next one: it leaves itself no room in its output buffer, and marks
// the connection so that the buffer is never emptied again. Set back after each meeting, it
// goes on writing its requests to the broken connection beneath, which drops them: nothing
// reaches the display, and no window's call crashes.
void keepRequestsHarmless(Display* display) {
    display->flags = display->flags & ~XlibDisplayIOError;
    if (display->bufmax == display->buffer) display->bufmax = display->buffer + BUFSIZE;
}

// Called in place of exit() on the thread whose request met the loss: Xlib has marked the
// connection dead, and every later request on one of ours returns at once (our code checks
// isDisplayLost() before its requests besides).
void comeThroughLoss(Display* display, void* /*data*/) {
    if (display == g_qtDisplay.load()) keepRequestsHarmless(display);
    announceLoss();
}

// Qt reports its broken connection this way and ends the process as soon as this returns.
bool isQtConnectionLoss(QtMsgType type, const QString& message) {
    return type == QtWarningMsg && message.startsWith(QLatin1String("The X11 connection broke"));
}

void watchQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (g_previousMessageHandler) g_previousMessageHandler(type, context, message);
    if (!isQtConnectionLoss(type, message)) return;
    g_lost = true;
    g_announced = true;
    if (onMainThread()) {
        runEnd();
        return;
    }
    // Another thread must not end the process under the main thread: the main thread is told
    // and ends it, and this thread waits for that.
    if (QCoreApplication* application = QCoreApplication::instance()) {
        QMetaObject::invokeMethod(application, [] { runEnd(); }, Qt::QueuedConnection);
    }
    for (;;) ::pause();
}

// Has `display` come through a loss.
void watchDisplay(Display* display) {
    LossState& state = lossState();
    {
        const std::lock_guard guard(state.mutex);
        state.displays.insert(display);
        if (!state.installed) {
            state.previous = XSetIOErrorHandler(noteIOError);
            state.installed = true;
        }
    }
    XSetIOErrorExitHandler(display, comeThroughLoss, nullptr);
}

void forgetDisplay(Display* display) {
    LossState& state = lossState();
    const std::lock_guard guard(state.mutex);
    if (const auto found = state.displays.find(display); found != state.displays.end()) {
        state.displays.erase(found);
    }
}

}  // namespace

Display* openDisplay(const char* name) {
    Display* display = XOpenDisplay(name);
    if (display) watchDisplay(display);
    return display;
}

void closeDisplay(Display* display) {
    if (!display) return;
    // Closing sends requests, which Xlib may crash on once the server is gone: the connection
    // is left for the process's end.
    if (!isDisplayLost()) XCloseDisplay(display);
    // Taken out after the close, which may still meet the loss.
    forgetDisplay(display);
}

bool isDisplayLost() { return g_lost; }

Display* qtDisplay() {
    if (isDisplayLost()) return nullptr;
    const auto* guiApplication = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    const auto* x11 =
        guiApplication ? guiApplication->nativeInterface<QNativeInterface::QX11Application>()
                       : nullptr;
    if (!x11 || !x11->display()) return nullptr;
    if (xcb_connection_has_error(x11->connection()) != 0) {
        announceLoss();
        return nullptr;
    }
    return x11->display();
}

void setDisplayLossHandler(std::function<void()> end) {
    const bool watching = static_cast<bool>(g_end);
    g_end = std::move(end);
    if (g_end && !watching) {
        g_previousMessageHandler = qInstallMessageHandler(watchQtMessage);
        // Qt's own Xlib connection (beside its xcb one) too: while the program ends, a window
        // taken down may still use it, and Qt's handler would end the process there.
        if (Display* qt = qtDisplay()) {
            g_qtDisplay = qt;
            watchDisplay(qt);
        }
    } else if (!g_end && watching) {
        qInstallMessageHandler(g_previousMessageHandler);
        g_previousMessageHandler = nullptr;
        // Qt closes its connection itself, later.
        if (Display* qt = g_qtDisplay.exchange(nullptr)) forgetDisplay(qt);
    }
}

}  // namespace platform
