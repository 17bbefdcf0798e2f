// The capture overlay on a real X server: the X11 screen source's pictures under the panels,
// real keyboard and pointer grabs, and input that XTest makes the way a user would.

// Qt before Xlib: its macros (None, Bool, Status…) clash with Qt names.
#include "capture/view/CaptureOverlayController.h"
#include "capture/view/CaptureOverlayPanel.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>
#include <QWidget>
#include <memory>
#include <optional>

#include "platform/Defaults.h"
#include "platform/QtScheduler.h"

// Last: it brings in Xlib.
#include "OverlayTestDesktop.h"

namespace capture {
namespace {

// Something to capture: colour bands and text, so the frozen picture under the overlay shows.
class Backdrop final : public QWidget {
public:
    Backdrop() : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint) {
        setGeometry(150, 100, 1100, 700);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        QLinearGradient gradient(0, 0, width(), height());
        gradient.setColorAt(0, QColor(0x2b, 0x6c, 0xb0));
        gradient.setColorAt(1, QColor(0xe0, 0x8a, 0x2c));
        painter.fillRect(rect(), gradient);
        painter.setPen(Qt::white);
        QFont font = painter.font();
        font.setPixelSize(64);
        painter.setFont(font);
        painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("Kestrel Capture"));
        painter.fillRect(QRect(60, 60, 200, 120), QColor(0x1f, 0xa0, 0x5a));
    }
};

class OverlayOnX11 : public testing_desktop::OverlayTestDesktop {
protected:
    void SetUp() override {
        OverlayTestDesktop::SetUp();
        if (HasFatalFailure()) return;

        m_backdrop = std::make_unique<Backdrop>();
        showAndSettle(*m_backdrop);
        if (HasFatalFailure()) return;

        OverlayServices services{*m_source, m_defaults, m_scheduler};
        m_overlay = std::make_unique<CaptureOverlayController>(std::move(services));
    }

    void TearDown() override {
        m_overlay.reset();
        m_backdrop.reset();
        OverlayTestDesktop::TearDown();
    }

    void start() {
        m_results.clear();
        m_overlay->run(std::nullopt, [this](auto r) { m_results.push_back(r); });
        ASSERT_TRUE(pumpUntil([&] { return !keyboardIsFree(); }))
            << "the overlay never took the keyboard";
        ASSERT_TRUE(panelsShown(*m_overlay)) << "the overlay's panels never showed";
    }

    platform::Defaults m_defaults;
    platform::QtScheduler m_scheduler;
    std::unique_ptr<Backdrop> m_backdrop;
    std::unique_ptr<CaptureOverlayController> m_overlay;
    std::vector<std::optional<CaptureRequest>> m_results;
};

TEST_F(OverlayOnX11, DragGivesTheAreaAndTheScreenShowsTheOverlayMidDrag) {
    const auto display = m_source->displays().front();
    moveTo(300, 200);
    start();
    ASSERT_EQ(m_overlay->panels().size(), m_source->displays().size());

    button(true);
    for (int step = 1; step <= 6; ++step) moveTo(300 + step * 100, 200 + step * 60);
    moveTo(900, 600);
    EXPECT_EQ(m_overlay->phase(), Phase::dragging);
    // moveTo returns once the server has the panels' repaint for the last motion.

    // The desktop as the user sees it now: the overlay over its frozen picture.
    const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0);
    EXPECT_TRUE(shot.save(QString::fromStdString(testing::TempDir() + "overlay-drag.png")));
    const QImage screen = shot.toImage();
    const QImage backdrop = m_source->grabDisplay(display.displayID).value_or(QImage());
    // Inside the drag the backdrop shows as it is; outside it is dimmed.
    EXPECT_EQ(screen.pixelColor(600, 450), backdrop.pixelColor(600, 450));
    EXPECT_LT(screen.pixelColor(1200, 750).value(), 200);

    button(false);
    ASSERT_TRUE(pumpUntil([&] { return m_overlay->phase() == Phase::adjusting; }));
    tap(XK_Return);
    ASSERT_TRUE(pumpUntil([&] { return !m_results.empty(); }));

    ASSERT_TRUE(m_results[0]);
    EXPECT_EQ(m_results[0]->action, CaptureAction::screenshot);
    EXPECT_EQ(m_results[0]->displayID, display.displayID);
    EXPECT_EQ(m_results[0]->target,
              CaptureRequest::Target::area(QRectF(300, 200, 600, 400).translated(
                  -display.frame.topLeft())));
    EXPECT_TRUE(pumpUntil([&] { return keyboardIsFree(); }));
}

TEST_F(OverlayOnX11, EscapeCancelsAndGivesTheKeyboardBack) {
    moveTo(400, 400);
    start();
    tap(XK_Escape);
    ASSERT_TRUE(pumpUntil([&] { return !m_results.empty(); }));
    EXPECT_FALSE(m_results[0]);
    EXPECT_TRUE(pumpUntil([&] { return keyboardIsFree(); }));
    EXPECT_TRUE(m_overlay->panels().empty());
}

TEST_F(OverlayOnX11, RightClickCancels) {
    moveTo(500, 300);
    start();
    XTestFakeButtonEvent(m_display, 3, True, CurrentTime);
    XTestFakeButtonEvent(m_display, 3, False, CurrentTime);
    ASSERT_TRUE(pumpUntil([&] { return !m_results.empty(); }));
    EXPECT_FALSE(m_results[0]);
    EXPECT_TRUE(pumpUntil([&] { return keyboardIsFree(); }));
}

// Another client holding the keyboard and pointer as the overlay opens (a menu closing, a key
// daemon) only delays the overlay's grabs: once they are let go, the overlay takes both.
TEST_F(OverlayOnX11, TakesTheKeyboardOnceAnotherClientLetsGo) {
    moveTo(400, 300);
    ASSERT_EQ(XGrabKeyboard(m_display, DefaultRootWindow(m_display), False, GrabModeAsync,
                            GrabModeAsync, CurrentTime),
              GrabSuccess);
    ASSERT_EQ(XGrabPointer(m_display, DefaultRootWindow(m_display), False, 0, GrabModeAsync,
                           GrabModeAsync, None, None, CurrentTime),
              GrabSuccess);
    XSync(m_display, False);

    m_overlay->run(std::nullopt, [this](auto r) { m_results.push_back(r); });
    ASSERT_TRUE(pumpUntil([&] { return panelsShown(*m_overlay); }));
    // The grabs were refused while ours stood; nothing the overlay does takes them.
    ASSERT_TRUE(pumpUntil([&] { return m_overlay->grabbingPanel() != nullptr; }));

    XUngrabPointer(m_display, CurrentTime);
    XUngrabKeyboard(m_display, CurrentTime);
    XSync(m_display, False);
    ASSERT_TRUE(pumpUntil([&] { return !keyboardIsFree(); }))
        << "the overlay never took the keyboard after it was let go";

    tap(XK_Escape);
    ASSERT_TRUE(pumpUntil([&] { return !m_results.empty(); }));
    EXPECT_FALSE(m_results[0]);
}

}  // namespace
}  // namespace capture
