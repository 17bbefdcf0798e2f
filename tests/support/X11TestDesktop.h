// A test desktop on the X server the test runs under: a QGuiApplication on xcb, an EWMH window
// manager (icewm, started here when none runs) and a second X client that makes plain windows
// the way another program would. Xlib appears only here and in the test sources.
#pragma once

// Qt before Xlib: its macros (None, Bool, CursorShape…) clash with Qt names.
#include "support/QtTestApplication.h"

#include <poll.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QColor>
#include <QGuiApplication>
#include <QProcess>
#include <QRect>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace x11_test {

// Qt on xcb, so QScreen and QCursor describe the X server the backends read.
inline void ensureGuiApplication() { testing_support::ensureApplication(); }

// Extra properties of a window made by TestClient::show().
struct WindowOptions {
    std::int64_t pid = 4242;
    bool latin1TitleOnly = false;       // only WM_NAME, in Latin-1
    std::string windowType;             // "_NET_WM_WINDOW_TYPE_DOCK" and the like
    bool above = false;                 // _NET_WM_STATE_ABOVE
    std::optional<unsigned long> opacity;
};

// Another X client: its own connection, plain windows with a flat background the server
// paints itself, and bounded waits for the window manager to catch up.
class TestClient {
public:
    TestClient() : m_display(XOpenDisplay(nullptr))
    {
        if (m_display) {
            XSelectInput(m_display, root(), PropertyChangeMask);
        }
    }
    ~TestClient()
    {
        if (m_display) {
            XCloseDisplay(m_display);
        }
    }
    TestClient(const TestClient&) = delete;
    TestClient& operator=(const TestClient&) = delete;

    [[nodiscard]] Display* display() const { return m_display; }
    [[nodiscard]] Window root() const { return DefaultRootWindow(m_display); }
    [[nodiscard]] Atom atom(const char* name) const { return XInternAtom(m_display, name, False); }

    // Checks the condition after each batch of X events, at most `rounds` times, waiting up to
    // 50 ms for events between checks. True once it holds.
    template <typename Condition>
    bool waitUntil(Condition condition, int rounds = 200)
    {
        for (int i = 0; i < rounds; ++i) {
            XSync(m_display, False);
            drainEvents();
            if (condition()) {
                return true;
            }
            pollfd fd{ConnectionNumber(m_display), POLLIN, 0};
            ::poll(&fd, 1, 50);
        }
        return false;
    }

    std::vector<unsigned long> cardinals(Window window, const char* property, Atom type) const
    {
        Atom actual = None;
        int format = 0;
        unsigned long items = 0;
        unsigned long remaining = 0;
        unsigned char* data = nullptr;
        std::vector<unsigned long> result;
        if (XGetWindowProperty(m_display, window, atom(property), 0, 4096, False, type, &actual,
                               &format, &items, &remaining, &data) == Success
            && data && format == 32) {
            const auto* values = reinterpret_cast<const unsigned long*>(data);
            result.assign(values, values + items);
        }
        if (data) {
            XFree(data);
        }
        return result;
    }

    std::vector<unsigned long> clientList() const
    {
        return cardinals(root(), "_NET_CLIENT_LIST_STACKING", XA_WINDOW);
    }

    // The clients of the window manager's list, bottom to top as the server stacks their
    // frames (the manager may refresh its own list's order late).
    std::vector<unsigned long> stacking() const
    {
        Window rootReturn = None;
        Window parent = None;
        Window* children = nullptr;
        unsigned int count = 0;
        XQueryTree(m_display, root(), &rootReturn, &parent, &children, &count);
        const std::vector<Window> frames(children, children + count);
        if (children) {
            XFree(children);
        }
        std::vector<unsigned long> result;
        const auto clients = clientList();
        for (const Window frame : frames) {
            for (const unsigned long client : clients) {
                if (topLevelOf(client) == frame) {
                    result.push_back(client);
                }
            }
        }
        return result;
    }

    // Maps a window whose client area is `client` (root pixels) and waits until the window
    // manager has framed it and put it on top and the server has painted it. Returns the
    // window and where its client area really ended up.
    std::pair<Window, QRect> show(const QRect& client, QColor colour, const std::string& title,
                                  const WindowOptions& options = {})
    {
        XSetWindowAttributes attributes{};
        attributes.background_pixel = (static_cast<unsigned long>(colour.red()) << 16)
                                      | (static_cast<unsigned long>(colour.green()) << 8)
                                      | static_cast<unsigned long>(colour.blue());
        attributes.event_mask = ExposureMask | StructureNotifyMask;
        const Window window = XCreateWindow(
            m_display, root(), client.x(), client.y(), static_cast<unsigned>(client.width()),
            static_cast<unsigned>(client.height()), 0, CopyFromParent, InputOutput, CopyFromParent,
            CWBackPixel | CWEventMask, &attributes);

        // Keep the client area where it was asked to be; the frame goes around it.
        XSizeHints hints{};
        hints.flags = USPosition | USSize | PWinGravity;
        hints.x = client.x();
        hints.y = client.y();
        hints.width = client.width();
        hints.height = client.height();
        hints.win_gravity = StaticGravity;
        XSetWMNormalHints(m_display, window, &hints);
        XWMHints wmHints{};
        wmHints.flags = InputHint;
        wmHints.input = True;
        XSetWMHints(m_display, window, &wmHints);

        if (options.latin1TitleOnly) {
            XChangeProperty(m_display, window, XA_WM_NAME, XA_STRING, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(title.data()),
                            static_cast<int>(title.size()));
        } else {
            XChangeProperty(m_display, window, atom("_NET_WM_NAME"), atom("UTF8_STRING"), 8,
                            PropModeReplace, reinterpret_cast<const unsigned char*>(title.data()),
                            static_cast<int>(title.size()));
        }
        setCardinal(window, "_NET_WM_PID", XA_CARDINAL, static_cast<unsigned long>(options.pid));
        if (!options.windowType.empty()) {
            setCardinal(window, "_NET_WM_WINDOW_TYPE", XA_ATOM, atom(options.windowType.c_str()));
        }
        if (options.above) {
            setCardinal(window, "_NET_WM_STATE", XA_ATOM, atom("_NET_WM_STATE_ABOVE"));
        }
        if (options.opacity) {
            setCardinal(window, "_NET_WM_WINDOW_OPACITY", XA_CARDINAL, *options.opacity);
        }
        XMapWindow(m_display, window);
        const bool ready = waitUntil([&] {
            const auto list = stacking();
            return m_exposed.contains(window) && !list.empty()
                   && (list.back() == window || !options.windowType.empty())
                   && !cardinals(window, "_NET_FRAME_EXTENTS", XA_CARDINAL).empty();
        });
        EXPECT_TRUE(ready) << "the window manager never framed and raised \"" << title << "\"";
        m_windows.push_back(window);
        if (options.windowType.empty() && !options.above) {
            m_normalWindows.push_back(window);
        }
        return {window, clientRect(window)};
    }

    void close(Window window)
    {
        XDestroyWindow(m_display, window);
        std::erase(m_windows, window);
        std::erase(m_normalWindows, window);
        const bool gone = waitUntil([&] { const auto list = stacking();
            return std::ranges::find(list, window) == list.end(); });
        EXPECT_TRUE(gone) << "the window manager kept a destroyed window in its list";
    }

    // Asks the window manager to minimise a window and waits until its frame is off the screen.
    void minimize(Window window)
    {
        XIconifyWindow(m_display, window, DefaultScreen(m_display));
        EXPECT_TRUE(waitUntil([&] { return !isViewable(topLevelOf(window)); }))
            << "the window manager didn't minimise the window";
    }

    // Shows a minimised window again and waits until its frame is back on the screen.
    void restore(Window window)
    {
        XMapRaised(m_display, window);
        EXPECT_TRUE(waitUntil([&] { return isViewable(topLevelOf(window)); }))
            << "the window manager didn't show the window again";
    }

    void closeAll()
    {
        while (!m_windows.empty()) {
            close(m_windows.back());
        }
    }

    QRect clientRect(Window window) const
    {
        XWindowAttributes attributes{};
        XGetWindowAttributes(m_display, window, &attributes);
        int x = 0;
        int y = 0;
        Window child = None;
        XTranslateCoordinates(m_display, window, root(), 0, 0, &x, &y, &child);
        return QRect(x, y, attributes.width, attributes.height);
    }

    // The window manager's frame: the client's top-level ancestor below the root.
    QRect frameRect(Window window) const
    {
        XWindowAttributes attributes{};
        XGetWindowAttributes(m_display, topLevelOf(window), &attributes);
        const int border = attributes.border_width;
        return QRect(attributes.x, attributes.y, attributes.width + 2 * border,
                     attributes.height + 2 * border);
    }

    Window topLevelOf(Window window) const
    {
        Window current = window;
        for (;;) {
            Window rootReturn = None;
            Window parent = None;
            Window* children = nullptr;
            unsigned int count = 0;
            XQueryTree(m_display, current, &rootReturn, &parent, &children, &count);
            if (children) {
                XFree(children);
            }
            if (parent == rootReturn || parent == None) {
                break;
            }
            current = parent;
        }
        return current;
    }

    // Asks the window manager to activate a window, as a pager would, and waits until it is
    // active and above this client's other normal windows.
    void activate(Window window)
    {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = atom("_NET_ACTIVE_WINDOW");
        event.xclient.format = 32;
        event.xclient.data.l[0] = 2;  // source: a pager
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(m_display, root(), False, SubstructureRedirectMask | SubstructureNotifyMask,
                   &event);
        const bool active = waitUntil([&] {
            const auto value = cardinals(root(), "_NET_ACTIVE_WINDOW", XA_WINDOW);
            if (value.empty() || value[0] != window) {
                return false;
            }
            const auto list = stacking();
            const auto position = std::ranges::find(list, window);
            if (position == list.end()) {
                return false;
            }
            const auto below = std::next(position);  // the list runs bottom to top
            return std::ranges::all_of(m_normalWindows, [&](Window other) {
                return std::find(list.begin(), below, other) != below;
            });
        });
        EXPECT_TRUE(active) << "the window manager didn't activate the window";
    }

private:
    bool isViewable(Window window) const
    {
        XWindowAttributes attributes{};
        return XGetWindowAttributes(m_display, window, &attributes) &&
               attributes.map_state == IsViewable;
    }

    void setCardinal(Window window, const char* property, Atom type, unsigned long value)
    {
        XChangeProperty(m_display, window, atom(property), type, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&value), 1);
    }

    void drainEvents()
    {
        while (XPending(m_display) > 0) {
            XEvent event;
            XNextEvent(m_display, &event);
            if (event.type == Expose) {
                m_exposed.insert(event.xexpose.window);
            }
        }
    }

    Display* m_display = nullptr;
    std::set<Window> m_exposed;
    std::vector<Window> m_windows;
    std::vector<Window> m_normalWindows;  // neither docks nor kept above
};

// The tests read windows that come and go (a window manager's check window that outlived its
// manager, say): their X errors are expected, so Xlib must not end the process over them.
inline int ignoreXError(Display*, XErrorEvent*) { return 0; }
// Set as the process starts, before any connection of the program's own: those count their
// errors in a handler that passes the others on to the one it found, and one set after it
// would take their errors from them.
inline const bool kLenientXErrors = (XSetErrorHandler(ignoreXError), true);

// icewm for the length of a test suite, unless a window manager already runs.
class WindowManager {
public:
    WindowManager()
    {
        TestClient client;
        if (!client.display()) {
            ADD_FAILURE() << "no X server: run under xvfb-run";
            return;
        }
        if (running(client)) {
            return;
        }
        m_process = std::make_unique<QProcess>();
        m_process->setProgram("icewm");
        m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process->start();
        if (!m_process->waitForStarted()) {
            ADD_FAILURE() << "icewm couldn't be started: install the icewm package";
            return;
        }
        EXPECT_TRUE(client.waitUntil([&] { return running(client); }))
            << "icewm never announced itself";
    }
    ~WindowManager()
    {
        if (m_process) {
            m_process->terminate();
            if (!m_process->waitForFinished()) {
                m_process->kill();
                m_process->waitForFinished();
            }
        }
    }
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;

private:
    // EWMH: the root names a check window, which names itself.
    static bool running(const TestClient& client)
    {
        const auto check = client.cardinals(client.root(), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW);
        return !check.empty()
               && client.cardinals(check[0], "_NET_SUPPORTING_WM_CHECK", XA_WINDOW)
                      == std::vector<unsigned long>{check[0]};
    }

    std::unique_ptr<QProcess> m_process;
};

}  // namespace x11_test
