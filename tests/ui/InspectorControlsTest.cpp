// The inspector's small controls: the click-away monitor, typing a value and leaving it with a
// click elsewhere, the circle buttons and the shared colour panel.
#include <cmath>
#include <string>
#include <vector>

#include <QApplication>
#include <QColorDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QDialog>
#include <QStyle>
#include <QTimer>
#include <gtest/gtest.h>

#include "foundation/Clock.h"
#include "support/QtTestApplication.h"
#include "support/WidgetHover.h"
#include "ui/DesignTokens.h"
#include "ui/Motion.h"
#include "ui/widgets/AspectGlyph.h"
#include "ui/widgets/CanvasToolbar.h"
#include "ui/widgets/ClickAwayMonitor.h"
#include "ui/widgets/HoverActionBar.h"
#include "ui/widgets/LookNamePrompt.h"
#include "ui/widgets/EditorCircleButton.h"
#include "ui/widgets/InspectorFieldControls.h"
#include "ui/widgets/RichSlider.h"

namespace ui {
namespace {

// Sends a press (and its release) to `widget` at `at`, through the application as a real one.
void press(QWidget* widget, QPointF at, Qt::MouseButton button = Qt::LeftButton) {
    const QPointF global = widget->mapToGlobal(at);
    QMouseEvent down(QEvent::MouseButtonPress, at, global, button, button, {});
    QApplication::sendEvent(widget, &down);
    QMouseEvent up(QEvent::MouseButtonRelease, at, global, button, Qt::NoButton, {});
    QApplication::sendEvent(widget, &up);
}

void key(QWidget* widget, int code) {
    QKeyEvent event(QEvent::KeyPress, code, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

class InspectorControlsTest : public testing::Test {
protected:
    QApplication& m_app = testing_support::ensureApplication();
};

// A window with the watched view at (10, 10, 100, 40) and a button beside it.
struct ClickAwayWindow {
    QWidget window;
    QWidget* view = new QWidget(&window);
    QPushButton* other = new QPushButton("Other", &window);
    ClickAwayMonitor* monitor = new ClickAwayMonitor(*view);
    int calls = 0;
    int otherClicks = 0;

    ClickAwayWindow() {
        window.resize(300, 100);
        view->setGeometry(10, 10, 100, 40);
        other->setGeometry(150, 10, 80, 30);
        QObject::connect(other, &QPushButton::clicked, [this] { ++otherClicks; });
        monitor->onClickAway = [this] { ++calls; };
        window.show();
    }
};

TEST_F(InspectorControlsTest, ClickAwaySeesPressesOutsideTheViewAndLetsThemThrough) {
    ClickAwayWindow w;
    w.monitor->setActive(true);
    w.monitor->setActive(true);  // twice: still one watcher
    struct Case {
        const char* name;
        QWidget* target;
        QPointF at;
        Qt::MouseButton button;
        int calls;
    };
    const Case cases[] = {
        {"inside", w.view, {5, 5}, Qt::LeftButton, 0},
        {"the minimum edges are inside", w.view, {0, 0}, Qt::LeftButton, 0},
        {"the maximum x edge is outside", &w.window, {110, 20}, Qt::LeftButton, 1},
        {"the maximum y edge is outside", &w.window, {20, 50}, Qt::LeftButton, 1},
        {"same window, elsewhere", w.other, {5, 5}, Qt::LeftButton, 1},
        {"right button", &w.window, {200, 80}, Qt::RightButton, 1},
        {"third button ignored", &w.window, {200, 80}, Qt::MiddleButton, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        w.calls = 0;
        press(c.target, c.at, c.button);
        EXPECT_EQ(w.calls, c.calls);
    }
    EXPECT_EQ(w.otherClicks, 1) << "the press still reaches its target";

    // Another window, even at a point the view covers on screen.
    QWidget second;
    second.setGeometry(w.window.geometry());
    second.show();
    w.calls = 0;
    press(&second, {20, 20});
    EXPECT_EQ(w.calls, 1);

    // The closure is the latest one.
    int replaced = 0;
    w.monitor->onClickAway = [&replaced] { ++replaced; };
    w.calls = 0;
    press(w.other, {5, 5});
    EXPECT_EQ(w.calls, 0);
    EXPECT_EQ(replaced, 1);

    // A view taken out of its window: every press is outside.
    w.view->hide();
    press(&w.window, {20, 20});
    EXPECT_EQ(replaced, 2);

    w.monitor->setActive(false);
    press(w.other, {5, 5});
    EXPECT_EQ(replaced, 2);
}

TEST_F(InspectorControlsTest, ClickAwayStopsWhenTakenDown) {
    ClickAwayWindow w;
    w.monitor->setActive(true);
    delete w.monitor;
    press(w.other, {5, 5});
    EXPECT_EQ(w.calls, 0);
}

TEST_F(InspectorControlsTest, TypableValueCommitsOnAClickAwayOnce) {
    QWidget window;
    auto* row = new QHBoxLayout(&window);
    auto* value = new TypableValue(false, std::nullopt, &window);
    auto* other = new QPushButton("Other", &window);
    row->addWidget(value);
    row->addWidget(other);
    std::vector<std::string> commits;
    value->onCommit = [&](const std::string& text) { commits.push_back(text); };
    value->setText("45%");
    window.show();

    value->beginEditing();
    ASSERT_TRUE(value->isEditing());
    EXPECT_EQ(value->editor()->text(), "45");
    EXPECT_EQ(value->sizeHint().width(), 56) << "an open field is 56 wide";
    press(value->editor(), {3, 3});
    EXPECT_TRUE(commits.empty()) << "a press inside the field keeps typing";
    value->editor()->setText("30");
    press(other, {3, 3});
    EXPECT_EQ(commits, std::vector<std::string>{"30"});
    EXPECT_FALSE(value->isEditing());

    // Return, then a click away: one commit. Escape, then a click away: none.
    value->beginEditing();
    key(value->editor(), Qt::Key_Return);
    press(other, {3, 3});
    EXPECT_EQ(commits.size(), 2u);
    value->beginEditing();
    key(value->editor(), Qt::Key_Escape);
    press(other, {3, 3});
    EXPECT_EQ(commits.size(), 2u);
}

// A value changed from elsewhere while its field is open (an undo) shows in the field while
// nothing was typed, so Return commits that value rather than the one the field opened with;
// typing of the user's own stays.
TEST_F(InspectorControlsTest, AnOpenFieldFollowsAChangeFromElsewhereUntilTypedIn) {
    QWidget window;
    auto* value = new TypableValue(false, std::nullopt, &window);
    std::vector<std::string> commits;
    value->onCommit = [&](const std::string& text) { commits.push_back(text); };
    value->setText("14%");
    window.show();

    value->beginEditing();
    value->setText("10%");
    EXPECT_EQ(value->editor()->text(), "10");
    key(value->editor(), Qt::Key_Return);
    EXPECT_EQ(commits, std::vector<std::string>{"10"});

    value->beginEditing();
    value->editor()->setText("25");
    value->setText("14%");
    EXPECT_EQ(value->editor()->text(), "25") << "the user's typing was replaced";
    key(value->editor(), Qt::Key_Return);
    EXPECT_EQ(commits, (std::vector<std::string>{"10", "25"}));
}

TEST_F(InspectorControlsTest, CircleButtonsTintOnlyWhileEnabled) {
    EditorCircleButton icon("xmark", "Clear", EditorCircleButton::inspectorIconStyle());
    EXPECT_EQ(icon.size(), QSize(24, 24));
    EXPECT_EQ(icon.toolTip(), "Clear");
    EXPECT_EQ(icon.accessibleName(), "Clear");
    EXPECT_DOUBLE_EQ(icon.tintOpacity(), 0);
    icon.setDown(true);
    EXPECT_DOUBLE_EQ(icon.tintOpacity(), 0.12) << "pressed without hover";
    icon.setDown(false);
    testing_support::hoverWidget(&icon);
    EXPECT_DOUBLE_EQ(icon.tintOpacity(), 0.08);
    icon.setEnabled(false);
    EXPECT_DOUBLE_EQ(icon.tintOpacity(), 0);
    EXPECT_EQ(icon.inkColor(), tokens::textSecondary.resolve(&icon));

    EditorCircleButton step("plus", "Zoom In", EditorCircleButton::zoomStepStyle());
    EXPECT_EQ(step.size(), QSize(26, 26));
    step.setEnabled(false);
    EXPECT_NEAR(step.inkColor().alphaF(), 0.3, 0.01);
    int clicks = 0;
    QObject::connect(&icon, &QAbstractButton::clicked, [&clicks] { ++clicks; });
    icon.setEnabled(true);
    icon.show();
    press(&icon, {1, 1});  // the corner lies outside the circle
    press(&icon, {12, 12});
    EXPECT_EQ(clicks, 1);
}

// A zoom step's hover tint eases in and out over 0.12 s; pressing adds no tint of its own.
TEST_F(InspectorControlsTest, ZoomStepHoverEasesAndPressAddsNothing) {
    foundation::FakeClock clock;
    useMotionClock(&clock);
    {
        EditorCircleButton step("plus", "Zoom In", EditorCircleButton::zoomStepStyle());
        step.show();
        testing_support::hoverWidget(&step);
        EXPECT_DOUBLE_EQ(step.tintOpacity(), 0) << "the tint starts from nothing";
        const auto frame = [&](double seconds) {
            clock.advance(seconds);
            step.hoverMotion()->tick();
        };
        frame(0.06);
        EXPECT_GT(step.tintOpacity(), 0);
        EXPECT_LT(step.tintOpacity(), 0.08);
        frame(0.07);
        EXPECT_DOUBLE_EQ(step.tintOpacity(), 0.08);
        step.setDown(true);
        EXPECT_DOUBLE_EQ(step.tintOpacity(), 0.08);
        step.setDown(false);
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(&step, &leave);
        EXPECT_DOUBLE_EQ(step.tintOpacity(), 0.08);
        frame(0.13);
        EXPECT_DOUBLE_EQ(step.tintOpacity(), 0);
        step.setDown(true);
        EXPECT_DOUBLE_EQ(step.tintOpacity(), 0) << "pressed away from the pointer: no tint";
    }
    useMotionClock(nullptr);
}

TEST_F(InspectorControlsTest, ColourPanelAnswersTheLastPresenterWithoutOpacity) {
    auto& bridge = AnnotationColorPanelBridge::shared();
    QObject backdrop, annotate;
    std::vector<QColor> backdropColours, annotateColours;
    bridge.present(Qt::red, &backdrop, [&](const QColor& c) { backdropColours.push_back(c); });
    ASSERT_NE(bridge.panel(), nullptr);
    EXPECT_FALSE(bridge.panel()->testOption(QColorDialog::ShowAlphaChannel));
    EXPECT_EQ(bridge.panel()->currentColor(), QColor(Qt::red));
    bridge.panel()->setCurrentColor(Qt::green);
    bridge.present(Qt::blue, &annotate, [&](const QColor& c) { annotateColours.push_back(c); });
    bridge.panel()->setCurrentColor(Qt::yellow);
    EXPECT_EQ(backdropColours, std::vector<QColor>{QColor(Qt::green)});
    EXPECT_EQ(annotateColours, std::vector<QColor>{QColor(Qt::yellow)}) << "the starting blue is no pick";

    // A presenter that is gone receives nothing.
    {
        QObject shortLived;
        bridge.present(Qt::white, &shortLived, [&](const QColor& c) { annotateColours.push_back(c); });
    }
    bridge.panel()->setCurrentColor(Qt::black);
    EXPECT_EQ(annotateColours.size(), 1u);
    bridge.panel()->hide();
}

TEST_F(InspectorControlsTest, ToolbarIsFortyHighAroundItsButtons) {
    CanvasToolbar bar;
    auto* button = new CanvasToolbarButton("Crop", "crop");
    bar.addItem(button);
    bar.show();
    EXPECT_DOUBLE_EQ(bar.capsuleRect().height(), 40);
    EXPECT_DOUBLE_EQ(bar.capsuleRect().width(), button->width() + 10);
    EXPECT_EQ(button->height(), 30);
    const int title = QFontMetrics(interfaceFont(13, QFont::Medium)).horizontalAdvance("Crop");
    EXPECT_EQ(button->width(), 22 + 12 + 6 + title);

    EXPECT_EQ(button->fillColor().alpha(), 0);
    testing_support::hoverWidget(button);
    EXPECT_TRUE(testing_support::processEventsUntil([&] { return std::abs(button->fillColor().alphaF() - 0.07) < 0.01; }))
        << "the hover fill fades in";
    button->setActive(true);
    EXPECT_EQ(button->fillColor().rgb(), tokens::accent.resolve(button).rgb()) << "active wins over hover";
    EXPECT_NEAR(button->fillColor().alphaF(), 0.14, 0.01);

    EXPECT_EQ(hoverTipText("Crop", std::nullopt), "Crop");
    EXPECT_EQ(hoverTipText("Crop", "C"), "Crop  (C)");
    EXPECT_EQ(hoverTipText("Crop", ""), "Crop  ()");
    EditorTipStyle style;
    EXPECT_EQ(style.styleHint(QStyle::SH_ToolTip_WakeUpDelay, nullptr, nullptr, nullptr), 350);
}

TEST_F(InspectorControlsTest, HoverBarButtonsAndGlyphs) {
    HoverActionButton icon(std::nullopt, "ellipsis", false, "More");
    EXPECT_EQ(icon.size(), QSize(28, 26));
    EXPECT_EQ(icon.accessibleName(), "More");
    EXPECT_DOUBLE_EQ(icon.fillOpacity(), 0);
    HoverActionButton primary(std::string("Edit"), "pencil", true, "Open in the editor");
    EXPECT_EQ(primary.accessibleName(), "Edit");
    EXPECT_DOUBLE_EQ(primary.fillOpacity(), 0.94);
    EXPECT_GT(primary.width(), 28);
    EXPECT_EQ(primary.height(), 26);

    struct Glyph {
        std::optional<double> ratio;
        QSizeF size;
    } const kGlyphs[] = {{16.0 / 9.0, {14, 7.875}}, {9.0 / 16.0, {7.875, 14}}, {std::nullopt, {14, 10}}, {1.0, {14, 14}}};
    for (const Glyph& g : kGlyphs) EXPECT_EQ(aspectGlyphInnerSize(g.ratio), g.size);

    EXPECT_EQ(lookNameFromTyped("  My look \n"), "My look");
    EXPECT_EQ(lookNameFromTyped(" \t\n "), std::nullopt);
    EXPECT_EQ(lookNameFromTyped(""), std::nullopt);
}

TEST_F(InspectorControlsTest, LookNamePromptSavesTheTrimmedName) {
    LookNamePrompt prompt = makeLookNamePrompt(nullptr);
    EXPECT_EQ(prompt.field->placeholderText(), "My look");
    EXPECT_EQ(prompt.field->size(), QSize(240, 24));
    EXPECT_TRUE(prompt.save->isDefault());
    prompt.field->setText("  Night  ");
    QObject::connect(prompt.dialog, &QDialog::finished, [](int) {});
    QTimer::singleShot(0, prompt.save, &QPushButton::click);
    EXPECT_EQ(prompt.dialog->exec(), QDialog::Accepted);
    EXPECT_EQ(lookNameFromTyped(prompt.field->text().toStdString()), "Night");
    delete prompt.dialog;
}

}  // namespace
}  // namespace ui
