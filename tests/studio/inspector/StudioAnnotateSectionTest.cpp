// The annotate section over a model on fakes: the kind tiles and the list by start time, the
// editor each kind gets, what every control writes and the undo step it leaves, marks that were
// cut out, and pictures of the section in the sidebar, light and dark.

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <cstdlib>

#include "WidgetInput.h"
#include "studio/inspector/StudioAnnotateEdits.h"
#include "studio/inspector/StudioAnnotateSection.h"
#include "studio/inspector/StudioAnnotationRows.h"
#include "studio/model/StudioModelHarness.h"
#include "studio/render/StudioAnnotationPresentation.h"
#include "support/QtTestApplication.h"
#include "ui/DesignTokens.h"
#include "ui/widgets/EditorControls.h"
#include "ui/widgets/EditorSidebar.h"
#include "ui/widgets/InspectorViews.h"
#include "ui/widgets/RichSlider.h"

namespace studio::testing {
namespace {

using render::StudioAnnotation;
using render::StudioAnnotationAnimation;
using render::StudioAnnotationKind;
using render::StudioImageFrame;
using C = StudioAnnotateControl;

class AnnotateSectionTest : public StudioModelTest {
protected:
    void SetUp() override {
        StudioModelTest::SetUp();
        testing_support::ensureApplication();
    }
    void TearDown() override {
        section.reset();
        StudioModelTest::TearDown();
    }

    // A loaded 10 s recording and the section over it.
    RecordingStudioModel& openStudio() {
        RecordingStudioModel& studio = openLoaded(makeSession({.seconds = 10}));
        makeSection();
        return studio;
    }
    void makeSection() {
        section = std::make_unique<StudioAnnotateSection>(
            *model, StudioAnnotateServices{focused, [this] { ++imageRequests; }}, ui::InspectorContext{});
        section->resize(388, 900);
        section->show();
    }

    // A picture file for an image mark.
    fs::path writePicture(const std::string& name, QSize size, QColor color) {
        QImage picture(size, QImage::Format_RGB32);
        picture.fill(color);
        const fs::path file = root() / "picked" / name;
        fs::create_directories(file.parent_path());
        EXPECT_TRUE(picture.save(QString::fromStdString(file.string())));
        return file;
    }
    std::string lastUndo() const { return model->editUndoManager().undoActionName(); }

    // Keys as the keyboard sends them, one character at a time.
    static void typeText(QWidget* field, const std::string& text) {
        for (const char c : text) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(QChar(c)));
            QApplication::sendEvent(field, &press);
        }
    }

    // What a drag of the slider does: one begin, a value for each step, one end.
    static void drag(ui::RichSlider* slider, std::initializer_list<double> values) {
        ASSERT_NE(slider, nullptr);
        slider->onChange();
        for (const double value : values) slider->setValueBinding(value);
        slider->onEnded();
    }

    bool focused = false;
    int imageRequests = 0;
    std::unique_ptr<StudioAnnotateSection> section;
};

TEST_F(AnnotateSectionTest, AddingFromTheTilesOpensTheNewMark) {
    openStudio();
    section->hide();  // a shown window would give its only field the keyboard by itself
    EXPECT_FALSE(section->shownAnnotation());
    EXPECT_EQ(section->listGroup(), nullptr) << "no list before the first mark";
    ASSERT_EQ(section->kindTiles().size(), 6u);
    const char* titles[] = {"Text", "Arrow", "Box", "Spotlight", "Blur", "Image"};
    const char* helps[] = {"Add a label", "Add an arrow pointing at something", "Add a box around something",
                           "Dim everything but one area", "Hide something private",
                           "Put a logo, photo or sticker on the video"};
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(section->kindTiles()[i]->text(), titles[i]);
        EXPECT_EQ(section->kindTiles()[i]->toolTip(), helps[i]);
        EXPECT_TRUE(section->kindTiles()[i]->isEnabled());
    }

    model->seek(2);
    clickWidget(section->kindTiles()[0]);
    ASSERT_TRUE(section->shownAnnotation());
    EXPECT_EQ(lastUndo(), "Add Text");
    EXPECT_EQ(section->kindGroup()->heading()->titleLabel()->text(), "Text");
    ASSERT_NE(section->textField(), nullptr);
    EXPECT_EQ(section->textField()->text(), "Look here");
    EXPECT_FALSE(focused) << "not at once";
    EXPECT_TRUE(testing_support::processEventsUntil([&] { return focused; }))
        << "the new label's field never took the keyboard";

    // The focus goes with the field; an arrow leaves the keyboard alone; the image tile asks
    // for a picture first.
    model->selectAnnotation(std::nullopt);
    EXPECT_FALSE(focused);
    clickWidget(section->kindTiles()[1]);
    EXPECT_EQ(lastUndo(), "Add Arrow");
    EXPECT_EQ(section->kindGroup()->heading()->titleLabel()->text(), "Arrow");
    model->selectAnnotation(std::nullopt);
    clickWidget(section->kindTiles()[5]);
    EXPECT_EQ(imageRequests, 1);
    EXPECT_FALSE(section->shownAnnotation());
    QApplication::processEvents();
    EXPECT_FALSE(focused);
    ASSERT_NE(section->listGroup(), nullptr);
    EXPECT_EQ(section->rows().size(), 2u);
}

TEST_F(AnnotateSectionTest, TheTilesWaitForTheRecording) {
    open(makeSession({.seconds = 10}));
    makeSection();
    for (ui::ChoiceTile* tile : section->kindTiles()) EXPECT_FALSE(tile->isEnabled());
    model->load();
    settle();
    for (ui::ChoiceTile* tile : section->kindTiles()) EXPECT_TRUE(tile->isEnabled());
}

TEST_F(AnnotateSectionTest, EachKindShowsItsOwnControlsAndAnimations) {
    struct Case {
        StudioAnnotationKind kind;
        std::vector<C> controls;
        const char* sizeTitle;  // null: no size slider
        std::vector<std::string> animations;
    };
    const std::vector<std::string> moving{"None", "Fade", "Rise", "Pop", "Slide"};
    const Case cases[] = {
        {StudioAnnotationKind::text, {C::text, C::color, C::size}, "Size",
         {"None", "Fade", "Rise", "Pop", "Slide", "Type"}},
        {StudioAnnotationKind::arrow, {C::color, C::size}, "Thickness", moving},
        {StudioAnnotationKind::box, {C::color, C::size}, "Thickness", moving},
        {StudioAnnotationKind::spotlight, {C::size}, "Dim", {"None", "Fade"}},
        {StudioAnnotationKind::blur, {C::blurNote}, nullptr, {"None", "Fade"}},
    };
    openStudio();
    for (const Case& c : cases) {
        const std::string title = render::title(c.kind);
        SCOPED_TRACE(title);
        const StudioAnnotation mark = addTimedAnnotation(c.kind, 1, 4);
        model->selectAnnotation(mark.id);
        EXPECT_EQ(section->shownControls(), c.controls);
        for (const char* slider : {"Size", "Thickness", "Dim"}) {
            EXPECT_EQ(section->slider(slider) != nullptr, c.sizeTitle && std::string(slider) == c.sizeTitle) << slider;
        }
        std::vector<std::string> shown;
        for (ui::ChoiceTile* tile : section->animationTiles()) shown.push_back(tile->text().toStdString());
        EXPECT_EQ(shown, c.animations);
        EXPECT_EQ(section->removeButton()->toolTip().toStdString(), annotationRemoveHelp(c.kind));
    }
    EXPECT_EQ(annotationRemoveHelp(StudioAnnotationKind::spotlight), "Remove this spotlight");

    // A stored entrance the kind does not offer shows as Fade.
    StudioAnnotation spotlight = addTimedAnnotation(StudioAnnotationKind::spotlight, 5, 7);
    spotlight.animation = StudioAnnotationAnimation::rise;
    model->applyAnnotationChange(spotlight, "Rise");
    model->selectAnnotation(spotlight.id);
    ASSERT_EQ(section->animationTiles().size(), 2u);
    EXPECT_FALSE(section->animationTiles()[0]->isSelected());
    EXPECT_TRUE(section->animationTiles()[1]->isSelected());
}

TEST_F(AnnotateSectionTest, APictureFrameDecidesCornersAndGlow) {
    openStudio();
    const fs::path file = writePicture("logo.png", QSize(40, 20), QColor(Qt::darkGreen));
    model->addImage(file);
    settle();
    ASSERT_TRUE(section->shownAnnotation());
    ASSERT_EQ(section->frameTiles().size(), 6u);
    struct Case {
        std::size_t tile;
        const char* title;
        StudioImageFrame frame;
        std::vector<C> controls;
    };
    const Case cases[] = {
        {2, "Polaroid", StudioImageFrame::polaroid, {C::frames, C::opacity}},
        {3, "Sticker", StudioImageFrame::sticker, {C::frames, C::opacity}},
        {4, "Glow", StudioImageFrame::glow, {C::frames, C::corners, C::opacity, C::glow}},
        {0, "None", StudioImageFrame::none, {C::frames, C::corners, C::opacity}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        ImageFrameTile* tile = section->frameTiles()[c.tile];
        EXPECT_EQ(tile->text(), c.title);
        clickWidget(tile);
        EXPECT_EQ(model->selectedAnnotation()->frameStyle, c.frame);
        EXPECT_EQ(lastUndo(), "Image Frame");
        EXPECT_EQ(section->shownControls(), c.controls);
        EXPECT_TRUE(section->frameTiles()[c.tile]->isSelected());
    }
}

TEST_F(AnnotateSectionTest, ARunOfTypingIsOneStep) {
    openStudio();
    const StudioAnnotation label = addTimedAnnotation(StudioAnnotationKind::text, 1, 4);
    model->selectAnnotation(label.id);
    QLineEdit* field = section->textField();
    ASSERT_NE(field, nullptr);
    const int before = model->undoRevision();

    // Into the field and out again without typing: nothing to undo.
    QFocusEvent in(QEvent::FocusIn);
    QApplication::sendEvent(field, &in);
    EXPECT_TRUE(focused);
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(field, &out);
    EXPECT_FALSE(focused);
    EXPECT_EQ(model->undoRevision(), before);

    field->selectAll();
    typeText(field, "Click the button");
    EXPECT_EQ(model->selectedAnnotation()->text, "Click the button");
    EXPECT_EQ(model->undoRevision(), before) << "no step while typing";
    pressKey(field, Qt::Key_Return);
    settle();  // the key's event is over
    EXPECT_EQ(model->undoRevision(), before + 1);
    EXPECT_EQ(lastUndo(), "Edit Text");
    QApplication::sendEvent(field, &out);
    EXPECT_EQ(model->undoRevision(), before + 1) << "leaving the field after Return adds nothing";

    // Past 80 characters only the first 80 are kept.
    typeText(field, std::string(90 - 16, 'x'));
    const std::string kept = "Click the button" + std::string(80 - 16, 'x');
    EXPECT_EQ(model->selectedAnnotation()->text, kept);
    EXPECT_EQ(field->text().toStdString(), kept);
    QApplication::sendEvent(field, &out);
    EXPECT_EQ(lastUndo(), "Edit Text") << "losing the focus ends the run too";
    settle();
    model->undo();
    EXPECT_EQ(model->selectedAnnotation()->text, "Click the button");
}

TEST_F(AnnotateSectionTest, EverySliderDragIsOneStepUnderItsName) {
    openStudio();
    const fs::path file = writePicture("badge.png", QSize(30, 30), QColor(Qt::red));
    struct Case {
        StudioAnnotationKind kind;
        const char* slider;
        std::initializer_list<double> steps;
        double stored;
        double StudioAnnotation::*field;
        const char* undo;
        const char* readout;
    };
    const Case cases[] = {
        {StudioAnnotationKind::arrow, "Thickness", {1.2, 1.5, 1.8}, 1.8, &StudioAnnotation::size,
         "Annotation Thickness", "1.8\u00d7"},
        {StudioAnnotationKind::text, "Size", {1.1, 1.23}, 1.25, &StudioAnnotation::size, "Annotation Size",
         "1.2\u00d7"},  // stored to the nearest 0.05; the read-out shows one decimal
        {StudioAnnotationKind::spotlight, "Dim", {2.5}, 2.5, &StudioAnnotation::size, "Annotation Dim", "2.5\u00d7"},
        {StudioAnnotationKind::image, "Corners", {0.3, 0.497}, 0.497, &StudioAnnotation::cornerRoundness,
         "Image Corners", "Round"},
        {StudioAnnotationKind::image, "Opacity", {0.5, 0.333}, 0.333, &StudioAnnotation::imageOpacity,
         "Image Opacity", "33%"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slider);
        if (c.kind == StudioAnnotationKind::image) {
            model->addImage(file);
        } else {
            model->addAnnotation(c.kind);
        }
        settle();
        ASSERT_TRUE(section->shownAnnotation());
        const int before = model->undoRevision();
        drag(section->slider(c.slider), c.steps);
        EXPECT_DOUBLE_EQ(model->selectedAnnotation().value().*c.field, c.stored);
        EXPECT_EQ(model->undoRevision(), before + 1);
        EXPECT_EQ(lastUndo(), c.undo);
        EXPECT_EQ(section->slider(c.slider)->readout()->text(), c.readout);
        EXPECT_FALSE(model->annotationEditSnapshot());
        model->selectAnnotation(std::nullopt);
    }
    // A drag that ends where it began leaves nothing to undo.
    model->addAnnotation(StudioAnnotationKind::box);
    const int before = model->undoRevision();
    drag(section->slider("Thickness"), {1.6, 1.0});
    EXPECT_EQ(model->undoRevision(), before);
}

TEST_F(AnnotateSectionTest, ReadOutsOfTheSliders) {
    struct Case {
        double value;
        const char* corners;
    };
    for (const Case& c : {Case{0, "0%"}, Case{0.12, "24%"}, Case{0.494, "99%"}, Case{0.495, "Round"}, Case{0.5, "Round"}}) {
        EXPECT_EQ(annotationCornersText(c.value), c.corners) << c.value;
    }
    EXPECT_EQ(annotationFactorText(1), "1.0\u00d7");
    EXPECT_DOUBLE_EQ(roundedAnnotationSize(1.23), 1.25);
    EXPECT_DOUBLE_EQ(roundedAnnotationSize(1.225), 1.25) << "halves away from zero";
    EXPECT_DOUBLE_EQ(roundedAnnotationSize(1.2), 1.2);
}

TEST_F(AnnotateSectionTest, OneShotEditsAreOneStepEach) {
    openStudio();
    const StudioAnnotation box = addTimedAnnotation(StudioAnnotationKind::box, 2, 5);
    model->selectAnnotation(box.id);
    struct Case {
        const char* name;
        std::function<void()> act;
        std::function<bool(const StudioAnnotation&)> check;
        const char* undo;
    };
    const Case cases[] = {
        {"colour", [&] { clickWidget(section->colorRow(), {}, section->colorRow()->swatchRect(3).center().toPoint()); },
         [](const StudioAnnotation& a) { return a.color == render::StudioAnnotationColor::green; }, "Annotation Color"},
        {"entrance", [&] { clickWidget(section->animationTiles()[3]); },
         [](const StudioAnnotation& a) { return a.animation == StudioAnnotationAnimation::pop; },
         "Annotation Animation"},
        // The playhead after the mark's end: the start stops 0.4 s before it.
        {"from the playhead", [&] { model->seek(8); clickWidget(section->fromButton()); },
         [](const StudioAnnotation& a) { return std::abs(a.start - 4.6) < 1e-9 && a.end == 5; },
         "Start Annotation Here"},
        {"until the playhead", [&] { model->seek(9); clickWidget(section->untilButton()); },
         [](const StudioAnnotation& a) { return std::abs(a.start - 4.6) < 1e-9 && a.end == 9; },
         "End Annotation Here"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = model->undoRevision();
        c.act();
        EXPECT_TRUE(c.check(storedAnnotation(box.id)));
        EXPECT_EQ(model->undoRevision(), before + 1);
        EXPECT_EQ(lastUndo(), c.undo);
    }
    EXPECT_EQ(section->colorRow()->selected(), render::StudioAnnotationColor::green);
    // A screen reader meets each swatch as a button named by its colour; pressing one chooses it.
    QAccessibleInterface* swatches = QAccessible::queryAccessibleInterface(section->colorRow());
    ASSERT_EQ(swatches->childCount(), 8);
    EXPECT_EQ(swatches->child(3)->text(QAccessible::Name), "Green");
    EXPECT_TRUE(swatches->child(3)->state().selected);
    EXPECT_FALSE(swatches->child(0)->state().selected);
    swatches->child(0)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(storedAnnotation(box.id).color, render::StudioAnnotationColor::red);
    EXPECT_TRUE(swatches->child(0)->state().selected);
    EXPECT_TRUE(section->animationTiles()[3]->isSelected());
    EXPECT_EQ(section->fromTime()->text(), "0:04.6");
    EXPECT_EQ(section->untilTime()->text(), "0:09.0");
    EXPECT_EQ(section->lengthLabel()->text(), "4.4s");

    clickWidget(section->removeButton());
    EXPECT_EQ(lastUndo(), "Remove Annotation");
    EXPECT_FALSE(section->shownAnnotation()) << "back to the list";
    EXPECT_TRUE(model->annotations().empty());
    EXPECT_EQ(section->listGroup(), nullptr);
}

TEST_F(AnnotateSectionTest, TheGlowRowColoursThePicture) {
    openStudio();
    const fs::path file = writePicture("logo.png", QSize(30, 30), QColor(Qt::blue));
    model->addImage(file);
    settle();
    clickWidget(section->frameTiles()[4]);
    ASSERT_NE(section->glowRow(), nullptr);
    clickWidget(section->glowRow(), {}, section->glowRow()->swatchRect(5).center().toPoint());
    EXPECT_EQ(model->selectedAnnotation()->color, render::StudioAnnotationColor::purple);
    EXPECT_EQ(lastUndo(), "Glow Color");
}

TEST_F(AnnotateSectionTest, TheListGoesByStartAndARowShowsItsMark) {
    openStudio();
    const StudioAnnotation late = addTimedAnnotation(StudioAnnotationKind::box, 6, 8);
    const StudioAnnotation first = addTimedAnnotation(StudioAnnotationKind::text, 1, 3);
    const StudioAnnotation early = addTimedAnnotation(StudioAnnotationKind::arrow, 3, 5);
    const StudioAnnotation alsoFirst = addTimedAnnotation(StudioAnnotationKind::blur, 1, 2);
    ASSERT_NE(section->listGroup(), nullptr);
    std::vector<foundation::Uuid> order;
    for (StudioAnnotationRow* row : section->rows()) order.push_back(row->annotation().id);
    EXPECT_EQ(order, (std::vector{first.id, alsoFirst.id, early.id, late.id})) << "equal starts keep their order";
    EXPECT_EQ(section->rows()[0]->text(), "\u201CLook here\u201D");
    EXPECT_EQ(section->rows()[1]->text(), "Blur");
    EXPECT_EQ(annotationRowTimeText(section->rows()[2]->time()), "At 00:03");
    // The row reads whole seconds, rounded down.
    EXPECT_EQ(annotationRowTimeText(59.9), "At 00:59");

    model->play();
    clickWidget(section->rows()[3]);
    EXPECT_EQ(model->selectedAnnotationID(), late.id);
    EXPECT_FALSE(model->isPlaying());
    EXPECT_GT(model->currentTime(), 6);
    EXPECT_LT(model->currentTime(), 8);
    EXPECT_EQ(section->shownAnnotation(), late.id);

    clickWidget(section->backButton());
    EXPECT_FALSE(model->selectedAnnotationID());
    EXPECT_EQ(section->rows().size(), 4u);
}

TEST_F(AnnotateSectionTest, AMarkCutOutOfTheVideoKeepsItsPlace) {
    RecordingStudioModel& studio = openStudio();
    const StudioAnnotation mark = addTimedAnnotation(StudioAnnotationKind::arrow, 4.5, 5.5);
    addTimedAnnotation(StudioAnnotationKind::box, 8, 9);
    // Cut 4…6 s out of the recording.
    studio.splitClip(4);
    studio.splitClip(6);
    settle();
    studio.selectClip(studio.clipTimeline().segments.at(1).id);
    studio.deleteSelectedClip();
    settle();
    ASSERT_EQ(studio.clipTimeline().segments.size(), 2u);
    const StudioAnnotationRow* row = section->rows().at(0);
    EXPECT_EQ(row->annotation().id, mark.id);
    EXPECT_FALSE(row->time());
    EXPECT_EQ(annotationRowTimeText(row->time()), "Cut out");
    EXPECT_EQ(annotationRowTimeText(section->rows().at(1)->time()), "At 00:06") << "8 s less the 2 s cut";

    studio.seek(1);
    clickWidget(section->rows().at(0));
    EXPECT_EQ(studio.selectedAnnotationID(), mark.id);
    EXPECT_DOUBLE_EQ(studio.currentTime(), 1) << "the playhead stays";
    EXPECT_FALSE(section->cutNote()->isHidden());
    EXPECT_FALSE(section->fromButton()->isVisibleTo(section.get()));
    EXPECT_TRUE(section->lengthLabel()->isHidden());

    studio.undo();  // the cut
    settle();
    EXPECT_TRUE(section->cutNote()->isHidden());
    EXPECT_FALSE(section->lengthLabel()->isHidden());
    EXPECT_EQ(section->lengthLabel()->text(), "1.0s");
    EXPECT_EQ(section->fromTime()->text(), "0:04.5");
}

// Pictures of the section in the sidebar for review: KC_SHOTS names the folder, else they go
// to the test's temporary folder.
TEST_F(AnnotateSectionTest, PicturesLightAndDark) {
    openStudio();
    addTimedAnnotation(StudioAnnotationKind::text, 1, 3);
    addTimedAnnotation(StudioAnnotationKind::spotlight, 2, 6);
    const StudioAnnotation cut = addTimedAnnotation(StudioAnnotationKind::blur, 4.2, 4.8);
    const fs::path file = writePicture("logo.png", QSize(60, 40), QColor(40, 160, 120));
    model->seek(7);
    model->addImage(file);
    settle();
    StudioAnnotation image = model->selectedAnnotation().value();
    image.frameStyle = StudioImageFrame::glow;
    model->applyAnnotationChange(image, "Glow");
    model->selectAnnotation(std::nullopt);
    model->splitClip(4);
    model->splitClip(5);
    settle();
    model->selectClip(model->clipTimeline().segments.at(1).id);
    model->deleteSelectedClip();
    settle();
    ASSERT_TRUE(annotationStartTimes(model->annotationBlocks()).count(cut.id) == 0);
    section.reset();

    const char* shots = std::getenv("KC_SHOTS");
    const fs::path folder = shots ? fs::path(shots) : root() / "shots";
    fs::create_directories(folder);
    const auto picture = [&](const std::string& name, ui::Appearance appearance) {
        ui::setAppAppearance(appearance);
        QApplication::setPalette(ui::applicationPalette(appearance));
        bool textFocus = false;
        ui::EditorSidebar sidebar(
            {{"annotate", "Annotate", "pencil.and.scribble"}}, "annotate", true,
            [&](const ui::EditorSidebar::Section&, const ui::InspectorContext& context) {
                return new StudioAnnotateSection(*model, {textFocus, {}}, context);
            });
        sidebar.resize(388, 1000);
        sidebar.show();
        QApplication::processEvents();
        const QImage shot = sidebar.grab().toImage();
        const std::string suffix = appearance == ui::Appearance::dark ? "-dark.png" : "-light.png";
        EXPECT_TRUE(shot.save(QString::fromStdString((folder / (name + suffix)).string())));
        EXPECT_EQ(shot.width(), 388);
    };
    const auto decoded = render::decodeAnnotations(model->annotations());
    for (const ui::Appearance appearance : {ui::Appearance::light, ui::Appearance::dark}) {
        model->selectAnnotation(std::nullopt);
        picture("annotate-list", appearance);
        model->selectAnnotation(decoded[0].id);
        picture("annotate-text", appearance);
        model->selectAnnotation(image.id);
        picture("annotate-image", appearance);
        model->selectAnnotation(cut.id);
        picture("annotate-blur-cut", appearance);
    }
    ui::setAppAppearance(ui::Appearance::light);
    QApplication::setPalette(ui::applicationPalette(ui::Appearance::light));
}

}  // namespace
}  // namespace studio::testing
