// The Studio sidebar's background section on a model over fake players, offscreen: where each
// control writes for the recording or the clip in scope, the motion backdrop's switch and
// memory, what shows and what is enabled, the read-outs, undo steps and the picked picture.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QImage>

#include "annotation/editor/look/AnnotationWallpaperPreviewCache.h"
#include "annotation/editor/look/AnnotationWallpaperStore.h"
#include "annotation/editor/look/BackdropChoices.h"
#include "annotation/editor/look/BundledWallpapers.h"
#include "annotation/editor/view/BackdropPicker.h"
#include "studio/inspector/InspectorDisclosure.h"
#include "studio/inspector/MotionStyleTile.h"
#include "studio/inspector/StudioBackgroundEdits.h"
#include "studio/inspector/StudioBackgroundSection.h"
#include "studio/inspector/StudioMotionBackdropPanel.h"
#include "studio/model/StudioModelHarness.h"
#include "support/QtTestApplication.h"
#include "ui/widgets/BackdropTile.h"
#include "ui/widgets/EditorControls.h"
#include "ui/widgets/RichSlider.h"

namespace studio::testing {
namespace {

using annotation::BackdropKind;

class BackgroundSectionTest : public StudioModelTest {
protected:
    void SetUp() override {
        StudioModelTest::SetUp();
        testing_support::ensureApplication();
        store = std::make_unique<annotation::AnnotationWallpaperStore>(defaults(), poster,
                                                                       root() / "storage");
        settle();
    }
    void TearDown() override {
        section.reset();
        store.reset();
        // A wallpaper preview still decoding when the test program ends would meet Qt's picture
        // readers already gone.
        annotation::AnnotationWallpaperPreviewCache::shared().decoderForTesting().sync([] {});
        StudioModelTest::TearDown();
    }

    // A loaded recording of 12 s cut into `clips` equal clips, none selected, playhead at 0.
    RecordingStudioModel& openClips(int clips, const std::string& name = "2025-03-05-14-07-09") {
        section.reset();
        RecordingStudioModel& studio = openLoaded(makeSession({.seconds = 12}, name));
        for (int i = 1; i < clips; ++i) studio.splitClip(12.0 * i / clips);
        studio.setSelectedClipID(std::nullopt);
        studio.seek(0);
        EXPECT_EQ(studio.clipTimeline().segments.size(), std::size_t(clips));
        return studio;
    }
    foundation::Uuid clip(int index) const {
        return model->clipTimeline().segments.at(std::size_t(index)).id;
    }

    StudioBackgroundSection& makeSection() {
        section.reset();
        StudioBackgroundSectionHost host{state, defaults(), store.get()};
        host.chooseImage = [this](QWidget*, StudioBackgroundSectionHost::ImageAnswer answer) {
            pendingAnswer = std::move(answer);
        };
        section = std::make_unique<StudioBackgroundSection>(*model, std::move(host),
                                                            ui::InspectorContext{});
        return *section;
    }

    std::string readout(const std::string& title) {
        return section->slider(title)->readout()->text();
    }

    StudioBackgroundSidebarState state;
    std::unique_ptr<annotation::AnnotationWallpaperStore> store;
    std::unique_ptr<StudioBackgroundSection> section;
    StudioBackgroundSectionHost::ImageAnswer pendingAnswer;
};

TEST_F(BackgroundSectionTest, EachControlWritesTheClipInScopeWithALookOfItsOwnElseTheRecording) {
    struct Case {
        const char* name;
        int clips;
        std::optional<int> selected;
        double playhead;
        std::vector<int> ownLook;
        std::vector<int> ownCameraOnly;
        std::optional<int> edited;  // the clip whose look takes backdrop and frame edits
    };
    const Case cases[] = {
        {"a single clip edits the recording despite its entry",
         1,
         std::nullopt,
         1,
         {0},
         {},
         std::nullopt},
        {"the selected clip decides wherever the playhead is", 2, 1, 1, {1}, {}, 1},
        {"a selected clip without its own look edits the recording",
         2,
         0,
         8,
         {1},
         {},
         std::nullopt},
        {"none selected: the clip under the playhead with its own look",
         2,
         std::nullopt,
         8,
         {1},
         {},
         1},
        {"none selected: the clip under the playhead without one",
         2,
         std::nullopt,
         2,
         {1},
         {},
         std::nullopt},
        {"a camera of its own only does not take the edits", 2, 1, 8, {}, {1}, std::nullopt},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingStudioModel& studio =
            openClips(c.clips, "2025-03-05-14-07-1" + std::to_string(index++));
        for (int i : c.ownLook) studio.setCustomLook(true, clip(i));
        for (int i : c.ownCameraOnly) studio.setCustomCamera(true, clip(i));
        if (c.selected) studio.setSelectedClipID(clip(*c.selected));
        studio.seek(c.playhead);
        const RecordingStudioStyle baseBefore = studio.style();
        const PieceLookTable looksBefore = studio.pieceLooks();
        StudioBackgroundSection& view = makeSection();

        // Frame sliders and the backdrop: the edit target.
        view.slider("Padding")->commitTyped("10");
        view.slider("Corners")->commitTyped("50");
        view.backdropPicker()->selectKind(BackdropKind::gradient);
        ASSERT_FALSE(view.backdropPicker()->tiles().empty());
        view.backdropPicker()->tiles().front()->click();
        const auto isGradient = [](const AnnotationBackgroundStyle& b) {
            return std::holds_alternative<BackdropGradient>(b.value());
        };
        if (c.edited) {
            const RecordingPieceLook& own = studio.pieceLooks().at(clip(*c.edited));
            EXPECT_NEAR(own.padding.value_or(-1), 0.10, 1e-9);
            EXPECT_NEAR(own.cornerRadius.value_or(-1), 0.04, 1e-9);
            EXPECT_TRUE(own.background && isGradient(*own.background));
            EXPECT_DOUBLE_EQ(studio.style().padding, baseBefore.padding);
            EXPECT_EQ(studio.style().background, baseBefore.background);
        } else {
            EXPECT_NEAR(studio.style().padding, 0.10, 1e-9);
            EXPECT_NEAR(studio.style().cornerRadius, 0.04, 1e-9);
            EXPECT_TRUE(isGradient(studio.style().background));
            EXPECT_EQ(studio.pieceLooks(), looksBefore);
        }

        // Motion and the screen grade: always the recording, never a clip's look.
        const PieceLookTable looksAfterFrame = studio.pieceLooks();
        view.backdropPicker()->selectKind(BackdropKind::motion);
        view.slider("Brightness")->commitTyped("12");
        view.slider("Contrast")->commitTyped("-30");
        EXPECT_TRUE(studio.style().motionBackground);
        EXPECT_NEAR(studio.style().screenGrade.brightness, 0.12, 1e-9);
        EXPECT_NEAR(studio.style().screenGrade.contrast, -0.30, 1e-9);
        EXPECT_EQ(studio.pieceLooks(), looksAfterFrame);
    }
}

TEST_F(BackgroundSectionTest, ANewEditTargetGetsAFreshPicker) {
    RecordingStudioModel& studio = openClips(2);
    studio.setCustomLook(true, clip(1));
    StudioBackgroundSection& view = makeSection();
    const annotation::BackdropPicker* recording = view.backdropPicker();
    studio.seek(8);  // the playhead moves into the clip with its own look
    EXPECT_NE(view.backdropPicker(), recording);
    const annotation::BackdropPicker* own = view.backdropPicker();
    studio.seek(9);
    EXPECT_EQ(view.backdropPicker(), own);
}

TEST_F(BackgroundSectionTest, TheMotionBackdropFollowsThePickerTabAndComesBackAsItWasLeft) {
    RecordingStudioModel& studio = openClips(1);
    StudioBackgroundSection& view = makeSection();
    EXPECT_FALSE(view.motionPanel()->body()->isVisibleTo(view.motionPanel()));

    // Setters do nothing while there is no motion backdrop.
    setMotionPalette(studio, state, StudioMotionPalette::candy);
    EXPECT_FALSE(studio.style().motionBackground);
    EXPECT_FALSE(state.lastMotion);

    view.backdropPicker()->selectKind(BackdropKind::motion);
    ASSERT_TRUE(studio.style().motionBackground);
    EXPECT_EQ(*studio.style().motionBackground, firstMotionBackground());
    EXPECT_EQ(studio.style().motionBackground->speed, 1.0);
    EXPECT_FALSE(state.lastMotion);
    EXPECT_TRUE(view.motionPanel()->body()->isVisibleTo(view.motionPanel()));

    view.motionPanel()->swatches().at(1)->click();    // sunset
    view.motionPanel()->styleTiles().at(4)->click();  // "Sweep"
    view.motionPanel()->speedSlider()->commitTyped("1.5");
    const StudioMotionBackground chosen{StudioMotionStyle::spin, StudioMotionPalette::sunset, 1.5};
    EXPECT_EQ(studio.style().motionBackground, chosen);
    EXPECT_EQ(state.lastMotion, chosen);
    EXPECT_TRUE(view.motionPanel()->swatches().at(1)->isSelected());
    EXPECT_EQ(view.motionPanel()->styleTiles().at(4)->text(), "Sweep");
    EXPECT_TRUE(view.motionPanel()->styleTiles().at(4)->isSelected());
    EXPECT_EQ(view.motionPanel()->speedSlider()->readout()->text(), "1.5\u00D7");

    // Leaving the Motion tab turns it off before any tile is chosen; coming back restores it.
    view.backdropPicker()->selectKind(BackdropKind::color);
    EXPECT_FALSE(studio.style().motionBackground);
    EXPECT_EQ(view.backdropPicker()->kind(), BackdropKind::color);
    view.backdropPicker()->selectKind(BackdropKind::motion);
    EXPECT_EQ(studio.style().motionBackground, chosen);

    // Undoing the switch-on leaves the Motion tab too.
    advance(1);
    EXPECT_EQ(view.backdropPicker()->kind(), BackdropKind::motion);
    studio.undo();
    EXPECT_FALSE(studio.style().motionBackground);
    EXPECT_NE(view.backdropPicker()->kind(), BackdropKind::motion);
    EXPECT_FALSE(view.motionPanel()->body()->isVisibleTo(view.motionPanel()));
    view.backdropPicker()->selectKind(BackdropKind::motion);

    // A section built anew with the sidebar's state keeps that memory.
    view.backdropPicker()->selectKind(BackdropKind::wallpaper);
    StudioBackgroundSection& again = makeSection();
    again.backdropPicker()->selectKind(BackdropKind::motion);
    EXPECT_EQ(studio.style().motionBackground, chosen);
}

// A wallpaper the program ships, picked in the sidebar, is its picture where the program runs,
// so the preview and the export draw it, and the recording stores it by name as ever.
TEST_F(BackgroundSectionTest, APickedBuiltInWallpaperIsThePictureTheProgramShips) {
    const std::filesystem::path before = annotation::BundledWallpapers::resourceFolder();
    const std::filesystem::path tide = root() / "resources" / "Wallpapers" / "wallpaper-tide.jpg";
    std::filesystem::create_directories(tide.parent_path());
    QImage picture(16, 9, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    ASSERT_TRUE(picture.save(QString::fromStdString(tide.string()), "JPG"));
    annotation::BundledWallpapers::setResourceFolder(root() / "resources");
    RecordingStudioModel& studio = openClips(1);
    const auto picked = annotation::BundledWallpapers::defaultWallpaper().backgroundStyle();
    ASSERT_TRUE(picked);
    selectBackdrop(studio, *picked);
    EXPECT_EQ(studio.style().background, AnnotationBackgroundStyle{AnnotationCustomWallpaper{tide}});
    EXPECT_EQ(storedBackground(studio.style().background),
              StoredBackgroundStyle{StoredBackgroundStyle::CustomWallpaper{"wallpaper-tide.jpg"}});
    annotation::BundledWallpapers::setResourceFolder(before);
}

TEST_F(BackgroundSectionTest, BlurShowsOnlyForPictures) {
    RecordingStudioModel& studio = openClips(1);
    StudioBackgroundSection& view = makeSection();
    const std::pair<AnnotationBackgroundStyle, bool> cases[] = {
        {AnnotationCustomWallpaper{root() / "wallpaper.jpg"}, true},
        {StoredColor{.id = "red", .title = "Red", .red = 1}, false},
        {BackdropGradient{
             .id = "g", .title = "G", .colors = {StoredColor{}, StoredColor{.red = 1}}},
         false},
        {AnnotationBackgroundStyle{}, false},
    };
    for (const auto& [backdrop, shows] : cases) {
        RecordingStudioStyle style = studio.style();
        style.background = backdrop;
        studio.setStyle(style);
        EXPECT_EQ(!view.slider("Blur")->parentWidget()->isHidden(), shows) << shows;
    }
}

TEST_F(BackgroundSectionTest,
       TheAdvancedShadowOpensFromAShadowOfOnePercentAndTheDirectionalSlidersFollowTheirSwitch) {
    RecordingStudioModel& studio = openClips(2);
    StudioBackgroundSection& view = makeSection();
    const auto withShadow = [&](double shadow) {
        RecordingStudioStyle style = studio.style();
        style.shadow = shadow;
        studio.setStyle(style);
    };
    withShadow(0.006);
    EXPECT_EQ(readout("Shadow"), "1%");
    EXPECT_FALSE(view.advancedShadow()->isEnabled());
    withShadow(0.01);
    EXPECT_TRUE(view.advancedShadow()->isEnabled());

    view.advancedShadow()->header()->click();
    EXPECT_TRUE(view.advancedShadow()->isOpen());
    EXPECT_TRUE(state.showsAdvancedShadow);
    EXPECT_FALSE(view.slider("Distance")->isEnabled());
    view.directionalSwitch()->control()->click();
    EXPECT_TRUE(studio.style().shadowDirectional);
    EXPECT_TRUE(view.slider("Angle")->isEnabled());
    view.slider("Angle")->commitTyped("-45");
    EXPECT_DOUBLE_EQ(studio.style().shadowAngle, -45);
    EXPECT_EQ(readout("Angle"), "-45\u00B0");

    // A clip's own look has no directional shadow: its controls show the recording's, unchangeable.
    studio.setCustomLook(true, clip(0));
    EXPECT_TRUE(view.directionalSwitch()->control()->isOn());
    EXPECT_FALSE(view.directionalSwitch()->isEnabled());
    EXPECT_FALSE(view.slider("Softness")->isEnabled());
    // The open state outlives the section.
    EXPECT_TRUE(makeSection().advancedShadow()->isOpen());
}

TEST_F(BackgroundSectionTest, ReadOuts) {
    RecordingStudioModel& studio = openClips(1);
    StudioBackgroundSection& view = makeSection();
    struct Case {
        std::function<void(RecordingStudioStyle&)> set;
        const char* slider;
        const char* text;
    };
    const Case cases[] = {
        {[](auto& s) { s.padding = 0.06; }, "Padding", "6%"},
        {[](auto& s) { s.cornerRadius = 0.02; }, "Corners", "25%"},
        {[](auto& s) { s.cornerRadius = 0.08; }, "Corners", "100%"},
        {[](auto& s) { s.shadow = 0.45; }, "Shadow", "45%"},
        {[](auto& s) { s.shadowAngle = 30; }, "Angle", "30\u00B0"},
        {[](auto& s) { s.shadowAngle = -179.5; }, "Angle", "-180\u00B0"},
        {[](auto& s) { s.screenGrade.brightness = 0.12; }, "Brightness", "+12%"},
        {[](auto& s) { s.screenGrade.brightness = 0.004; }, "Brightness", "0%"},
        {[](auto& s) { s.screenGrade.contrast = -0.3; }, "Contrast", "-30%"},
        {[](auto& s) { s.screenGrade.contrast = 0.005; }, "Contrast", "+1%"},
    };
    for (const Case& c : cases) {
        RecordingStudioStyle style = studio.style();
        c.set(style);
        studio.setStyle(style);
        EXPECT_EQ(readout(c.slider), c.text) << c.slider;
    }
    EXPECT_EQ(view.slider("Padding")->readout()->text(), "6%");
}

TEST_F(BackgroundSectionTest, ASliderDragIsOneLookStep) {
    RecordingStudioModel& studio = openClips(1);
    StudioBackgroundSection& view = makeSection();
    view.resize(388, 1600);
    view.show();
    ui::RichSlider* padding = view.slider("Padding");
    ASSERT_TRUE(
        testing_support::processEventsUntil([&] { return padding->track()->width() > 100; }));
    const std::size_t before = studio.editUndoManager().undoCount();
    const auto drag = [&](std::initializer_list<double> xs) {
        padding->trackPressed(*xs.begin());
        for (double x : xs) {
            padding->trackMoved(x);
            advance(0.1);
        }
        padding->trackReleased();
    };
    drag({10, 40, 80, 120});
    EXPECT_EQ(studio.editUndoManager().undoCount(), before + 1);
    EXPECT_EQ(studio.editUndoManager().undoActionName(), "Change Look");
    EXPECT_GT(studio.style().padding, 0.06);
    advance(1);
    drag({20, 30});
    EXPECT_EQ(studio.editUndoManager().undoCount(), before + 2);
    studio.undo();
    studio.undo();
    EXPECT_DOUBLE_EQ(studio.style().padding, 0.06);
    EXPECT_EQ(readout("Padding"), "6%");
}

TEST_F(BackgroundSectionTest,
       APickedPictureIsRememberedAndBecomesTheBackdropOfTheLookEditedWhenItArrives) {
    RecordingStudioModel& studio = openClips(2);
    studio.setCustomLook(true, clip(1));
    StudioBackgroundSection& view = makeSection();
    const fs::path picture = root() / "pictures" / "beach.png";
    writeFile(picture, "png");

    view.backdropPicker()->selectKind(BackdropKind::image);
    QAbstractButton* choose = view.backdropPicker()->button(QStringLiteral("Choose Image\u2026"));
    ASSERT_TRUE(choose);
    choose->click();
    ASSERT_TRUE(pendingAnswer);
    const std::size_t steps = studio.editUndoManager().undoCount();
    const AnnotationBackgroundStyle recording = studio.style().background;
    pendingAnswer(std::nullopt);  // cancelled
    EXPECT_EQ(studio.editUndoManager().undoCount(), steps);
    EXPECT_TRUE(store->recentWallpapers().empty());

    choose->click();
    studio.setSelectedClipID(clip(1));  // the target moves while the panel is open
    pendingAnswer(picture);
    ASSERT_FALSE(store->recentWallpapers().empty());
    EXPECT_EQ(store->recentWallpapers().front().url, picture);
    const auto& own = studio.pieceLooks().at(clip(1)).background;
    ASSERT_TRUE(own);
    EXPECT_EQ(*own, AnnotationBackgroundStyle{AnnotationCustomWallpaper{picture}});
    EXPECT_EQ(studio.style().background, recording);
    EXPECT_FALSE(view.slider("Blur")->parentWidget()->isHidden());

    // An answer that arrives after the section went still sets the backdrop.
    view.backdropPicker()->selectKind(BackdropKind::image);
    view.backdropPicker()->button(QStringLiteral("Choose Image\u2026"))->click();
    section.reset();
    const fs::path later = root() / "pictures" / "forest.jpg";
    writeFile(later, "jpg");
    pendingAnswer(later);
    EXPECT_EQ(studio.pieceLooks().at(clip(1)).background,
              AnnotationBackgroundStyle{AnnotationCustomWallpaper{later}});
    EXPECT_EQ(store->recentWallpapers().front().url, later);
}

}  // namespace
}  // namespace studio::testing
