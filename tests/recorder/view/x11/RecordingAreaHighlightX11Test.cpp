// The recording-area highlight on the real X server, with and without a compositing manager.
// KC_RECORDER_SHOT_DIR names a folder to keep pictures of the screen in (for looking at).
#include "recorder/view/RecordingAreaHighlightPresenter.h"

#include <cstdlib>
#include <cmath>

#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <gtest/gtest.h>

#include "platform/WindowShape.h"
#include "support/QtTestApplication.h"

namespace recorder {
namespace {

constexpr QRgb kDesktop = 0xff5a8cc8;
const QRect kArea(400, 300, 640, 360);

QImage screenPixels()
{
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(
        QImage::Format_RGB32);
}

void keepScreenshot(const char* name)
{
    if (const char* folder = std::getenv("KC_RECORDER_SHOT_DIR"))
        screenPixels().save(QString::fromUtf8(folder) + "/" + name);
}

class RecordingAreaHighlightX11Test : public ::testing::Test {
protected:
    RecordingAreaHighlightX11Test()
    {
        desktop = std::make_unique<QWidget>(nullptr, Qt::FramelessWindowHint);
        desktop->setGeometry(screen());
        desktop->setStyleSheet(QStringLiteral("background: #5a8cc8"));
        desktop->show();
        EXPECT_TRUE(testing_support::processEventsUntil(
            [] { return screenPixels().pixel(20, 20) == kDesktop; }));
    }
    static QRect screen() { return QGuiApplication::primaryScreen()->geometry(); }

    // The application first: widgets need it.
    bool m_application = (testing_support::ensureApplication(), true);
    std::unique_ptr<QWidget> desktop;
    std::unique_ptr<platform::WindowShape> shape = platform::makeWindowShape();
    RecordingAreaHighlightPresenter presenter{*shape};
};

TEST_F(RecordingAreaHighlightX11Test, WithoutCompositorTheAreaIsOutlinedAndTheDesktopLeftAlone)
{
    ASSERT_FALSE(shape->hasCompositor());
    presenter.show(screen(), kArea);
    ASSERT_TRUE(testing_support::processEventsUntil(
        [] { return screenPixels().pixel(kArea.left() - 1, kArea.center().y()) == 0xff000000; }))
        << "no outline drawn";
    keepScreenshot("highlight-outline.png");
    const QImage pixels = screenPixels();
    EXPECT_EQ(pixels.pixel(kArea.center()), kDesktop);
    EXPECT_EQ(pixels.pixel(kArea.topLeft()), kDesktop);  // the area's own pixels stay clear
    EXPECT_EQ(pixels.pixel(kArea.left() - 3, kArea.center().y()), kDesktop);
    EXPECT_EQ(pixels.pixel(20, 20), kDesktop);
    presenter.hide();
}

TEST_F(RecordingAreaHighlightX11Test, UnderACompositorAllButTheAreaIsDimmed)
{
    QProcess compositor;
    compositor.start(QStringLiteral("xcompmgr"), {});
    ASSERT_TRUE(compositor.waitForStarted()) << "xcompmgr is missing (scripts/install-deps.sh)";
    ASSERT_TRUE(testing_support::processEventsUntil([this] { return shape->hasCompositor(); }));
    presenter.show(screen(), kArea);
    // Black at 28 % over the desktop colour; the compositor paints in its own time (and may
    // show other pictures while it starts), so look until it shows that.
    const auto dimmed = [] {
        const QColor dim = screenPixels().pixelColor(20, 20);
        return std::abs(dim.red() - 65) <= 2 && std::abs(dim.green() - 101) <= 2 &&
               std::abs(dim.blue() - 144) <= 2;
    };
    ASSERT_TRUE(testing_support::processEventsUntil(dimmed)) << "the desktop was never dimmed";
    keepScreenshot("highlight-dimmed.png");
    const QImage pixels = screenPixels();
    EXPECT_EQ(pixels.pixel(kArea.center()), kDesktop);
    EXPECT_EQ(pixels.pixel(kArea.topLeft()), kDesktop);
    EXPECT_EQ(pixels.pixel(kArea.bottomRight()), kDesktop);
    presenter.hide();
    compositor.terminate();
    compositor.waitForFinished();
}

}  // namespace
}  // namespace recorder
