// The Studio window's rules without widgets: texts, keys, the estimate and the export sheet's
// choices, clip stepping and camera labels.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/Defaults.h"
#include "platform/KeyCodes.h"
#include "studio/export/ExportSpeed.h"
#include "studio/view/StudioExportEstimate.h"
#include "studio/view/StudioKeyHandling.h"
#include "studio/model/StudioDefaults.h"
#include "studio/view/StudioWindowTexts.h"
#include "support/TempStorage.h"

namespace studio {
namespace {

TEST(StudioWindowTextsTest, BreadcrumbDetailAndWindowTitle) {
    EXPECT_EQ(studioBreadcrumbDetail(false, 65.9, true, true), std::nullopt);
    EXPECT_EQ(studioBreadcrumbDetail(true, 65.9, false, true), "01:05");
    EXPECT_EQ(studioBreadcrumbDetail(true, 65.9, false, false), "01:05 \u00B7 Saved");
    EXPECT_EQ(studioBreadcrumbDetail(true, 65.9, true, false), "01:05 \u00B7 Edited");
    EXPECT_EQ(studioBreadcrumbDetail(true, 3723, true, true), "1:02:03 \u00B7 Edited");
    const std::pair<double, const char*> clocks[] = {
        {-3, "00:00"}, {std::nan(""), "00:00"}, {65.9, "01:05"}, {3599, "59:59"}, {3599.99, "59:59"}, {3600, "1:00:00"},
    };
    for (auto [seconds, text] : clocks) EXPECT_EQ(studioClockText(seconds), text) << seconds;
    EXPECT_EQ(studioWindowTitle("Demo", false), "Demo");
    EXPECT_EQ(studioWindowTitle("Demo", true), "Demo - Edited");
    EXPECT_EQ(studioWindowTitle("", false), "Kestrel Capture Recording Editor");
}

TEST(StudioWindowTextsTest, PillPercentagesRoundHalvesUp) {
    const std::pair<double, const char*> cases[] = {
        {0.005, "1%"}, {0.004, "0%"}, {0.125, "13%"}, {0.995, "100%"}, {1.0, "100%"}, {0.5, "50%"}, {1.2, "120%"},
    };
    for (auto [progress, text] : cases) EXPECT_EQ(studioPercentText(progress), text) << progress;
}

TEST(StudioWindowTextsTest, OnlyWebLinksOpen) {
    EXPECT_TRUE(isOpenableShareLink("https://share.example.com/v/abc"));
    EXPECT_TRUE(isOpenableShareLink("HTTP://share.example.com/v/abc"));
    EXPECT_FALSE(isOpenableShareLink("file:///etc/passwd"));
    EXPECT_FALSE(isOpenableShareLink("javascript:alert(1)"));
    EXPECT_FALSE(isOpenableShareLink("kestrelcapture://capture"));
    EXPECT_FALSE(isOpenableShareLink("not a link"));
    EXPECT_FALSE(isOpenableShareLink(""));
}

TEST(StudioWindowTextsTest, ExportedHelpComparesTheExtensionInLowerCase) {
    EXPECT_EQ(exportedFileHelp("/tmp/Demo.GIF"), "Show the GIF in Files");
    for (const char* name : {"/tmp/Demo.png", "/tmp/Demo.mov", "/tmp/Demo.mp4"})
        EXPECT_EQ(exportedFileHelp(name), "Show the video in Files") << name;
}

TEST(StudioWindowTextsTest, ClipCameraLabels) {
    EXPECT_TRUE(clipCameraLabels({}).empty());
    PieceLookTable looks;
    const auto keeps = foundation::Uuid::make();
    looks[keeps] = RecordingPieceLook{};
    const std::pair<RecordingCameraLayout, const char*> layouts[] = {
        {RecordingCameraLayout::bubble, "Circle"}, {RecordingCameraLayout::portrait, "Portrait"},
        {RecordingCameraLayout::wide, "Wide"},     {RecordingCameraLayout::camera, "Camera"},
        {RecordingCameraLayout::split, "Split"},   {RecordingCameraLayout::beside, "Beside"},
        {RecordingCameraLayout::cutout, "Pop Out"},
    };
    std::map<foundation::Uuid, std::string> expected;
    for (auto [layout, label] : layouts) {
        const auto id = foundation::Uuid::make();
        RecordingPieceLook look;
        look.camera = RecordingCameraBubbleSettings{};
        look.camera->isVisible = true;
        look.camera->layout = layout;
        looks[id] = look;
        expected[id] = label;
    }
    const auto hidden = foundation::Uuid::make();
    looks[hidden].camera = RecordingCameraBubbleSettings{};
    looks[hidden].camera->isVisible = false;
    looks[hidden].camera->layout = RecordingCameraLayout::split;
    expected[hidden] = "No camera";
    EXPECT_EQ(clipCameraLabels(looks), expected);
}

// --- Keys

ui::EditorKeyPress key(int code, std::string characters = {}, std::int64_t modifiers = 0) {
    return {modifiers, std::move(characters), code};
}

StudioKeyContext loaded() {
    StudioKeyContext context;
    context.isLoaded = true;
    context.zoomEnabled = true;
    context.currentTime = 5;
    context.duration = 10;
    context.canOpenExport = true;
    return context;
}

using Command = StudioKeyAction::Command;
constexpr std::int64_t kCtrl = platform::kModifierCommand;
constexpr std::int64_t kShift = platform::kModifierShift;
constexpr std::int64_t kAlt = platform::kModifierOption;
constexpr std::int64_t kSuper = platform::kModifierControl;

TEST(StudioKeyHandlingTest, ArrowsStepAndStopAtTheEnds) {
    auto context = loaded();
    context.currentTime = 0.02;
    EXPECT_EQ(studioKeyAction(key(123), context), (StudioKeyAction{Command::moveTo, 0}));
    context.currentTime = 9.99;
    EXPECT_EQ(studioKeyAction(key(124), context), (StudioKeyAction{Command::moveTo, 10}));
    context.currentTime = 5;
    EXPECT_EQ(studioKeyAction(key(124, {}, kShift), context), (StudioKeyAction{Command::moveTo, 6}));
    EXPECT_EQ(studioKeyAction(key(123, {}, kCtrl), context), (StudioKeyAction{Command::moveTo, 0}));
    EXPECT_EQ(studioKeyAction(key(124, {}, kCtrl), context), (StudioKeyAction{Command::moveTo, 10}));
    EXPECT_EQ(studioKeyAction(key(115, {}, kShift), context), (StudioKeyAction{Command::moveTo, 0}));
    EXPECT_EQ(studioKeyAction(key(119), context), (StudioKeyAction{Command::moveTo, 10}));
}

TEST(StudioKeyHandlingTest, LettersAndTheKeysThatPassOn) {
    auto context = loaded();
    EXPECT_EQ(studioKeyAction(key(6, "z"), context).command, Command::addZoom);
    EXPECT_EQ(studioKeyAction(key(1, "s"), context).command, Command::split);
    EXPECT_EQ(studioKeyAction(key(11, "b"), context).command, Command::enterSplitMode);
    EXPECT_EQ(studioKeyAction(key(34, "i"), context).command, Command::startPart);
    EXPECT_EQ(studioKeyAction(key(31, "o"), context).command, Command::endPart);
    // Not used: Shift-Z, Alt-Z, Super-S, Z with zooms off, V, J and R with nothing to act on.
    EXPECT_FALSE(studioKeyAction(key(6, "Z", kShift), context).isUsed());
    EXPECT_FALSE(studioKeyAction(key(6, "z", kAlt), context).isUsed());
    EXPECT_FALSE(studioKeyAction(key(1, "s", kSuper), context).isUsed());
    EXPECT_FALSE(studioKeyAction(key(9, "v"), context).isUsed());
    EXPECT_FALSE(studioKeyAction(key(38, "j"), context).isUsed());
    EXPECT_FALSE(studioKeyAction(key(15, "r"), context).isUsed());
    context.zoomEnabled = false;
    EXPECT_FALSE(studioKeyAction(key(6, "z"), context).isUsed());
}

TEST(StudioKeyHandlingTest, DeleteEscapeAndSplitMode) {
    auto context = loaded();
    EXPECT_FALSE(studioKeyAction(key(51), context).isUsed());  // nothing selected: passed on
    EXPECT_FALSE(studioKeyAction(key(117), context).isUsed());
    context.canDeleteSelection = true;
    EXPECT_EQ(studioKeyAction(key(117), context).command, Command::deleteSelection);
    EXPECT_FALSE(studioKeyAction(key(51, {}, kShift), context).isUsed());
    EXPECT_FALSE(studioKeyAction(key(53), context).isUsed());
    context.isSplitMode = true;
    EXPECT_EQ(studioKeyAction(key(53), context).command, Command::leaveSplitMode);
    EXPECT_EQ(studioKeyAction(key(53, {}, kShift), context).command, Command::leaveSplitMode);
    EXPECT_EQ(studioKeyAction(key(9, "v"), context).command, Command::leaveSplitMode);
}

TEST(StudioKeyHandlingTest, CtrlKeysAndTheExportRule) {
    auto context = loaded();
    EXPECT_EQ(studioKeyAction(key(14, "e", kCtrl), context).command, Command::openExport);
    context.canOpenExport = false;  // exporting, or a share rendering or uploading
    EXPECT_FALSE(studioKeyAction(key(14, "e", kCtrl), context).isUsed());
    EXPECT_FALSE(studioKeyAction(key(2, "d", kCtrl), context).isUsed());
    context.hasSelectedCue = true;
    EXPECT_EQ(studioKeyAction(key(2, "d", kCtrl), context).command, Command::duplicateZoom);
    EXPECT_FALSE(studioKeyAction(key(2, "d", kCtrl | kShift), context).isUsed());
}

TEST(StudioKeyHandlingTest, BeforeLoadingOnlyCtrlSlash) {
    StudioKeyContext context;
    EXPECT_EQ(studioKeyAction(key(44, "/", kCtrl), context).command, Command::showShortcuts);
    for (const auto& press : {key(123), key(124), key(6, "z"), key(1, "s"), key(53), key(123, {}, kCtrl)})
        EXPECT_FALSE(studioKeyAction(press, context).isUsed()) << press.keyCode;
}

TEST(StudioKeyHandlingTest, ShortcutSheetRows) {
    const auto& groups = studioShortcutGroups();
    ASSERT_EQ(groups.size(), 6u);
    EXPECT_EQ(groups[2].title, "Clips");
    EXPECT_EQ(groups[2].shortcuts.size(), 6u);
    EXPECT_EQ(groups.back().shortcuts.back().action, "Show these shortcuts");
    // Modifiers in the order the rows give them, Shift first.
    EXPECT_EQ(groups[0].shortcuts[2].keys, "Shift \u2190 \u2192");
    EXPECT_EQ(groups.back().shortcuts[1].keys, "Shift Ctrl Z");
    EXPECT_EQ(groups.back().shortcuts[1].action, "Redo");
}

// --- Estimate and sheet

VideoCompressionSettings mp4Original() {
    VideoCompressionSettings settings;
    settings.container = VideoExportContainer::mp4;
    settings.frameRate = VideoExportFrameRate::fps60;
    return settings;
}

TEST(StudioExportEstimateTest, VideoTime) {
    auto settings = mp4Original();
    const auto estimate = StudioExportEstimate::video(settings, {1920, 1080}, 60);
    ASSERT_TRUE(estimate);
    EXPECT_NEAR(estimate->seconds, 52.72, 0.005);
    EXPECT_EQ(StudioExportEstimate::timeText(estimate->seconds), "about 55 s");
    settings.motionBlurEnabled = false;
    const auto withoutBlur = StudioExportEstimate::video(settings, {1920, 1080}, 60);
    EXPECT_NEAR(withoutBlur->seconds, 44.97, 0.005);
    EXPECT_EQ(StudioExportEstimate::timeText(withoutBlur->seconds), "about 45 s");
    EXPECT_EQ(StudioExportEstimate::video(settings, {1920, 1080}, 0), std::nullopt);
    EXPECT_EQ(StudioExportEstimate::video(settings, {0, 1080}, 10), std::nullopt);
}

TEST(StudioExportEstimateTest, GifAndAnimatedPng) {
    GIFExportOptions options;  // 720p, 15 fps, GIF
    const auto gif = StudioExportEstimate::gif(options, {1920, 1080}, 10);
    ASSERT_TRUE(gif);
    EXPECT_EQ(gif->bytes, 6'082'560);
    EXPECT_NEAR(gif->seconds, 6.76, 0.005);
    EXPECT_EQ(StudioExportEstimate::timeText(gif->seconds), "about 5 s");
    options.kind = GIFExportOptions::Kind::apng;
    EXPECT_EQ(StudioExportEstimate::gif(options, {1920, 1080}, 10)->bytes, 48'384'000);
    EXPECT_EQ(StudioExportEstimate::gif(options, {1920, 1080}, 0), std::nullopt);
    EXPECT_EQ(StudioExportEstimate::gif(options, {1920, 0}, 10), std::nullopt);
    EXPECT_EQ(estimateText(true, *gif), "About 6.1 MB \u00B7 about 5 s");
}

TEST(StudioExportEstimateTest, TimeTextEdges) {
    const std::pair<double, const char*> cases[] = {
        {4.99, "under 5 s"}, {5.0, "about 5 s"}, {57.5, "about 60 s"}, {60, "about 1 min"},
        {89, "about 1 min"}, {90, "about 2 min"},
    };
    for (auto [seconds, text] : cases) EXPECT_EQ(StudioExportEstimate::timeText(seconds), text) << seconds;
}

TEST(StudioExportSheetRulesTest, OfferedSizesAndTheEffectiveOne) {
    using R = VideoCompressionResolution;
    using namespace StudioExportSheetRules;
    EXPECT_EQ(offeredResolutions({1920, 1080}), (std::vector{R::original, R::p720, R::p480}));
    EXPECT_EQ(offeredResolutions({2560, 1440}), (std::vector{R::original, R::p1080, R::p720, R::p480}));
    EXPECT_EQ(offeredResolutions({0, 0}).size(), 5u);
    // A stored 1080p on a 1080p canvas shows as Original, with Original's size.
    EXPECT_EQ(effectiveResolution(R::p1080, {1920, 1080}), R::original);
    VideoCompressionSettings stored;
    stored.resolution = R::p1080;
    EXPECT_EQ(outputPixelSize(StudioExportFormat::mp4, stored, {}, {1920, 1080}), QSize(1920, 1080));
    EXPECT_EQ(outputPixelSize(StudioExportFormat::gif, stored, {}, {1920, 1080}), QSize(1280, 720));
    EXPECT_EQ(outputPixelSize(StudioExportFormat::mp4, stored, {}, {0, 1080}), std::nullopt);
    // A canvas of odd, fractional sides is shown at the even size the encoder writes.
    stored.resolution = R::p720;
    EXPECT_EQ(outputPixelSize(StudioExportFormat::mov, stored, {}, {1507.37, 947.37}), QSize(1146, 720));
    stored.resolution = R::original;
    EXPECT_EQ(outputPixelSize(StudioExportFormat::mov, stored, {}, {1507.37, 947.37}), QSize(1506, 946));
}

// A GIF is offered only the sizes its canvas reaches, so the size it is given is the size it
// has; a smaller canvas keeps its own size under the smallest. A stored size out of reach
// gives the largest offered.
TEST(StudioExportSheetRulesTest, GifSizesAreTheOnesTheCanvasReaches) {
    using R = VideoCompressionResolution;
    using namespace StudioExportSheetRules;
    struct Case {
        QSizeF canvas;
        std::vector<R> offered;
        R stored;
        QSize pixels;
    };
    const Case cases[] = {
        {{1920, 1080}, {R::p1080, R::p720, R::p480}, R::p1080, {1920, 1080}},
        {{1280, 720}, {R::p720, R::p480}, R::p1080, {1280, 720}},
        {{1507.37, 947.37}, {R::p720, R::p480}, R::p1080, {1146, 720}},
        {{608, 1080}, {R::p480}, R::p720, {480, 852}},
        {{400, 300}, {R::p480}, R::p480, {400, 300}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.canvas.width() << " × " << c.canvas.height());
        EXPECT_EQ(offeredGifResolutions(c.canvas), c.offered);
        GIFExportOptions options;
        options.resolution = c.stored;
        EXPECT_EQ(effectiveGifOptions(options, c.canvas).resolution, c.offered.front());
        EXPECT_EQ(outputPixelSize(StudioExportFormat::gif, {}, options, c.canvas), c.pixels);
    }
    EXPECT_EQ(offeredGifResolutions({0, 0}).size(), 3u);
}

TEST(StudioExportSheetRulesTest, Texts) {
    using namespace StudioExportSheetRules;
    EXPECT_EQ(lengthText(65.4), "1:05");
    EXPECT_EQ(lengthText(7.5), "0:08");
    EXPECT_EQ(partBoundText(12.5), "0:12.5");
    EXPECT_EQ(partBoundText(-2), "0:00.0");
    EXPECT_EQ(partBoundText(59.96), "1:00.0");
    EXPECT_EQ(partBoundText(125.04), "2:05.0");
    EXPECT_EQ(sizeText({1920, 1080}), "1920 \u00D7 1080");
    EXPECT_EQ(gifLengthWarning(20.0), std::nullopt);
    EXPECT_EQ(gifLengthWarning(20.1), "0:20 is long for a GIF. Export a part, or a smaller size.");
    EXPECT_EQ(formatCaption(StudioExportFormat::mov), "Best for editing in other video apps.");
    EXPECT_EQ(formatCaption(StudioExportFormat::mp4), "Plays everywhere - browsers, phones, chat apps.");
    VideoCompressionSettings unset;
    EXPECT_EQ(frameRateCaption(unset), "Smooth zooms and scrolling.");
}

class StudioExportSheetDefaultsTest : public testing_support::TempStorage {};

// The time an export will take follows the speed measured by the exports before it on this
// machine: a 74 s movie the reference speed puts at about a minute, on a machine seven times
// slower, says about 7 min once one export has shown that.
TEST_F(StudioExportSheetDefaultsTest, ExportTimeFollowsTheMeasuredSpeed) {
    platform::Defaults defaults(root() / "settings.json");
    const auto settings = mp4Original();
    const double work = ExportSpeed::work(settings, {1920, 1080}, 74).value();
    EXPECT_EQ(ExportSpeed::secondsPerWork(defaults), std::nullopt);
    EXPECT_EQ(StudioExportEstimate::timeText(StudioExportEstimate::video(settings, {1920, 1080}, 74)->seconds),
              "about 1 min");

    struct Case {
        const char* name;
        double work;
        double seconds;
        std::optional<double> secondsPerWork;  // stored afterwards
        const char* text;                      // the 74 s movie's estimate afterwards
    };
    const Case cases[] = {
        {"the first export: 7 times the reference", work, 7 * work, 7.0, "about 7 min"},
        {"too short to time", 0.2, 100, 7.0, "about 7 min"},
        {"no time", work, 0, 7.0, "about 7 min"},
        {"not a number", std::nan(""), 10, 7.0, "about 7 min"},
        {"the machine is free again: weighed as all before", work, work, 4.0, "about 4 min"},
        {"and once more", work, work, 2.5, "about 3 min"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExportSpeed::note(defaults, c.work, c.seconds);
        const auto measured = ExportSpeed::secondsPerWork(defaults);
        ASSERT_TRUE(measured.has_value());
        EXPECT_NEAR(*measured, *c.secondsPerWork, 1e-9);
        const auto estimate = StudioExportEstimate::video(settings, {1920, 1080}, 74, measured);
        EXPECT_EQ(StudioExportEstimate::timeText(estimate->seconds), c.text);
    }
    // A GIF's rendering and encoding go at the same speed; the second for start and end stays.
    const double reference = StudioExportEstimate::gif(GIFExportOptions{}, {1920, 1080}, 10)->seconds;
    EXPECT_NEAR(StudioExportEstimate::gif(GIFExportOptions{}, {1920, 1080}, 10, 2.0)->seconds, 2 * reference - 1, 1e-9);
}

TEST_F(StudioExportSheetDefaultsTest, TheChoiceIsRememberedForTheNextSheet) {
    using namespace StudioExportSheetRules;
    platform::Defaults defaults(root() / "settings.json");
    auto settings = mp4Original();
    EXPECT_EQ(initialFormat(defaults, settings), StudioExportFormat::mp4);
    settings.container.reset();
    EXPECT_EQ(initialFormat(defaults, settings), StudioExportFormat::mov);

    StudioExportChoice gif{StudioExportChoice::Kind::gif, {}, {}};
    gif.gifOptions.frameRate = GIFExportOptions::FrameRate::fps24;
    remember(defaults, gif, true);
    settings.container = VideoExportContainer::mp4;
    EXPECT_EQ(initialFormat(defaults, settings), StudioExportFormat::gif);
    EXPECT_TRUE(defaults.boolValue(kCopiesToClipboardKey));
    EXPECT_EQ(GIFExportOptions::load(defaults).frameRate, GIFExportOptions::FrameRate::fps24);

    StudioExportChoice video{StudioExportChoice::Kind::video, mp4Original(), {}};
    video.settings.quality = VideoCompressionQuality::high;
    remember(defaults, video, false);
    EXPECT_EQ(initialFormat(defaults, video.settings), StudioExportFormat::mp4);
    EXPECT_EQ(StudioExportSheetRules::storedDefaultSettings(defaults), video.settings);
}

}  // namespace
}  // namespace studio
