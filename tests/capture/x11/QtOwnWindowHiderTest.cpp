// The own-window hider on a real X server with no compositor: a still grab must show what is
// under our windows, our windows must come back afterwards, and those away from the grabbed
// area never leave the screen.

#include "capture/view/QtOwnWindowHider.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>
#include <QImage>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <memory>

#include "capture/StillCapturer.h"

// Last: it brings in Xlib.
#include "OverlayTestDesktop.h"
#include "platform/WindowShape.h"
#include "support/X11WindowStates.h"

namespace capture {
namespace {

using testing_desktop::PatternWindow;

const QColor kCoverColour(0xff, 0x00, 0xff);

// A plain window of ours in one colour, never part of any pattern.
class Cover final : public QWidget {
public:
    explicit Cover(const QRect& geometry) : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint) {
        setAutoFillBackground(true);
        QPalette colours = palette();
        colours.setColor(QPalette::Window, kCoverColour);
        setPalette(colours);
        setGeometry(geometry);
    }
};

// A window as large as a panel that says it shows only one rectangle of itself.
class PartlyShownCover final : public QWidget, public ui::PartlyShownWindow {
public:
    PartlyShownCover(const QRect& geometry, const QRect& shown)
        : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint), m_shown(shown) {
        setAttribute(Qt::WA_TranslucentBackground);
        setGeometry(geometry);
    }
    QRegion shownRegion() const override { return m_shown; }

private:
    QRect m_shown;
};

class QtOwnWindowHiderOnX11 : public testing_desktop::OverlayTestDesktop {
protected:
    QImage screenPixels(const QRect& area) {
        return QGuiApplication::primaryScreen()
            ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    }
};

TEST_F(QtOwnWindowHiderOnX11, CaptureShowsWhatLiesUnderOurWindowAndTheWindowComesBack) {
    // The backdrop is ours too, kept on the screen through the exclusion: with nothing left
    // to repaint it but our own event processing, it shows whether the hider lets it redraw.
    PatternWindow backdrop(QRect(100, 80, 640, 400));
    showAndSettle(backdrop);
    const QRect coverFrame(260, 180, 300, 200);
    Cover cover(coverFrame);
    showAndSettle(cover);
    ASSERT_EQ(screenPixels(QRect(coverFrame.center(), QSize(1, 1))).pixelColor(0, 0),
              kCoverColour);

    QtOwnWindowHider hider([&](const QWidget& window) { return &window == &backdrop; });
    ScreenshotCapturer capturer(*m_source, hider);
    const auto display = m_source->displays().front();
    const auto shot = capturer.captureArea(display.displayID,
                                           QRectF(coverFrame).translated(-display.frame.topLeft()));
    ASSERT_TRUE(shot);

    const QImage png = testing_desktop::writtenPNG(*shot);
    const QImage expected = backdrop.pattern().copy(coverFrame.translated(-backdrop.pos()));
    ASSERT_EQ(png.size(), coverFrame.size());
    EXPECT_TRUE(png == expected) << "the capture shows our window, not what lies beneath";

    EXPECT_TRUE(backdrop.isVisible());
    EXPECT_TRUE(cover.isVisible());
    EXPECT_TRUE(pumpUntil([&] {
        return screenPixels(QRect(coverFrame.center(), QSize(1, 1))).pixelColor(0, 0) ==
               kCoverColour;
    })) << "our window is not on the screen again";
}

TEST_F(QtOwnWindowHiderOnX11, ShowBringsBackExactlyWhatHideTook) {
    Cover shown(QRect(40, 40, 120, 90));
    Cover neverShown(QRect(200, 40, 120, 90));
    Cover kept(QRect(360, 40, 120, 90));
    showAndSettle(shown);
    showAndSettle(kept);

    const QRectF everything = QGuiApplication::primaryScreen()->virtualGeometry();
    QtOwnWindowHider hider([&](const QWidget& window) { return &window == &kept; });
    hider.hide(everything);
    EXPECT_FALSE(shown.isVisible());
    EXPECT_TRUE(kept.isVisible());
    hider.show();
    EXPECT_TRUE(shown.isVisible());
    EXPECT_TRUE(kept.isVisible());
    EXPECT_FALSE(neverShown.isVisible());

    // A pair later takes only what is visible then.
    shown.hide();
    hider.hide(everything);
    hider.show();
    EXPECT_FALSE(shown.isVisible());
}

// A window manager drops the states of a window as it is withdrawn; a panel of ours that a
// grab took away and brought back stays out of the taskbar all the same.
TEST_F(QtOwnWindowHiderOnX11, APanelShownAgainStaysOutOfTheTaskbar) {
    Cover panel(QRect(40, 40, 120, 90));
    const auto shape = platform::makeWindowShape();
    panel.winId();
    shape->keepOutOfTaskbar(panel.windowHandle());
    showAndSettle(panel);
    const auto skipsTaskbar = [&] {
        const auto states = testing_support::netWmStates(m_display, panel.winId());
        return std::ranges::find(states, "_NET_WM_STATE_SKIP_TASKBAR") != states.end();
    };
    ASSERT_TRUE(skipsTaskbar());

    QtOwnWindowHider hider({}, shape.get());
    hider.hide(QGuiApplication::primaryScreen()->virtualGeometry());
    XDeleteProperty(m_display, panel.winId(), XInternAtom(m_display, "_NET_WM_STATE", False));
    XSync(m_display, False);
    hider.show();
    QGuiApplication::sync();
    EXPECT_TRUE(panel.isVisible());
    EXPECT_TRUE(skipsTaskbar());
}

// A window of another client that takes one of ours inside it, as a tray takes an icon
// through XEmbed, or as a window manager's frame takes a window it manages (which then has
// WM_STATE).
class ForeignParent {
public:
    enum class Kind { embedder, managerFrame };

    ForeignParent(Kind kind, const QRect& geometry) : m_kind(kind), m_display(XOpenDisplay(nullptr)) {
        m_window = XCreateSimpleWindow(m_display, DefaultRootWindow(m_display), geometry.x(),
                                       geometry.y(), geometry.width(), geometry.height(), 0, 0,
                                       0x202020);
        XMapWindow(m_display, m_window);
        XSync(m_display, False);
    }
    ~ForeignParent() {
        XDestroyWindow(m_display, m_window);
        XCloseDisplay(m_display);
    }

    // Takes `window` (shown already) in at (0, 0).
    void takeIn(QWidget& window) {
        const auto native = static_cast<Window>(window.winId());
        if (m_kind == Kind::managerFrame) {
            const Atom wmState = XInternAtom(m_display, "WM_STATE", False);
            const long normal[2] = {1, 0};
            XChangeProperty(m_display, native, wmState, wmState, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(normal), 2);
        }
        XReparentWindow(m_display, native, m_window, 0, 0);
        XMapWindow(m_display, native);
        XSync(m_display, False);
    }

    bool isMapped(QWidget& window) {
        XWindowAttributes attributes{};
        XGetWindowAttributes(m_display, static_cast<Window>(window.winId()), &attributes);
        return attributes.map_state != IsUnmapped;
    }

private:
    Kind m_kind;
    Display* m_display;
    Window m_window = 0;
};

TEST_F(QtOwnWindowHiderOnX11, AWindowEmbeddedInAnotherClientStaysButAManagedOneGoes) {
    ForeignParent tray(ForeignParent::Kind::embedder, QRect(1800, 0, 120, 30));
    ForeignParent frame(ForeignParent::Kind::managerFrame, QRect(600, 300, 200, 150));
    Cover icon(QRect(0, 0, 22, 22));
    Cover managed(QRect(0, 0, 180, 120));
    showAndSettle(icon);
    showAndSettle(managed);
    tray.takeIn(icon);
    frame.takeIn(managed);
    ASSERT_TRUE(testing_support::serverHasQtRequests());

    QtOwnWindowHider hider;
    hider.hide(QGuiApplication::primaryScreen()->virtualGeometry());
    EXPECT_TRUE(icon.isVisible());
    EXPECT_TRUE(tray.isMapped(icon)) << "the tray would never map it back";
    EXPECT_FALSE(managed.isVisible());
    hider.show();
    EXPECT_TRUE(managed.isVisible());
}

// A scrolling capture grabs its area several times a second while the notch shows its
// progress elsewhere: only our windows over the grabbed area may leave the screen.
TEST_F(QtOwnWindowHiderOnX11, WindowsAwayFromTheGrabStayOnTheScreen) {
    const QRect grabbed(300, 200, 200, 150);
    Cover over(QRect(450, 300, 120, 90));      // overlaps the area's lower right corner
    Cover beside(QRect(500, 200, 120, 90));    // touches the area's right edge, no overlap
    Cover away(QRect(1100, 0, 236, 30));       // the notch's place
    for (Cover* cover : {&over, &beside, &away}) showAndSettle(*cover);
    struct HideCounter final : QObject {
        int hides = 0;
        bool eventFilter(QObject* watched, QEvent* event) override {
            if (event->type() == QEvent::Hide) ++hides;
            return QObject::eventFilter(watched, event);
        }
    } besideHides, awayHides;
    beside.installEventFilter(&besideHides);
    away.installEventFilter(&awayHides);

    QtOwnWindowHider hider;
    ScreenshotCapturer capturer(*m_source, hider);
    const auto display = m_source->displays().front();
    for (int frame = 0; frame < 3; ++frame) {
        const auto shot = capturer.captureArea(
            display.displayID, QRectF(grabbed).translated(-display.frame.topLeft()));
        ASSERT_TRUE(shot);
        // The covering window was away for the grab: none of its colour is in the picture.
        const QImage pixels = shot->image.convertToFormat(QImage::Format_RGB32);
        const QPoint underOver = QRect(450, 300, 120, 90).intersected(grabbed).center() -
                                 grabbed.topLeft();
        EXPECT_NE(pixels.pixelColor(underOver), kCoverColour);
    }
    EXPECT_TRUE(over.isVisible());
    EXPECT_EQ(besideHides.hides, 0);
    EXPECT_EQ(awayHides.hides, 0);
    EXPECT_TRUE(beside.isVisible());
    EXPECT_TRUE(away.isVisible());
}

// A window whose frame covers the grab but whose shape or reported content doesn't stays;
// once the grab meets what it shows it goes.
TEST_F(QtOwnWindowHiderOnX11, AWindowMeetsAGrabThroughWhatItShows) {
    Cover shaped(QRect(100, 100, 400, 300));
    shaped.setMask(QRegion(300, 200, 100, 100));  // shows (400, 300) to (500, 400) only
    PartlyShownCover partly(QRect(600, 100, 400, 300), QRect(900, 300, 100, 100));
    showAndSettle(shaped);
    showAndSettle(partly);

    struct Case {
        const char* name;
        QRectF grabbed;
        bool shapedGoes;
        bool partlyGoes;
    };
    const Case cases[] = {
        {"in both frames, away from what they show", QRectF(110, 110, 800, 80), false, false},
        {"over the shaped window's shape", QRectF(450, 350, 20, 20), true, false},
        {"over the reported part", QRectF(950, 390.5, 20, 20), false, true},
        {"touching both shown parts' edges", QRectF(500, 200, 400, 100), false, false},
    };
    QtOwnWindowHider hider;
    for (const Case& grab : cases) {
        SCOPED_TRACE(grab.name);
        hider.hide(grab.grabbed);
        EXPECT_EQ(shaped.isVisible(), !grab.shapedGoes);
        EXPECT_EQ(partly.isVisible(), !grab.partlyGoes);
        hider.show();
        EXPECT_TRUE(shaped.isVisible());
        EXPECT_TRUE(partly.isVisible());
    }
}

// hide() lets our event processing run while it waits for the repaints; a window of ours that
// moves onto the grabbed area meanwhile (a card sliding in) must go as well.
TEST_F(QtOwnWindowHiderOnX11, AWindowThatMovesOntoTheGrabWhileOthersGoIsTakenToo) {
    const QRect grabbed(100, 100, 300, 200);
    Cover over(QRect(120, 120, 100, 100));
    Cover arriving(QRect(900, 120, 100, 100));
    showAndSettle(over);
    showAndSettle(arriving);
    const QRect arrived(250, 150, 100, 100);
    QTimer::singleShot(0, &arriving, [&] { arriving.setGeometry(arrived); });

    QtOwnWindowHider hider;
    hider.hide(grabbed);
    EXPECT_EQ(arriving.geometry(), arrived) << "the move did not happen during hide()";
    EXPECT_FALSE(arriving.isVisible());
    EXPECT_NE(screenPixels(QRect(arrived.center(), QSize(1, 1))).pixelColor(0, 0), kCoverColour);
    hider.show();
    EXPECT_TRUE(over.isVisible());
    EXPECT_TRUE(arriving.isVisible());
}

// hide() processes events while it waits, so a grab timed by a timer (a scrolling capture's)
// can run a whole pair inside it. The nested pair must leave the outer one's windows alone:
// they come back at the outer show(), not never.
TEST_F(QtOwnWindowHiderOnX11, PairNestedInAHideLeavesTheOuterWindowsToTheOuterShow) {
    Cover outer(QRect(40, 40, 120, 90));
    Cover inner(QRect(40, 200, 120, 90));
    showAndSettle(outer);
    showAndSettle(inner);

    QtOwnWindowHider hider;
    bool nestedRan = false;
    bool innerWentDuringNested = false;
    QMetaObject::invokeMethod(
        qApp,
        [&] {
            nestedRan = true;
            hider.hide(QRectF(inner.frameGeometry()));
            innerWentDuringNested = !inner.isVisible();
            hider.show();
        },
        Qt::QueuedConnection);
    hider.hide(QRectF(outer.frameGeometry()));
    ASSERT_TRUE(nestedRan) << "the nested pair did not run inside hide()";
    EXPECT_TRUE(innerWentDuringNested);
    EXPECT_FALSE(outer.isVisible());
    EXPECT_TRUE(inner.isVisible()) << "the nested show() brings back what its hide() took";

    hider.show();
    EXPECT_TRUE(outer.isVisible()) << "the outer window never came back";
    EXPECT_TRUE(inner.isVisible());
    // Every set has ended: another show() has nothing left to bring back.
    outer.hide();
    hider.show();
    EXPECT_FALSE(outer.isVisible());
}

}  // namespace
}  // namespace capture
