// The own-window hider on a real X server with no compositor: a still grab must show what is
// under our windows, and our windows must come back afterwards.

#include "capture/QtOwnWindowHider.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QScreen>
#include <QWidget>
#include <memory>

#include "capture/StillCapturer.h"

// Last: it brings in Xlib.
#include "OverlayTestDesktop.h"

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

    QtOwnWindowHider hider([&](const QWidget& window) { return &window == &kept; });
    hider.hide();
    EXPECT_FALSE(shown.isVisible());
    EXPECT_TRUE(kept.isVisible());
    hider.show();
    EXPECT_TRUE(shown.isVisible());
    EXPECT_TRUE(kept.isVisible());
    EXPECT_FALSE(neverShown.isVisible());

    // A pair later takes only what is visible then.
    shown.hide();
    hider.hide();
    hider.show();
    EXPECT_FALSE(shown.isVisible());
}

}  // namespace
}  // namespace capture
