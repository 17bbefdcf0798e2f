#include "platform/linux/X11ScreenProvider.h"

#include <unistd.h>

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

#include <X11/Xlib.h>

#include "platform/linux/X11Connection.h"

namespace platform {

X11ScreenProvider::X11ScreenProvider(std::shared_ptr<X11Connection> connection, QObject* parent)
    : ScreenProvider(parent), m_connection(std::move(connection)), m_desktop(*m_connection)
{
    auto* app = qobject_cast<QGuiApplication*>(QGuiApplication::instance());
    if (!app) {
        return;
    }
    connect(app, &QGuiApplication::screenAdded, this, [this](QScreen* screen) {
        watchScreen(screen);
        emit displaysChanged();
    });
    connect(app, &QGuiApplication::screenRemoved, this, &ScreenProvider::displaysChanged);
    connect(app, &QGuiApplication::primaryScreenChanged, this, &ScreenProvider::displaysChanged);
    for (QScreen* screen : QGuiApplication::screens()) {
        watchScreen(screen);
    }
}

void X11ScreenProvider::watchScreen(QScreen* screen)
{
    connect(screen, &QScreen::geometryChanged, this, &ScreenProvider::displaysChanged);
    connect(screen, &QScreen::availableGeometryChanged, this, &ScreenProvider::displaysChanged);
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
