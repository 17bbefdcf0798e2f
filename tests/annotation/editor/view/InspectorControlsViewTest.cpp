// The zoom control, the crop size badge and the text style card over a real editor model.
#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QToolButton>
#include <gtest/gtest.h>

#include "annotation/editor/EditorModelFixture.h"
#include "annotation/editor/view/AnnotationTextStyleControls.h"
#include "annotation/editor/view/AnnotationZoomControl.h"
#include "annotation/editor/view/StyleSwatchGrid.h"
#include "foundation/Clock.h"
#include "support/QtTestApplication.h"
#include "ui/Motion.h"
#include "ui/widgets/EditorCircleButton.h"
#include "ui/widgets/IconChipTrack.h"

namespace annotation {
namespace {

AnnotationCanvasViewport viewportAt(double displayScale, double scale) {
    AnnotationCanvasViewport viewport;
    viewport.layout = AnnotationCanvasViewport::Layout{
        .canvasSize = {400, 300}, .viewportSize = {800, 600}, .displayScale = displayScale, .fitInsets = {}};
    viewport.scale = scale;
    viewport.isFitting = false;
    return viewport;
}

TEST(ZoomControlStateTest, PercentAndStepsFollowTheViewport) {
    struct Case {
        const char* name;
        std::optional<AnnotationCanvasViewport> viewport;
        const char* percent;
        bool canZoomIn;
        bool canZoomOut;
    } const kCases[] = {
        {"before layout", std::nullopt, "100%", false, false},
        {"actual size at scale 2", viewportAt(2, 0.5), "100%", true, true},
        {"half", viewportAt(2, 0.25), "50%", true, true},
        {"12.5 rounds away from zero", viewportAt(2, 0.0625), "13%", true, true},
        {"at the upper limit", viewportAt(2, 5), "1000%", false, true},
        {"at the lower limit", viewportAt(2, 0.05), "10%", true, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const ZoomControlState state = zoomControlState(c.viewport.value_or(AnnotationCanvasViewport{}));
        EXPECT_EQ(state.percentText, c.percent);
        EXPECT_EQ(state.canZoomIn, c.canZoomIn);
        EXPECT_EQ(state.canZoomOut, c.canZoomOut);
    }
}

TEST(CropResolutionBadgeTest, DropsFractions) {
    EXPECT_EQ(CropResolutionBadge::text({640.9, 480.2}), "640 \u00D7 480 px");
    EXPECT_EQ(CropResolutionBadge::text({1e300, std::nan("")}), "9223372036854775807 \u00D7 0 px");
}

TEST(TextStyleLogicTest, TypedSizesAndAlignmentChips) {
    struct Case {
        const char* typed;
        std::optional<std::int64_t> size;
    } const kSizes[] = {{" 30 ", 30}, {"7", 9}, {"24.5", 25}, {"23.5", 24}, {"\n48\t", 48},
                        {"abc", std::nullopt}, {"", std::nullopt}, {"12pt", std::nullopt},
                        {"1e400", std::nullopt}, {"inf", std::nullopt}, {"nan", std::nullopt},
                        {"1e30", std::numeric_limits<std::int64_t>::max()}};
    for (const Case& c : kSizes) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(typedFontSize(c.typed), c.size);
    }
    EXPECT_EQ(selectedAlignmentSegment(std::nullopt, TextAlignment::natural), TextAlignmentSegment::left);
    EXPECT_EQ(selectedAlignmentSegment(std::nullopt, TextAlignment::justified), TextAlignmentSegment::justified);
    EXPECT_EQ(selectedAlignmentSegment(TextAlign::end, TextAlignment::justified), TextAlignmentSegment::right);
    EXPECT_EQ(selectedAlignmentSegment(TextAlign::start, TextAlignment::justified), TextAlignmentSegment::left);
    EXPECT_EQ(textAlignment(TextAlignmentSegment::justified), TextAlignment::justified);
    EXPECT_EQ(static_cast<int>(textAlignment(TextAlignmentSegment::right)), 1);
}

class InspectorControlsViewTest : public EditorModelTest {
protected:
    void SetUp() override {
        testing_support::ensureApplication();
        EditorModelTest::SetUp();
    }
};

TEST_F(InspectorControlsViewTest, ZoomControlFollowsTheModelAndZoomsThroughIt) {
    AnnotationZoomControl control(*m_model);
    control.show();
    EXPECT_EQ(control.menuButton()->text(), "100%");
    EXPECT_FALSE(control.zoomInButton()->isEnabled());
    EXPECT_FALSE(control.zoomOutButton()->isEnabled());
    EXPECT_FALSE(control.menu()->actions().at(0)->isEnabled());
    EXPECT_TRUE(control.menu()->actions().at(3)->isEnabled()) << "Fit Canvas";
    EXPECT_DOUBLE_EQ(control.surfaceRect().height(), 32);

    m_model->setCanvasViewport(viewportAt(2, 0.5));
    EXPECT_EQ(control.menuButton()->text(), "100%");
    control.zoomInButton()->click();
    EXPECT_DOUBLE_EQ(m_model->canvasViewport().scale, 0.625);
    EXPECT_EQ(control.menuButton()->text(), "125%");
    // A new percentage counts up from the one before.
    foundation::FakeClock clock;
    ui::useMotionClock(&clock);
    {
        AnnotationZoomControl counting(*m_model);
        counting.show();
        counting.menu()->actions().at(7)->trigger();  // "200%"
        EXPECT_EQ(counting.menuButton()->text(), "200%");
        EXPECT_EQ(counting.shownPercentText(), "125%") << "it starts from where it was";
        auto* count = counting.menuButton()->findChild<ui::MotionAnimation*>();
        ASSERT_NE(count, nullptr);
        clock.advance(0.05);
        count->tick();
        const int midway = counting.shownPercentText().chopped(1).toInt();
        EXPECT_GT(midway, 125);
        EXPECT_LT(midway, 200);
        for (int i = 0; i < 100 && count->isMoving(); ++i) {
            clock.advance(0.01);
            count->tick();
        }
        EXPECT_EQ(counting.shownPercentText(), "200%");
    }
    ui::useMotionClock(nullptr);
    EXPECT_EQ(control.menuButton()->text(), "200%");
    EXPECT_EQ(control.zoomOutButton()->toolTip(), "Zoom Out  Ctrl+\u2212");
}

TEST_F(InspectorControlsViewTest, TextCardSetsNewTextStyleAndClampsTypedSizes) {
    AnnotationTextStyleControls controls(*m_model, ui::InspectorContext{});
    controls.show();
    EXPECT_EQ(controls.sizeField()->text(), "48");
    EXPECT_EQ(controls.styleTrack()->selected(), (std::vector<bool>{true, false, false}));
    EXPECT_EQ(controls.alignTrack()->selected(), (std::vector<bool>{true, false, false, false}));
    EXPECT_TRUE(controls.fontButton()->menu()->actions().at(0)->isChecked());
    EXPECT_EQ(controls.fontButton()->text(), "Pro");
    QStringList families;
    for (QAction* item : controls.fontButton()->menu()->actions())
        if (item->isVisible()) families << item->text();
    EXPECT_EQ(families, (QStringList{"Pro", "Compact", "Rounded"}));

    struct Step {
        const char* typed;
        const char* shown;
        double model;
    } const kSteps[] = {{" 30 ", "30", 30}, {"7", "9", 9}, {"24.5", "25", 25}, {"words", "25", 25}};
    for (const Step& s : kSteps) {
        SCOPED_TRACE(s.typed);
        controls.sizeField()->setText(QString::fromUtf8(s.typed));
        controls.commitFontSizeText();
        EXPECT_EQ(controls.sizeField()->text(), s.shown);
        EXPECT_DOUBLE_EQ(m_model->textFontSize(), s.model);
    }
    // A size typed and left in the field is taken when the card goes away.
    {
        AnnotationTextStyleControls leaving(*m_model, ui::InspectorContext{});
        leaving.sizeField()->setText("31");
    }
    EXPECT_DOUBLE_EQ(m_model->textFontSize(), 31);
    // Minus with typed text commits it first, then steps from it.
    controls.sizeField()->setText("12");
    controls.decreaseFontSize();
    EXPECT_DOUBLE_EQ(m_model->textFontSize(), 11);
    m_model->setTextFontSize(6);
    controls.decreaseFontSize();
    EXPECT_DOUBLE_EQ(m_model->textFontSize(), 9);
    EXPECT_EQ(controls.sizeField()->text(), "9");
    // The steppers' whole 26 × 24 frame takes the click, corners too.
    QAbstractButton* bigger = nullptr;
    for (auto* button : controls.findChildren<QAbstractButton*>())
        if (button->toolTip() == "Bigger") bigger = button;
    ASSERT_NE(bigger, nullptr);
    EXPECT_EQ(bigger->size(), QSize(26, 24));
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, QPointF(1, 1), bigger->mapToGlobal(QPointF(1, 1)), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(bigger, &event);
    }
    EXPECT_DOUBLE_EQ(m_model->textFontSize(), 10);

    controls.styleTrack()->chip(1)->click();
    EXPECT_TRUE(m_model->textIsItalic());
    EXPECT_EQ(controls.styleTrack()->selected(), (std::vector<bool>{true, true, false}));
    controls.alignTrack()->chip(3)->click();
    EXPECT_EQ(m_model->textAlignment(), TextAlignment::justified);
    EXPECT_EQ(controls.alignTrack()->selected(), (std::vector<bool>{false, false, false, true}));
    controls.fontButton()->menu()->actions().at(1)->trigger();
    EXPECT_EQ(m_model->textFontFamily(), AnnoFontFamily::compact);
    EXPECT_TRUE(controls.fontButton()->menu()->actions().at(1)->isChecked());
    EXPECT_EQ(controls.fontButton()->text(), "Compact");
    const AnnotationSwatch blue = AnnotationSwatch::palette()[4];
    controls.swatches()->onSelect(blue);
    EXPECT_EQ(m_model->selectedSwatch(), blue);
}

}  // namespace
}  // namespace annotation
