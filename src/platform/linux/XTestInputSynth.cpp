#include "platform/linux/XTestInputSynth.h"

#include <cmath>

#include "platform/linux/X11Connection.h"
#include "platform/linux/X11Desktop.h"
#include "platform/linux/X11DisplayLoss.h"

// Xlib last, and its macros that collide with other names dropped at once.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#undef None
#undef Bool
#undef Status

namespace platform {
namespace {

constexpr unsigned kWheelUpButton = 4;
constexpr unsigned kWheelDownButton = 5;

}  // namespace

XTestInputSynth::XTestInputSynth() : m_connection(X11Connection::open()) {
    if (!m_connection) {
        return;
    }
    m_desktop = std::make_unique<X11Desktop>(*m_connection);
    const auto guard = m_connection->lock();
    int eventBase = 0;
    int errorBase = 0;
    int major = 0;
    int minor = 0;
    m_hasXTest =
        XTestQueryExtension(m_connection->display(), &eventBase, &errorBase, &major, &minor) != 0;
}

XTestInputSynth::~XTestInputSynth() = default;

bool XTestInputSynth::mayPostEvents() const { return m_hasXTest; }

bool XTestInputSynth::postMotion(QPointF point) {
    // Once the server is gone, a request may crash Xlib.
    if (isDisplayLost()) return false;
    const auto displays = m_desktop->displays();
    const X11Display* holder = nullptr;
    for (const X11Display& display : displays) {
        if (display.screen.frame.contains(point)) {
            holder = &display;
            break;
        }
    }
    QPoint native = point.toPoint();
    if (holder) {
        native = X11Desktop::toNative(QRectF(point, QSizeF(0, 0)), *holder).topLeft();
    }
    // Screen -1: the screen the pointer is on; root coordinates span every display.
    return XTestFakeMotionEvent(m_connection->display(), -1, native.x(), native.y(), CurrentTime) !=
           0;
}

std::expected<void, InputSynthError> XTestInputSynth::scroll(ScrollDirection direction, int clicks,
                                                             QPointF point) {
    if (!m_hasXTest) {
        return std::unexpected(InputSynthError::unavailable);
    }
    const auto guard = m_connection->lock();
    (void)m_connection->checkErrors();
    bool posted = postMotion(point);
    const unsigned button = direction == ScrollDirection::down ? kWheelDownButton : kWheelUpButton;
    for (int i = 0; i < clicks && posted; ++i) {
        posted = XTestFakeButtonEvent(m_connection->display(), button, True, CurrentTime) != 0 &&
                 XTestFakeButtonEvent(m_connection->display(), button, False, CurrentTime) != 0;
    }
    if (!posted || m_connection->checkErrors()) {
        return std::unexpected(InputSynthError::rejected);
    }
    return {};
}

std::expected<void, InputSynthError> XTestInputSynth::movePointer(QPointF point) {
    if (!m_hasXTest) {
        return std::unexpected(InputSynthError::unavailable);
    }
    const auto guard = m_connection->lock();
    (void)m_connection->checkErrors();
    const bool posted = postMotion(point);
    if (!posted || m_connection->checkErrors()) {
        return std::unexpected(InputSynthError::rejected);
    }
    return {};
}

QPointF XTestInputSynth::pointerLocation() const {
    if (!m_connection) {
        return {};
    }
    return m_desktop->pointerLocation();
}

}  // namespace platform
