// The tilt presets and the rules behind the Tilt and Look panels' controls.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>

#include "annotation/editor/AnnotationBackgroundPresetStore.h"
#include "annotation/editor/LookPanelLogic.h"
#include "annotation/editor/StoredLookConversion.h"
#include "annotation/editor/TiltPanelLogic.h"
#include "annotation/editor/look/BundledWallpapers.h"
#include "annotation/editor/look/LookThumbnail.h"
#include "annotation/editor/look/TiltPreset.h"
#include "platform/Defaults.h"
#include "support/TempStorage.h"

namespace annotation {
namespace {

namespace fs = std::filesystem;

TEST(TiltPresetTest, ListsNineByCaseNameWithTitles) {
    const auto presets = allTiltPresets();
    ASSERT_EQ(presets.size(), 9u);
    EXPECT_EQ(presets.front(), TiltPreset::flat);
    EXPECT_EQ(presets.back(), TiltPreset::hero);
    EXPECT_EQ(title(TiltPreset::isoLeft), "Iso left");
    EXPECT_EQ(foundation::json::enumFromName<TiltPreset>("isoLeft"), TiltPreset::isoLeft);
    EXPECT_EQ(foundation::json::enumFromName<TiltPreset>("float"), TiltPreset::float_);
    for (const char* other : {"IsoLeft", "Iso left", ""}) {
        EXPECT_FALSE(foundation::json::enumFromName<TiltPreset>(other)) << other;
    }
    EXPECT_EQ(camera(TiltPreset::right).rotationYDegrees, -24);
    EXPECT_EQ(camera(TiltPreset::right).zoom, 0.9);
    EXPECT_EQ(camera(TiltPreset::hero).panY, 0.2);
    EXPECT_EQ(camera(TiltPreset::hero).fieldOfViewDegrees, 26);
    EXPECT_EQ(camera(TiltPreset::flat), flatCamera());
}

TEST(TiltPresetTest, EachPresetMatchesOnlyItsOwnCamera) {
    for (const TiltPreset preset : allTiltPresets()) {
        for (const TiltPreset other : allTiltPresets()) {
            EXPECT_EQ(matches(other, camera(preset)), other == preset)
                << title(preset) << " against " << title(other);
        }
    }
}

TEST(TiltPresetTest, MatchingToleratesLessThanFiveHundredths) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        TiltPreset base;
        void (*change)(AnnotationCameraSettings&, double);
        double value;
        std::optional<TiltPreset> shown;
    } const kCases[] = {
        {"hero pan 0.14 is 0.06 off", TiltPreset::hero, [](auto& c, double v) { c.panY = v; }, 0.14,
         std::nullopt},
        {"hero pan 0.24 is 0.04 off", TiltPreset::hero, [](auto& c, double v) { c.panY = v; }, 0.24,
         TiltPreset::hero},
        {"zoom 1.04", TiltPreset::flat, [](auto& c, double v) { c.zoom = v; }, 1.04,
         TiltPreset::flat},
        {"zoom 1.1", TiltPreset::flat, [](auto& c, double v) { c.zoom = v; }, 1.1, std::nullopt},
        {"version 1 is not compared", TiltPreset::flat,
         [](auto& c, double v) { c.projectionVersion = std::int64_t(v); }, 1, TiltPreset::flat},
        {"NaN roll", TiltPreset::isoLeft, [](auto& c, double v) { c.rollDegrees = v; }, nan,
         std::nullopt},
        {"NaN pan", TiltPreset::flat, [](auto& c, double v) { c.panX = v; }, nan, std::nullopt},
        {"a tilt", TiltPreset::back, [](auto& c, double v) { c.tiltXDegrees = v; }, 0.06,
         std::nullopt},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        AnnotationCameraSettings cam = camera(c.base);
        c.change(cam, c.value);
        std::optional<TiltPreset> shown;
        for (const TiltPreset preset : allTiltPresets())
            if (matches(preset, cam)) shown = preset;
        EXPECT_EQ(shown, c.shown);
    }
}

TEST(TiltPanelLogicTest, SliderReadOuts) {
    struct Case {
        std::string (*text)(double);
        double value;
        const char* expected;
    } const kCases[] = {
        {turnText, -45, "L 45°"},
        {turnText, -0.4, "0°"},
        {turnText, -0.5, "L 1°"},
        {turnText, 24, "R 24°"},
        {leanText, 26, "Back 26°"},
        {leanText, -18, "Fwd 18°"},
        {leanText, 0, "0°"},
        {rollText, -12.5, "-13°"},
        {rollText, 12, "12°"},
        {rollText, std::numeric_limits<double>::infinity(), "0°"},
        {turnText, std::numeric_limits<double>::quiet_NaN(), "0°"},
        {rollText, 1e300, "1000000000°"},
    };
    for (const Case& c : kCases) EXPECT_EQ(c.text(c.value), c.expected) << c.value;
}

TEST(TiltPanelLogicTest, MovePadMapsBothWays) {
    const QSizeF pad(200, 64);
    EXPECT_EQ(movePadShift({100, 32}, pad), QPointF(0, 0));
    EXPECT_EQ(movePadShift({102, 32}, pad).x(), 0);  // 1 % right: 0.007 is inside the dead zone
    EXPECT_NEAR(movePadShift({106, 32}, pad).x(), 0.021, 1e-12);
    EXPECT_EQ(movePadShift({-40, -5}, pad), QPointF(-0.35, -0.35));
    EXPECT_EQ(movePadShift({260, 90}, pad), QPointF(0.35, 0.35));
    EXPECT_EQ(movePadShift({0, 0}, QSizeF(0, 0)), QPointF(-0.35, -0.35));

    EXPECT_NEAR(movePadKnobCenter({0, 0.2}, pad).y() / 64, 0.786, 0.0005);
    EXPECT_EQ(movePadKnobCenter({0.6, -0.6}, pad), QPointF(200, 0));
    EXPECT_EQ(movePadKnobCenter({0, 0}, pad), QPointF(100, 32));

    AnnotationCameraSettings cam;
    cam.panX = 0.0004;
    EXPECT_TRUE(isPanCentered(cam));
    cam.panY = -0.0005;
    EXPECT_FALSE(isPanCentered(cam));
}

TEST(LookPanelLogicTest, FrameOutlineReadsAndWritesTheBorder) {
    AnnotationScreenshotBorderSettings border;  // off: white, 0.012, 1
    EXPECT_EQ(frameOutline(border), FrameOutline::none);

    border = applyFrameOutline(border, FrameOutline::light);
    EXPECT_TRUE(border.isEnabled);
    EXPECT_EQ(border.thickness, 0.006);
    EXPECT_EQ(border.opacity, 0.9);
    EXPECT_EQ(frameOutline(border), FrameOutline::light);

    border = applyFrameOutline(border, FrameOutline::none);
    EXPECT_FALSE(border.isEnabled);
    EXPECT_EQ(border.thickness, 0.006);
    EXPECT_EQ(border.opacity, 0.9);

    border = applyFrameOutline(border, FrameOutline::dark);
    EXPECT_EQ(frameOutline(border), FrameOutline::dark);
    EXPECT_EQ(border.opacity, 0.85);

    AnnotationScreenshotBorderSettings faint = applyFrameOutline({}, FrameOutline::light);
    faint.opacity = 0.00005;
    EXPECT_EQ(frameOutline(faint), FrameOutline::none);

    AnnotationScreenshotBorderSettings thick{
        true, {"white", "White", 0.96, 0.96, 0.96, 1}, 0.012, 1};
    EXPECT_EQ(frameOutline(thick), FrameOutline::light);
    AnnotationScreenshotBorderSettings custom{true, {"red", "Red", 1, 0, 0, 1}, 0.006, 1};
    EXPECT_EQ(frameOutline(custom), std::nullopt);
    EXPECT_FALSE(applyFrameOutline(custom, FrameOutline::none).isEnabled);
}

TEST(LookPanelLogicTest, BackgroundSwitchRemembersTheBackdrop) {
    AnnotationBackgroundSettings look;
    look = withBackground(look, true, std::nullopt);
    EXPECT_EQ(look.style, defaultBackdrop());

    const auto gradient =
        AnnotationBackgroundStyle::gradient(AnnotationBackgroundGradient::presets()[3]);
    look = withBackdrop(look, gradient);
    look.border = applyFrameOutline(look.border, FrameOutline::light);
    const auto off = withBackground(look, false, gradient);
    EXPECT_TRUE(off.style.isNone());
    EXPECT_FALSE(off.border.isEnabled);
    const auto on = withBackground(off, true, gradient);
    EXPECT_EQ(on.style, gradient);
    EXPECT_FALSE(on.border.isEnabled);

    const auto wallpaper = AnnotationBackgroundStyle::customWallpaper({"/pictures/sea.jpg"});
    const auto solid = AnnotationBackgroundStyle::solid({"snow", "Snow", 1, 1, 1, 1});
    const auto later = withBackdrop(withBackdrop(look, wallpaper), solid);
    EXPECT_EQ(later.customWallpaper, AnnotationCustomWallpaper{"/pictures/sea.jpg"});
}

class DefaultBackdropTest : public testing_support::TempStorage {};

TEST_F(DefaultBackdropTest, IsTideElseAurora) {
    const fs::path before = BundledWallpapers::resourceFolder();
    fs::create_directories(root() / "Wallpapers");
    BundledWallpapers::setResourceFolder(root());
    const auto fallback = defaultBackdrop();
    std::ofstream(root() / "Wallpapers" / "wallpaper-tide.jpg") << "x";
    const auto tide = defaultBackdrop();
    BundledWallpapers::setResourceFolder(before);

    ASSERT_NE(fallback.gradientValue(), nullptr);
    EXPECT_EQ(fallback.gradientValue()->id, "aurora");
    EXPECT_EQ(tide, AnnotationBackgroundStyle::customWallpaper(
                        {root() / "Wallpapers" / "wallpaper-tide.jpg"}));
}

class SavedLookTest : public testing_support::TempStorage {
protected:
    void SetUp() override {
        TempStorage::SetUp();
        m_defaults = std::make_unique<platform::Defaults>(root() / "defaults.json");
        m_store = std::make_unique<AnnotationBackgroundPresetStore>(*m_defaults);
    }
    std::unique_ptr<platform::Defaults> m_defaults;
    std::unique_ptr<AnnotationBackgroundPresetStore> m_store;
};

TEST_F(SavedLookTest, RefusalsSayWhy) {
    AnnotationBackgroundSettings look;
    ASSERT_TRUE(saveLook(*m_store, "  Ocean   blue  ", look));
    EXPECT_EQ(m_store->presets().back().name, "Ocean blue");

    const auto clash = saveLook(*m_store, "ÓCEAN Blue", look);
    ASSERT_FALSE(clash);
    EXPECT_EQ(clash.error().kind, LookSaveRefusal::Kind::nameClash);
    EXPECT_EQ(describe(clash.error())->title, "Couldn't save that look");
    EXPECT_EQ(describe(clash.error())->detail, "There's already a look called “ÓCEAN Blue”.");

    // A missing picture is told first, even under a clashing name, and named.
    AnnotationBackgroundSettings gone = look;
    gone.style = AnnotationBackgroundStyle::customWallpaper({root() / "gone" / "beach.jpg"});
    const auto missing = saveLook(*m_store, "Ocean blue", gone);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().kind, LookSaveRefusal::Kind::wallpaperMissing);
    EXPECT_EQ(describe(missing.error())->detail,
              "Its background picture “beach.jpg” can't be found.");

    const auto blank = saveLook(*m_store, " \n ", look);
    ASSERT_FALSE(blank);
    EXPECT_FALSE(describe(blank.error()));
    EXPECT_EQ(m_store->presets().size(), 1u);

    ASSERT_TRUE(saveLook(*m_store, std::string(60, 'x'), look));
    EXPECT_EQ(m_store->presets().back().name, std::string(48, 'x'));
}

TEST_F(SavedLookTest, MatchingIgnoresWhatCannotBeSeen) {
    AnnotationBackgroundSettings look;
    look.style = AnnotationBackgroundStyle::gradient(AnnotationBackgroundGradient::presets()[0]);
    look.border.color = {"red", "Red", 1, 0, 0, 1};
    const auto saved = saveLook(*m_store, "Red outline off", look);
    look.border.color = {"blue", "Blue", 0, 0, 1, 1};
    const auto other = saveLook(*m_store, "Blue outline off", look);
    ASSERT_TRUE(saved && other);
    EXPECT_TRUE(savedLookMatches(*saved, look));
    EXPECT_TRUE(savedLookMatches(*other, look));
    look.padding = 0.1;
    EXPECT_FALSE(savedLookMatches(*saved, look));
    EXPECT_EQ(savedLookSettings(*saved).style,
              AnnotationBackgroundStyle::gradient(AnnotationBackgroundGradient::presets()[0]));
}

}  // namespace
}  // namespace annotation
