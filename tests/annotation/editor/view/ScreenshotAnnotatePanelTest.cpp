// The Annotate tab over a real editor model: the tool grid, the style panel with its rows, the
// step controls and the two colour pickers.
#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <gtest/gtest.h>

#include "annotation/editor/EditorModelFixture.h"
#include "annotation/editor/view/AnnotationStylePanel.h"
#include "annotation/editor/view/CardRowTitle.h"
#include "annotation/editor/view/MarkerSwatchRow.h"
#include "annotation/editor/view/ScreenshotAnnotatePanel.h"
#include "annotation/editor/view/StepControls.h"
#include "annotation/editor/view/StyleSwatchGrid.h"
#include "annotation/engine/ShapeFixtures.h"
#include "support/AppearanceSwitch.h"
#include "support/NarrowestGap.h"
#include "support/QtTestApplication.h"
#include "support/WidgetHover.h"
#include "ui/widgets/EditorChrome.h"
#include "ui/widgets/EditorControls.h"
#include "ui/widgets/InspectorViews.h"
#include "ui/widgets/RichSlider.h"

namespace annotation {
namespace {

using Content = StylePanelLayout::Content;

class AnnotatePanelTest : public EditorModelTest {
protected:
    void SetUp() override {
        testing_support::ensureApplication();
        EditorModelTest::SetUp();
        m_model->load(capture(900, 600));
    }

    // Puts `shapes` in the picture and selects them all, as a drag over them does.
    void selectAll(std::vector<AnnoShape> shapes) {
        m_model->engine().replaceDocument(std::move(shapes), {});
        m_model->engine().selectAll();
    }

    std::function<void()> countingAction() {
        return [this] { ++m_actions; };
    }

    int m_actions = 0;
};

AnnoShape filledRectangle(const std::string& id) {
    AnnoShape shape = rectangleAt(id, 10, 10, 50, 40);
    std::get<GeoProps>(shape.kind).fill = AnnoFillStyle::solid;
    return shape;
}

AnnoShape badge(const std::string& id, std::int64_t value) {
    return shapeAt(id, 100 + 40 * static_cast<double>(value), 100, NumberedProps{.value = value, .diameter = 30});
}

TEST_F(AnnotatePanelTest, TheStylePanelShowsOnlyWhatApplies) {
    struct Rows {
        bool color, marker, sizes, shape, heads, corners, line, zoom, steps, strength;
        bool operator==(const Rows&) const = default;
    };
    const auto rowsOf = [](const StylePanelLayout& l) {
        return Rows{l.color, l.markerColor, l.sizes, l.shape, l.heads, l.corners, l.line, l.zoom, l.steps, l.strength};
    };
    struct Case {
        const char* name;
        std::function<void()> arrange;
        const char* title;
        std::optional<std::string> accessory;
        Content content;
        Rows rows;
    } const kCases[] = {
        {"select tool, nothing selected", [&] { m_model->selectTool(AnnotationTool::select); }, "Style",
         std::nullopt, Content::note, {}},
        {"spotlight tool", [&] { m_model->selectTool(AnnotationTool::highlight); }, "Spotlight", std::nullopt,
         Content::note, {}},
        {"filled rectangle selected", [&] { selectAll({filledRectangle("f")}); }, "Filled rectangle", std::nullopt,
         Content::options, {.color = true, .corners = true}},
        {"outlined rectangle selected", [&] { selectAll({rectangleAt("r", 0, 0, 40, 30)}); }, "Rectangle",
         std::nullopt, Content::options, {.color = true, .sizes = true, .corners = true, .line = true}},
        // Titled by the mark that comes first in the document.
        {"rectangle and badge", [&] { selectAll({rectangleAt("r", 0, 0, 40, 30), badge("b", 1)}); }, "Rectangle",
         "2 selected", Content::options,
         {.color = true, .sizes = true, .corners = true, .line = true, .steps = true}},
        {"two texts", [&] { selectAll({shapeAt("a", 0, 0, TextProps{.text = "a"}), shapeAt("b", 0, 90, TextProps{.text = "b"})}); },
         "Text", "2 selected", Content::options, {.color = true}},
        {"one text", [&] { selectAll({shapeAt("a", 0, 0, TextProps{.text = "a"})}); }, "Text", std::nullopt,
         Content::text, {}},
        {"a line: an arrow without heads", [&] { selectAll({arrowAt("l", {0, 0}, {50, 50}, ArrowProps{.arrowheadEnd = Arrowhead::none})}); },
         "Line", std::nullopt, Content::options, {.color = true, .sizes = true, .shape = true, .line = true}},
        {"arrow tool", [&] { m_model->selectTool(AnnotationTool::arrow); }, "Arrow", std::nullopt, Content::options,
         {.color = true, .sizes = true, .shape = true, .heads = true, .line = true}},
        {"marker tool", [&] { m_model->selectTool(AnnotationTool::marker); }, "Marker", std::nullopt, Content::options,
         {.marker = true, .sizes = true}},
        {"magnifier tool", [&] { m_model->selectTool(AnnotationTool::magnifier); }, "Magnifier", std::nullopt,
         Content::options, {.zoom = true}},
        {"blur tool", [&] { m_model->selectTool(AnnotationTool::blur); }, "Blur", std::nullopt, Content::options,
         {.strength = true}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        m_model->engine().replaceDocument({}, {});
        m_model->selectTool(AnnotationTool::rectangle);
        c.arrange();
        AnnotationStylePanel panel(*m_model, {}, ui::InspectorContext{});
        const StylePanelLayout& layout = panel.layout();
        EXPECT_EQ(layout.title, c.title);
        EXPECT_EQ(layout.accessory, c.accessory);
        EXPECT_EQ(layout.content, c.content);
        EXPECT_EQ(rowsOf(layout), c.rows);
        // The widgets are the layout's.
        EXPECT_EQ(panel.swatches() != nullptr, c.rows.color);
        EXPECT_EQ(panel.sizeChips() != nullptr, c.rows.sizes);
        EXPECT_EQ(panel.headsRow() != nullptr, c.rows.heads);
        EXPECT_EQ(panel.textControls() != nullptr, c.content == Content::text);
        if (c.content == Content::note) {
            ASSERT_NE(panel.note(), nullptr);
            EXPECT_EQ(panel.note()->text(), "Pick a tool above, or click a shape, to choose its color and size.");
        }
        if (c.accessory) { EXPECT_EQ(panel.accessoryLabel()->text().toStdString(), *c.accessory); }
    }
}

TEST_F(AnnotatePanelTest, ChoicesTellTheOwnerFirstAndReachTheModel) {
    m_model->selectTool(AnnotationTool::arrow);
    int actionsSeenByModel = -1;
    AnnotationStylePanel panel(*m_model, [this, &actionsSeenByModel] {
        ++m_actions;
        actionsSeenByModel = static_cast<int>(m_model->lineDash());
    }, ui::InspectorContext{});
    panel.show();

    panel.lineRow()->chips()->onSelect(1);
    EXPECT_EQ(m_model->lineDash(), DashStyle::dashed);
    EXPECT_EQ(actionsSeenByModel, static_cast<int>(DashStyle::solid)) << "the owner is told before the change";
    EXPECT_EQ(panel.lineRow()->chips()->selected(), 1);

    panel.headsRow()->chips()->onSelect(1);
    EXPECT_TRUE(m_model->arrowHasTwoHeads());
    panel.sizeChips()->onSelect(4);
    EXPECT_DOUBLE_EQ(m_model->strokeWidth(), 12);
    EXPECT_EQ(panel.sizeChips()->selected(), 4);
    m_model->setStrokeWidth(5);
    EXPECT_EQ(panel.sizeChips()->selected(), -1) << "5 is none of the chips";
    panel.swatches()->onSelect(AnnotationSwatch::palette()[6]);
    EXPECT_EQ(m_model->selectedSwatch(), AnnotationSwatch::palette()[6]);
    EXPECT_EQ(m_actions, 4);

    std::vector<std::string> zooms;
    for (double zoom : kMagnifierZooms) zooms.push_back(magnifierZoomTitle(zoom));
    EXPECT_EQ(zooms, (std::vector<std::string>{"1.5\u00D7", "2\u00D7", "3\u00D7", "4\u00D7"}));
}

TEST_F(AnnotatePanelTest, StrengthResetGoesThroughTheModel) {
    m_model->selectTool(AnnotationTool::pixelate);
    m_model->setRedactionDensity(0.9);
    AnnotationStylePanel panel(*m_model, countingAction(), ui::InspectorContext{});
    ASSERT_NE(panel.strengthSlider(), nullptr);
    EXPECT_DOUBLE_EQ(panel.strengthSlider()->value(), 0.9);
    panel.strengthSlider()->reset();
    EXPECT_DOUBLE_EQ(m_model->redactionDensity(), 0.55);
    EXPECT_EQ(m_model->engine().currentStyle().currentRedactionDensity, 0.55);
    EXPECT_EQ(m_actions, 1);
}

TEST_F(AnnotatePanelTest, StepControlsCountOnAndRenumber) {
    m_model->selectTool(AnnotationTool::numberedCircle);
    AnnotationStylePanel panel(*m_model, countingAction(), ui::InspectorContext{});
    panel.show();
    StepControls* steps = panel.stepControls();
    ASSERT_NE(steps, nullptr);
    EXPECT_EQ(steps->numberTitle()->text(), "Next number");
    EXPECT_EQ(steps->preview()->number(), 1);
    EXPECT_FALSE(steps->minusButton()->isEnabled());
    EXPECT_FALSE(steps->resetButton()->isVisibleTo(steps));

    steps->plusButton()->click();
    EXPECT_EQ(steps->preview()->number(), 2);
    EXPECT_TRUE(steps->minusButton()->isEnabled());
    EXPECT_TRUE(steps->resetButton()->isVisibleTo(steps));
    steps->resetButton()->click();
    EXPECT_EQ(steps->preview()->number(), 1);
    EXPECT_FALSE(steps->resetButton()->isVisibleTo(steps));

    m_model->engine().setNumberedStartValue(999);
    steps->plusButton()->click();
    EXPECT_EQ(steps->preview()->number(), 999) << "the count stops at 999";
    EXPECT_EQ(m_actions, 3);

    // In order: nothing to renumber; one of them off: "Renumber 1–3".
    m_model->engine().replaceDocument({badge("a", 1), badge("b", 2), badge("c", 3)}, {});
    EXPECT_EQ(panel.renumberBlock(), nullptr);
    m_model->engine().replaceDocument({badge("a", 1), badge("b", 2), badge("c", 7)}, {});
    ASSERT_NE(panel.renumberBlock(), nullptr);
    EXPECT_EQ(panel.renumberBlock()->button()->text(), QString::fromUtf8("Renumber 1\u20133"));
    panel.renumberBlock()->button()->click();
    QApplication::processEvents();  // the old block goes after its click
    EXPECT_TRUE(m_model->stepsAreInOrder());
    EXPECT_EQ(panel.renumberBlock(), nullptr);

    // One badge selected: its own number, no Reset, and the stepper changes it.
    selectAll({badge("only", 4)});
    steps = panel.stepControls();
    ASSERT_NE(steps, nullptr);
    EXPECT_EQ(steps->numberTitle()->text(), "Number");
    EXPECT_EQ(steps->preview()->number(), 4);
    steps->minusButton()->click();
    EXPECT_EQ(m_model->engine().document().shapes().front().as<NumberedProps>()->value, 3);
}

TEST_F(AnnotatePanelTest, NextNumberKeepsItsGapBeforeThePreview) {
    m_model->selectTool(AnnotationTool::numberedCircle);
    AnnotationStylePanel panel(*m_model, {}, ui::InspectorContext{});
    panel.show();
    StepControls* steps = panel.stepControls();
    ASSERT_NE(steps, nullptr);
    EXPECT_GE(testing_support::narrowestGap(steps->numberTitle()->parentWidget()->layout(), steps->numberTitle(),
                                            steps->preview()),
              10 + 8 + 10);
}

// The stepper's capsule and its rule take the colours of a live switch of appearance.
TEST_F(AnnotatePanelTest, TheStepperFollowsALiveSwitchOfAppearance) {
    testing_support::AppearanceSwitchScope appearance;
    StepControls switched(*m_model, {}, ui::InspectorContext{});
    switched.show();
    appearance(ui::Appearance::dark);
    StepControls fresh(*m_model, {}, ui::InspectorContext{});
    fresh.show();
    QApplication::processEvents();
    const auto capsule = [](StepControls& steps) { return steps.minusButton()->parentWidget()->grab().toImage(); };
    EXPECT_EQ(testing_support::differingShare(capsule(switched), capsule(fresh)), 0.0);
}

// Six columns share the card's width, each cell centred in its column; the custom cell's
// wheel turns clockwise from the right, so just below its centre lies yellow-green.
TEST_F(AnnotatePanelTest, TheColourGridSpreadsOverTheCard) {
    m_model->selectTool(AnnotationTool::rectangle);
    AnnotationStylePanel panel(*m_model, {}, ui::InspectorContext{});
    panel.resize(320, 700);
    panel.show();
    QApplication::processEvents();
    StyleSwatchGrid* grid = panel.swatches();
    ASSERT_NE(grid, nullptr);
    EXPECT_GT(grid->width(), grid->sizeHint().width()) << "the grid takes the card's width";
    const double column = (grid->width() - 5 * 4) / 6.0;
    for (const int index : {0, 3, 5, 6, 10}) {
        const QRect cell = grid->dotRect(index);
        EXPECT_NEAR(cell.left() + cell.width() / 2.0, (index % 6) * (column + 4) + column / 2, 0.5) << index;
    }

    QImage shown(grid->size(), QImage::Format_ARGB32_Premultiplied);
    shown.fill(Qt::white);
    grid->render(&shown);
    const QColor below = shown.pixelColor(grid->dotRect(10).center() + QPoint(0, 6));
    EXPECT_GT(below.green(), below.blue());
    EXPECT_GT(below.red(), below.blue());
}

TEST(StepPreviewTest, DigitsReadOnTheirSwatch) {
    const auto palette = AnnotationSwatch::palette();
    EXPECT_EQ(stepPreviewTextColor(palette[3]), QColor(Qt::black)) << "yellow";
    EXPECT_EQ(stepPreviewTextColor(palette[1]), QColor(Qt::white)) << "red";
    EXPECT_EQ(stepPreviewFontSize(99), 15);
    EXPECT_EQ(stepPreviewFontSize(100), 12);
    EXPECT_EQ(renumberTitle(5), "Renumber 1\u20135");
    EXPECT_FALSE(offersRenumber(1, false));
    EXPECT_TRUE(offersRenumber(2, false));
    EXPECT_FALSE(offersRenumber(3, true));
}

TEST(StepPreviewTest, ANewNumberRollsInOnTheSpringUnlessHidden) {
    testing_support::ensureApplication();
    StepPreview preview;
    preview.set(2, AnnotationSwatch::defaultRed());
    EXPECT_EQ(preview.rollProgress(), 1) << "hidden: no roll";
    preview.show();
    const QImage rest = preview.grab().toImage();
    preview.set(3, AnnotationSwatch::defaultRed());
    EXPECT_EQ(preview.number(), 3);
    EXPECT_EQ(preview.rollProgress(), 0);
    preview.stepMotion(0.05);
    EXPECT_GT(preview.rollProgress(), 0);
    EXPECT_LT(preview.rollProgress(), 1);
    EXPECT_NE(preview.grab().toImage(), rest) << "mid-roll the digits are on their way";
    for (int i = 0; i < 60; ++i) preview.stepMotion(1.0 / 60);
    EXPECT_EQ(preview.rollProgress(), 1);
    preview.set(2, AnnotationSwatch::defaultRed());
    for (int i = 0; i < 60; ++i) preview.stepMotion(1.0 / 60);
    EXPECT_EQ(preview.grab().toImage(), rest) << "at rest it reads like a preview that never moved";
}

TEST_F(AnnotatePanelTest, TheToolGridPicksToolsInItsOrder) {
    ScreenshotAnnotatePanel panel(*m_model, countingAction(), ui::InspectorContext{});
    panel.show();
    std::vector<std::string> captions;
    for (const ToolTileEntry& entry : toolGridOrder()) captions.push_back(entry.caption);
    EXPECT_EQ(captions, (std::vector<std::string>{"Select", "Arrow", "Line", "Pen", "Marker", "Box", "Fill", "Ellipse",
                                                  "Text", "Callout", "Number", "Spotlight", "Magnify", "Blur",
                                                  "Pixelate"}));
    ASSERT_EQ(panel.tiles().size(), 15u);
    // Five columns: the sixth tile starts the second row.
    EXPECT_EQ(panel.tiles()[5]->x(), panel.tiles()[0]->x());
    EXPECT_GT(panel.tiles()[5]->y(), panel.tiles()[0]->y());

    const auto selectedTiles = [&] {
        std::vector<AnnotationTool> tools;
        for (ToolTile* tile : panel.tiles())
            if (tile->isSelected()) tools.push_back(tile->tool());
        return tools;
    };
    EXPECT_EQ(selectedTiles(), std::vector{AnnotationTool::rectangle});
    EXPECT_TRUE(panel.tile(AnnotationTool::rectangle)->showsKeyBadge());
    panel.tile(AnnotationTool::select)->click();
    EXPECT_EQ(m_model->selectedTool(), AnnotationTool::select);
    EXPECT_EQ(selectedTiles(), std::vector{AnnotationTool::select});
    const std::int64_t picks = m_model->toolPickCount();
    panel.tile(AnnotationTool::select)->click();
    EXPECT_EQ(m_model->toolPickCount(), picks + 1) << "picking the picked tool again still counts";
    EXPECT_EQ(m_actions, 2);

    ToolTile* fill = panel.tile(AnnotationTool::filledRectangle);
    EXPECT_EQ(fill->toolTip(), "Filled rectangle  Shift+R");
    EXPECT_EQ(fill->accessibleName(), "Filled rectangle");
    EXPECT_EQ(panel.tile(AnnotationTool::highlight)->toolTip(),
              "Draw an area to keep visible; everything outside is dimmed  D");
    EXPECT_EQ(panel.tile(AnnotationTool::marker)->toolTip(),
              "Highlight text like a marker pen; hold Shift for a straight line  M");
    EXPECT_NEAR(fill->fillOpacity(), 0.045, 1e-9);
    EXPECT_NEAR(panel.tile(AnnotationTool::select)->fillOpacity(), 0.105, 1e-9);
}

// A newly picked tool's tile rings itself on a spring while the old one lets go, hover comes
// and goes on the same spring, and the key badge fades with them; with reduce motion all of
// it is there at once.
TEST_F(AnnotatePanelTest, ToolTilesSpringToTheirSelectionAndHover) {
    const bool reduceBefore = ui::editorReduceMotion();
    for (const bool reduceMotion : {false, true}) {
        SCOPED_TRACE(reduceMotion ? "reduce motion" : "full motion");
        ui::setEditorReduceMotion(reduceMotion);
        m_model->selectTool(AnnotationTool::rectangle);
        ScreenshotAnnotatePanel panel(*m_model, countingAction(), ui::InspectorContext{});
        panel.show();
        QApplication::processEvents();
        ToolTile* box = panel.tile(AnnotationTool::rectangle);
        ToolTile* arrow = panel.tile(AnnotationTool::arrow);
        EXPECT_DOUBLE_EQ(box->selection(), 1) << "the first picture starts at rest";
        const auto settle = [&] {
            for (int i = 0; i < 120; ++i)
                for (ToolTile* tile : {box, arrow}) tile->stepMotion(1.0 / 60);
            EXPECT_FALSE(box->isMoving() || arrow->isMoving());
        };

        arrow->click();
        if (reduceMotion) {
            EXPECT_DOUBLE_EQ(arrow->selection(), 1);
            EXPECT_DOUBLE_EQ(box->selection(), 0);
        } else {
            for (ToolTile* tile : {box, arrow}) tile->stepMotion(0.05);
            EXPECT_GT(arrow->selection(), 0);
            EXPECT_LT(arrow->selection(), 1);
            EXPECT_GT(box->selection(), 0) << "the old ring lets go as the new one comes";
            EXPECT_GT(arrow->keyBadgeOpacity(), 0);
            EXPECT_LT(arrow->keyBadgeOpacity(), 1);
        }
        settle();
        EXPECT_DOUBLE_EQ(arrow->selection(), 1);
        EXPECT_DOUBLE_EQ(box->selection(), 0);
        EXPECT_DOUBLE_EQ(box->keyBadgeOpacity(), 0);

        testing_support::hoverWidget(box);
        EXPECT_TRUE(box->showsKeyBadge());
        if (!reduceMotion) {
            box->stepMotion(0.05);
            EXPECT_GT(box->hover(), 0);
            EXPECT_LT(box->hover(), 1);
        }
        settle();
        EXPECT_DOUBLE_EQ(box->hover(), 1);
        EXPECT_DOUBLE_EQ(box->keyBadgeOpacity(), 1);
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(box, &leave);
        settle();
        EXPECT_DOUBLE_EQ(box->hover(), 0);
    }
    ui::setEditorReduceMotion(reduceBefore);
}

TEST(SwatchPickersTest, OnlyAnEqualSwatchIsRinged) {
    testing_support::ensureApplication();
    StyleSwatchGrid grid;
    MarkerSwatchRow marker;
    const auto palette = AnnotationSwatch::palette();
    grid.setSelected(palette[1]);
    EXPECT_EQ(grid.selectedIndex(), 1) << "red";
    grid.setSelected(AnnotationSwatch::custom(0.1, 0.2, 0.3, 1));
    EXPECT_EQ(grid.selectedIndex(), 10) << "a custom colour rings the custom dot";
    AnnotationSwatch oddYellow = palette[3];
    oddYellow.green = 0.5;
    grid.setSelected(oddYellow);
    EXPECT_EQ(grid.selectedIndex(), 10) << "the id alone does not make it the palette's yellow";
    marker.setSelected(oddYellow);
    EXPECT_EQ(marker.selectedIndex(), std::nullopt);
    marker.setSelected(AnnotationSwatch::markerPalette()[2]);
    EXPECT_EQ(marker.selectedIndex(), 2);
    // Two rows of six in the grid: blue starts the second.
    EXPECT_EQ(grid.dotRect(6).left(), grid.dotRect(0).left());
    EXPECT_GT(grid.dotRect(6).top(), grid.dotRect(0).top());

    std::vector<AnnotationSwatch> picked;
    marker.onSelect = [&](const AnnotationSwatch& swatch) { picked.push_back(swatch); };
    marker.resize(marker.sizeHint());
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(marker.cellRect(4).center()), QPointF(), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&marker, &release);
    ASSERT_EQ(picked.size(), 1u);
    EXPECT_EQ(picked.front().id, "orange");
}

// A screen reader meets every cell by its title, the ringed one selected, and picks by pressing.
TEST(SwatchPickersTest, ScreenReadersMeetEachCell) {
    testing_support::ensureApplication();
    StyleSwatchGrid grid;
    MarkerSwatchRow marker;
    std::vector<std::string> picked;
    grid.onSelect = [&](const AnnotationSwatch& swatch) { picked.push_back(swatch.id); };
    marker.onSelect = [&](const AnnotationSwatch& swatch) { picked.push_back(swatch.id); };
    const auto cells = [](QWidget* widget) {
        std::vector<std::pair<std::string, bool>> seen;
        QAccessibleInterface* element = QAccessible::queryAccessibleInterface(widget);
        for (int i = 0; element && i < element->childCount(); ++i)
            seen.emplace_back(element->child(i)->text(QAccessible::Name).toStdString(),
                              element->child(i)->state().selected);
        return seen;
    };
    const auto press = [](QWidget* widget, int index) {
        QAccessible::queryAccessibleInterface(widget)->child(index)->actionInterface()->doAction(
            QAccessibleActionInterface::pressAction());
    };

    grid.setSelected(AnnotationSwatch::palette()[1]);
    auto seen = cells(&grid);
    ASSERT_EQ(seen.size(), 11u);
    EXPECT_EQ(seen[0], (std::pair<std::string, bool>{"Black", false}));
    EXPECT_EQ(seen[1], (std::pair<std::string, bool>{"Red", true}));
    EXPECT_EQ(seen[10], (std::pair<std::string, bool>{"Any color\u2026", false}));
    grid.setSelected(AnnotationSwatch::custom(0.1, 0.2, 0.3, 1));
    seen = cells(&grid);
    EXPECT_FALSE(seen[1].second);
    EXPECT_TRUE(seen[10].second) << "a custom colour is announced on the custom cell";
    press(&grid, 6);
    EXPECT_EQ(picked, std::vector<std::string>{"blue"});

    marker.setSelected(AnnotationSwatch::markerPalette()[2]);
    seen = cells(&marker);
    ASSERT_EQ(seen.size(), 6u);
    EXPECT_EQ(seen[2], (std::pair<std::string, bool>{"Turquoise", true}));
    press(&marker, 3);
    EXPECT_EQ(picked.back(), "pink");
}

}  // namespace
}  // namespace annotation
