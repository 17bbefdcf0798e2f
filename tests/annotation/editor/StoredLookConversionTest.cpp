#include "annotation/editor/StoredLookConversion.h"

#include <gtest/gtest.h>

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
    look.browserAddress = " \n ";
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
    EXPECT_EQ(look.padding, 7);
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

}  // namespace
}  // namespace annotation
