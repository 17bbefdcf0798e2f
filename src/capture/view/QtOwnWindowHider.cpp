#include "capture/view/QtOwnWindowHider.h"

#include <QApplication>
#include <QRegion>
#include <QWidget>
#include <QWindow>

#include "capture/view/ScreenPixels.h"
#include "platform/EmbeddedWindow.h"
#include "platform/WindowShape.h"

namespace capture {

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
        region.isEmpty() ? std::vector<ScreenPart>{} : readScreenParts(region);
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
    for (int round = 0; !before.empty() && round < kMaxRepaintRounds && !anyScreenPartChanged(before);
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
