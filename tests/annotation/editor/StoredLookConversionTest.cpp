#include "annotation/editor/StoredLookConversion.h"

#include <fstream>

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "annotation/editor/look/BundledWallpapers.h"

namespace annotation {
namespace {

AnnotationBackgroundSettings richLook() {
    AnnotationBackgroundSettings look;
    look.style = AnnotationBackgroundStyle::gradient(AnnotationBackgroundGradient::presets().front());
    look.padding = 0.12;
    look.shadowStyle = AnnotationShadowStyle::long_;
    look.aspectRatio = AnnotationBackgroundAspectRatio::sixteenNine;
    look.alignment = AnnotationBackgroundAlignment::bottomTrailing;
    look.customWallpaper = AnnotationCustomWallpaper{"/walls/sea.jpg"};
    look.camera.tiltXDegrees = 14;
    look.progressiveBlur.isEnabled = true;
    look.progressiveBlur.edgeMode = AnnotationProgressiveBlurEdgeMode::clipped;
    look.progressiveBlur.mode = AnnotationProgressiveBlurMode::directional;
    look.border.isEnabled = true;
    look.watermark.text = "draft";
    look.backdropBlur = 0.4;
    look.backdropGrain = 0.2;
    look.windowFrame = AnnotationWindowFrame::browser;
    look.windowFrameTone = AnnotationWindowFrameTone::automatic;
    look.browserAddress = "  example.org  ";
    return look;
}

TEST(StoredLookConversionTest, RoundTripKeepsTheLook) {
    const AnnotationBackgroundSettings look = richLook();
    const StoredBackground stored = storedBackground(look);
    EXPECT_EQ(stored.windowFrame, "browser");
    EXPECT_EQ(stored.windowFrameIsDark, false);
    EXPECT_EQ(stored.windowFrameTone, "auto");
    EXPECT_EQ(stored.browserAddress, "  example.org  ");
    EXPECT_EQ(stored.shadowStyle, "long");
    EXPECT_EQ(backgroundSettings(stored), look);

    const AnnotationBackgroundSettings plain;
    EXPECT_EQ(backgroundSettings(storedBackground(plain)), plain);
    for (const auto& style : {AnnotationBackgroundStyle::solid({"c", "C", 0.1, 0.2, 0.3, 1}),
                              AnnotationBackgroundStyle::customWallpaper({"/w.png"}),
                              AnnotationBackgroundStyle::none()}) {
        EXPECT_EQ(backgroundStyle(storedBackgroundStyle(style)), style);
    }
}

TEST(StoredLookConversionTest, WhatDoesNotComeBackAsItWas) {
    AnnotationBackgroundSettings look;
    look.backdropBlur = 0.001;
    look.backdropGrain = 2.5;
    // Blank in any script: a no-break and an ideographic space hold nothing either.
    look.browserAddress = " \n\u00a0\u3000 ";
    look.windowFrameTone = AnnotationWindowFrameTone::dark;  // no frame shown
    const StoredBackground stored = storedBackground(look);
    EXPECT_FALSE(stored.backdropBlur);
    EXPECT_FALSE(stored.browserAddress);
    EXPECT_FALSE(stored.windowFrame || stored.windowFrameIsDark || stored.windowFrameTone);
    const AnnotationBackgroundSettings back = backgroundSettings(stored);
    EXPECT_EQ(back.backdropBlur, 0);
    EXPECT_EQ(back.backdropGrain, 1);
    EXPECT_EQ(back.browserAddress, "");
    EXPECT_EQ(back.windowFrameTone, AnnotationWindowFrameTone::light);
    EXPECT_TRUE(storedBackground(look).progressiveBlur->isBokehEnabled == false);
}

TEST(StoredLookConversionTest, FallbacksOfStoredValues) {
    StoredBackground stored;
    stored.aspectRatio = "cinema";
    stored.alignment = "middle";
    stored.windowFrame = "none";
    stored.backdropBlur = -0.3;
    stored.padding = 7;
    AnnotationBackgroundSettings look = backgroundSettings(stored);
    EXPECT_EQ(look.aspectRatio, AnnotationBackgroundAspectRatio::automatic);
    EXPECT_EQ(look.alignment, AnnotationBackgroundAlignment::center);
    EXPECT_EQ(look.shadowStyle, AnnotationShadowStyle::soft);
    EXPECT_EQ(look.windowFrame, AnnotationWindowFrame::none);
    EXPECT_EQ(look.backdropBlur, 0);
    EXPECT_EQ(look.padding, 0.3);  // held to the Padding slider's reach
    EXPECT_EQ(look.camera.projectionVersion, 2);

    stored.camera = StoredCameraSettings{};
    EXPECT_EQ(backgroundSettings(stored).camera.projectionVersion, 1);

    struct Tone {
        std::optional<std::string> tone;
        std::optional<bool> isDark;
        AnnotationWindowFrameTone expected;
    };
    for (const Tone& t : {Tone{"auto", true, AnnotationWindowFrameTone::automatic},
                          Tone{std::nullopt, true, AnnotationWindowFrameTone::dark},
                          Tone{std::nullopt, std::nullopt, AnnotationWindowFrameTone::light},
                          Tone{"dusk", false, AnnotationWindowFrameTone::light}}) {
        stored.windowFrameTone = t.tone;
        stored.windowFrameIsDark = t.isDark;
        EXPECT_EQ(backgroundSettings(stored).windowFrameTone, t.expected);
    }

    StoredProgressiveBlurSettings blur;
    blur.mode = "spiral";
    blur.edgeMode = "soft";
    blur.isEnabled = true;
    EXPECT_EQ(progressiveBlurSettings(blur).edgeMode, AnnotationProgressiveBlurEdgeMode::clipped);
    EXPECT_EQ(progressiveBlurSettings(blur).mode, AnnotationProgressiveBlurMode::radial);
    EXPECT_EQ(progressiveBlurSettings(blur).focusSize, 0.45);
    blur.isEnabled = false;
    blur.edgeMode.reset();
    EXPECT_EQ(progressiveBlurSettings(blur).edgeMode, AnnotationProgressiveBlurEdgeMode::bleed);
}

StoredProgressiveBlurSettings& blurOf(StoredBackground& stored) {
    if (!stored.progressiveBlur)
        stored.progressiveBlur = StoredProgressiveBlurSettings{.mode = "radial"};
    return *stored.progressiveBlur;
}

StoredCameraSettings& cameraOf(StoredBackground& stored) {
    if (!stored.camera) stored.camera = StoredCameraSettings{.fieldOfViewDegrees = 24, .zoom = 1};
    return *stored.camera;
}

TEST(StoredLookConversionTest, StoredNumbersAreHeldToWhatTheControlsSet) {
    struct Row {
        const char* name;
        void (*write)(StoredBackground&, double);
        double (*read)(const AnnotationBackgroundSettings&);
        double stored;
        double expected;
    };
    const Row rows[] = {
        // 50 asked for a canvas of about 15 GB around a 1000 × 600 picture.
        {"padding", [](StoredBackground& s, double v) { s.padding = v; },
         [](const AnnotationBackgroundSettings& l) { return l.padding; }, 50, 0.3},
        {"negative padding", [](StoredBackground& s, double v) { s.padding = v; },
         [](const AnnotationBackgroundSettings& l) { return l.padding; }, -2, 0},
        {"corners", [](StoredBackground& s, double v) { s.cornerRadius = v; },
         [](const AnnotationBackgroundSettings& l) { return l.cornerRadius; }, 3, 0.08},
        {"shadow", [](StoredBackground& s, double v) { s.shadow = v; },
         [](const AnnotationBackgroundSettings& l) { return l.shadow; }, 400, 1},
        {"border",
         [](StoredBackground& s, double v) {
             s.border = StoredScreenshotBorder{true, {}, v, 1};
         },
         [](const AnnotationBackgroundSettings& l) { return l.border.thickness; }, 20, 0.05},
        {"focus blur strength", [](StoredBackground& s, double v) { blurOf(s).strength = v; },
         [](const AnnotationBackgroundSettings& l) { return l.progressiveBlur.strength; }, 1e5, 50},
        {"a focus blur that is off", [](StoredBackground& s, double v) { blurOf(s).strength = v; },
         [](const AnnotationBackgroundSettings& l) { return l.progressiveBlur.strength; }, 0, 0},
        {"sharp area", [](StoredBackground& s, double v) { blurOf(s).focusSize = v; },
         [](const AnnotationBackgroundSettings& l) { return l.progressiveBlur.focusSize; }, 0, 0.1},
        {"zoom", [](StoredBackground& s, double v) { cameraOf(s).zoom = v; },
         [](const AnnotationBackgroundSettings& l) { return l.camera.zoom; }, 900, 2},
        {"depth", [](StoredBackground& s, double v) { cameraOf(s).fieldOfViewDegrees = v; },
         [](const AnnotationBackgroundSettings& l) { return l.camera.fieldOfViewDegrees; }, 0.001,
         18},
        {"roll", [](StoredBackground& s, double v) { cameraOf(s).rollDegrees = v; },
         [](const AnnotationBackgroundSettings& l) { return l.camera.rollDegrees; }, -720, -30},
        {"a preset's turn", [](StoredBackground& s, double v) { cameraOf(s).rotationYDegrees = v; },
         [](const AnnotationBackgroundSettings& l) { return l.camera.rotationYDegrees; }, 28, 28},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        StoredBackground stored;
        row.write(stored, row.stored);
        EXPECT_EQ(row.read(backgroundSettings(stored)), row.expected);
    }
}

TEST(StoredLookConversionTest, WallpaperPathsGoThroughTheResolver) {
    StoredBackground stored;
    stored.style = {StoredBackgroundStyle::CustomWallpaper{"/old/sea.jpg"}};
    stored.customWallpaperPath = "/old/sea.jpg";
    const auto look = backgroundSettings(stored, [](const std::filesystem::path& url) {
        return std::filesystem::path("/app/wallpapers") / url.filename();
    });
    EXPECT_EQ(look.style.wallpaper()->url, "/app/wallpapers/sea.jpg");
    EXPECT_EQ(look.customWallpaper->url, "/app/wallpapers/sea.jpg");
}

// A wallpaper the program ships is stored by its name, so the look comes back from the copy of
// the program that reads it, wherever that lies, even while the writer's copy is still there;
// a name is never taken for a file where the program happens to run. A file of the user's
// keeps its path.
TEST(StoredLookConversionTest, ABuiltInWallpaperIsStoredByItsName) {
    QTemporaryDir folder;
    const std::filesystem::path root = folder.path().toStdString();
    for (const char* copy : {"built", "moved", "cwd"}) std::filesystem::create_directories(root / copy / "Wallpapers");
    for (const char* copy : {"built", "moved", "cwd"}) std::ofstream(root / copy / "Wallpapers" / "wallpaper-tide.jpg") << copy;
    std::ofstream(root / "cwd" / "wallpaper-tide.jpg") << "not ours";
    const std::filesystem::path before = BundledWallpapers::resourceFolder();
    const std::filesystem::path workingFolder = std::filesystem::current_path();

    BundledWallpapers::setResourceFolder(root / "built");
    AnnotationBackgroundSettings look;
    look.style = *BundledWallpapers::defaultWallpaper().backgroundStyle();
    look.customWallpaper = AnnotationCustomWallpaper{root / "built" / "Wallpapers" / "wallpaper-tide.jpg"};
    const StoredBackground stored = storedBackground(look);
    EXPECT_EQ(stored.style, (StoredBackgroundStyle{StoredBackgroundStyle::CustomWallpaper{"wallpaper-tide.jpg"}}));
    EXPECT_EQ(stored.customWallpaperPath, "wallpaper-tide.jpg");
    AnnotationBackgroundSettings own;
    own.style = AnnotationBackgroundStyle::customWallpaper({"/home/someone/Pictures/sea.jpg"});
    EXPECT_EQ(storedBackground(own).style,
              (StoredBackgroundStyle{StoredBackgroundStyle::CustomWallpaper{"/home/someone/Pictures/sea.jpg"}}));

    BundledWallpapers::setResourceFolder(root / "moved");
    std::filesystem::current_path(root / "cwd");
    const auto back = backgroundSettings(stored, BundledWallpapers::resolvedURL);
    std::filesystem::current_path(workingFolder);
    BundledWallpapers::setResourceFolder(before);
    EXPECT_EQ(back.style.wallpaper()->url, root / "moved" / "Wallpapers" / "wallpaper-tide.jpg");
    EXPECT_EQ(back.customWallpaper->url, root / "moved" / "Wallpapers" / "wallpaper-tide.jpg");
}

}  // namespace
}  // namespace annotation
