// The Studio sidebar's camera section on a model over fake players, offscreen: what the layout
// tiles do to the camera, which controls each layout shows, that every control reaches the
// camera in scope (the recording's, or one clip's own), the look tiles and their "Custom"
// state, and the camera moment rows.

#include <gtest/gtest.h>

#include <QAccessible>
#include <QLabel>

#include "studio/inspector/InspectorDisclosure.h"
#include "studio/inspector/StudioCameraEdits.h"
#include "studio/inspector/StudioCameraSceneRow.h"
#include "studio/inspector/StudioCameraSection.h"
#include "studio/inspector/StudioCameraSidebarState.h"
#include "studio/inspector/StudioCameraTiles.h"
#include "foundation/Clock.h"
#include "studio/model/StudioModelHarness.h"
#include "support/QtTestApplication.h"
#include "support/WidgetHover.h"
#include "ui/Motion.h"
#include "ui/widgets/AccessibleCells.h"
#include "ui/widgets/EditorControls.h"
#include "ui/widgets/InspectorViews.h"
#include "ui/widgets/RichSlider.h"
#include "WidgetInput.h"

namespace studio::testing {
namespace {

using Slider = StudioCameraSection::Slider;
using Row = StudioCameraSection::Row;
using Corner = RecordingStudioModel::CameraCorner;

class CameraSectionTest : public StudioModelTest {
protected:
    void SetUp() override {
        StudioModelTest::SetUp();
        testing_support::ensureApplication();
    }
    void TearDown() override {
        section.reset();
        StudioModelTest::TearDown();
    }

    RecordingStudioModel& openCamera(SessionSpec spec = {.seconds = 12, .camera = true}) {
        spec.camera = true;
        RecordingStudioModel& studio = openLoaded(makeSession(spec));
        EXPECT_TRUE(studio.hasCameraVideo());
        section = std::make_unique<StudioCameraSection>(studio, state, ui::InspectorContext{});
        return studio;
    }

    void setCamera(const std::function<void(RecordingCameraBubbleSettings&)>& edit) {
        RecordingStudioStyle style = model->style();
        edit(style.camera);
        model->setStyle(style);
        advance(1);  // the next edit is an undo step of its own
    }

    const RecordingCameraBubbleSettings& camera() const { return model->style().camera; }
    bool shown(QWidget* control) const { return section->isShown(control); }

    StudioCameraSidebarState state;
    std::unique_ptr<StudioCameraSection> section;
};

TEST_F(CameraSectionTest, LayoutTilesStartFloatingLayoutsFreshAndKeepTheOneShown) {
    openCamera();
    struct Case {
        const char* name;
        std::function<void(RecordingCameraBubbleSettings&)> before;
        StudioCameraChoice pick;
        RecordingCameraLayout layout;
        double size, roundness;
        std::optional<Corner> corner;  // none: the centre stays where it was
    };
    const auto at = [](double x, double y, RecordingCameraLayout layout, double size, double roundness, bool visible = true) {
        return [=](RecordingCameraBubbleSettings& s) {
            s.center = {x, y};
            s.layout = layout;
            s.size = size;
            s.roundness = roundness;
            s.isVisible = visible;
            s.splitShare = 0.5;
        };
    };
    const Case cases[] = {
        {"a hidden camera shown wide, in the corner nearest its last centre",
         at(0.2, 0.3, RecordingCameraLayout::bubble, 0.2, 0.5, false), StudioCameraChoice::wide,
         RecordingCameraLayout::wide, 0.34, 0.12, Corner::topLeft},
        {"wide again keeps size and place, its raised roundness drops",
         at(0.4, 0.6, RecordingCameraLayout::wide, 0.2, 0.4), StudioCameraChoice::wide, RecordingCameraLayout::wide,
         0.2, 0.12, std::nullopt},
        {"portrait again: raised roundness drops to 0.2", at(0.4, 0.6, RecordingCameraLayout::portrait, 0.2, 0.4),
         StudioCameraChoice::portrait, RecordingCameraLayout::portrait, 0.2, 0.2, std::nullopt},
        {"circle from a wide tile", at(0.8, 0.7, RecordingCameraLayout::wide, 0.3, 0.12), StudioCameraChoice::circle,
         RecordingCameraLayout::bubble, 0.26, 0.5, Corner::bottomRight},
        {"portrait after beside starts from its own values", at(0.3, 0.8, RecordingCameraLayout::beside, 0.3, 0.5),
         StudioCameraChoice::portrait, RecordingCameraLayout::portrait, 0.36, 0.2, Corner::bottomLeft},
        {"pop out", at(0.7, 0.2, RecordingCameraLayout::wide, 0.3, 0.12), StudioCameraChoice::cutout,
         RecordingCameraLayout::cutout, 0.42, 0.12, Corner::topRight},
        {"beside always rounds fully, size and place kept", at(0.7, 0.2, RecordingCameraLayout::wide, 0.3, 0.12),
         StudioCameraChoice::beside, RecordingCameraLayout::beside, 0.3, 0.5, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setCamera(c.before);
        const UnitPoint before = camera().center;
        const std::size_t steps = model->editUndoManager().undoCount();
        int writes = 0;
        const QMetaObject::Connection counting =
            QObject::connect(model.get(), &RecordingStudioModel::propertyChanged, [&](StudioProperty property) {
                writes += property == StudioProperty::style;
            });
        clickWidget(section->layoutTile(c.pick));
        QObject::disconnect(counting);
        EXPECT_EQ(writes, 1) << "the settings are written once";
        EXPECT_EQ(model->editUndoManager().undoCount(), steps + 1);
        EXPECT_TRUE(camera().isVisible);
        EXPECT_EQ(camera().layout, c.layout);
        EXPECT_DOUBLE_EQ(camera().size, c.size);
        EXPECT_DOUBLE_EQ(camera().roundness, c.roundness);
        const UnitPoint expected = c.corner ? model->cameraCenter(*c.corner, camera()) : before;
        EXPECT_DOUBLE_EQ(camera().center.x, expected.x);
        EXPECT_DOUBLE_EQ(camera().center.y, expected.y);
        EXPECT_TRUE(section->layoutTile(c.pick)->isSelected());
        // A fresh start sits snugly in its corner on the canvas of the new layout.
        if (c.corner) { EXPECT_EQ(section->cornerPad()->selected(), kCameraCorners[static_cast<std::size_t>(*c.corner)]); }
    }

    // Split after beside: the share goes back to the split's own default.
    setCamera(at(0.7, 0.2, RecordingCameraLayout::beside, 0.3, 0.5));
    clickWidget(section->layoutTile(StudioCameraChoice::split));
    EXPECT_FALSE(camera().splitShare);
    EXPECT_DOUBLE_EQ(section->slider(Slider::width)->value(), 0.3);
    EXPECT_EQ(section->slider(Slider::width)->readout()->text(), "30%");
}

// A pressed tile shrinks about its centre: the edge of its picture gives way to what lies
// around it.
TEST_F(CameraSectionTest, APressedTileShrinks) {
    openCamera();
    section->resize(388, 1400);
    section->show();
    CameraTileButton* tile = section->layoutTile(StudioCameraChoice::circle);
    ASSERT_TRUE(testing_support::processEventsUntil([&] { return tile->isVisible() && tile->width() > 40; }));
    const int y = tile->width() / 3;  // within the picture, above the title
    const auto edgeIsOpen = [&] {
        const QImage image = tile->grab().toImage();
        return image.pixelColor(3, y) == image.pixelColor(1, y);
    };
    ASSERT_FALSE(edgeIsOpen()) << "the picture reaches its edge";
    const QPointF middle = QRectF(tile->rect()).center();
    sendMouse(tile, QEvent::MouseButtonPress, middle, Qt::LeftButton);
    EXPECT_TRUE(testing_support::processEventsUntil(edgeIsOpen)) << "the pressed tile kept its size";
    sendMouse(tile, QEvent::MouseButtonRelease, middle, Qt::NoButton);
    EXPECT_TRUE(testing_support::processEventsUntil([&] { return !edgeIsOpen(); }));
}

// The corner pad springs its choice over and eases its hover (both at once under reduce
// motion); the layout tiles ease their hover and spring their selection, the look tiles ease the
// hover and take a selection at once.
TEST_F(CameraSectionTest, PadAndTilesMoveBetweenTheirStates) {
    foundation::FakeClock clock;
    ui::useMotionClock(&clock);
    openCamera();
    section->resize(388, 1400);
    section->show();
    CameraLayoutTile* layout = section->layoutTile(StudioCameraChoice::circle);
    ASSERT_TRUE(testing_support::processEventsUntil([&] { return layout->isVisible(); }));
    const auto frame = [&](std::initializer_list<ui::MotionAnimation*> motions, double seconds) {
        clock.advance(seconds);
        for (ui::MotionAnimation* motion : motions) motion->tick();
    };
    const auto between = [](double value) { return value > 0 && value < 1; };

    CameraCornerPad pad;
    pad.resize(300, 92);
    pad.show();
    for (const bool reduceMotion : {false, true}) {
        SCOPED_TRACE(reduceMotion);
        ui::setEditorReduceMotion(reduceMotion);
        pad.setSelected(std::nullopt);
        for (StudioCameraCorner corner : kCameraCorners) frame({pad.chosenMotion(corner)}, 1);
        pad.setSelected(StudioCameraCorner::bottomRight);
        sendMouse(&pad, QEvent::MouseMove, {3, 3}, Qt::NoButton);
        const auto chosen = pad.chosenMotion(StudioCameraCorner::bottomRight);
        const auto hovered = pad.hoverMotion(StudioCameraCorner::topLeft);
        if (reduceMotion) {
            EXPECT_EQ(pad.chosenAmount(StudioCameraCorner::bottomRight), 1);
            EXPECT_EQ(pad.hoverAmount(StudioCameraCorner::topLeft), 1);
            continue;
        }
        EXPECT_EQ(pad.chosenAmount(StudioCameraCorner::bottomRight), 0);
        frame({chosen, hovered}, 0.05);
        EXPECT_TRUE(between(pad.chosenAmount(StudioCameraCorner::bottomRight)));
        EXPECT_TRUE(between(pad.hoverAmount(StudioCameraCorner::topLeft)));
        for (int i = 0; i < 100 && (chosen->isMoving() || hovered->isMoving()); ++i) frame({chosen, hovered}, 0.02);
        EXPECT_EQ(pad.chosenAmount(StudioCameraCorner::bottomRight), 1);
        EXPECT_EQ(pad.hoverAmount(StudioCameraCorner::topLeft), 1);
    }
    ui::setEditorReduceMotion(false);

    layout->setSelected(!layout->isSelected());
    const double target = layout->isSelected() ? 1 : 0;
    frame({layout->selectionMotion()}, 0.05);
    EXPECT_TRUE(between(layout->selectionMotion()->value())) << "the layout tile's selection springs";
    for (int i = 0; i < 100 && layout->selectionMotion()->isMoving(); ++i) frame({layout->selectionMotion()}, 0.02);
    EXPECT_EQ(layout->selectionMotion()->value(), target);
    testing_support::hoverWidget(layout, true, QPointF(5, 5));
    frame({layout->hoverMotion()}, 0.04);
    EXPECT_TRUE(between(layout->hoverMotion()->value())) << "and its hover eases";
    testing_support::hoverWidget(layout, false, QPointF(5, 5));

    CameraLookTile look(render::StudioCameraLook::warm);
    look.show();
    look.setSelected(true);
    EXPECT_EQ(look.selectionMotion()->value(), 1) << "a look tile takes its selection at once";
    section.reset();
    ui::useMotionClock(nullptr);
}

TEST_F(CameraSectionTest, EachLayoutShowsItsOwnControls) {
    openCamera();
    struct Case {
        RecordingCameraLayout layout;
        std::vector<QWidget*> shown;
    };
    const auto s = [&](Slider which) -> QWidget* { return section->slider(which); };
    const auto r = [&](Row which) { return section->row(which); };
    const std::vector<Case> cases = {
        {RecordingCameraLayout::camera, {r(Row::backgroundBlur), r(Row::mirror)}},
        {RecordingCameraLayout::split,
         {r(Row::sideAcross), r(Row::screen), s(Slider::width), s(Slider::spacing), r(Row::backgroundBlur), r(Row::mirror)}},
        {RecordingCameraLayout::beside,
         {r(Row::sideAcross), r(Row::besideTilt), s(Slider::besideSize), s(Slider::spacing), s(Slider::roundness),
          r(Row::backgroundBlur), r(Row::mirror)}},
        {RecordingCameraLayout::wide,
         {s(Slider::size), s(Slider::roundness), r(Row::shrinksDuringZoom), r(Row::backgroundBlur), r(Row::mirror)}},
        {RecordingCameraLayout::bubble,
         {s(Slider::size), s(Slider::roundness), r(Row::shrinksDuringZoom), r(Row::backgroundBlur), r(Row::mirror)}},
        {RecordingCameraLayout::cutout, {s(Slider::cutoutSize), r(Row::mirror)}},
    };
    std::vector<QWidget*> every;
    for (Slider which : {Slider::width, Slider::besideSize, Slider::spacing, Slider::size, Slider::cutoutSize,
                         Slider::roundness})
        every.push_back(s(which));
    for (Row which : {Row::sideAcross, Row::sideUpDown, Row::screen, Row::besideTilt, Row::shrinksDuringZoom,
                      Row::backgroundBlur, Row::mirror})
        every.push_back(r(which));
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.layout));
        setCamera([&](RecordingCameraBubbleSettings& cam) {
            cam.isVisible = true;
            cam.layout = c.layout;
        });
        for (QWidget* control : every) {
            const bool expected = std::ranges::find(c.shown, control) != c.shown.end();
            EXPECT_EQ(shown(control), expected) << control->metaObject()->className();
        }
        EXPECT_EQ(shown(section->positionBlock()), floatsOverScreen(c.layout));
        EXPECT_TRUE(shown(section->lookGroup()));
    }

    // Hidden: only the switch and the grid, no tile selected, no look group.
    setCamera([](RecordingCameraBubbleSettings& cam) { cam.isVisible = false; });
    EXPECT_FALSE(section->showCamera()->isOn());
    EXPECT_FALSE(shown(section->positionBlock()));
    EXPECT_FALSE(shown(section->row(Row::mirror)));
    EXPECT_FALSE(shown(section->lookGroup()));
    for (StudioCameraChoice choice : kCameraLayoutChoices) EXPECT_FALSE(section->layoutTile(choice)->isSelected());
    section->showCamera()->click();
    EXPECT_TRUE(camera().isVisible);
    EXPECT_EQ(camera().layout, RecordingCameraLayout::cutout) << "showing again brings the last layout back";
}

TEST_F(CameraSectionTest, EveryControlReachesTheCamera) {
    openCamera();
    setCamera([](RecordingCameraBubbleSettings& cam) {
        cam.layout = RecordingCameraLayout::beside;
        cam.center = {0.5, 0.5};
    });
    struct Case {
        const char* name;
        std::function<void()> act;
        std::function<bool(const RecordingCameraBubbleSettings&)> written;
    };
    const auto slide = [&](Slider which, double v) { return [=, this] { section->slider(which)->setValueBinding(v); }; };
    const auto chip = [&](Row which, int index) {
        return [=, this] { static_cast<ui::InspectorMenuRow*>(section->row(which))->chips()->onSelect(index); };
    };
    const auto toggle = [&](Row which) {
        return [=, this] { static_cast<ui::InspectorSwitch*>(section->row(which))->control()->click(); };
    };
    const Case cases[] = {
        {"Width", slide(Slider::width, 0.5), [](auto& s) { return s.splitShare == 0.5; }},
        {"Size of beside", slide(Slider::besideSize, 0.6), [](auto& s) { return s.splitShare == 0.6; }},
        {"Spacing", slide(Slider::spacing, 0.07), [](auto& s) { return s.splitSpacing == 0.07; }},
        {"Roundness", slide(Slider::roundness, 0.3), [](auto& s) { return s.roundness == 0.3; }},
        {"Size, away from a corner", slide(Slider::size, 0.2),
         [](auto& s) { return s.size == 0.2 && s.center.x == 0.5 && s.center.y == 0.5; }},
        {"Brightness", slide(Slider::brightness, -0.4), [](auto& s) { return s.grade.brightness == -0.4; }},
        {"Warmth", slide(Slider::warmth, 0.3), [](auto& s) { return s.grade.warmth == 0.3; }},
        {"Screen: Fit", chip(Row::screen, 1), [](auto& s) { return s.splitFitsScreen; }},
        {"Background blur: Strong", chip(Row::backgroundBlur, 2),
         [](auto& s) { return s.backgroundBlur == RecordingCameraBackgroundBlur::strong; }},
        {"3D", toggle(Row::besideTilt), [](auto& s) { return s.besideTilt; }},
        {"Shrink during zooms", toggle(Row::shrinksDuringZoom), [](auto& s) { return !s.shrinksDuringZoom; }},
        {"Mirror", toggle(Row::mirror), [](auto& s) { return s.mirrored; }},
        {"Show camera", [this] { section->showCamera()->click(); }, [](auto& s) { return !s.isVisible; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t steps = model->editUndoManager().undoCount();
        c.act();
        EXPECT_TRUE(c.written(camera()));
        EXPECT_EQ(model->editUndoManager().undoCount(), steps + 1);
        EXPECT_EQ(model->editUndoManager().undoActionName(), "Change Look");
        advance(1);
    }
}

TEST_F(CameraSectionTest, CornersSidesAndSizesFollowTheCanvas) {
    openCamera();
    setCamera([](RecordingCameraBubbleSettings& cam) { cam.layout = RecordingCameraLayout::wide; });
    clickWidget(section->cornerPad(), {}, QPoint(3, 3));
    const UnitPoint topLeft = model->cameraCenter(Corner::topLeft, camera());
    EXPECT_DOUBLE_EQ(camera().center.x, topLeft.x);
    EXPECT_EQ(section->cornerPad()->selected(), StudioCameraCorner::topLeft);

    // A cornered camera stays snug in its corner as it grows.
    section->slider(Slider::size)->setValueBinding(0.44);
    EXPECT_DOUBLE_EQ(camera().size, 0.44);
    EXPECT_DOUBLE_EQ(camera().center.x, model->cameraCenter(Corner::topLeft, camera()).x);
    EXPECT_EQ(section->cornerPad()->selected(), StudioCameraCorner::topLeft);

    setCamera([](RecordingCameraBubbleSettings& cam) { cam.center = {0.5, 0.5}; });
    EXPECT_FALSE(section->cornerPad()->selected());

    // The Side row on a wide canvas: left or right of the row the camera is in.
    setCamera([](RecordingCameraBubbleSettings& cam) {
        cam.layout = RecordingCameraLayout::split;
        cam.center = {0.2, 0.8};
    });
    EXPECT_EQ(cameraSide(*model, camera()), StudioCameraSide::left);
    static_cast<ui::InspectorMenuRow*>(section->row(Row::sideAcross))->chips()->onSelect(1);
    EXPECT_EQ(cameraSide(*model, camera()), StudioCameraSide::right);
    EXPECT_DOUBLE_EQ(camera().center.y, model->cameraCenter(Corner::bottomRight, camera()).y);
    EXPECT_EQ(static_cast<ui::InspectorMenuRow*>(section->row(Row::sideAcross))->chips()->selected(), 1);
}

// By Tab and arrows alone: a layout tile is reached and chosen with Return, a screen reader
// hears which one is chosen, and in the corner pad the arrows go from corner to corner (Down
// a row, Right a column) and Space puts the camera there.
TEST_F(CameraSectionTest, TilesAndTheCornerPadByTheKeyboard) {
    openCamera();
    setCamera([](RecordingCameraBubbleSettings& cam) { cam.layout = RecordingCameraLayout::wide; });
    section->resize(388, 1400);
    section->show();
    section->activateWindow();
    ASSERT_TRUE(testing_support::processEventsUntil([&] { return section->isActiveWindow(); }));
    const auto tabTo = [](const QWidget* wanted) {
        for (int i = 0; i < 80 && QApplication::focusWidget() != wanted; ++i) {
            QWidget* at = QApplication::focusWidget() ? QApplication::focusWidget() : wanted->window();
            pressKey(at, Qt::Key_Tab);
        }
        return QApplication::focusWidget() == wanted;
    };
    CameraLayoutTile* circle = section->layoutTile(StudioCameraChoice::circle);
    ASSERT_TRUE(tabTo(circle));
    pressKey(circle, Qt::Key_Return);
    EXPECT_EQ(camera().layout, RecordingCameraLayout::bubble);
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(circle)->state().selected);
    EXPECT_FALSE(QAccessible::queryAccessibleInterface(section->layoutTile(StudioCameraChoice::wide))->state().selected);

    CameraCornerPad* pad = section->cornerPad();
    ASSERT_TRUE(tabTo(pad));
    const std::optional<int> start = ui::keyboardCell(pad);
    ASSERT_TRUE(start.has_value());
    pressKey(pad, Qt::Key_Home);
    pressKey(pad, Qt::Key_Down);
    pressKey(pad, Qt::Key_Right);
    EXPECT_EQ(ui::keyboardCell(pad), 3);
    pressKey(pad, Qt::Key_Space);
    EXPECT_EQ(pad->selected(), StudioCameraCorner::bottomRight);
    EXPECT_DOUBLE_EQ(camera().center.x, model->cameraCenter(Corner::bottomRight, camera()).x);
    QAccessibleInterface* corners = QAccessible::queryAccessibleInterface(pad);
    ASSERT_EQ(corners->childCount(), 4);
    EXPECT_EQ(corners->child(3)->text(QAccessible::Name), "Bottom right");
    EXPECT_TRUE(corners->child(3)->state().selected);
    EXPECT_FALSE(corners->child(0)->state().selected);
}

TEST_F(CameraSectionTest, ATallCanvasOffersTopAndBottom) {
    openCamera({.seconds = 12, .width = 1080, .height = 1920});
    ASSERT_GT(model->canvasSize().height(), model->canvasSize().width());
    setCamera([](RecordingCameraBubbleSettings& cam) {
        cam.layout = RecordingCameraLayout::split;
        cam.center = {0.8, 0.2};
    });
    EXPECT_TRUE(shown(section->row(Row::sideUpDown)));
    EXPECT_FALSE(shown(section->row(Row::sideAcross)));
    EXPECT_EQ(cameraSideOptions(*model), (std::vector{StudioCameraSide::top, StudioCameraSide::bottom}));
    static_cast<ui::InspectorMenuRow*>(section->row(Row::sideUpDown))->chips()->onSelect(1);
    EXPECT_EQ(cameraSide(*model, camera()), StudioCameraSide::bottom);
    EXPECT_GT(camera().center.x, 0.5) << "stays on its side of the canvas";
}

TEST_F(CameraSectionTest, ReadOuts) {
    struct Case {
        double value;
        std::string roundness, spacing;
    };
    const Case cases[] = {{0.5, "Circle", "500%"}, {0.495, "Circle", "495%"}, {0.49, "98%", "490%"},
                          {0.12, "24%", "120%"}, {0.04, "8%", "40%"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(cameraRoundnessText(c.value), c.roundness);
        EXPECT_EQ(cameraSpacingText(c.value), c.spacing);
    }
}

TEST_F(CameraSectionTest, LooksAndTheCustomGrade) {
    openCamera();
    // Titles in pixels: a layout tile's a size under a look tile's.
    const auto titlePixels = [](const CameraTileButton* tile) {
        const QFont font = tile->titleFont();
        return font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * tile->logicalDpiY() / 72.0;
    };
    EXPECT_DOUBLE_EQ(titlePixels(section->layoutTile(StudioCameraChoice::split)), 10.5);
    EXPECT_DOUBLE_EQ(titlePixels(section->lookTile(render::StudioCameraLook::bright)), 11);
    clickWidget(section->lookTile(render::StudioCameraLook::bright));
    EXPECT_EQ(camera().grade, render::grade(render::StudioCameraLook::bright));
    EXPECT_TRUE(section->lookTile(render::StudioCameraLook::bright)->isSelected());
    EXPECT_TRUE(section->customLabel()->isHidden());

    advance(1);
    section->slider(Slider::contrast)->setValueBinding(0.13);
    EXPECT_FALSE(section->lookTile(render::StudioCameraLook::bright)->isSelected());
    EXPECT_FALSE(section->customLabel()->isHidden());
    section->slider(Slider::contrast)->setValueBinding(0.124);
    EXPECT_TRUE(section->lookTile(render::StudioCameraLook::bright)->isSelected());
    EXPECT_TRUE(section->customLabel()->isHidden());

    // The disclosure's state lives in the sidebar state, beyond this build of the section.
    section->adjust()->onToggle(true);
    EXPECT_TRUE(state.showsCameraAdjust());
    section = std::make_unique<StudioCameraSection>(*model, state, ui::InspectorContext{});
    EXPECT_TRUE(section->adjust()->isOpen());
}

TEST_F(CameraSectionTest, AClipWithItsOwnCameraIsTheOnlyOneChanged) {
    openCamera();
    model->splitClip(6);
    ASSERT_EQ(model->clipTimeline().segments.size(), 2u);
    const foundation::Uuid second = model->clipTimeline().segments[1].id;
    model->selectClip(second);
    model->setCustomCamera(true, second);
    ASSERT_EQ(cameraPieceID(*model), second);
    const RecordingCameraBubbleSettings base = camera();

    section->slider(Slider::roundness)->setValueBinding(0.31);
    clickWidget(section->layoutTile(StudioCameraChoice::portrait));
    EXPECT_EQ(model->style().camera, base);
    const RecordingCameraBubbleSettings own = *model->pieceLooks().at(second).camera;
    EXPECT_EQ(own.layout, RecordingCameraLayout::portrait);
    EXPECT_EQ(section->layoutTile(StudioCameraChoice::portrait)->isSelected(), true);

    // Back on the shared camera: the controls show and edit the recording's again.
    model->setCustomCamera(false, second);
    EXPECT_FALSE(cameraPieceID(*model));
    EXPECT_TRUE(section->layoutTile(currentCameraChoice(base))->isSelected());
}

TEST_F(CameraSectionTest, ASliderDragIsOneUndoStep) {
    openCamera();
    ui::RichSlider* roundness = section->slider(Slider::roundness);
    section->resize(360, 1200);
    section->show();
    ASSERT_TRUE(testing_support::processEventsUntil([&] { return roundness->track()->width() > 100; }));
    const std::size_t before = model->editUndoManager().undoCount();
    roundness->trackPressed(10);
    for (double x : {30.0, 60.0, 90.0}) {
        roundness->trackMoved(x);
        advance(0.1);
    }
    roundness->trackReleased();
    EXPECT_EQ(model->editUndoManager().undoCount(), before + 1);
    EXPECT_NE(camera().roundness, 0.12);
}

TEST_F(CameraSectionTest, MomentRowsSelectSeekChangeAndRemove) {
    openCamera();
    EXPECT_TRUE(section->momentRows().empty());
    section->addMomentButton()->click();
    ASSERT_EQ(model->cameraScenes().size(), 1u);
    ASSERT_EQ(section->momentRows().size(), 1u);
    StudioCameraSceneRow* row = section->momentRows()[0];
    EXPECT_EQ(row->timeButton()->text(), "0:00.0 - 0:04.0");
    EXPECT_TRUE(row->isSelected()) << "a new moment is selected";

    model->seek(8);
    model->selectCameraScene(std::nullopt);
    EXPECT_FALSE(row->isSelected());
    clickWidget(row->timeButton());
    EXPECT_TRUE(row->isSelected());
    EXPECT_DOUBLE_EQ(model->currentTime(), 0);

    // The look it has already: no step; another: one.
    const std::size_t steps = model->editUndoManager().undoCount();
    row->lookChips()->onSelect(0);
    EXPECT_EQ(model->editUndoManager().undoCount(), steps);
    row->lookChips()->onSelect(2);
    EXPECT_EQ(model->cameraScenes()[0].look, RecordingCameraSceneLook::small);
    EXPECT_EQ(model->editUndoManager().undoActionName(), "Change Camera Moment");
    ASSERT_EQ(section->momentRows().size(), 1u);
    EXPECT_EQ(section->momentRows()[0]->lookChips()->selected(), 2);

    clickWidget(section->momentRows()[0]->removeButton());
    EXPECT_TRUE(model->cameraScenes().empty());
    EXPECT_FALSE(model->selectedCameraSceneID());
    EXPECT_EQ(model->editUndoManager().undoActionName(), "Remove Camera Moment");
    EXPECT_TRUE(section->momentRows().empty());
}

}  // namespace
}  // namespace studio::testing
