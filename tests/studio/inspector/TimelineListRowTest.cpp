// A clip row's accessory: shown and clickable while the row is selected or hovered, fading
// with the hover otherwise, never clickable while the pointer is elsewhere.

#include <gtest/gtest.h>

#include <QGraphicsOpacityEffect>
#include <QToolButton>

#include "studio/inspector/TimelineListRow.h"
#include "support/QtTestApplication.h"
#include "support/WidgetHover.h"
#include "ui/widgets/EditorChrome.h"

namespace studio::testing {
namespace {

class TimelineListRowTest : public ::testing::Test {
protected:
    void SetUp() override { testing_support::ensureApplication(); }
    void TearDown() override { ui::setEditorReduceMotion(false); }

    static TimelineListRow::Fields clip(bool selected) {
        return {.number = 2, .tint = QColor(90, 200, 250), .name = "Clip 2", .title = "0:03.0–0:07.5",
                .duration = "4.5s", .isSelected = selected};
    }
    static double opacityOf(const QWidget* accessory) {
        return qobject_cast<QGraphicsOpacityEffect*>(accessory->graphicsEffect())->opacity();
    }
    static bool takesClicks(const QWidget* accessory) {
        return accessory->isVisible() && !accessory->testAttribute(Qt::WA_TransparentForMouseEvents);
    }
};

TEST_F(TimelineListRowTest, AnUnselectedRowsAccessoryFadesWithTheHoverAndTakesClicksOnlyWhileHovered) {
    for (const bool reduceMotion : {false, true}) {
        SCOPED_TRACE(reduceMotion ? "reduce motion" : "animated");
        ui::setEditorReduceMotion(reduceMotion);
        auto* accessory = new QToolButton;
        TimelineListRow row(clip(false), [] {}, accessory);
        row.resize(320, 52);
        row.show();
        EXPECT_FALSE(takesClicks(accessory));
        EXPECT_FALSE(accessory->isVisible()) << "invisible before the pointer comes";

        testing_support::hoverWidget(&row);
        EXPECT_TRUE(takesClicks(accessory)) << "clickable as soon as the pointer is over the row";
        EXPECT_TRUE(testing_support::processEventsUntil([&] { return opacityOf(accessory) == 1.0; }));

        testing_support::hoverWidget(&row, false);
        EXPECT_FALSE(takesClicks(accessory)) << "not clickable while it fades out";
        EXPECT_TRUE(testing_support::processEventsUntil([&] { return !accessory->isVisible(); }));
        EXPECT_EQ(opacityOf(accessory), 0.0);
    }
}

TEST_F(TimelineListRowTest, ASelectedRowKeepsItsAccessoryWhenThePointerLeaves) {
    auto* accessory = new QToolButton;
    TimelineListRow row(clip(true), [] {}, accessory);
    row.resize(320, 52);
    row.show();
    EXPECT_TRUE(takesClicks(accessory));
    EXPECT_EQ(opacityOf(accessory), 1.0);
    testing_support::hoverWidget(&row);
    testing_support::hoverWidget(&row, false);
    EXPECT_TRUE(testing_support::processEventsUntil([&] { return row.hoverAmount() == 0; }));
    EXPECT_TRUE(takesClicks(accessory));
    EXPECT_EQ(opacityOf(accessory), 1.0);
}

}  // namespace
}  // namespace studio::testing
