#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QAction>
#include <QGraphicsOpacityEffect>
#include <QLineEdit>
#include <QPainter>
#include <QTransform>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QStyleHints>
#include <QTimer>
#include <QWheelEvent>
#include <QKeyEvent>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "foundation/Clock.h"
#include "support/InkWidth.h"
#include "support/QtTestApplication.h"
#include "ui/DesignTokens.h"
#include "ui/InterfaceText.h"
#include "ui/Motion.h"
#include "ui/widgets/AppearanceFollower.h"
#include "ui/widgets/CanvasToolbar.h"
#include "ui/widgets/EditorCapsule.h"
#include "ui/widgets/IconChipTrack.h"
#include "ui/widgets/EditorChrome.h"
#include "ui/widgets/EditorControls.h"
#include "ui/widgets/EditorSidebar.h"
#include "ui/widgets/InspectorViews.h"
#include "ui/widgets/OverlayScrollBar.h"
#include "ui/widgets/RichSlider.h"

namespace ui {
namespace {

void click(QWidget* widget, QPoint at) {
    const QPointF global = widget->mapToGlobal(QPointF(at));
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), global, Qt::LeftButton, Qt::LeftButton, {});
    QApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), global, Qt::LeftButton, Qt::NoButton, {});
    QApplication::sendEvent(widget, &release);
}

void key(QWidget* widget, int code) {
    QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
}

class EditorKitViewsTest : public testing::Test {
protected:
    QApplication& m_app = testing_support::ensureApplication();
};

TEST_F(EditorKitViewsTest, SwitchIsACapsuleThatFlipsOnAClick) {
    EditorSwitch control("Shadow");
    std::vector<bool> reported;
    control.onChange = [&](bool on) { reported.push_back(on); };
    EXPECT_EQ(control.size(), QSize(34, 20));
    control.show();
    click(&control, QPoint(3, 10));
    EXPECT_TRUE(control.isOn());
    EXPECT_EQ(reported, std::vector<bool>{true});
    control.setOn(false);  // from outside: no report
    EXPECT_EQ(reported.size(), 1u);
}

// Disabled, the whole slider stands back to 0.45; its context item resets with its symbol.
TEST_F(EditorKitViewsTest, SliderDimsWhenDisabledAndItsResetHasASymbol) {
    RichSlider slider({.title = "Blur", .range = {0, 1}, .defaultValue = 0.5}, 0.2, InspectorContext{});
    ASSERT_EQ(slider.actions().size(), 1);
    EXPECT_EQ(slider.actions()[0]->text(), "Reset Blur");
    EXPECT_FALSE(slider.actions()[0]->icon().isNull());
    EXPECT_EQ(slider.graphicsEffect(), nullptr);
    slider.setEnabled(false);
    auto* dim = qobject_cast<QGraphicsOpacityEffect*>(slider.graphicsEffect());
    ASSERT_NE(dim, nullptr);
    EXPECT_DOUBLE_EQ(dim->opacity(), 0.45);
    slider.setEnabled(true);
    EXPECT_EQ(slider.graphicsEffect(), nullptr);
}

TEST_F(EditorKitViewsTest, CardSliderBracketsAClickOnceAndSetsTheValueThere) {
    InspectorContext context;
    context.inCard = true;
    RichSlider slider({.title = "Blur", .range = {0, 1}, .defaultValue = 0.5}, 0.5, context);
    std::vector<std::string> calls;
    slider.onChange = [&] { calls.push_back("change"); };
    slider.onEnded = [&] { calls.push_back("ended"); };
    slider.resize(300, 30);
    slider.show();
    ASSERT_TRUE(slider.isCardForm());
    QWidget* track = slider.track();
    const double k = slider.knobDiameter();
    click(track, QPoint(static_cast<int>(k / 2), track->height() / 2));
    EXPECT_EQ(calls, (std::vector<std::string>{"change", "ended"}));
    EXPECT_DOUBLE_EQ(slider.value(), 0);
    EXPECT_EQ(slider.readout()->text(), "0%");
}

// The panel form's system slider applies what the wheel, the keys and a click on its groove show,
// each as one edit, and a drag as one edit from press to release.
TEST_F(EditorKitViewsTest, PanelSliderAppliesEveryWayTheUserMovesIt) {
    RichSlider slider({.title = "Size", .range = {0, 2}, .defaultValue = 1}, 1, InspectorContext{});
    std::vector<double> written;
    std::vector<std::string> calls;
    slider.setValueBinding = [&](double value) {
        written.push_back(value);
        slider.setValue(value);
    };
    slider.onChange = [&] { calls.push_back("change"); };
    slider.onEnded = [&] { calls.push_back("ended"); };
    slider.resize(300, 60);
    slider.show();
    auto* system = slider.findChild<QSlider*>();
    ASSERT_NE(system, nullptr);

    key(system, Qt::Key_Right);
    ASSERT_EQ(written.size(), 1u);
    EXPECT_NEAR(written.back(), 1.02, 1e-9);
    EXPECT_EQ(calls, (std::vector<std::string>{"change", "ended"}));

    key(system, Qt::Key_PageDown);
    ASSERT_EQ(written.size(), 2u);
    EXPECT_LT(written.back(), 1.02);

    QWheelEvent wheel(QPointF(150, 40), system->mapToGlobal(QPointF(150, 40)), QPoint(), QPoint(0, 120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(system, &wheel);
    ASSERT_EQ(written.size(), 3u);
    EXPECT_DOUBLE_EQ(slider.value(), written.back());
    EXPECT_EQ(calls.size(), 6u);

    // A drag: one change, the moves, one end.
    calls.clear();
    system->setSliderDown(true);  // as the handle is pressed
    system->setValue(system->maximum() / 4);
    system->setValue(system->maximum() / 5);
    system->setSliderDown(false);
    EXPECT_EQ(calls, (std::vector<std::string>{"change", "ended"}));
    EXPECT_NEAR(slider.value(), 0.4, 1e-9);
}

TEST_F(EditorKitViewsTest, SliderResetAndTypedValues) {
    InspectorContext context;
    context.inCard = true;
    RichSlider slider({.title = "Padding", .range = {0, 1}, .defaultValue = 0.5}, 0.5, context);
    int changes = 0;
    int ends = 0;
    slider.onChange = [&] { ++changes; };
    slider.onEnded = [&] { ++ends; };
    slider.reset();  // at default: nothing at all
    EXPECT_EQ(changes + ends, 0);
    slider.commitTyped("150");
    EXPECT_DOUBLE_EQ(slider.value(), 1);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(ends, 1);
    slider.commitTyped("letters");
    EXPECT_EQ(changes, 1);
    EXPECT_DOUBLE_EQ(slider.shownValue(), 1) << "a typed value shows at once";
    slider.reset();
    EXPECT_DOUBLE_EQ(slider.value(), 0.5);
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(ends, 2);
    // The knob glides back to the default; with reduce motion it is there at once.
    EXPECT_GT(slider.shownValue(), 0.5);
    EXPECT_TRUE(testing_support::processEventsUntil([&] { return slider.shownValue() == 0.5; }));
    setEditorReduceMotion(true);
    slider.commitTyped("100");
    slider.reset();
    setEditorReduceMotion(false);
    EXPECT_DOUBLE_EQ(slider.shownValue(), 0.5);
}

// A card's read-out box is 46 wide; a text that would be cut even shrunk widens it just enough
// to read whole.
TEST_F(EditorKitViewsTest, ACardReadoutShrinksALongTextWithinItsBox) {
    InspectorContext card;
    card.inCard = true;
    RichSlider slider({.title = "Lean", .range = {-40, 40}, .valueText = [](double) { return std::string("Back 40\u00B0"); }},
                      40, card);
    slider.resize(300, 30);
    slider.show();
    QApplication::processEvents();
    EXPECT_GT(slider.readout()->width(), 46);
    EXPECT_EQ(slider.readout()->shownText(), QStringLiteral("Back 40\u00B0"));
    RichSlider percent({.title = "Zoom", .range = {0, 1}}, 1, card);
    EXPECT_EQ(percent.readout()->boxWidth(), 46) << "100% fits";
}

// A bare read-out's edit box reaches 4 past it on the left and right and 2 above and below,
// following it while it widens for editing; a boxed one keeps its box inside.
TEST_F(EditorKitViewsTest, ABareReadoutsEditBoxReachesPastIt) {
    QWidget row;
    row.resize(200, 60);
    auto* bare = new TypableValue(false, std::nullopt, &row);
    bare->setText("48%");
    bare->move(100, 20);
    auto* boxed = new TypableValue(true, 46, &row);
    boxed->move(20, 20);
    row.show();
    bare->beginEditing();
    bare->resize(bare->sizeHint());
    ASSERT_NE(bare->editOutline(), nullptr);
    EXPECT_EQ(bare->editOutline()->geometry(), bare->geometry().adjusted(-4, -2, 4, 2));
    bare->cancelEditing();
    EXPECT_EQ(bare->editOutline(), nullptr);
    boxed->beginEditing();
    EXPECT_EQ(boxed->editOutline(), nullptr);
}

TEST_F(EditorKitViewsTest, TypableValueCommitsOnceAndEscapeCommitsNothing) {
    TypableValue value(true, 46);
    std::vector<std::string> commits;
    value.onCommit = [&](const std::string& text) { commits.push_back(text); };
    value.setText("48%");
    value.show();
    value.beginEditing();
    ASSERT_TRUE(value.isEditing());
    EXPECT_EQ(value.editor()->text(), "48");
    value.editor()->setText("-3,5");
    key(value.editor(), Qt::Key_Return);
    EXPECT_EQ(commits, std::vector<std::string>{"-3,5"});
    EXPECT_FALSE(value.isEditing());
    value.beginEditing();
    key(value.editor(), Qt::Key_Escape);
    EXPECT_EQ(commits.size(), 1u);
}

TEST_F(EditorKitViewsTest, ADoubleClickResetsTheValueAndOpensNoField) {
    QStyleHints* hints = QApplication::styleHints();
    const int interval = hints->mouseDoubleClickInterval();
    hints->setMouseDoubleClickInterval(40);
    TypableValue value(true, 46);
    int resets = 0;
    value.onReset = [&] { ++resets; };
    value.setText("48%");
    value.show();

    // What the window system sends for a double click: press, release, double click, release.
    const QPointF at(10, 8);
    const QPointF global = value.mapToGlobal(at);
    click(&value, at.toPoint());
    QMouseEvent twice(QEvent::MouseButtonDblClick, at, global, Qt::LeftButton, Qt::LeftButton, {});
    QApplication::sendEvent(&value, &twice);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, {});
    QApplication::sendEvent(&value, &release);
    bool pastTheWait = false;
    QTimer::singleShot(120, [&] { pastTheWait = true; });
    ASSERT_TRUE(testing_support::processEventsUntil([&] { return pastTheWait; }));
    EXPECT_EQ(resets, 1);
    EXPECT_FALSE(value.isEditing());

    click(&value, at.toPoint());
    EXPECT_TRUE(testing_support::processEventsUntil([&] { return value.isEditing(); }))
        << "a single click still opens the field";
    hints->setMouseDoubleClickInterval(interval);
}

TEST_F(EditorKitViewsTest, PillPickersTurnCompactFromFiveOptionsAndReportPicks) {
    PillPicker four({"a", "b", "c", "d"}, 0);
    PillPicker five({"a", "b", "c", "d", "e"}, 0);
    EXPECT_FALSE(four.isCompact());
    EXPECT_TRUE(five.isCompact());
    std::vector<int> picks;
    five.onSelect = [&](int index) { picks.push_back(index); };
    five.resize(300, 26);
    five.show();
    click(&five, five.chipRect(2).center().toPoint());
    EXPECT_EQ(picks, std::vector<int>{2});
    EXPECT_EQ(five.selected(), 0);  // the owner passes the choice back

    // Equal shares while every title fits one; else a long title keeps its room.
    EXPECT_DOUBLE_EQ(five.chipRect(0).width(), five.chipRect(4).width());
    PillPicker uneven({"Wallpaper", "Gradient", "Color", "Image", "Motion"}, 0);
    uneven.resize(282, 26);
    EXPECT_GT(uneven.chipRect(0).width(), uneven.chipRect(2).width());
    EXPECT_NEAR(uneven.chipRect(4).right(), 282, 0.01);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(uneven.chipRect(i + 1).left(), uneven.chipRect(i).right() + 4, 0.01);
    uneven.resize(120, 26);  // too narrow for any: all shrink alike, still inside
    EXPECT_NEAR(uneven.chipRect(4).right(), 120, 0.01);
}

TEST_F(EditorKitViewsTest, GroupsDropARepeatedHeadingAndHandTheAccessoryUp) {
    InspectorPanelState panel;
    InspectorContext context{.groupsAsCards = true, .sectionTitle = std::string("Shot"), .panel = &panel};
    auto* first = new QLabel("first");
    auto* second = new QLabel("second");
    InspectorGroup same("Shot", context, first);
    InspectorGroup plural("Shots", context, second);
    InspectorGroup lower("shot", context);
    EXPECT_TRUE(same.repeatsSection());
    EXPECT_EQ(same.heading(), nullptr);
    EXPECT_TRUE(plural.repeatsSection());
    EXPECT_FALSE(lower.repeatsSection());
    EXPECT_NE(lower.heading(), nullptr);
    EXPECT_EQ(panel.headerAccessory(), first);  // the first one wins
    EXPECT_TRUE(lower.childContext().inGroupCard);
    EXPECT_FALSE(lower.childContext().groupsAsCards);
    delete second;

    InspectorContext plain;
    InspectorGroup outside("Shot", plain);
    EXPECT_FALSE(outside.repeatsSection());
}

TEST_F(EditorKitViewsTest, GroupsHideWhileAPageIsOpenUnlessInsideIt) {
    InspectorPanelState panel;
    InspectorContext context{.groupsAsCards = true, .sectionTitle = std::string("Look"), .panel = &panel};
    QWidget host;
    auto* outside = new InspectorGroup("Padding", context, nullptr, &host);
    auto* page = new InspectorPage("frame", "Frame", "macwindow", std::nullopt, context, &host);
    auto* inside = new InspectorGroup("Style", page->childContext(), nullptr, page);
    host.show();
    panel.setOpenPage("frame");
    EXPECT_FALSE(outside->isVisible());
    EXPECT_TRUE(inside->isVisibleTo(&host));
    panel.setOpenPage(std::nullopt);
    EXPECT_TRUE(outside->isVisible());
}

TEST_F(EditorKitViewsTest, CardsSeparateRowsWithInsetHairlines) {
    InspectorContext context;
    InspectorCard card(context);
    for (int i = 0; i < 3; ++i) card.addRow(new QLabel("row", &card));
    card.resize(280, 200);
    card.show();
    QApplication::processEvents();
    const auto lines = card.hairlines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].x(), 12);
    InspectorContext inGroup;
    inGroup.inGroupCard = true;
    InspectorCard flat(inGroup);
    flat.addRow(new QLabel("a", &flat));
    flat.addRow(new QLabel("b", &flat));
    EXPECT_TRUE(flat.hairlines().empty());
    EXPECT_TRUE(flat.childContext().inCard);
}

TEST_F(EditorKitViewsTest, MenuRowStacksWhenItsChipsDontFit) {
    InspectorMenuRow row("Position", {"Top left", "Centre", "Bottom right"}, 1);
    row.resize(600, 40);
    row.show();
    QApplication::processEvents();
    EXPECT_FALSE(row.isStacked());
    row.resize(180, 80);
    QApplication::processEvents();
    EXPECT_TRUE(row.isStacked());

    // Beside the title only while 10, a space of at least 8 and 10 more stand between them.
    const QLabel* title = row.findChild<QLabel*>();
    ASSERT_NE(title, nullptr);
    const int fits = title->sizeHint().width() + 28 + row.chips()->sizeHint().width();
    row.resize(fits, 40);
    QApplication::processEvents();
    EXPECT_FALSE(row.isStacked());
    EXPECT_GE(row.chips()->x() - (title->x() + title->width()), 28);
    row.resize(fits - 1, 80);
    QApplication::processEvents();
    EXPECT_TRUE(row.isStacked()) << "closer than 28 the chips go under the title";
}

TEST_F(EditorKitViewsTest, SidebarIs388WideWithA60WideRail) {
    std::vector<std::string> built;
    EditorSidebar sidebar({{"look", "Look", "paintpalette"}, {"tilt", "Tilt", "rotate.3d"}}, "look", false,
                          [&](const EditorSidebar::Section& section, const InspectorContext& context) {
                              built.push_back(section.id);
                              EXPECT_TRUE(context.groupsAsCards);
                              EXPECT_EQ(context.sectionTitle, section.title);
                              return new QLabel("content");
                          });
    std::vector<std::string> selected;
    sidebar.onSelect = [&](const std::string& id) { selected.push_back(id); };
    sidebar.resize(388, 600);
    sidebar.show();
    QApplication::processEvents();
    EXPECT_EQ(sidebar.width(), 388);
    EXPECT_EQ(sidebar.rail()->width(), 60);
    EXPECT_EQ(sidebar.panel()->width(), 312);  // docked trailing
    sidebar.panelState().setOpenPage("frame");
    sidebar.setSelection("tilt");
    EXPECT_EQ(sidebar.panelState().openPage(), std::nullopt);
    EXPECT_EQ(built.back(), "tilt");
    auto* title = sidebar.panel()->findChild<QLabel*>("sectionTitle");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), "Tilt");
    EXPECT_EQ(interfaceSize(title->font()), 15);
    EXPECT_EQ(title->font().weight(), QFont::DemiBold);
    // A click on the tab already selected reports it again.
    QWidget* tiltTab = sidebar.rail()->childAt(30, 6 + 56 + 10 + 20);
    ASSERT_NE(tiltTab, nullptr);
    click(tiltTab, QPoint(30, 20));
    EXPECT_EQ(selected, std::vector<std::string>{"tilt"});
    // A screen reader hears the selected tab as selected, by its title.
    QAccessibleInterface* tab = QAccessible::queryAccessibleInterface(tiltTab);
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(tab->text(QAccessible::Name), "Tilt");
    EXPECT_TRUE(tab->state().selected);
    EXPECT_FALSE(QAccessible::queryAccessibleInterface(sidebar.rail()->childAt(30, 6 + 20))->state().selected);

    // An open page shows the way back, named for the section, at 12.5; it closes the page.
    sidebar.panelState().setOpenPage("frame");
    QAbstractButton* back = nullptr;
    for (QAbstractButton* button : sidebar.panel()->findChildren<QAbstractButton*>())
        if (button->isVisible() && button->toolTip() == "Back to Tilt") back = button;
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->text(), "Tilt");
    EXPECT_DOUBLE_EQ(interfaceSize(back->font()), 12.5);
    back->click();
    EXPECT_EQ(sidebar.panelState().openPage(), std::nullopt);
}

// A panel taller than the column scrolls under a bar that lies over its trailing margin: the
// content keeps the panel's whole width, and the wheel, a drag of the handle and a click beside
// it scroll the panel.
TEST_F(EditorKitViewsTest, SidebarScrollsUnderABarOverItsMargin) {
    QWidget* content = nullptr;
    EditorSidebar sidebar({{"look", "Look", "paintpalette"}}, "look", false,
                          [&](const EditorSidebar::Section&, const InspectorContext&) {
                              content = new QWidget;
                              content->setMinimumHeight(1200);
                              return content;
                          });
    sidebar.resize(388, 500);
    sidebar.show();
    QApplication::processEvents();
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->width(), 312 - 2 * 18);
    auto* scroll = sidebar.panel()->findChild<QScrollArea*>();
    auto* bar = sidebar.panel()->findChild<OverlayScrollBar*>();
    ASSERT_NE(scroll, nullptr);
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(bar->isVisible());
    const QRect barInPanel(bar->mapTo(sidebar.panel(), QPoint(0, 0)), bar->size());
    EXPECT_GE(barInPanel.left(), 312 - 18) << "the bar lies in the panel's trailing margin";
    EXPECT_LE(barInPanel.right(), 311);

    QScrollBar* source = scroll->verticalScrollBar();
    const QPointF inside(100, 100);
    QWheelEvent wheel(inside, scroll->viewport()->mapToGlobal(inside), {}, QPoint(0, -120), Qt::NoButton, {},
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(scroll->viewport(), &wheel);
    EXPECT_GT(source->value(), 0) << "the wheel scrolls the panel";

    source->setValue(0);
    const QPointF grip = bar->handleRect().center();
    QMouseEvent press(QEvent::MouseButtonPress, grip, bar->mapToGlobal(grip), Qt::LeftButton, Qt::LeftButton, {});
    QApplication::sendEvent(bar, &press);
    const QPointF dragged = grip + QPointF(0, 60);
    QMouseEvent move(QEvent::MouseMove, dragged, bar->mapToGlobal(dragged), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(bar, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, dragged, bar->mapToGlobal(dragged), Qt::LeftButton,
                        Qt::NoButton, {});
    QApplication::sendEvent(bar, &release);
    const int afterDrag = source->value();
    EXPECT_GT(afterDrag, 60) << "the handle moves the content further than itself";
    EXPECT_NEAR(bar->handleRect().top(), 60, 1) << "and follows it";

    click(bar, QPoint(OverlayScrollBar::kWidth / 2, bar->height() - 2));
    EXPECT_EQ(source->value(), afterDrag + source->pageStep()) << "a click below the handle pages down";

    content->setMinimumHeight(100);
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_FALSE(bar->isVisible()) << "nothing to scroll, no bar";
}

TEST_F(EditorKitViewsTest, ButtonsFollowTheirRolesAndHover) {
    EditorSoftButton destructive("Delete", "trash", EditorSoftButton::Role::destructive, true);
    EXPECT_EQ(destructive.labelColor(), tokens::danger.resolve(&destructive));
    EXPECT_EQ(destructive.height(), 32);
    EditorIconButton icon("shuffle", "Shuffle");
    icon.setEnabled(false);
    EXPECT_FALSE(icon.showsHoverFill());
    ChoiceTile tile("Window", "macwindow", true);
    EXPECT_NEAR(tile.fillOpacity(), 0.045 + 0.06, 1e-9);  // selected: 0.06, never 0.04 more
    // A screen reader hears the tile as chosen while it is.
    QAccessibleInterface* chosen = QAccessible::queryAccessibleInterface(&tile);
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(chosen->text(QAccessible::Name), "Window");
    EXPECT_TRUE(chosen->state().selected);
    tile.setSelected(false);
    EXPECT_FALSE(chosen->state().selected);
}

TEST_F(EditorKitViewsTest, ShuffleLabelRunsItsAction) {
    int shuffles = 0;
    InspectorShuffleLabel label("Angle", "A new angle", [&] { ++shuffles; });
    label.resize(280, 24);
    label.show();
    QAbstractButton* button = label.button();
    EXPECT_EQ(button->height(), 22);
    EXPECT_EQ(button->toolTip(), "A new angle");
    click(button, QPoint(5, 5));
    EXPECT_EQ(shuffles, 1);
}

TEST_F(EditorKitViewsTest, ProgressRingKeepsAStub) {
    EditorProgressRing ring(13, 2);
    EXPECT_EQ(ring.width(), 15);  // half the line lies outside the 13 frame on each side
    EXPECT_DOUBLE_EQ(ring.shownFraction(), 0.03);
}

}  // namespace
}  // namespace ui

namespace ui {
namespace {

// A new selection slides the rail's disc from the old tab to the new one on its spring, or
// puts it there at once with reduce motion; a tab's hover eases in and out.
TEST(EditorSidebarMotionTest, TheSelectionDiscSlidesAndHoverEases) {
    testing_support::ensureApplication();
    const bool reduceBefore = editorReduceMotion();
    for (const bool reduceMotion : {false, true}) {
        SCOPED_TRACE(reduceMotion ? "reduce motion" : "full motion");
        setEditorReduceMotion(reduceMotion);
        EditorSidebar sidebar({{"look", "Look", "paintpalette"}, {"tilt", "Tilt", "rotate.3d"},
                               {"annotate", "Annotate", "pencil"}},
                              "look", false,
                              [](const EditorSidebar::Section&, const InspectorContext&) { return new QLabel("x"); });
        sidebar.resize(388, 600);
        sidebar.show();
        QApplication::processEvents();
        const auto settle = [&] {
            for (int i = 0; i < 120 && sidebar.isRailMoving(); ++i) sidebar.stepRailMotion(1.0 / 60);
            EXPECT_FALSE(sidebar.isRailMoving());
        };
        const auto tabCentre = [&](int index) {
            // Tabs are 56 high, 10 apart, below a 6 inset; the disc is 38 across at their top.
            return QPointF(30, 6 + index * 66 + 19);
        };
        ASSERT_TRUE(sidebar.selectionDiscCentre());
        EXPECT_EQ(*sidebar.selectionDiscCentre(), tabCentre(0));

        sidebar.setSelection("annotate");
        if (reduceMotion) {
            EXPECT_EQ(*sidebar.selectionDiscCentre(), tabCentre(2));
            EXPECT_FALSE(sidebar.isRailMoving());
        } else {
            EXPECT_EQ(*sidebar.selectionDiscCentre(), tabCentre(0)) << "it starts where it was";
            sidebar.stepRailMotion(0.05);
            const double y = sidebar.selectionDiscCentre()->y();
            EXPECT_GT(y, tabCentre(0).y());
            EXPECT_LT(y, tabCentre(2).y());
            if (const char* shots = std::getenv("KC_SHOTS"))
                sidebar.grab().save(QString(shots) + "/rail-disc-sliding.png");
        }
        settle();
        EXPECT_EQ(*sidebar.selectionDiscCentre(), tabCentre(2));

        QWidget* tab = sidebar.rail()->childAt(tabCentre(1).toPoint());
        ASSERT_NE(tab, nullptr);
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QApplication::sendEvent(tab, &enter);
        if (reduceMotion) EXPECT_DOUBLE_EQ(sidebar.tabHover(1), 1);
        else {
            sidebar.stepRailMotion(0.05);
            EXPECT_GT(sidebar.tabHover(1), 0);
            EXPECT_LT(sidebar.tabHover(1), 1);
        }
        settle();
        EXPECT_DOUBLE_EQ(sidebar.tabHover(1), 1);
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(tab, &leave);
        settle();
        EXPECT_DOUBLE_EQ(sidebar.tabHover(1), 0);
    }
    setEditorReduceMotion(reduceBefore);
}

// The ink width of a label's text as it draws itself.
int labelInkWidth(double size) {
    TokenLabel label(QStringLiteral("HHHHHHHHHH"), tokens::textPrimary);
    label.setFont(interfaceFont(size, QFont::Normal));
    label.resize(300, 30);
    const QImage image = label.grab().toImage();
    const QRgb ground = image.pixel(0, 0);
    return testing_support::inkWidth(image, [ground](QRgb pixel) { return pixel != ground; });
}

TEST_F(EditorKitViewsTest, AKitLabelDrawsAFractionalSizeAtThatSize) {
    const int at12 = labelInkWidth(12);
    const int at13 = labelInkWidth(13);
    const int at12half = labelInkWidth(12.5);
    EXPECT_GT(at12half, at12);
    EXPECT_LT(at12half, at13) << "a label of 12.5 is not drawn at 13";
}

}  // namespace
}  // namespace ui

namespace ui {
namespace {

// The kit's controls move on the motion clock: the switch's knob and track on its spring, the
// slider's knob growing while dragged, and hover fills fading in over 0.12 s; under reduce
// motion the switch and the knob change at once.
class EditorKitMotionTest : public testing::Test {
protected:
    void SetUp() override {
        testing_support::ensureApplication();
        useMotionClock(&m_clock);
    }
    void TearDown() override {
        setEditorReduceMotion(false);
        useMotionClock(nullptr);
    }
    // One frame `seconds` later for every animation of `widget`.
    void frame(QWidget& widget, double seconds) {
        m_clock.advance(seconds);
        for (auto* motion : widget.findChildren<MotionAnimation*>()) motion->tick();
    }

    foundation::FakeClock m_clock;
};

TEST_F(EditorKitMotionTest, TheSwitchMovesOnItsSpringAndJumpsUnderReduceMotion) {
    EditorSwitch control("Shadow");
    control.show();
    control.setOn(true);
    EXPECT_DOUBLE_EQ(control.knobOffset(), 2) << "it starts where it was";
    frame(control, 0.08);
    EXPECT_GT(control.knobOffset(), 2);
    EXPECT_LT(control.knobOffset(), 16);
    for (int i = 0; i < 100; ++i) frame(control, 0.01);
    EXPECT_DOUBLE_EQ(control.knobOffset(), 16);
    setEditorReduceMotion(true);
    control.setOn(false);
    EXPECT_DOUBLE_EQ(control.knobOffset(), 2);
}

TEST_F(EditorKitMotionTest, TheSliderKnobGrowsOnASpringWhileDragged) {
    InspectorContext card;
    card.inCard = true;
    RichSlider slider({.title = "Padding", .range = {0, 100}}, 0, card);
    slider.resize(280, 30);
    slider.show();
    QWidget* track = slider.track();
    ASSERT_NE(track, nullptr);
    auto* scale = track->findChild<MotionAnimation*>("knobScale");
    ASSERT_NE(scale, nullptr);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(40, track->height() / 2.0), track->mapToGlobal(QPointF(40, 5)),
                      Qt::LeftButton, Qt::LeftButton, {});
    QApplication::sendEvent(track, &press);
    EXPECT_DOUBLE_EQ(scale->value(), 1);
    frame(slider, 0.04);
    EXPECT_GT(scale->value(), 1);
    for (int i = 0; i < 60; ++i) frame(slider, 0.01);
    EXPECT_NEAR(scale->value(), 1.15, 1e-9);
    setEditorReduceMotion(true);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(40, 5), track->mapToGlobal(QPointF(40, 5)), Qt::LeftButton,
                        Qt::NoButton, {});
    QApplication::sendEvent(track, &release);
    EXPECT_DOUBLE_EQ(scale->value(), 1) << "not hovered: back to 1 at once";
}

// Chips are 28 high (46 with a picture), 4 apart; the chosen fill glides from the old chip to
// the new one on its spring, and jumps there under reduce motion.
TEST_F(EditorKitMotionTest, TheChosenChipsFillGlidesToTheNewChoice) {
    LookChips chips({"Soft", "Long", "Glow", "Crisp"}, 0, false);
    chips.show();
    EXPECT_DOUBLE_EQ(chips.chipRect(0).height(), 28);
    EXPECT_NEAR(chips.chipRect(1).left(), chips.chipRect(0).right() + 4, 0.01);
    EXPECT_EQ(chips.selectionRect(), chips.chipRect(0));
    chips.setSelected(2);
    EXPECT_EQ(chips.selectionRect(), chips.chipRect(0)) << "it starts where it was";
    frame(chips, 0.08);
    EXPECT_GT(chips.selectionRect().left(), chips.chipRect(0).left());
    EXPECT_LT(chips.selectionRect().left(), chips.chipRect(2).left());
    for (int i = 0; i < 100; ++i) frame(chips, 0.01);
    EXPECT_EQ(chips.selectionRect(), chips.chipRect(2));
    setEditorReduceMotion(true);
    chips.setSelected(3);
    EXPECT_EQ(chips.selectionRect(), chips.chipRect(3));
    chips.setSelected(-1);
    EXPECT_TRUE(chips.selectionRect().isEmpty()) << "no choice, no fill";
    chips.setGlyph([](QPainter&, int, const QRectF&, const QColor&) {});
    EXPECT_DOUBLE_EQ(chips.chipRect(0).height(), 46);
}

// A text chip's plate comes and goes on the track's spring, at once under reduce motion.
TEST_F(EditorKitMotionTest, AChipsSelectionPlateFadesOnItsSpring) {
    IconChipTrack track({{"bold", {}, {}, "Bold"}, {"italic", {}, {}, "Italic"}});
    track.show();
    auto* plate = track.chip(1)->findChild<MotionAnimation*>("selectionPlate");
    ASSERT_NE(plate, nullptr);
    track.setSelected({false, true});
    EXPECT_DOUBLE_EQ(plate->value(), 0);
    frame(track, 0.05);
    EXPECT_GT(plate->value(), 0);
    for (int i = 0; i < 100; ++i) frame(track, 0.01);
    EXPECT_DOUBLE_EQ(plate->value(), 1);
    setEditorReduceMotion(true);
    track.setSelected({false, false});
    EXPECT_DOUBLE_EQ(plate->value(), 0);
}

TEST_F(EditorKitMotionTest, HoverFillsFadeInAndOut) {
    EditorSoftButton soft("Choose Image…", "photo");
    ChoiceTile tile("Window", "macwindow", false);
    CanvasToolbarButton toolbar("Crop", "crop");
    struct Case {
        const char* name;
        QWidget* widget;
        std::function<double()> fill;
        double rest;
        double hovered;
    } const cases[] = {
        {"soft button", &soft, [&] { return soft.fillOpacity(); }, 0.06, 0.10},
        {"choice tile", &tile, [&] { return tile.fillOpacity(); }, 0.045, 0.085},
        {"toolbar button", &toolbar, [&] { return toolbar.fillColor().alphaF(); }, 0, 0.07},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.widget->show();
        QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
        QApplication::sendEvent(c.widget, &enter);
        EXPECT_NEAR(c.fill(), c.rest, 0.005) << "it starts from the rest";
        frame(*c.widget, 0.05);
        EXPECT_GT(c.fill(), c.rest + 0.005);
        EXPECT_LT(c.fill(), c.hovered - 0.005);
        frame(*c.widget, 0.08);
        EXPECT_NEAR(c.fill(), c.hovered, 0.005);
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(c.widget, &leave);
        frame(*c.widget, 0.13);
        EXPECT_NEAR(c.fill(), c.rest, 0.005);
    }
}

}  // namespace
}  // namespace ui

namespace ui {
namespace {

// Raised chrome casts a blurred shadow: below a floating capsule it fades out gradually rather
// than stopping at a hard copy of the shape.
TEST(EditorSurfaceShadowTest, TheShadowUnderACapsuleFadesGradually) {
    testing_support::ensureApplication();
    EditorCapsule capsule(3);
    forceSurfaceAppearance(&capsule, Appearance::dark);  // the stronger shadow, to measure
    capsule.resize(120, 32 + EditorCapsule::kShadowRoom + EditorCapsule::kShadowRoomBelow);
    QImage image(capsule.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    capsule.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    const QRectF surface = capsule.surfaceRect();
    const int x = static_cast<int>(surface.center().x());
    std::vector<int> below;
    for (int dy = 1; dy <= 8; ++dy) below.push_back(qGray(image.pixel(x, static_cast<int>(surface.bottom()) + dy)));
    for (std::size_t i = 1; i < below.size(); ++i)
        EXPECT_GT(below[i], below[i - 1]) << "row " << i + 1 << " below the capsule";
    EXPECT_LT(below.front(), 250) << "a shadow shows";
}

}  // namespace
}  // namespace ui

namespace ui {
namespace {

// A label that shrinks before it truncates: a little too wide, the whole line draws smaller
// inside its rect; far too wide, it draws at the smallest scale, cut short inside its rect.
TEST(FittedInterfaceTextTest, ALineShrinksToItsSmallestScaleBeforeItIsCut) {
    testing_support::ensureApplication();
    const QFont font = interfaceFont(20, QFont::Normal);
    const QString text = QStringLiteral("HHHHHHHHHH");
    const double natural = InterfaceTextMetrics(font).horizontalAdvance(text);
    const auto ink = [&](double width) {
        QImage image(480, 60, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter p(&image);
        p.setPen(Qt::black);
        drawFittedInterfaceText(p, QRectF(10, 10, width, 40), Qt::AlignLeft | Qt::AlignVCenter, text, font, 0.8);
        p.end();
        const auto dark = [](QRgb pixel) { return qGray(pixel) < 128; };
        QTransform turn;
        turn.rotate(90);
        return std::pair{testing_support::inkWidth(image, dark), testing_support::inkWidth(image.transformed(turn), dark)};
    };
    const auto [wide, tall] = ink(natural + 20);
    const auto [shrunkWide, shrunkTall] = ink(natural * 0.9);
    EXPECT_LE(shrunkWide, natural * 0.9 + 1);
    EXPECT_NEAR(shrunkWide, wide * 0.9, 2) << "every letter, smaller";
    EXPECT_LT(shrunkTall, tall);
    const auto [cutWide, cutTall] = ink(natural * 0.5);
    EXPECT_LE(cutWide, natural * 0.5 + 1);
    EXPECT_NEAR(cutTall, tall * 0.8, 1.5) << "no smaller than 80 %";
}

}  // namespace
}  // namespace ui
