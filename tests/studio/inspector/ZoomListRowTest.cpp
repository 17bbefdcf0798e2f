// The zoom list's rows and framing miniatures, offscreen: where the zoom rectangle sits, the
// row's texts, what a selected or skipped row shows, and reference pictures in light and dark.

#include <gtest/gtest.h>

#include <QPainter>
#include <QVBoxLayout>

#include "studio/inspector/ZoomListRow.h"
#include "support/QtTestApplication.h"
#include "ui/DesignTokens.h"
#include "WidgetInput.h"
#include "WidgetReferencePictures.h"

namespace studio::testing {
namespace {

using zoom::ZoomAnchorMode;
using zoom::ZoomCue;

ZoomCue framing(double zoom, ZoomAnchorMode mode = ZoomAnchorMode::pointerAnchor, zoom::Point pinned = {}) {
    ZoomCue cue;
    cue.zoom = zoom;
    cue.anchorMode = mode;
    cue.pinnedPoint = pinned;
    return cue;
}

// A still with a blue left half and an orange right half, so the dimmed parts show.
QImage twoToneStill() {
    QImage still(320, 200, QImage::Format_RGB32);
    QPainter p(&still);
    p.fillRect(0, 0, 160, 200, QColor(40, 120, 230));
    p.fillRect(160, 0, 160, 200, QColor(240, 150, 40));
    p.fillRect(200, 40, 80, 60, Qt::white);
    return still;
}

QImage drawnStill(const ZoomCue& cue, const std::optional<QImage>& still, bool selected = false) {
    QImage image(int(ZoomListStill::width), int(ZoomListStill::height), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    ZoomListStill::paint(p, cue, still, selected, nullptr);
    return image;
}

class ZoomListRowTest : public ::testing::Test {
protected:
    void SetUp() override { testing_support::ensureApplication(); }
    void TearDown() override { ui::setAppAppearance(ui::Appearance::light); }
};

TEST_F(ZoomListRowTest, TheZoomRectangleOfTheMiniature) {
    struct Case {
        const char* name;
        ZoomCue cue;
        QRectF rect;
    };
    const Case cases[] = {
        {"zoom 1 covers it all", framing(1), {0, 0, 56, 34}},
        {"below 1 counts as 1", framing(0.5), {0, 0, 56, 34}},
        {"zoom 2 in the middle", framing(2), {14, 8.5, 28, 17}},
        {"pinned to the top-left corner", framing(2, ZoomAnchorMode::pinnedAnchor, {0, 0}), {0, 0, 28, 17}},
        {"pinned to the bottom-right corner", framing(2, ZoomAnchorMode::pinnedAnchor, {1, 1}), {28, 17, 28, 17}},
        {"pinned off-centre, inside", framing(4, ZoomAnchorMode::pinnedAnchor, {0.25, 0.75}), {7, 21.25, 14, 8.5}},
        {"the pointer ignores the pinned point", framing(2, ZoomAnchorMode::pointerAnchor, {0, 0}), {14, 8.5, 28, 17}},
        {"so does a smart zoom", framing(2, ZoomAnchorMode::smartAnchor, {1, 0}), {14, 8.5, 28, 17}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QRectF rect = ZoomListStill::zoomRect(c.cue);
        EXPECT_DOUBLE_EQ(rect.x(), c.rect.x());
        EXPECT_DOUBLE_EQ(rect.y(), c.rect.y());
        EXPECT_DOUBLE_EQ(rect.width(), c.rect.width());
        EXPECT_DOUBLE_EQ(rect.height(), c.rect.height());
    }
}

TEST_F(ZoomListRowTest, TextsOfARow) {
    RecordingZoomTimelineBlock block{.cue = framing(2), .editorStart = 1.5, .editorEnd = 4};
    EXPECT_EQ(zoomListRowTitle(3), "Zoom 3");
    EXPECT_EQ(zoomListRowTimeRange(block), QString::fromUtf8("0:01.5\u20130:04.0"));  // an en dash, no spaces
    block.editorStart = 59.96;
    block.editorEnd = 63.5;
    EXPECT_EQ(zoomListRowTimeRange(block), QString::fromUtf8("1:00.0\u20131:03.5"));
    EXPECT_EQ(zoomListRowHelp(3, true), "Zoom 3 - click to change it");
    EXPECT_EQ(zoomListRowHelp(12, false), "Zoom 12, skipped - click to change it");
}

TEST_F(ZoomListRowTest, OutsideTheZoomIsDimmedAndASkippedZoomIsGrey) {
    QImage white(100, 60, QImage::Format_RGB32);
    white.fill(Qt::white);
    const QImage used = drawnStill(framing(2, ZoomAnchorMode::pinnedAnchor, {0, 0}), white);
    EXPECT_GT(qRed(used.pixel(8, 8)), 240) << "inside the zoom rectangle";
    EXPECT_NEAR(qRed(used.pixel(45, 28)), 153, 4) << "outside: black at 0.4 over white";

    // Without a still: the dark grey, in the same shape.
    const QImage placeholder = drawnStill(framing(1), std::nullopt);
    EXPECT_NEAR(qRed(placeholder.pixel(30, 25)), 51, 3);
    EXPECT_EQ(qAlpha(placeholder.pixel(0, 0)), 0) << "the corners are rounded off";

    QImage red(100, 60, QImage::Format_RGB32);
    red.fill(QColor(220, 30, 30));
    ZoomCue skipped = framing(2);
    skipped.isEnabled = false;
    const QImage grey = drawnStill(skipped, red);
    const QRgb inside = grey.pixel(28, 12);
    EXPECT_EQ(qRed(inside), qGreen(inside));
    EXPECT_EQ(qGreen(inside), qBlue(inside));
    EXPECT_NEAR(qAlpha(inside), 153, 2) << "drawn at 0.6";
}

TEST_F(ZoomListRowTest, ASelectedRowShowsItsAccessoryInPlaceOfTheChip) {
    const RecordingZoomTimelineBlock block{.cue = framing(1.5), .editorStart = 2, .editorEnd = 5};
    int clicks = 0;
    auto* accessory = new QWidget;
    accessory->setFixedSize(60, 24);
    ZoomListRow selected(2, block, true, std::nullopt, [&] { ++clicks; }, accessory);
    selected.resize(320, 46);
    selected.show();
    EXPECT_EQ(selected.accessory()->parentWidget(), &selected);
    EXPECT_FALSE(selected.accessory()->isHidden());
    EXPECT_TRUE(testing_support::processEventsUntil(
        [&] { return selected.accessory()->geometry().right() == selected.width() - 8 - 1; }))
        << "at the trailing end";
    EXPECT_EQ(selected.toolTip(), "Zoom 2 - click to change it");
    clickWidget(&selected, {}, QPoint(100, 23));
    EXPECT_EQ(clicks, 1);

    auto* hidden = new QWidget;
    ZoomListRow plain(2, block, false, std::nullopt, [] {}, hidden);
    EXPECT_TRUE(hidden->isHidden()) << "only the selected row shows it";
}

TEST_F(ZoomListRowTest, ReferencePicturesOfTheList) {
    QImage still = twoToneStill();
    ZoomCue pinned = framing(2.5, ZoomAnchorMode::pinnedAnchor, {0.8, 0.3});
    ZoomCue skipped = framing(1.5);
    skipped.isEnabled = false;
    for (const ui::Appearance appearance : {ui::Appearance::light, ui::Appearance::dark}) {
        ui::setAppAppearance(appearance);
        const std::string tone = appearance == ui::Appearance::light ? "light" : "dark";
        QWidget list;
        list.setAutoFillBackground(true);
        QPalette palette = list.palette();
        palette.setColor(QPalette::Window, ui::tokens::cardBackground.resolve(appearance));
        list.setPalette(palette);
        auto* column = new QVBoxLayout(&list);
        column->setContentsMargins(6, 6, 6, 6);
        column->setSpacing(2);
        auto* accessory = new QWidget;
        accessory->setFixedSize(58, 24);
        accessory->setStyleSheet("background: rgba(128,128,128,0.3); border-radius: 12px;");
        column->addWidget(new ZoomListRow(1, {framing(2), 0.5, 3.2}, false, still, [] {}, nullptr));
        column->addWidget(new ZoomListRow(2, {pinned, 4, 7.5}, true, still, [] {}, accessory));
        column->addWidget(new ZoomListRow(3, {skipped, 61.2, 64}, false, std::nullopt, [] {}, nullptr));
        list.resize(320, 6 + 3 * 46 + 2 * 2 + 6);
        list.show();
        ASSERT_TRUE(testing_support::processEventsUntil([&] { return list.isVisible(); }));
        QCoreApplication::processEvents();
        const QImage picture = list.grab().toImage();
        EXPECT_TRUE(matchesWidgetReference(picture, "zoom-list-" + tone));
    }
}

}  // namespace
}  // namespace studio::testing
