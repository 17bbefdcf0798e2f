#pragma once

// The test desktop of the X11 capture tests: a private Xlib connection for XTest input and
// server-side checks, the real X11 screen source, bounded event pumping, and a window of
// ours showing an exact pattern. Include it after every Qt header: it brings in Xlib, whose
// macros (None, Bool, Status…) clash with Qt names.

#include <gtest/gtest.h>

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPoint>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>

#include "platform/ScreenLookup.h"
#include "capture/StillCapturer.h"
#include "platform/EventBarrier.h"
#include "platform/linux/X11Connection.h"
#include "platform/linux/X11ScreenProvider.h"
#include "platform/linux/X11ScreenSource.h"
#include "support/QtTestApplication.h"
#include "support/ScratchLocations.h"
#include "support/X11Settle.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace capture::testing_desktop {

inline const QColor kCheckerDark(0x1d, 0x4e, 0x89);
inline const QColor kCheckerLight(0xf2, 0xc1, 0x4e);
inline const QColor kBandRed(0xd7, 0x26, 0x3d);
inline const QColor kBandGreen(0x2e, 0x93, 0x3c);
inline const QColor kBandWhite(0xff, 0xff, 0xff);

// A checker of 8 × 8 pixel cells in two exact colours, crossed by solid bands off the cell
// grid, so a picture shifted by any number of pixels, scaled or dimmed no longer matches.
inline QImage testPattern(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            row[x] = ((x / 8 + y / 8) % 2 ? kCheckerLight : kCheckerDark).rgb();
        }
    }
    QPainter painter(&image);
    painter.fillRect(QRect(0, 19, size.width(), 13), kBandRed);
    painter.fillRect(QRect(size.width() * 2 / 3 + 3, 0, 21, size.height()), kBandGreen);
    painter.fillRect(QRect(0, size.height() - 37, size.width(), 5), kBandWhite);
    return image;
}

// A borderless top-level window of this process at an exact place, showing testPattern. With
// no window manager on the test server it lands exactly on its geometry, undecorated.
class PatternWindow final : public QWidget {
public:
    explicit PatternWindow(const QRect& geometry)
        : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint),
          m_pattern(testPattern(geometry.size())) {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setGeometry(geometry);
    }

    const QImage& pattern() const { return m_pattern; }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).drawImage(0, 0, m_pattern); }

private:
    QImage m_pattern;
};

// `shot` written as a PNG by the still capturer and read back, as RGB32; null when writing
// failed.
inline QImage writtenPNG(const ScreenshotCapturer::Shot& shot) {
    const auto url = ScreenshotCapturer::temporaryPNGURL();
    if (!url || !ScreenshotCapturer::writePNG(shot.image, *url, shot.scale)) return {};
    QImage read(QString::fromStdString(url->string()), "png");
    std::error_code ignored;
    std::filesystem::remove(*url, ignored);
    return read.convertToFormat(QImage::Format_RGB32);
}

// Counts the property changes of one window of ours that Qt has taken from its connection.
// The server sends a client its events in order, so once Qt has seen a change made after some
// input, it has also taken that input.
class OverlayTestDesktop : public testing::Test {
protected:
    void SetUp() override {
        testing_support::ensureApplication();
        m_display = XOpenDisplay(nullptr);
        ASSERT_NE(m_display, nullptr) << "no X server";
        auto connection = platform::X11Connection::open();
        ASSERT_TRUE(connection);
        m_source = std::make_unique<platform::X11ScreenSource>(std::move(connection));
        ASSERT_FALSE(m_source->displays().empty());
    }

    void TearDown() override {
        if (m_display) XCloseDisplay(m_display);
    }

    // Lets Qt and the server exchange what is pending: bounded rounds of event processing.
    void pump(int rounds = 5) {
        for (int i = 0; i < rounds; ++i) {
            XSync(m_display, False);
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        }
    }
    // Pumps until `condition` holds; false when `timeout` ran out first (the bound only keeps
    // a broken backend from hanging the run).
    template <typename Condition>
    bool pumpUntil(Condition condition,
                   std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (!condition() && std::chrono::steady_clock::now() < deadline) pump(1);
        return condition();
    }

    // Shows `window` and waits until it is on the screen and painted.
    void showAndSettle(QWidget& window) {
        window.show();
        ASSERT_TRUE(pumpUntil(
            [&] { return window.windowHandle() && window.windowHandle()->isExposed(); }))
            << "the window was never exposed";
        ASSERT_TRUE(testing_support::serverHasQtRequests()) << "the X server never caught up";
    }

    // Waits until every panel of `overlay` is on the screen and the server has what Qt drew
    // into them: input lands on the panels from then on, and a grab would show one left over.
    // False when the bound ran out first.
    template <typename Overlay>
    bool panelsShown(const Overlay& overlay) {
        return pumpUntil([&] {
                   return !overlay.panels().empty() &&
                          std::ranges::all_of(overlay.panels(), [](const auto* panel) {
                              return panel->windowHandle() && panel->windowHandle()->isExposed();
                          });
               }) &&
               testing_support::serverHasQtRequests();
    }

    // Returns once our widgets have handled every input event the fake input gave them. The
    // round trip alone is not enough: it only puts the events on their way to Qt's connection,
    // whose reader thread hands them to the event loop in its own time (late on a busy machine).
    void deliverInput() {
        // Sleeps in the event loop until Qt has the events, however late that is; the bound
        // only keeps a lost mark from hanging the run.
        const bool delivered = m_inputBarrier.takeEventsSentSoFar(
            {.senderDisplay = m_display, .bound = std::chrono::seconds(30)});
        EXPECT_TRUE(delivered) << "Qt never received the input";
        // The events taken with the mark reach the widgets now; what the widgets asked of the
        // server in answer (repaints, hidden panels) has reached it once the server has every
        // request Qt made.
        QCoreApplication::processEvents();
        EXPECT_TRUE(testing_support::serverHasQtRequests()) << "the X server never caught up";
    }

    void moveTo(int x, int y) {
        XTestFakeMotionEvent(m_display, -1, x, y, CurrentTime);
        deliverInput();
    }
    void button(bool down) {
        XTestFakeButtonEvent(m_display, 1, down ? True : False, CurrentTime);
        deliverInput();
    }
    // Presses the button, moves from `from` to `to` in four even steps and releases it.
    void drag(QPoint from, QPoint to) {
        button(true);
        for (int step = 1; step <= 4; ++step) {
            moveTo(from.x() + (to.x() - from.x()) * step / 4,
                   from.y() + (to.y() - from.y()) * step / 4);
        }
        button(false);
    }
    void tap(KeySym keysym) {
        const KeyCode code = XKeysymToKeycode(m_display, keysym);
        XTestFakeKeyEvent(m_display, code, True, CurrentTime);
        XTestFakeKeyEvent(m_display, code, False, CurrentTime);
        deliverInput();
    }

    // Whether another client could take the keyboard now: false while the overlay holds it.
    bool keyboardIsFree() {
        const int status = XGrabKeyboard(m_display, DefaultRootWindow(m_display), False,
                                         GrabModeAsync, GrabModeAsync, CurrentTime);
        if (status == GrabSuccess) XUngrabKeyboard(m_display, CurrentTime);
        XSync(m_display, False);
        return status == GrabSuccess;
    }

    // The program's screen lookup over a connection of its own, for the tests that wire the
    // capture coordinator.
    void openScreenLookup() {
        auto connection = platform::X11Connection::open();
        ASSERT_TRUE(connection);
        m_provider = std::make_unique<platform::X11ScreenProvider>(std::move(connection));
        m_screens = std::make_unique<platform::ScreenLookup>(*m_provider);
    }

    // Captures written during a test land in a folder of its own.
    foundation::testsupport::ScratchLocations m_scratch;
    Display* m_display = nullptr;
    std::unique_ptr<platform::X11ScreenSource> m_source;
    std::unique_ptr<platform::X11ScreenProvider> m_provider;
    std::unique_ptr<platform::ScreenLookup> m_screens;

private:
    platform::EventBarrier m_inputBarrier;
};

}  // namespace capture::testing_desktop
