// From the overlay to the PNG on a real X server with no compositor: the user picks an area,
// a window or the whole display with XTest input, the overlay answers, and the still capturer
// grabs right away, in the completion, while the panels have only just been hidden. The PNG
// must hold the desktop's exact pixels and none of the overlay's.

#include "capture/view/CaptureOverlayController.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QImage>
#include <QWidget>
#include <algorithm>
#include <expected>
#include <memory>
#include <optional>
#include <vector>

#include "capture/view/CaptureOverlayPanel.h"
#include "capture/view/QtOwnWindowHider.h"
#include "capture/StillCapturer.h"
#include "platform/Defaults.h"
#include "platform/QtScheduler.h"

// Last: it brings in Xlib.
#include "OverlayTestDesktop.h"

#include <X11/Xatom.h>

namespace capture {
namespace {

using testing_desktop::PatternWindow;
using Kind = CaptureRequest::Target::Kind;

// The hider the capturer uses, noting which of the run's panels the server still shows at the
// moment of the grab.
class CheckingHider final : public OwnWindowHider {
public:
    CheckingHider(OwnWindowHider& inner, Display* display) : m_inner(inner), m_display(display) {}

    std::vector<unsigned long> panelWindows;
    std::vector<unsigned long> panelsMappedAtGrab;

    void hide(const QRectF& grabbed) override {
        m_inner.hide(grabbed);
        // Only root children are asked about, so a panel already destroyed raises no error.
        Window root = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        XQueryTree(m_display, DefaultRootWindow(m_display), &root, &parent, &children, &count);
        const std::vector<Window> topLevels(children, children + count);
        if (children) XFree(children);
        for (const unsigned long panel : panelWindows) {
            if (std::ranges::find(topLevels, panel) == topLevels.end()) continue;
            XWindowAttributes attributes{};
            if (XGetWindowAttributes(m_display, panel, &attributes) &&
                attributes.map_state != IsUnmapped) {
                panelsMappedAtGrab.push_back(panel);
            }
        }
    }
    void show() override { m_inner.show(); }

private:
    OwnWindowHider& m_inner;
    Display* m_display;
};

class OverlayCaptureOnX11 : public testing_desktop::OverlayTestDesktop {
protected:
    // Off the cell grid, away from the display's edges.
    static constexpr QRect kPatternFrame{203, 157, 480, 320};

    void SetUp() override {
        OverlayTestDesktop::SetUp();
        if (HasFatalFailure()) return;
        m_display0 = m_source->displays().front();

        m_pattern = std::make_unique<PatternWindow>(kPatternFrame);
        showAndSettle(*m_pattern);
        // The test server runs no window manager: publish the window list one would keep, so
        // the overlay can offer the pattern window for a click.
        const Window listed = static_cast<Window>(m_pattern->winId());
        XChangeProperty(m_display, DefaultRootWindow(m_display),
                        XInternAtom(m_display, "_NET_CLIENT_LIST_STACKING", False), XA_WINDOW, 32,
                        PropModeReplace, reinterpret_cast<const unsigned char*>(&listed), 1);
        // It stands for another program's window, and the overlay never offers its own: the
        // window names another process as its owner.
        const long otherProcess = ::getppid();
        XChangeProperty(m_display, listed, XInternAtom(m_display, "_NET_WM_PID", False), XA_CARDINAL,
                        32, PropModeReplace, reinterpret_cast<const unsigned char*>(&otherProcess), 1);
        XSync(m_display, False);
        m_desktopBefore = m_source->grabDisplay(m_display0.displayID)
                              .value_or(QImage())
                              .convertToFormat(QImage::Format_RGB32);
        ASSERT_TRUE(m_desktopBefore.copy(kPatternFrame) == m_pattern->pattern())
            << "the pattern window is not on the screen as painted";

        // The pattern windows stand for other programs' windows: they stay on the screen.
        m_hider = std::make_unique<QtOwnWindowHider>([](const QWidget& window) {
            return dynamic_cast<const PatternWindow*>(&window) != nullptr;
        });
        m_checkingHider = std::make_unique<CheckingHider>(*m_hider, m_display);
        m_capturer = std::make_unique<ScreenshotCapturer>(*m_source, *m_checkingHider);
        OverlayServices services{*m_source, m_defaults, m_scheduler};
        m_overlay = std::make_unique<CaptureOverlayController>(std::move(services));
    }

    void TearDown() override {
        if (m_display) {
            XDeleteProperty(m_display, DefaultRootWindow(m_display),
                            XInternAtom(m_display, "_NET_CLIENT_LIST_STACKING", False));
            XSync(m_display, False);
        }
        m_overlay.reset();
        m_capturer.reset();
        m_pattern.reset();
        OverlayTestDesktop::TearDown();
    }

    // Opens the overlay; the completion captures what the request names at once, as the
    // coordinator does for a screenshot without a countdown.
    void start() {
        m_overlay->run(std::nullopt, [this](std::optional<CaptureRequest> request) {
            m_request = request;
            if (!request) return;
            switch (request->target.kind) {
                case Kind::area:
                    m_shot = m_capturer->captureArea(request->displayID, request->target.rect);
                    break;
                case Kind::window:
                    m_shot = m_capturer->captureWindow(request->target.windowID, m_windowShadow);
                    break;
                case Kind::display:
                    m_shot = m_capturer->captureDisplay(request->displayID);
                    break;
            }
        });
        ASSERT_TRUE(pumpUntil([&] { return !keyboardIsFree(); }))
            << "the overlay never took the keyboard";
        for (auto* panel : m_overlay->panels()) {
            m_checkingHider->panelWindows.push_back(panel->winId());
        }
        // Every panel has drawn its frame, so a lingering one would show in a grab.
        ASSERT_TRUE(panelsShown(*m_overlay)) << "the overlay's panels never showed";
    }

    // Confirms the adjusted selection and returns the PNG the capture wrote.
    QImage confirmAndCapture() {
        EXPECT_TRUE(pumpUntil([&] { return m_overlay->phase() == Phase::adjusting; }));
        tap(XK_Return);
        EXPECT_TRUE(pumpUntil([&] { return m_request.has_value(); }));
        if (!m_request || !*m_request || !m_shot || !*m_shot) {
            ADD_FAILURE() << "no capture was made";
            return {};
        }
        EXPECT_TRUE(m_checkingHider->panelsMappedAtGrab.empty())
            << "an overlay panel was still on the screen at the grab";
        return testing_desktop::writtenPNG(**m_shot);
    }

    platform::Screen m_display0;
    platform::Defaults m_defaults;
    platform::QtScheduler m_scheduler;
    std::unique_ptr<PatternWindow> m_pattern;
    QImage m_desktopBefore;
    std::unique_ptr<QtOwnWindowHider> m_hider;
    std::unique_ptr<CheckingHider> m_checkingHider;
    std::unique_ptr<ScreenshotCapturer> m_capturer;
    std::unique_ptr<CaptureOverlayController> m_overlay;
    ScreenshotCapturer::WindowShadow m_windowShadow = ScreenshotCapturer::WindowShadow::leftOut;
    std::optional<std::optional<CaptureRequest>> m_request;
    std::optional<std::expected<ScreenshotCapturer::Shot, ScreenshotCapturer::CaptureError>>
        m_shot;
};

TEST_F(OverlayCaptureOnX11, DraggedAreaIsThePatternExactly) {
    // Inside the pattern window: dimming, the border or the brackets of a lingering overlay
    // would change pixels at and around the area's edges.
    const QPoint from = kPatternFrame.topLeft() + QPoint(37, 29);
    const QSize size(361, 243);
    moveTo(from.x(), from.y());
    start();
    drag(from, from + QPoint(size.width(), size.height()));
    const QImage png = confirmAndCapture();

    ASSERT_TRUE(m_request && *m_request);
    EXPECT_EQ((*m_request)->target,
              CaptureRequest::Target::area(
                  QRectF(QRect(from, size)).translated(-m_display0.frame.topLeft())));
    ASSERT_EQ(png.size(), size);
    EXPECT_TRUE(png == m_pattern->pattern().copy(QRect(from - kPatternFrame.topLeft(), size)));
}

TEST_F(OverlayCaptureOnX11, ClickedWindowIsItsPatternExactly) {
    moveTo(kPatternFrame.center().x(), kPatternFrame.center().y());
    start();
    ASSERT_TRUE(m_overlay->hover()) << "the pattern window is not offered";
    button(true);
    button(false);
    ASSERT_EQ(m_overlay->picked().kind, Picked::Kind::window);
    const QImage png = confirmAndCapture();

    ASSERT_TRUE(m_request && *m_request);
    EXPECT_EQ((*m_request)->target,
              CaptureRequest::Target::window(static_cast<std::uint32_t>(m_pattern->winId())));
    ASSERT_EQ(png.size(), kPatternFrame.size());
    EXPECT_TRUE(png == m_pattern->pattern());
}

// With its shadow kept, the clicked window is its pattern, unchanged, in a transparent margin of
// 32 pixels (scale 1) holding the drawn shadow.
TEST_F(OverlayCaptureOnX11, ClickedWindowWithItsShadowIsThePatternInATransparentMargin) {
    m_windowShadow = ScreenshotCapturer::WindowShadow::kept;
    moveTo(kPatternFrame.center().x(), kPatternFrame.center().y());
    start();
    ASSERT_TRUE(m_overlay->hover()) << "the pattern window is not offered";
    button(true);
    button(false);
    ASSERT_FALSE(confirmAndCapture().isNull());
    // As written, with its transparency.
    const auto url = ScreenshotCapturer::temporaryPNGURL();
    ASSERT_TRUE(url && ScreenshotCapturer::writePNG((*m_shot)->image, *url, (*m_shot)->scale));
    const QImage png = QImage(QString::fromStdString(url->string()), "png")
                           .convertToFormat(QImage::Format_ARGB32);
    std::filesystem::remove(*url);

    ASSERT_EQ(png.size(), kPatternFrame.size() + QSize(64, 64));
    const QImage window = png.copy(QRect(QPoint(32, 32), kPatternFrame.size()));
    EXPECT_TRUE(window.convertToFormat(QImage::Format_RGB32) ==
                m_pattern->pattern().convertToFormat(QImage::Format_RGB32));
    EXPECT_EQ(qAlpha(png.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(png.pixel(png.width() - 1, png.height() - 1)), 0);
    EXPECT_GT(qAlpha(png.pixel(png.width() / 2, 32 + kPatternFrame.height() + 8)), 40);
}

TEST_F(OverlayCaptureOnX11, WholeDisplayIsTheDesktopAsItWas) {
    // The overlay marks a whole display at its edges and puts the size readout in its top-left
    // corner; only a window there, which must redraw itself, shows whether they linger. (The
    // server repaints the bare root at once.)
    const QPoint corner = m_display0.frame.topLeft().toPoint();
    PatternWindow cornerWindow(QRect(corner, QSize(360, 120)));
    showAndSettle(cornerWindow);
    m_desktopBefore = m_source->grabDisplay(m_display0.displayID)
                          .value_or(QImage())
                          .convertToFormat(QImage::Format_RGB32);
    moveTo(kPatternFrame.right() + 40, kPatternFrame.bottom() + 40);
    start();
    tap(XK_f);
    ASSERT_EQ(m_overlay->picked().kind, Picked::Kind::display);
    const QImage png = confirmAndCapture();

    ASSERT_TRUE(m_request && *m_request);
    EXPECT_EQ((*m_request)->target, CaptureRequest::Target::display());
    EXPECT_EQ((*m_request)->displayID, m_display0.displayID);
    const QSize expectedSize = (m_display0.frame.size() * m_display0.scaleFactor).toSize();
    ASSERT_EQ(png.size(), expectedSize);
    EXPECT_TRUE(png.copy(kPatternFrame.translated(-corner)) == m_pattern->pattern());
    EXPECT_TRUE(png.copy(QRect(QPoint(0, 0), cornerWindow.size())) == cornerWindow.pattern());
    // Everything else as it was before the run: no dimming, border or readout left behind.
    EXPECT_TRUE(png == m_desktopBefore);
}

}  // namespace
}  // namespace capture
