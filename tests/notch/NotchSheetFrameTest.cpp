#include "notch/view/NotchSheetFrame.h"

#include <gtest/gtest.h>

#include <QImage>

#include <QAbstractButton>

#include "notch/NotchPresenterOnFakes.h"
#include "notch/NotchSheetLayout.h"
#include "notch/view/NotchBarButtons.h"
#include "notch/view/NotchHoverButton.h"
#include "notch/view/NotchTopBar.h"
#include "shortcuts/HotkeyShortcut.h"

namespace notch {
namespace {

const NotchGeometry kPlain{.screenFrame = QRectF(0, 0, 1440, 900)};
const NotchGeometry kHousing{.screenFrame = QRectF(0, 0, 1512, 982), .notch = QSizeF(200, 32),
                             .menuBarHeight = 32};

TEST(SheetTabShapeTest, RadiusIsTheSmallestOfAQuarterWidthHalfHeightAndTheRadius) {
    struct Case {
        QRectF rect;
        double r;
    };
    for (const Case& c : {Case{QRectF(0, 0, 40, 30), 10}, Case{QRectF(0, 0, 200, 20), 10},
                          Case{QRectF(0, 0, 200, 60), 14}}) {
        EXPECT_DOUBLE_EQ(SheetTabShape{.radius = 14}.effectiveRadius(c.rect), c.r);
    }
    // A flush side reaches r below the rectangle; a housing-shaped one stays inside it.
    const QRectF rect(0, 0, 200, 20);
    EXPECT_DOUBLE_EQ(SheetTabShape{.flushLeading = true}.path(rect).boundingRect().bottom(), 30);
    EXPECT_DOUBLE_EQ(SheetTabShape{}.path(rect).boundingRect().bottom(), 20);
}

TEST(SheetTabShapeTest, BarHeightBridgeAndKeyCaps) {
    EXPECT_EQ(sheet_layout::topBarHeight(kPlain), 38);
    EXPECT_FALSE(sheet_layout::bridgeFrame(kPlain, 760).has_value());
    EXPECT_EQ(sheet_layout::topBarHeight(kHousing), 42);
    EXPECT_EQ(sheet_layout::bridgeFrame(kHousing, 760), QRectF(256, 0, 248, 42));

    platform::Defaults defaults;
    const std::vector<std::string> fallback{"Alt", "1"};
    EXPECT_EQ(sheet_layout::captureKeyCaps(defaults), fallback) << "nothing stored";
    defaults.setData("captureHotkey.area", foundation::Data{"not json"});
    EXPECT_EQ(sheet_layout::captureKeyCaps(defaults), fallback) << "bad data";
    defaults.setData("captureHotkey.area", foundation::Data{R"({"modifiers":0,"keyCode":18})"});
    EXPECT_EQ(sheet_layout::captureKeyCaps(defaults), fallback) << "no modifiers";
    defaults.setData("captureHotkey.area", foundation::Data{R"({"modifiers":9,"keyCode":0})"});
    EXPECT_EQ(sheet_layout::captureKeyCaps(defaults), (std::vector<std::string>{"Ctrl", "Shift", "A"}));
}

class NotchTopBarTest : public ::testing::Test, public NotchPresenterOnFakes {
protected:
    void SetUp() override {
        screens.setScreens({platform::Screen{.displayID = 1,
                                             .frame = QRectF(0, 0, 1440, 900),
                                             .visibleFrame = QRectF(0, 24, 1440, 876)}});
    }

    std::unique_ptr<NotchSheetFrame> frame(const NotchSurface& surface,
                                           const NotchGeometry& geometry = kPlain) {
        NotchSurfaceServices services{
            .defaults = &defaults,
            .presenter = &presenter,
            .refreshLibrary = [this] { ++refreshes; },
            .toggleCapture = [this] { ++toggles; },
        };
        auto sheet = std::make_unique<NotchSheetFrame>(surface, geometry, presenter.state(),
                                                       services, nullptr);
        sheet->resize(760, 218);
        return sheet;
    }

    int refreshes = 0;
    int toggles = 0;
};

// The sheet's content ends in its rounded bottom corners (radius 22) and meets the bar square:
// nothing of it shows past the corners.
TEST_F(NotchTopBarTest, TheContentIsClippedToTheSheetsRoundedBottomCorners) {
    NotchSurfaceServices services{.defaults = &defaults, .presenter = &presenter};
    auto* content = new QWidget;
    NotchSheetFrame sheet(NotchSurface::library(), kPlain, presenter.state(), services, content);
    sheet.resize(760, 400);
    sheet.show();
    const QRegion shown = content->mask();
    ASSERT_FALSE(shown.isEmpty());
    const int w = content->width(), h = content->height();
    for (const QPoint inside : {QPoint(0, 0), QPoint(w - 1, 0), QPoint(w / 2, h - 1), QPoint(22, h - 22)})
        EXPECT_TRUE(shown.contains(inside)) << inside.x() << "," << inside.y();
    for (const QPoint outside : {QPoint(1, h - 2), QPoint(w - 2, h - 2)})
        EXPECT_FALSE(shown.contains(outside)) << outside.x() << "," << outside.y();
}

TEST_F(NotchTopBarTest, TabsSwitchSheetsAndTheSelectedTabDoesNothing) {
    presenter.expand(NotchSurface::library());
    auto sheet = frame(NotchSurface::library());
    NotchTopBar* bar = sheet->topBar();
    ASSERT_EQ(bar->tabs().size(), 3u);
    EXPECT_EQ(bar->barHeight(), 38);
    EXPECT_FALSE(bar->bridgeFrame().has_value());
    EXPECT_TRUE(bar->tabs()[1]->isChecked());

    bar->tabs()[1]->click();  // All Captures, already shown
    EXPECT_EQ(presenter.expanded(), NotchSurface::library());
    bar->tabs()[0]->click();  // Home
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(presenter.expanded(), NotchSurface::home());
    bar->tabs()[2]->click();  // Settings
    EXPECT_EQ(presenter.expanded(), NotchSurface::settings());
}

TEST_F(NotchTopBarTest, TheSelectionCapsuleSlidesFromThePreviousSheetsTab) {
    auto home = frame(NotchSurface::home());
    const auto from = home->topBar()->selectionFrame();
    ASSERT_TRUE(from.has_value());
    EXPECT_EQ(*from, QRectF(home->topBar()->tabs()[0]->geometry()));

    auto library = frame(NotchSurface::library());
    NotchTopBar* bar = library->topBar();
    const QRectF rest = QRectF(bar->tabs()[1]->geometry());
    EXPECT_EQ(bar->selectionCapsule(), rest) << "without a slide it sits on its tab";
    bar->slideSelectionFrom(*from, clock);
    EXPECT_EQ(bar->selectionCapsule().left(), from->left());
    EXPECT_EQ(bar->selectionCapsule().width(), from->width());
    clock.advance(0.08);
    bar->tickSelection();
    const QRectF moving = bar->selectionCapsule();
    EXPECT_GT(moving.left(), from->left());
    EXPECT_EQ(moving.height(), rest.height());
    for (int i = 0; i < 120; ++i) {
        clock.advance(1.0 / 60);
        bar->tickSelection();
    }
    EXPECT_EQ(bar->selectionCapsule(), rest);
}

TEST_F(NotchTopBarTest, OnlyTheLibraryHasTheSizeToggleAndItFollowsTheState) {
    EXPECT_EQ(frame(NotchSurface::home())->topBar()->expandButton(), nullptr);
    EXPECT_EQ(frame(NotchSurface::settings())->topBar()->expandButton(), nullptr);
    presenter.expand(NotchSurface::library());
    auto sheet = frame(NotchSurface::library());
    NotchBarIconButton* expand = sheet->topBar()->expandButton();
    ASSERT_NE(expand, nullptr);
    EXPECT_EQ(expand->toolTip(), "Expand to see more captures");
    expand->click();
    EXPECT_TRUE(presenter.state().isLibraryExpanded());
    EXPECT_EQ(expand->systemImage(), "arrow.down.right.and.arrow.up.left");
    EXPECT_EQ(expand->toolTip(), "Back to the usual size");
}

TEST_F(NotchTopBarTest, NewCaptureWaitsForTheCollapseAndCloseCollapses) {
    presenter.expand(NotchSurface::home());
    auto sheet = frame(NotchSurface::home(), kHousing);
    NotchTopBar* bar = sheet->topBar();
    EXPECT_EQ(bar->barHeight(), 42);
    ASSERT_TRUE(bar->bridgeFrame().has_value());
    EXPECT_EQ(bar->bridgeFrame()->size(), QSizeF(248, 42));
    EXPECT_EQ(bar->newCaptureButton()->keys(), (std::vector<std::string>{"Alt", "1"}));
    EXPECT_EQ(bar->closeButton()->toolTip(), "Close  Esc");

    bar->newCaptureButton()->click();
    EXPECT_FALSE(presenter.isExpanded());
    EXPECT_EQ(toggles, 0) << "the overlay waits for the sheet to lift out";
    clock.advance(NotchPresenter::kCollapseDelay);
    EXPECT_EQ(toggles, 1);

    presenter.expand(NotchSurface::settings());
    auto settings = frame(NotchSurface::settings());
    settings->topBar()->closeButton()->click();
    EXPECT_FALSE(presenter.isExpanded());
}

// The settings sheet changes the shortcut under the open bar: New Capture quotes the new keys
// at once and stays inside the bar, with Close beside it.
TEST_F(NotchTopBarTest, NewCaptureFollowsAShortcutChangedWhileTheSheetIsOpen) {
    presenter.expand(NotchSurface::settings());
    auto sheet = frame(NotchSurface::settings());
    NotchTopBar* bar = sheet->topBar();
    NotchBarButton* capture = bar->newCaptureButton();
    const int width = capture->width();
    defaults.setData("captureHotkey.area", foundation::Data{R"({"modifiers":9,"keyCode":0})"});
    EXPECT_EQ(capture->keys(), (std::vector<std::string>{"Ctrl", "Shift", "A"}));
    EXPECT_GT(capture->width(), width);
    EXPECT_LE(capture->geometry().right(), bar->closeButton()->geometry().left());
    EXPECT_LE(bar->closeButton()->geometry().right(), bar->width());
    defaults.setString("someOtherKey", "x");
    EXPECT_EQ(capture->keys(), (std::vector<std::string>{"Ctrl", "Shift", "A"}));
}

// New Capture casts its accent shadow (45 %, radius 6, a point down) past its own frame: the
// bar draws it under the button.
TEST_F(NotchTopBarTest, NewCaptureCastsItsAccentShadowPastItsFrame) {
    presenter.expand(NotchSurface::home());
    auto sheet = frame(NotchSurface::home());
    sheet->show();
    QImage image(sheet->size(), QImage::Format_RGB32);
    image.fill(Qt::black);
    sheet->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    const NotchBarButton* capture = sheet->topBar()->newCaptureButton();
    const QRect button(capture->mapTo(sheet.get(), QPoint(0, 0)), capture->size());
    // Two points below the button's frame, under its middle.
    const QColor below = image.pixelColor(button.center().x(), button.bottom() + 3);
    EXPECT_GE(below.blue() - below.red(), 12) << "the accent shows below the button";
}

TEST(NotchBarButtonTest, RecordDrawsTheDotAndKeysAreOptional) {
    testing_support::ensureApplication();
    NotchBarButton record(QStringLiteral("Record"), "camera", {}, NotchBarButton::Style::record,
                          QStringLiteral("Pick what to record"));
    EXPECT_TRUE(record.drawsRecordDot());
    NotchBarButton plain(QStringLiteral("All Captures"), std::nullopt, {},
                         NotchBarButton::Style::quiet, QStringLiteral("Open the Library"));
    NotchBarButton withKeys(QStringLiteral("All Captures"), std::nullopt, {"Alt", "1"},
                            NotchBarButton::Style::quiet, QStringLiteral("Open the Library"));
    EXPECT_FALSE(plain.drawsRecordDot());
    EXPECT_GT(withKeys.width(), plain.width() + 2 * 15);
}

}  // namespace
}  // namespace notch
