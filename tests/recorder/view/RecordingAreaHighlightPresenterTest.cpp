#include "recorder/view/RecordingAreaHighlightPresenter.h"

#include <QApplication>
#include <gtest/gtest.h>

#include "platform/ScreenLookup.h"
#include "platform/fake/FakeDesktopSettings.h"
#include "platform/fake/FakeScreenProvider.h"
#include "platform/fake/FakeWindowShape.h"
#include "support/QtTestApplication.h"
#include "ui/DesignTokens.h"

namespace recorder {
namespace {

const QRectF kScreen(1920, 0, 1000, 800);
const QRectF kArea(2020, 100, 300, 200);  // (100, 100) on the screen

int visibleHighlights()
{
    int count = 0;
    for (QWidget* widget : QApplication::topLevelWidgets())
        count += widget->isVisible() && widget->windowTitle() == QStringLiteral("Recording area");
    return count;
}

class RecordingAreaHighlightPresenterTest : public ::testing::Test {
protected:
    RecordingAreaHighlightPresenterTest() { testing_support::ensureApplication(); }

    platform::FakeWindowShape shape;
    platform::FakeDesktopSettings settings;
    std::vector<QWidget*> registered;
    RecordingAreaHighlightPresenter presenter{shape, [this](QWidget* w) { registered.push_back(w); }};
};

TEST_F(RecordingAreaHighlightPresenterTest, ShapeLeavesTheAreaOutWithOrWithoutACompositor)
{
    const QRegion dimmed = highlightShape(kScreen.toRect(), kArea.toRect(), true);
    EXPECT_TRUE(dimmed.contains(QPoint(50, 50)));
    EXPECT_TRUE(dimmed.contains(QPoint(999, 799)));
    EXPECT_FALSE(dimmed.contains(QPoint(100, 100)));
    EXPECT_FALSE(dimmed.contains(QPoint(399, 299)));
    EXPECT_TRUE(dimmed.contains(QPoint(400, 300)));

    const QRegion outline = highlightShape(kScreen.toRect(), kArea.toRect(), false);
    EXPECT_TRUE(outline.contains(QPoint(98, 150)));
    EXPECT_TRUE(outline.contains(QPoint(401, 301)));
    EXPECT_FALSE(outline.contains(QPoint(97, 150)));
    EXPECT_FALSE(outline.contains(QPoint(150, 150)));
    EXPECT_FALSE(outline.contains(QPoint(50, 50)));

    // An area at the screen's edge gets no ring beyond the screen.
    const QRegion edge = highlightShape(kScreen.toRect(), QRect(1920, 0, 100, 100), false);
    EXPECT_EQ(edge.boundingRect(), QRect(0, 0, 102, 102));
}

TEST_F(RecordingAreaHighlightPresenterTest, DimsInTheAppearanceColourAndIsClickThrough)
{
    // The program's appearance decides, whatever the desktop's scheme.
    struct Case {
        const char* name;
        ui::Appearance appearance;
        platform::ColorScheme desktop;
        QRgb colour;
        int alpha;
    };
    for (const Case& c :
         {Case{"light", ui::Appearance::light, platform::ColorScheme::light, qRgb(0, 0, 0), 71},
          Case{"light on a dark desktop", ui::Appearance::light, platform::ColorScheme::dark, qRgb(0, 0, 0), 71},
          Case{"dark", ui::Appearance::dark, platform::ColorScheme::dark, qRgb(255, 255, 255), 41},
          Case{"dark on a light desktop", ui::Appearance::dark, platform::ColorScheme::light,
               qRgb(255, 255, 255), 41}}) {
        SCOPED_TRACE(c.name);
        settings.setColorScheme(c.desktop);
        ui::setAppAppearance(c.appearance);
        presenter.show(kScreen, kArea);
        QWidget* panel = presenter.panel();
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->geometry(), kScreen.toRect());
        const QImage picture = panel->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        const QColor dim = picture.pixelColor(50, 50);
        EXPECT_EQ(dim.rgb(), c.colour);
        EXPECT_NEAR(dim.alpha(), c.alpha, 1);
        EXPECT_TRUE(panel->windowFlags().testFlag(Qt::WindowTransparentForInput));
        const auto region = shape.inputRegion(panel->windowHandle());
        ASSERT_TRUE(region);
        EXPECT_TRUE(region->empty());  // clicks go through everywhere
    }
    ui::setAppAppearance(ui::Appearance::light);
}

TEST_F(RecordingAreaHighlightPresenterTest, ShowingAgainLeavesOnePanelAndHideRemovesIt)
{
    presenter.show(kScreen, kArea);
    presenter.show(kScreen, kArea.translated(10, 10));
    EXPECT_EQ(visibleHighlights(), 1);
    EXPECT_EQ(registered.size(), 2u);
    EXPECT_EQ(registered.back(), presenter.panel());
    presenter.hide();
    presenter.hide();
    EXPECT_EQ(visibleHighlights(), 0);
    EXPECT_EQ(presenter.panel(), nullptr);
}

TEST_F(RecordingAreaHighlightPresenterTest, WithoutCompositorOnlyAnOpaqueOutlineIsDrawn)
{
    shape.setCompositor(false);
    presenter.show(kScreen, kArea);
    QWidget* panel = presenter.panel();
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_FALSE(panel->mask().contains(QPoint(50, 50)));
    EXPECT_TRUE(panel->mask().contains(QPoint(99, 150)));
}

TEST_F(RecordingAreaHighlightPresenterTest, CoversTheDisplaysScreenElseTheMainOne)
{
    platform::FakeScreenProvider provider;
    provider.setScreens({{.displayID = 1, .frame = {0, 0, 1920, 1080}},
                         {.displayID = 2, .frame = kScreen}});
    const platform::ScreenLookup screens(provider);

    presenter.show(screens, 2, kArea);
    ASSERT_NE(presenter.panel(), nullptr);
    EXPECT_EQ(presenter.panel()->geometry(), kScreen.toRect());

    // A display that has gone: the main screen, the area placed from its origin.
    presenter.show(screens, 9, QRectF(100, 100, 300, 200));
    QWidget* panel = presenter.panel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->geometry(), QRect(0, 0, 1920, 1080));
    EXPECT_TRUE(panel->mask().contains(QPoint(50, 50)));
    EXPECT_FALSE(panel->mask().contains(QPoint(150, 150)));
    EXPECT_EQ(visibleHighlights(), 1);

    // No screen at all: the panel shown before goes and none replaces it.
    provider.setScreens({});
    presenter.show(screens, 2, kArea);
    EXPECT_EQ(presenter.panel(), nullptr);
    EXPECT_EQ(visibleHighlights(), 0);
}

}  // namespace
}  // namespace recorder
