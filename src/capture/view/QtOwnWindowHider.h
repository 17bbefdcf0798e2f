#pragma once

#include <QPointer>
#include <QRect>
#include <QRectF>
#include <QRegion>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include "capture/OwnWindowHider.h"
#include "ui/PartlyShownWindow.h"
#include "platform/EventBarrier.h"

class QWidget;
class QWindow;

namespace platform {
class WindowShape;
}

namespace capture {

// Takes this process's visible top-level Qt windows that overlap a grab off the screen on X11,
// where a mapped window can't be left out of the root window's pixels; windows elsewhere stay
// where they are, and so do windows embedded in another client's (the tray icon docked in
// the panel): they are part of that client's picture. A window overlaps a grab through what it shows: its window shape (mask) when
// it has one, else what a ui::PartlyShownWindow reports, else its whole frame. hide() unmaps them,
// waits until the display server has carried that out and lets the windows beneath repaint:
// without a compositor nobody keeps the pixels under a window, so until the windows below
// have drawn again the screen still shows ours. show() maps exactly the windows hide() took.
//
// Windows of ours that went off the screen just before hide() (the capture overlay's panels
// as a run answers) are settled by the same round trips: their unmap and the repaint of
// what lay under them reach the server before hide() returns.
//
// hide() runs event processing while it waits, so another grab may call hide() and show()
// from inside it (a scrolling capture's timer firing during a still grab's wait). Each hide()
// keeps its own set of windows on a stack: the nested pair takes only what is still visible
// and brings back only that, and the outer show() brings back the outer set. Main thread only.
class QtOwnWindowHider final : public OwnWindowHider {
public:
    // True for a window that stays on the screen during a grab. Unset: every window over the
    // grabbed area goes.
    using KeepShown = std::function<bool(const QWidget& window)>;

    // `windowShape` (may be null) gives the windows shown again the states the window manager
    // dropped while they were hidden (out of the taskbar, on every desktop).
    explicit QtOwnWindowHider(KeepShown keepShown = {}, platform::WindowShape* windowShape = nullptr);
    ~QtOwnWindowHider() override;

    void hide(const QRectF& grabbed) override;
    void show() override;

    // Rounds of event processing hide() allows the windows beneath for their repaint. Each
    // round is a round trip to the server and a read of the pixels under the hidden windows.
    static constexpr int kMaxRepaintRounds = 25;
    // Bounds the wait for the display server's events to reach Qt, should they never come.
    static constexpr std::chrono::milliseconds kMaxEventWait{2000};

    // What `window` shows on the screen, in global logical coordinates.
    static QRegion shownRegion(const QWidget& window);

private:
    struct Hidden {
        QPointer<QWidget> window;
        QRect frame;  // global logical coordinates, as it was on the screen
    };

    // Notes in `into` the visible windows whose shown part meets the grab and are not kept
    // shown, and returns what they show.
    QRegion takeWindowsMeeting(const QRect& grabbedPixels, std::vector<Hidden>& into);
    // Returns once Qt has taken from its connection every event the server sent it so far
    // and handed them out (user input excepted), so our windows have drawn what they were
    // asked to.
    void takeEventsSentSoFar();

    KeepShown m_keepShown;
    platform::WindowShape* m_windowShape;
    // One set per hide() not yet ended by its show(), innermost last.
    std::vector<std::vector<Hidden>> m_hidden;
    platform::EventBarrier m_eventBarrier;
};

}  // namespace capture
