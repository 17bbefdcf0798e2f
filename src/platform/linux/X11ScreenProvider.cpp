#include "platform/linux/X11ScreenProvider.h"

#include <unistd.h>

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QSocketNotifier>

#include "platform/linux/X11Connection.h"
#include "platform/linux/X11DisplayLoss.h"
#include "platform/linux/X11PendingEvents.h"

// Xlib last: its macros (None, Bool, Status) must not meet Qt's headers.
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

namespace platform {

// A connection of its own that hears of the server's display changes: RandR's screen, CRTC and
// output events, the root window's ConfigureNotify (the server's word for a change of its
// monitors, which RandR reports no other way) and a new _NET_WORKAREA.
struct X11ScreenProvider::ChangeWatch {
    Display* display = nullptr;
    int randrEventBase = 0;
    Atom workArea = 0;
    std::unique_ptr<QSocketNotifier> notifier;

    ~ChangeWatch()
    {
        notifier.reset();
        if (display) closeDisplay(display);
    }
};

X11ScreenProvider::X11ScreenProvider(std::shared_ptr<X11Connection> connection, QObject* parent)
    : ScreenProvider(parent), m_connection(std::move(connection)), m_desktop(*m_connection)
{
    auto* app = qobject_cast<QGuiApplication*>(QGuiApplication::instance());
    if (!app) {
        return;
    }
    m_reported = screens();
    connect(app, &QGuiApplication::screenAdded, this, [this](QScreen* screen) {
        watchScreen(screen);
        rereadDisplays();
    });
    connect(app, &QGuiApplication::screenRemoved, this, &X11ScreenProvider::rereadDisplays);
    connect(app, &QGuiApplication::primaryScreenChanged, this, &X11ScreenProvider::rereadDisplays);
    for (QScreen* screen : QGuiApplication::screens()) {
        watchScreen(screen);
    }
    watchServer();
}

X11ScreenProvider::~X11ScreenProvider() = default;

void X11ScreenProvider::watchScreen(QScreen* screen)
{
    connect(screen, &QScreen::geometryChanged, this, &X11ScreenProvider::rereadDisplays);
    connect(screen, &QScreen::availableGeometryChanged, this, &X11ScreenProvider::rereadDisplays);
}

void X11ScreenProvider::watchServer()
{
    auto watch = std::make_unique<ChangeWatch>();
    watch->display = openDisplay();
    if (!watch->display) return;
    Display* display = watch->display;
    const Window root = DefaultRootWindow(display);
    int errorBase = 0;
    if (XRRQueryExtension(display, &watch->randrEventBase, &errorBase)) {
        XRRSelectInput(display, root,
                       RRScreenChangeNotifyMask | RRCrtcChangeNotifyMask | RROutputChangeNotifyMask);
    } else {
        watch->randrEventBase = -1;
    }
    XSelectInput(display, root, StructureNotifyMask | PropertyChangeMask);
    watch->workArea = XInternAtom(display, "_NET_WORKAREA", False);
    XFlush(display);
    watch->notifier = std::make_unique<QSocketNotifier>(ConnectionNumber(display),
                                                        QSocketNotifier::Read);
    connect(watch->notifier.get(), &QSocketNotifier::activated, this,
            &X11ScreenProvider::readServerEvents);
    m_watch = std::move(watch);
}

void X11ScreenProvider::readServerEvents()
{
    // A connection that met the server's end reads as ready for ever, with nothing to read.
    if (isDisplayLost()) {
        m_watch->notifier->setEnabled(false);
        return;
    }
    bool changed = false;
    readPendingEvents(m_watch->display, [&](XEvent& event) {
        if (m_watch->randrEventBase >= 0
            && (event.type == m_watch->randrEventBase + RRScreenChangeNotify
                || event.type == m_watch->randrEventBase + RRNotify)) {
            XRRUpdateConfiguration(&event);
            changed = true;
        } else if (event.type == ConfigureNotify) {
            changed = true;
        } else if (event.type == PropertyNotify && event.xproperty.atom == m_watch->workArea) {
            changed = true;
        }
    });
    if (changed) rereadDisplays();
}

void X11ScreenProvider::rereadDisplays()
{
    std::vector<Screen> now = screens();
    if (now == m_reported) return;
    m_reported = std::move(now);
    emit displaysChanged();
}

std::vector<Screen> X11ScreenProvider::screens() const
{
    std::vector<Screen> result;
    for (X11Display& display : m_desktop.displays()) {
        result.push_back(std::move(display.screen));
    }
    return result;
}

std::optional<Screen> X11ScreenProvider::mainScreen() const
{
    const std::vector<X11Display> displays = m_desktop.displays();
    if (displays.empty()) {
        return std::nullopt;
    }
    if (const auto active = m_desktop.activeWindow()) {
        for (const X11Window& window : m_desktop.windows(displays)) {
            if (window.window.info.windowID != *active) {
                continue;
            }
            if (const X11Display* best = X11Desktop::displayHolding(window.native, displays)) {
                return best->screen;
            }
        }
    }
    return displays.front().screen;
}

QPointF X11ScreenProvider::pointerLocation() const
{
    if (QGuiApplication::instance() && QGuiApplication::platformName() == QLatin1String("xcb")) {
        return QPointF(QCursor::pos());
    }
    return m_desktop.pointerLocation();
}

std::optional<std::int64_t> X11ScreenProvider::frontmostApplicationPID() const
{
    const auto active = m_desktop.activeWindow();
    if (!active) {
        return std::nullopt;
    }
    const auto pid = m_desktop.processID(*active);
    if (!pid || *pid == static_cast<std::int64_t>(::getpid())) {
        return std::nullopt;
    }
    return pid;
}

std::vector<WindowInfo> X11ScreenProvider::windowList() const
{
    std::vector<WindowInfo> result;
    for (X11Window& window : m_desktop.windows(m_desktop.displays())) {
        result.push_back(std::move(window.window.info));
    }
    return result;
}

}  // namespace platform
