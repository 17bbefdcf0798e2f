// The small views of the Motion inspector that take plain values: the shot thumbnail, the aim
// pad, the row icons, the shot and glide rows and the title card tiles.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QScrollArea>
#include <QVBoxLayout>
#include <cmath>
#include <vector>

#include "annotation/editor/view/MotionCardTiles.h"
#include "annotation/editor/view/MotionShotRow.h"
#include "annotation/editor/view/MotionShotThumbnail.h"
#include "foundation/Clock.h"
#include "support/QtTestApplication.h"
#include "support/WidgetHover.h"
#include "ui/Motion.h"
#include "ui/widgets/EditorChrome.h"
#include "ui/widgets/AppearTransition.h"

namespace annotation {
namespace {

void sendMouse(QWidget* widget, QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
    QMouseEvent event(type, at, widget->mapToGlobal(at), Qt::LeftButton, buttons, {});
    QApplication::sendEvent(widget, &event);
}

void sendEnter(QWidget* widget, bool enters) {
    testing_support::hoverWidget(widget, enters, QPointF(1, 1));
}

class MotionLeafViewsTest : public ::testing::Test {
protected:
    void SetUp() override { testing_support::ensureApplication(); }
};

// --- Picture geometry ----------------------------------------------------------------------

TEST(MotionPictureGeometryTest, ThumbnailKeepsTheWindowCoveredAndCentresTheFocus) {
    struct Case {
        const char* name;
        QSizeF image;
        UnitPoint focus;
        double zoom;
        QRectF picture;  // in the 66 × 42 window
    } const kCases[] = {
        // A wide picture fills the height; its left edge meets the window's (shift W/2 − 33).
        {"wide, top-left, zoom 1", {1600, 900}, {0, 0}, 1, {0, 0, 42 * 16.0 / 9, 42}},
        {"wide, centre, zoom 1", {1600, 900}, {0.5, 0.5}, 1, {33 - 42 * 16.0 / 9 / 2, 0, 42 * 16.0 / 9, 42}},
        {"zoom below 1 counts as 1", {1600, 900}, {0, 0}, 0.4, {0, 0, 42 * 16.0 / 9, 42}},
        // Zoom 2 doubles the drawn size; the bottom-right corner meets the window's.
        {"wide, bottom-right, zoom 2", {1600, 900}, {1, 1}, 2, {66 - 84 * 16.0 / 9, 42 - 84, 84 * 16.0 / 9, 84}},
        // A tall picture fills the width.
        {"tall, centre", {300, 600}, {0.5, 0.5}, 1, {0, 21 - 66, 66, 132}},
        {"no height: aspect 1.6", {500, 0}, {0, 0}, 1, {0, 0, 42 * 1.6, 42}},
    };
    for (const Case& c : kCases) {
        const QRectF rect = motionThumbnailPictureRect(c.image, c.focus, c.zoom);
        EXPECT_NEAR(rect.x(), c.picture.x(), 1e-9) << c.name;
        EXPECT_NEAR(rect.y(), c.picture.y(), 1e-9) << c.name;
        EXPECT_NEAR(rect.width(), c.picture.width(), 1e-9) << c.name;
        EXPECT_NEAR(rect.height(), c.picture.height(), 1e-9) << c.name;
    }
}

TEST(MotionPictureGeometryTest, AimWindowIsWhatTheZoomKeepsHeldInsideThePad) {
    const QSizeF pad(200, 100);
    struct Case {
        const char* name;
        UnitPoint focus;
        double zoom;
        QRectF window;
        QPointF handle;
    } const kCases[] = {
        {"zoom 1: the whole pad", {0, 0}, 1, {0, 0, 200, 100}, {0, 0}},
        {"zoom below 1: the whole pad", {0.3, 0.7}, 0.5, {0, 0, 200, 100}, {60, 70}},
        {"zoom 2 at the corner: the top-left quarter", {0, 0}, 2, {0, 0, 100, 50}, {0, 0}},
        {"zoom 2 in the middle", {0.5, 0.5}, 2, {50, 25, 100, 50}, {100, 50}},
        {"zoom 2 near the right edge", {0.95, 0.5}, 2, {100, 25, 100, 50}, {190, 50}},
    };
    for (const Case& c : kCases) {
        const MotionAimGeometry g = motionAimGeometry(pad, c.focus, c.zoom);
        EXPECT_EQ(g.window, c.window) << c.name;
        EXPECT_EQ(g.handle, c.handle) << c.name;
    }
}

// --- Aim pad -------------------------------------------------------------------------------

TEST_F(MotionLeafViewsTest, AimPadReportsEveryPressAndDragClampedToThePicture) {
    MotionAimPad pad(std::nullopt, QSizeF(400, 200), {0.5, 0.5}, 2);
    pad.resize(200, 100);
    std::vector<UnitPoint> reports;
    pad.onChange = [&](UnitPoint focus) { reports.push_back(focus); };

    sendMouse(&pad, QEvent::MouseButtonPress, {50, 25}, Qt::LeftButton);
    ASSERT_EQ(reports.size(), 1u) << "a click without movement aims at once";
    EXPECT_EQ(reports.back(), (UnitPoint{0.25, 0.25}));
    sendMouse(&pad, QEvent::MouseMove, {-40, 300}, Qt::LeftButton);
    EXPECT_EQ(reports.back(), (UnitPoint{0, 1}));
    sendMouse(&pad, QEvent::MouseMove, {900, -5}, Qt::LeftButton);
    EXPECT_EQ(reports.back(), (UnitPoint{1, 0}));
    sendMouse(&pad, QEvent::MouseButtonRelease, {900, -5}, Qt::NoButton);
    sendMouse(&pad, QEvent::MouseMove, {10, 10}, Qt::NoButton);
    EXPECT_EQ(reports.size(), 3u) << "moving without the button aims nothing";
    EXPECT_EQ(pad.focus(), (UnitPoint{0.5, 0.5})) << "the pad waits for its owner to pass the focus";
}

TEST_F(MotionLeafViewsTest, AimPadFollowsThePictureAspect) {
    MotionAimPad wide(std::nullopt, QSizeF(1600, 800), {0.5, 0.5}, 1);
    EXPECT_EQ(wide.heightForWidth(240), 120);
    MotionAimPad unsized(std::nullopt, QSizeF(), {0.5, 0.5}, 1);
    EXPECT_EQ(unsized.heightForWidth(240), 150);
}

// A picture far taller than wide (a long scrolling capture): the pad is no taller than the
// panel it scrolls in, the picture fitted into it, centred, and aimed in its own coordinates.
TEST_F(MotionLeafViewsTest, AimPadIsNoTallerThanItsPanel) {
    QScrollArea panel;
    panel.resize(260, 400);
    panel.setWidgetResizable(true);
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    auto* pad = new MotionAimPad(std::nullopt, QSizeF(200, 3000), {0.5, 0.5}, 1);
    column->addWidget(pad);
    column->addStretch(1);
    panel.setWidget(page);
    panel.show();
    QCoreApplication::processEvents();
    const int tallest = panel.viewport()->height();
    EXPECT_LE(pad->heightForWidth(240), tallest);
    EXPECT_LE(pad->height(), tallest);
    std::vector<UnitPoint> reports;
    pad->onChange = [&](UnitPoint focus) { reports.push_back(focus); };
    // The picture's top-left corner: the pad's horizontal middle less half the picture's width.
    const double drawnWidth = pad->height() * 200.0 / 3000.0;
    sendMouse(pad, QEvent::MouseButtonPress, {int(std::ceil(pad->width() / 2.0 - drawnWidth / 2)), 0},
              Qt::LeftButton);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NEAR(reports.back().x, 0, 0.1);
    EXPECT_NEAR(reports.back().y, 0, 0.01);

    panel.resize(260, 600);  // a taller panel gives a taller pad
    QCoreApplication::processEvents();
    EXPECT_GT(pad->heightForWidth(240), tallest);
}

// --- Row icon ------------------------------------------------------------------------------

TEST_F(MotionLeafViewsTest, RowIconShowsHoverOnlyWhileEnabled) {
    MotionRowIcon icon("xmark", "Remove this shot", nullptr);
    int clicks = 0;
    QObject::connect(&icon, &QAbstractButton::clicked, [&] { ++clicks; });
    sendEnter(&icon, true);
    EXPECT_TRUE(icon.showsHoverFill());
    EXPECT_EQ(icon.labelOpacity(), 1.0);
    icon.setEnabled(false);
    EXPECT_FALSE(icon.showsHoverFill()) << "the pointer is still over it";
    EXPECT_EQ(icon.labelOpacity(), 0.35);
    icon.click();
    EXPECT_EQ(clicks, 0);
    icon.setEnabled(true);
    icon.click();
    EXPECT_EQ(clicks, 1);
}

// --- Shot and glide rows -------------------------------------------------------------------

TEST(MotionRowTextsTest, ShotTitlesAndGlides) {
    const std::pair<double, const char*> kTitles[] = {{1.0, "Wide shot"},
                                                      {1.05, "Wide shot"},
                                                      {1.06, "Close-up · 1.06×"},
                                                      {1.15, "Close-up · 1.15×"},
                                                      {1.6, "Close-up · 1.6×"},
                                                      {2.5, "Close-up · 2.5×"}};
    for (const auto& [zoom, text] : kTitles) EXPECT_EQ(motionShotTitle(zoom), text) << zoom;

    EXPECT_EQ(motionGlideText(0.7, motion::MotionFeel::smooth), "0.7s glide");
    EXPECT_EQ(motionGlideText(0.5, motion::MotionFeel::snappy), "0.5s snap");
    EXPECT_EQ(motionGlideText(1.26, motion::MotionFeel::smooth), "1.3s glide");
}

MotionShotRow::Fields rowFields(int index, int count) {
    MotionShotRow::Fields fields;
    fields.index = index;
    fields.shot.zoom = 1.6;
    fields.shot.angle = TiltPreset::isoLeft;
    fields.hold = 1.4;
    fields.imageSize = QSizeF(800, 500);
    fields.isFirst = index == 0;
    fields.isLast = index == count - 1;
    fields.canMoveEarlier = index > 0;
    fields.canMoveLater = index < count - 1;
    fields.canRemove = count > 1;
    return fields;
}

// The hover fill eases in and out over 0.12 s; the bar grows from 0.95 about its centre as it
// fades in, shrinks as it fades out and is gone once it has. Under reduce motion it only fades.
TEST_F(MotionLeafViewsTest, ShotRowShowsItsShotAndButtonsOnlyWhileHovered) {
    foundation::FakeClock clock;
    ui::useMotionClock(&clock);
    for (const bool reduceMotion : {false, true}) {
        SCOPED_TRACE(reduceMotion);
        ui::setEditorReduceMotion(reduceMotion);
        MotionShotRow row(rowFields(9, 12));
        row.resize(300, 64);
        const auto frame = [&](double seconds) {
            clock.advance(seconds);
            row.hoverFill()->tick();
            row.hoverBarFade()->tick();
        };
        EXPECT_EQ(row.titleText(), QString::fromUtf8("Close-up · 1.6×"));
        EXPECT_EQ(row.angleText(), "Iso left");
        EXPECT_EQ(row.holdText(), "1.4s");
        EXPECT_FALSE(row.hoverBar()->isVisibleTo(&row));
        sendEnter(&row, true);
        EXPECT_TRUE(row.hoverBar()->isVisibleTo(&row));
        EXPECT_TRUE(row.removeButton()->isVisibleTo(&row));
        EXPECT_EQ(row.duplicateButton()->toolTip(), QString::fromUtf8("Duplicate this shot  Ctrl+D"));
        EXPECT_EQ(row.hoverFill()->value(), 0) << "the fill starts clear";
        EXPECT_EQ(row.hoverBarFade()->amount(), 0);
        EXPECT_EQ(row.hoverBarFade()->scale(), reduceMotion ? 1 : 0.95);
        frame(0.04);
        EXPECT_GT(row.hoverFill()->value(), 0);
        EXPECT_LT(row.hoverFill()->value(), 1);
        EXPECT_GT(row.hoverBarFade()->amount(), 0);
        EXPECT_LT(row.hoverBarFade()->amount(), 1);
        if (reduceMotion) {
            EXPECT_EQ(row.hoverBarFade()->scale(), 1);
        } else {
            EXPECT_GT(row.hoverBarFade()->scale(), 0.95);
            EXPECT_LT(row.hoverBarFade()->scale(), 1);
        }
        frame(0.1);
        EXPECT_EQ(row.hoverFill()->value(), 1);
        EXPECT_EQ(row.hoverBarFade()->scale(), 1);

        sendEnter(&row, false);
        EXPECT_TRUE(row.hoverBar()->isVisibleTo(&row)) << "it fades out first";
        frame(0.04);
        EXPECT_GT(row.hoverFill()->value(), 0);
        frame(0.1);
        EXPECT_EQ(row.hoverFill()->value(), 0);
        EXPECT_FALSE(row.hoverBar()->isVisibleTo(&row));
    }
    ui::setEditorReduceMotion(false);
    ui::useMotionClock(nullptr);
}

// The hover bar never covers the zoom in the title or the chips: on a row too narrow for both,
// the text takes the thumbnail's place while the bar shows.
TEST_F(MotionLeafViewsTest, ShotRowHoverBarLeavesTheTitleAndChipsUncovered) {
    struct Case {
        int width;
        bool thumbnailStays;
    };
    for (const Case c : {Case{268, false}, Case{300, false}, Case{440, true}}) {
        SCOPED_TRACE(c.width);
        MotionShotRow::Fields fields = rowFields(1, 3);
        fields.shot.zoom = 2.35;
        fields.shot.angle = TiltPreset::isoRight;
        MotionShotRow row(fields);
        row.resize(c.width, 64);
        const double resting = row.textBounds().left();
        EXPECT_TRUE(row.thumbnail()->isVisibleTo(&row));
        sendEnter(&row, true);
        const double barLeft = row.hoverBar()->geometry().left() + 4;  // its capsule
        EXPECT_LE(row.textBounds().right(), barLeft);
        EXPECT_EQ(row.thumbnail()->isVisibleTo(&row), c.thumbnailStays);
        EXPECT_EQ(row.textBounds().left() == resting, c.thumbnailStays);
        sendEnter(&row, false);
        EXPECT_TRUE(row.thumbnail()->isVisibleTo(&row));
        EXPECT_EQ(row.textBounds().left(), resting);
    }
}

TEST_F(MotionLeafViewsTest, ShotRowOfALoneShotCannotMoveOrGo) {
    MotionShotRow row(rowFields(0, 1));
    row.resize(300, 64);
    sendEnter(&row, true);
    EXPECT_FALSE(row.earlierButton()->isEnabled());
    EXPECT_FALSE(row.laterButton()->isEnabled());
    EXPECT_TRUE(row.duplicateButton()->isEnabled());
    EXPECT_FALSE(row.removeButton()->isVisibleTo(&row));
}

TEST_F(MotionLeafViewsTest, ShotRowRoutesClicksToItsClosures) {
    MotionShotRow row(rowFields(1, 3));
    row.resize(300, 64);
    std::vector<std::string> calls;
    row.onSelect = [&] { calls.push_back("select"); };
    row.onMove = [&](int by) { calls.push_back("move " + std::to_string(by)); };
    row.onDuplicate = [&] { calls.push_back("duplicate"); };
    row.onRemove = [&] { calls.push_back("remove"); };
    sendEnter(&row, true);
    row.earlierButton()->click();
    row.laterButton()->click();
    row.duplicateButton()->click();
    row.removeButton()->click();
    sendMouse(&row, QEvent::MouseButtonPress, {60, 30}, Qt::LeftButton);
    sendMouse(&row, QEvent::MouseButtonRelease, {60, 30}, Qt::NoButton);
    EXPECT_EQ(calls, (std::vector<std::string>{"move -1", "move 1", "duplicate", "remove", "select"}));
}

// --- Title card tiles ----------------------------------------------------------------------

TEST_F(MotionLeafViewsTest, CardTileRingFollowsSelectionOverHover) {
    MotionCardLookTile tile(motion::MotionCardLook::warm, false);
    EXPECT_EQ(tile.ringOpacity(), 0);
    sendEnter(&tile, true);
    EXPECT_EQ(tile.ringOpacity(), 0.25);
    tile.setSelected(true);
    EXPECT_EQ(tile.ringOpacity(), 0.9) << "selected and hovered";
    sendEnter(&tile, false);
    EXPECT_EQ(tile.ringOpacity(), 0.9);
    int clicks = 0;
    QObject::connect(&tile, &QAbstractButton::clicked, [&] { ++clicks; });
    EXPECT_EQ(tile.accessibleDescription(), "selected");
    tile.setSelected(false);
    EXPECT_EQ(tile.accessibleDescription(), "");
    tile.click();
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(tile.isSelected()) << "a tile never selects itself";
    EXPECT_EQ(MotionCardLookTile(motion::MotionCardLook::dark, true).accessibleDescription(), "selected");
}

TEST_F(MotionLeafViewsTest, CardTilesNameThemselvesAndDrawInTheCardsLook) {
    MotionCardTemplateTile badge(motion::MotionCardTemplate::badge, motion::MotionCardLook::light, false);
    EXPECT_EQ(badge.text(), "Label");
    EXPECT_EQ(badge.toolTip(), "Label template");
    EXPECT_EQ(badge.accessibleName(), "Label");
    MotionCardLookTile dark(motion::MotionCardLook::dark, true);
    EXPECT_EQ(dark.toolTip(), "Dark scene");
    EXPECT_EQ(badge.miniatureHeight() - dark.miniatureHeight(), 6);
    EXPECT_EQ(badge.sizeHint().height() - dark.sizeHint().height(), 6);

    EXPECT_EQ(motionCardLookColors(motion::MotionCardLook::light).ink, QColor::fromRgbF(0.07f, 0.07f, 0.07f));
    for (auto look : {motion::MotionCardLook::dark, motion::MotionCardLook::blue, motion::MotionCardLook::warm})
        EXPECT_EQ(motionCardLookColors(look).ink, QColor(Qt::white));
    badge.setLook(motion::MotionCardLook::blue);
    EXPECT_EQ(badge.look(), motion::MotionCardLook::blue);
}

}  // namespace
}  // namespace annotation
