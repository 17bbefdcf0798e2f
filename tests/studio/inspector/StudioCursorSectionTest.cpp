// The Studio sidebar's cursor section on a model over fake players, offscreen: which controls a
// recording gets from how its pointer was recorded, what each control writes and whether it
// leaves an undo step, and what a hidden pointer greys out.

#include <gtest/gtest.h>

#include <QLabel>

#include "studio/inspector/CursorPictures.h"
#include "studio/inspector/StudioCursorSection.h"
#include "studio/inspector/StudioEmptyState.h"
#include "SectionModelTest.h"
#include "ui/widgets/EditorControls.h"
#include "ui/widgets/InspectorViews.h"
#include "ui/widgets/RichSlider.h"

namespace studio::testing {
namespace {

recorder::CaptureManifest manifestWith(std::optional<bool> synthesized, std::optional<bool> baked) {
    recorder::CaptureManifest manifest;
    manifest.pointerSynthesized = synthesized;
    manifest.pressEffectsBaked = baked;
    return manifest;
}

class CursorSectionTest : public SectionModelTest {
protected:
    void TearDown() override {
        section.reset();
        SectionModelTest::TearDown();
    }

    RecordingStudioModel& openWith(std::optional<recorder::CaptureManifest> manifest, int presses,
                                   const std::string& name = "2025-03-05-14-07-09") {
        section.reset();
        recorder::PointerCaptureFile input;
        for (int i = 0; i < presses; ++i) input.presses.push_back({.time = 1.0 + i, .x = 0.5, .y = 0.5});
        RecordingStudioModel& studio = openRecording(std::move(manifest), input, name);
        section = std::make_unique<StudioCursorSection>(
            studio,
            StudioCursorServices{.isInputMonitoringGranted = [this] { return granted; },
                                 .requestInputMonitoring = [this] { ++requests; }},
            ui::InspectorContext{});
        return studio;
    }

    RecordingStudioModel& openDrawn() { return openWith(manifestWith(true, false), 2); }

    // The controls on show, by their titles.
    std::vector<std::string> shown() const {
        std::vector<std::string> titles;
        const auto add = [&](QWidget* widget, const char* title) {
            if (widget && !widget->isHidden()) titles.emplace_back(title);
        };
        add(section->showCursor(), "Show cursor");
        add(section->styleGrid(), "styles");
        add(section->size(), "Size");
        add(section->movementGroup(), "Movement");
        add(section->tilt(), "Tilt while moving");
        add(section->clicksGroup(), "Clicks");
        add(section->ripple(), "Ripple on click");
        add(section->rippleSize(), "Ripple size");
        add(section->clickSound(), "Click sound");
        add(section->soundPicker(), "sound picker");
        if (section->notice()) titles.push_back(section->notice()->titleLabel()->text().toStdString());
        return titles;
    }

    std::vector<std::string> tileTitles() const {
        std::vector<std::string> titles;
        for (const CursorStyleTile* tile : section->styleTiles())
            titles.push_back(tile->text().toStdString() + (tile->isSelected() ? "*" : ""));
        return titles;
    }

    bool granted = true;
    int requests = 0;
    std::unique_ptr<StudioCursorSection> section;
};

using Titles = std::vector<std::string>;

TEST_F(CursorSectionTest, HowThePointerWasRecordedDecidesTheControls) {
    struct Case {
        const char* name;
        std::optional<recorder::CaptureManifest> manifest;
        int presses;
        Titles controls;
    };
    const Titles full{"Show cursor", "styles", "Size", "Movement", "Tilt while moving", "Clicks",
                      "Ripple on click", "Ripple size", "Click sound", "sound picker"};
    const Titles noRipple{"Show cursor", "styles", "Size", "Movement", "Tilt while moving", "Clicks",
                          "Click sound", "sound picker"};
    const Case cases[] = {
        {"drawn from data, press effects not burnt in", manifestWith(true, false), 2, full},
        {"drawn from data, press effects burnt in", manifestWith(true, true), 2, noRipple},
        {"drawn from data, the manifest silent on press effects", manifestWith(true, std::nullopt), 2, noRipple},
        {"filmed in, with presses", manifestWith(false, false), 2, {"Click sound", "sound picker", "Pointer filmed in"}},
        {"filmed in, without presses", manifestWith(false, false), 0, {"Pointer filmed in"}},
        {"no manifest counts as filmed in", std::nullopt, 1, {"Click sound", "sound picker", "Pointer filmed in"}},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        openWith(c.manifest, c.presses, "2025-03-05-14-07-1" + std::to_string(index++));
        EXPECT_EQ(shown(), c.controls);
    }
}

TEST_F(CursorSectionTest, EachControlReachesTheModelAndOnlyLookChangesAreUndoable) {
    RecordingStudioModel& studio = openDrawn();
    struct Case {
        const char* name;
        std::function<void()> act;
        std::function<bool()> written;
        bool undoable;
    };
    const Case cases[] = {
        {"a style tile", [&] { section->styleTiles()[3]->click(); },
         [&] { return studio.style().cursorStyle == CursorStyle::ring; }, true},
        {"Size, typed", [&] { section->size()->commitTyped("3"); },
         [&] { return studio.style().cursorScale == 3.0; }, true},
        {"Motion", [&] { section->motion()->chips()->onSelect(2); },
         [&] { return studio.style().cursorSmoothing == CursorSmoothing::silky; }, true},
        {"Hide when still", [&] { section->hideWhenStill()->control()->click(); },
         [&] { return studio.style().hidesIdleCursor; }, true},
        {"Squish on click", [&] { section->squish()->control()->click(); },
         [&] { return !studio.style().cursorSquishes; }, true},
        {"Ripple size, typed", [&] { section->rippleSize()->commitTyped("9"); },
         [&] { return studio.style().clickRippleSize == 3.0; }, true},
        {"the sound picker", [&] { section->soundPicker()->onSelect(2); },
         [&] { return studio.soundEffects().clickSound == RecordingClickSound::mechanical; }, false},
        {"Click sound", [&] { section->clickSound()->control()->click(); },
         [&] { return !studio.soundEffects().clicks; }, false},
        {"Ripple on click", [&] { section->ripple()->control()->click(); },
         [&] { return !studio.showsClickEffects(); }, false},
        {"Show cursor", [&] { section->showCursor()->click(); },
         [&] { return studio.style().hidesCursor; }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t steps = studio.editUndoManager().undoCount();
        c.act();
        EXPECT_TRUE(c.written());
        EXPECT_TRUE(studio.hasPendingProjectSave());
        EXPECT_EQ(studio.editUndoManager().undoCount(), steps + (c.undoable ? 1 : 0));
        if (c.undoable) { EXPECT_EQ(studio.editUndoManager().undoActionName(), "Change Look"); }
        advance(1);  // apart from the next change, so each makes its own step
    }
}

TEST_F(CursorSectionTest, AHiddenPointerGreysOutAllButItsSwitch) {
    RecordingStudioModel& studio = openDrawn();
    EXPECT_FALSE(section->preview()->look().isHidden);
    section->setShowsCursor(false);
    EXPECT_TRUE(studio.style().hidesCursor);
    EXPECT_TRUE(section->preview()->look().isHidden);
    EXPECT_TRUE(section->showCursor()->isEnabled());
    EXPECT_FALSE(section->showCursor()->isOn());
    for (QWidget* control : std::initializer_list<QWidget*>{section->styleTiles()[0], section->size(), section->motion(),
                                                            section->hideWhenStill(), section->squish(),
                                                            section->clickSound()}) {
        EXPECT_FALSE(control->isEnabledTo(section.get())) << control->metaObject()->className();
    }
    section->showCursor()->click();
    EXPECT_FALSE(studio.style().hidesCursor);
    EXPECT_TRUE(section->size()->isEnabledTo(section.get()));
}

TEST_F(CursorSectionTest, RareStylesAreOfferedOnlyWhileInUseAndTiltOnlyForArrows) {
    RecordingStudioModel& studio = openDrawn();
    EXPECT_EQ(tileTitles(), (Titles{"System*", "White", "Dot", "Ring"}));
    for (const auto& [style, tiles] : {std::pair{CursorStyle::arrowAccent, Titles{"System", "White", "Blue*", "Dot", "Ring"}},
                                       std::pair{CursorStyle::halo, Titles{"System", "White", "Dot", "Ring", "Halo*"}}}) {
        RecordingStudioStyle look = studio.style();
        look.cursorStyle = style;
        studio.setStyle(look);
        EXPECT_EQ(tileTitles(), tiles);
    }
    EXPECT_EQ(section->tilt(), nullptr) << "a halo does not lean";
    section->setCursorStyle(CursorStyle::dot);
    EXPECT_EQ(tileTitles(), (Titles{"System", "White", "Dot*", "Ring"}));
    EXPECT_EQ(section->tilt(), nullptr);

    RecordingStudioStyle look = studio.style();
    look.cursorTilts = false;
    studio.setStyle(look);
    section->setCursorStyle(CursorStyle::arrowLight);
    ASSERT_NE(section->tilt(), nullptr);
    EXPECT_FALSE(section->tilt()->control()->isOn()) << "the switch comes back with its value";
}

TEST_F(CursorSectionTest, DependentControlsFollowTheirSwitches) {
    RecordingStudioModel& studio = openDrawn();
    EXPECT_EQ(section->size()->readout()->text(), "1.7\u00d7");
    EXPECT_EQ(section->rippleSize()->readout()->text(), "1.0\u00d7");
    section->ripple()->control()->click();
    EXPECT_EQ(section->rippleSize(), nullptr);
    section->ripple()->control()->click();
    EXPECT_NE(section->rippleSize(), nullptr);
    section->clickSound()->control()->click();
    EXPECT_FALSE(studio.soundEffects().clicks);
    EXPECT_EQ(section->soundPicker(), nullptr);
}

TEST_F(CursorSectionTest, ASizeDragIsOneStepAndKeepsItsSlider) {
    RecordingStudioModel& studio = openDrawn();
    ui::RichSlider* slider = section->size();
    section->resize(340, 900);
    section->show();
    const double width = slider->track() ? slider->track()->width() : slider->width();
    slider->trackPressed(width * 0.2);
    slider->trackMoved(width * 0.5);
    slider->trackMoved(width * 0.8);
    EXPECT_EQ(section->size(), slider) << "a drag keeps its slider";
    slider->trackReleased();
    EXPECT_GT(studio.style().cursorScale, 1.7);
    EXPECT_DOUBLE_EQ(section->preview()->look().scale, studio.style().cursorScale);
    EXPECT_EQ(studio.editUndoManager().undoCount(), 1u);
}

TEST_F(CursorSectionTest, AFilmedInPointerExplainsAndAsksForInputMonitoring) {
    granted = false;
    openWith(manifestWith(false, false), 0);
    ASSERT_NE(section->notice(), nullptr);
    EXPECT_EQ(section->notice()->titleLabel()->text(), "Make the pointer editable");
    ASSERT_NE(section->notice()->actionButton(), nullptr);
    EXPECT_EQ(section->notice()->actionButton()->text(), "Allow Input Monitoring");
    granted = true;  // the request is granted
    section->notice()->actionButton()->click();
    EXPECT_EQ(requests, 1);
    EXPECT_EQ(section->notice()->titleLabel()->text(), "Pointer filmed in");
    EXPECT_EQ(section->notice()->actionButton(), nullptr);
}

}  // namespace
}  // namespace studio::testing
