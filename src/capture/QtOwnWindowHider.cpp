#include "capture/QtOwnWindowHider.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QDeadlineTimer>
#include <QImage>
#include <QPixmap>
#include <QRegion>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

// Xlib last: its macros clash with Qt's names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <xcb/xcb.h>

namespace capture {

namespace {

// The screen's pixels under a part of the hidden windows, read through Qt's own connection,
// so the read is ordered after everything Qt sent before it.
struct ScreenPart {
    QPointer<QScreen> screen;
    QRect local;  // in the screen's coordinates
    QImage pixels;
};

QImage readPixels(QScreen& screen, const QRect& local) {
    return screen.grabWindow(0, local.x(), local.y(), local.width(), local.height()).toImage();
}

std::vector<ScreenPart> readParts(const QRegion& region) {
    std::vector<ScreenPart> parts;
    for (QScreen* screen : QGuiApplication::screens()) {
        const QRect geometry = screen->geometry();
        const QRect part = region.intersected(geometry).boundingRect();
        if (part.isEmpty()) continue;
        const QRect local = part.translated(-geometry.topLeft());
        parts.push_back({screen, local, readPixels(*screen, local)});
    }
    return parts;
}

// Notes that Qt has taken a property change of one window from its connection.
class PropertyChangeSeen final : public QAbstractNativeEventFilter {
public:
    PropertyChangeSeen(xcb_window_t window, xcb_atom_t atom) : m_window(window), m_atom(atom) {}
    bool seen = false;

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t") return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY) return false;
        const auto* change = static_cast<const xcb_property_notify_event_t*>(message);
        if (change->window == m_window && change->atom == m_atom) seen = true;
        return false;
    }

private:
    xcb_window_t m_window;
    xcb_atom_t m_atom;
};

// Whether anything under the hidden windows differs from what they showed: a window beneath
// has drawn (or the server filled the area with a background).
bool anyRepainted(const std::vector<ScreenPart>& before) {
    for (const auto& part : before) {
        if (!part.screen) return true;  // the screen went away: nothing left to wait for
        if (readPixels(*part.screen, part.local) != part.pixels) return true;
    }
    return false;
}

}  // namespace

QRegion QtOwnWindowHider::shownRegion(const QWidget& window) {
    const QRect frame = window.frameGeometry();
    const QRect client = window.geometry();
    const QRegion mask = window.mask();
    if (!mask.isEmpty()) {
        // The window shape cuts the window itself; a window manager's frame around it stays.
        return (QRegion(frame) - client) + mask.translated(client.topLeft()).intersected(client);
    }
    if (const auto* partly = dynamic_cast<const PartlyShownWindow*>(&window)) {
        return partly->shownRegion().intersected(frame);
    }
    return frame;
}

QtOwnWindowHider::QtOwnWindowHider(KeepShown keepShown) : m_keepShown(std::move(keepShown)) {}

QtOwnWindowHider::~QtOwnWindowHider() = default;

void QtOwnWindowHider::takeEventsSentSoFar() {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    Display* display = x11 ? x11->display() : nullptr;
    if (!display) return;
    if (!m_marker) {
        // Never shown: the window only carries the property change that marks the point.
        m_marker = std::make_unique<QWindow>();
        m_marker->create();
        m_markerAtom = XInternAtom(display, "_KC_EVENTS_TAKEN", False);
    }
    const auto window = static_cast<xcb_window_t>(m_marker->winId());
    PropertyChangeSeen watch(window, static_cast<xcb_atom_t>(m_markerAtom));
    qApp->installNativeEventFilter(&watch);
    const long mark = ++m_marks;
    XChangeProperty(display, window, m_markerAtom, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&mark), 1);
    XFlush(display);
    // The server sends a client its events in order: once the change is in, so is everything
    // before it. Input waits in the queue meanwhile; the timer only bounds a lost change.
    const QDeadlineTimer bound(kMaxEventWaitMs);
    QTimer wakeUp;
    wakeUp.start(20);
    while (!watch.seen && !bound.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents |
                                        QEventLoop::WaitForMoreEvents);
    }
    qApp->removeNativeEventFilter(&watch);
    // What the events asked for (our windows' repaints) happens now.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

QRegion QtOwnWindowHider::takeWindowsMeeting(const QRect& grabbedPixels) {
    QRegion region;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible() || window->windowType() == Qt::Desktop) continue;
        const QRegion shown = shownRegion(*window);
        if (!shown.intersects(grabbedPixels)) continue;
        if (m_keepShown && m_keepShown(*window)) continue;
        m_hidden.push_back({window, window->frameGeometry()});
        region += shown;
    }
    return region;
}

void QtOwnWindowHider::hide(const QRectF& grabbed) {
    m_hidden.clear();
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;

    // Whole pixels that reach into the grabbed area, so a window touching its edge stays.
    const QRect grabbedPixels = grabbed.toAlignedRect();
    const QRegion region = takeWindowsMeeting(grabbedPixels);
    const std::vector<ScreenPart> before =
        region.isEmpty() ? std::vector<ScreenPart>{} : readParts(region);
    for (const auto& hidden : m_hidden) hidden.window->hide();

    // A round trip on Qt's connection: the server has carried out the unmaps (and those of
    // windows hidden just before) and sent the exposures of what lay beneath. Qt's reader
    // thread takes them off the connection in its own time; once it has, the event processing
    // hands them to our own windows there, so they draw again.
    QGuiApplication::sync();
    takeEventsSentSoFar();
    // Other programs' windows repaint in their own time: wait for the first change, bounded,
    // since a window beneath may show exactly what ours did.
    for (int round = 0; !before.empty() && round < kMaxRepaintRounds && !anyRepainted(before);
         ++round) {
        QGuiApplication::sync();
    }
    // The event processing above may have moved a window that stayed (a card sliding in) onto
    // the grabbed area: it goes too.
    const size_t firstLate = m_hidden.size();
    if (!takeWindowsMeeting(grabbedPixels).isEmpty()) {
        for (size_t i = firstLate; i < m_hidden.size(); ++i) m_hidden[i].window->hide();
        QGuiApplication::sync();
        takeEventsSentSoFar();
    }
    // What our windows drew in the last round reaches the server before the grab.
    QGuiApplication::sync();
}

void QtOwnWindowHider::show() {
    for (const auto& hidden : m_hidden) {
        if (hidden.window) hidden.window->show();
    }
    m_hidden.clear();
}

}  // namespace capture
