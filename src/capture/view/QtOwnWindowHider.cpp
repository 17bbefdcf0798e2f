#include "capture/view/QtOwnWindowHider.h"

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QRegion>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include "platform/EmbeddedWindow.h"
#include "platform/WindowShape.h"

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
    if (const auto* partly = dynamic_cast<const ui::PartlyShownWindow*>(&window)) {
        return partly->shownRegion().intersected(frame);
    }
    return frame;
}

QtOwnWindowHider::QtOwnWindowHider(KeepShown keepShown, platform::WindowShape* windowShape)
    : m_keepShown(std::move(keepShown)), m_windowShape(windowShape) {}

QtOwnWindowHider::~QtOwnWindowHider() = default;

void QtOwnWindowHider::takeEventsSentSoFar() {
    m_eventBarrier.takeEventsSentSoFar({.holdUserInput = true, .bound = kMaxEventWait});
    // What the events asked for (our windows' repaints) happens now.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

QRegion QtOwnWindowHider::takeWindowsMeeting(const QRect& grabbedPixels,
                                             std::vector<Hidden>& into) {
    QRegion region;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible() || window->windowType() == Qt::Desktop) continue;
        const QRegion shown = shownRegion(*window);
        if (!shown.intersects(grabbedPixels)) continue;
        // A tray icon docked in the panel belongs to the panel's picture, like every other
        // icon there; unmapped, the tray would never map it back.
        if (const QWindow* handle = window->windowHandle();
            handle && platform::isEmbeddedInAnotherClient(*handle)) {
            continue;
        }
        if (m_keepShown && m_keepShown(*window)) continue;
        into.push_back({window, window->frameGeometry()});
        region += shown;
    }
    return region;
}

void QtOwnWindowHider::hide(const QRectF& grabbed) {
    // The set is pushed before anything can run a nested pair, and this call's windows are
    // found through its index: a nested hide() may grow the stack meanwhile.
    m_hidden.emplace_back();
    const std::size_t depth = m_hidden.size() - 1;
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;

    // Whole pixels that reach into the grabbed area, so a window touching its edge stays.
    const QRect grabbedPixels = grabbed.toAlignedRect();
    const QRegion region = takeWindowsMeeting(grabbedPixels, m_hidden[depth]);
    const std::vector<ScreenPart> before =
        region.isEmpty() ? std::vector<ScreenPart>{} : readParts(region);
    for (const auto& hidden : m_hidden[depth]) {
        if (hidden.window) hidden.window->hide();
    }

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
    std::vector<Hidden> late;
    if (!takeWindowsMeeting(grabbedPixels, late).isEmpty()) {
        for (const auto& hidden : late) hidden.window->hide();
        m_hidden[depth].insert(m_hidden[depth].end(), late.begin(), late.end());
        QGuiApplication::sync();
        takeEventsSentSoFar();
    }
    // What our windows drew in the last round reaches the server before the grab.
    QGuiApplication::sync();
}

void QtOwnWindowHider::show() {
    if (m_hidden.empty()) return;
    const std::vector<Hidden> taken = std::move(m_hidden.back());
    m_hidden.pop_back();
    for (const auto& hidden : taken) {
        if (!hidden.window) continue;
        QWindow* handle = hidden.window->windowHandle();
        if (m_windowShape && handle) m_windowShape->beforeShowingAgain(handle);
        hidden.window->show();
        if (m_windowShape && handle) m_windowShape->afterShowingAgain(handle);
    }
}

}  // namespace capture
