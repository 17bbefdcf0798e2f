#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "annotation/editor/look/AnnotationBackgroundSettings.h"

namespace annotation {
namespace {

using Look = AnnotationBackgroundSettings;

AnnotationBackgroundStyle solidStyle() {
    return AnnotationBackgroundStyle::solid({"black", "Black", 0, 0, 0, 1});
}

TEST(AnnotationBackgroundSettings, DefaultLookIsBare) {
    const Look look;
    EXPECT_TRUE(look.style.isNone());
    EXPECT_EQ(look.padding, 0.08);
    EXPECT_EQ(look.cornerRadius, 0.018);
    EXPECT_EQ(look.shadow, 0.36);
    EXPECT_EQ(look.camera.fieldOfViewDegrees, 24);
    EXPECT_EQ(look.camera.projectionVersion, 2);
    EXPECT_EQ(look.border.color, (AnnotationSwatch{"white", "White", 0.96, 0.96, 0.96, 1}));
    EXPECT_EQ(look.progressiveBlur.edgeMode, AnnotationProgressiveBlurEdgeMode::bleed);
    EXPECT_FALSE(look.hasPresentation());
    EXPECT_FALSE(look.hasEffects());
    EXPECT_FALSE(look.needsBackdropScene());
    EXPECT_TRUE(look.camera.isNeutral());
}

TEST(AnnotationBackgroundSettings, DerivedTestsFollowBlurBorderFrameAndCamera) {
    struct Case {
        const char* name;
        std::function<void(Look&)> change;
        bool backdropScene;
        bool presentation;
        bool effects;
    };
    const Case cases[] = {
        {"clipped blur only changes the saved picture",
         [](Look& l) {
             l.progressiveBlur.isEnabled = true;
             l.progressiveBlur.edgeMode = AnnotationProgressiveBlurEdgeMode::clipped;
         },
         false, false, true},
        {"bleeding blur needs a scene", [](Look& l) { l.progressiveBlur.isEnabled = true; }, true,
         true, true},
        {"blur of exactly 0.01 doesn't count",
         [](Look& l) {
             l.progressiveBlur.isEnabled = true;
             l.progressiveBlur.strength = 0.01;
         },
         false, false, false},
        {"blur of 0.0101 counts",
         [](Look& l) {
             l.progressiveBlur.isEnabled = true;
             l.progressiveBlur.strength = 0.0101;
         },
         true, true, true},
        {"border alone", [](Look& l) { l.border.isEnabled = true; }, false, true, true},
        {"frame alone", [](Look& l) { l.windowFrame = AnnotationWindowFrame::browser; }, false,
         true, true},
        {"solid backdrop", [](Look& l) { l.style = solidStyle(); }, true, true, true},
        {"tilt", [](Look& l) { l.camera.tiltXDegrees = 10; }, true, true, true},
        {"field of view alone isn't a tilt", [](Look& l) { l.camera.fieldOfViewDegrees = 40; },
         false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Look look;
        c.change(look);
        EXPECT_EQ(look.needsBackdropScene(), c.backdropScene);
        EXPECT_EQ(look.hasPresentation(), c.presentation);
        EXPECT_EQ(look.hasEffects(), c.effects);
    }
}

TEST(AnnotationBackgroundSettings, BorderVisibilityAndWidth) {
    Look look;
    look.border.isEnabled = true;
    EXPECT_TRUE(look.isBorderVisible());
    EXPECT_DOUBLE_EQ(look.borderWidth(1000, 500), 6);
    EXPECT_EQ(look.borderWidth(0, 500), 0);

    Look laptop = look;
    laptop.windowFrame = AnnotationWindowFrame::macBook;
    EXPECT_FALSE(laptop.isBorderVisible());
    EXPECT_EQ(laptop.borderWidth(1000, 500), 0);

    Look thin = look;
    thin.border.thickness = 0.0001;
    EXPECT_FALSE(thin.isBorderVisible());
    Look faint = look;
    faint.border.opacity = 0.0001;
    EXPECT_FALSE(faint.isBorderVisible());
}

TEST(AnnotationBackgroundSettings, CameraActiveAndNeutral) {
    AnnotationCameraSettings camera;
    camera.fieldOfViewDegrees = 30;
    EXPECT_FALSE(camera.isActive());
    EXPECT_FALSE(camera.isNeutral());

    AnnotationCameraSettings legacy;
    legacy.projectionVersion = 1;
    legacy.fieldOfViewDegrees = 45;
    EXPECT_TRUE(legacy.isNeutral());
    legacy.projectionVersion = 2;
    EXPECT_FALSE(legacy.isNeutral());

    AnnotationCameraSettings nan;
    nan.panX = std::nan("");
    EXPECT_TRUE(nan.isActive());

    AnnotationCameraSettings nearlyFlat;
    nearlyFlat.zoom = 1.00009;
    EXPECT_FALSE(nearlyFlat.isActive());
}

TEST(AnnotationBackgroundSettings, AlignmentIsIgnoredUnderTiltOrWithoutScene) {
    Look look;
    look.alignment = AnnotationBackgroundAlignment::topLeading;
    EXPECT_EQ(look.effectiveAlignment(), AnnotationBackgroundAlignment::center);
    look.style = solidStyle();
    EXPECT_EQ(look.effectiveAlignment(), AnnotationBackgroundAlignment::topLeading);
    look.camera.rollDegrees = 5;
    EXPECT_EQ(look.effectiveAlignment(), AnnotationBackgroundAlignment::center);
}

TEST(AnnotationBackgroundSettings, EqualityIsExactButCanonicalForText) {
    Look a;
    a.style = AnnotationBackgroundStyle::gradient(AnnotationBackgroundGradient::presets()[0]);
    Look b = a;
    EXPECT_EQ(a, b);
    auto gradient = *b.style.gradientValue();
    gradient.colors[0].red = 0.5;
    a.style = AnnotationBackgroundStyle::gradient(gradient);
    gradient.colors[0].red = 0.5000001;
    b.style = AnnotationBackgroundStyle::gradient(gradient);
    EXPECT_NE(a, b);

    // "é" precomposed and as "e" + combining acute are the same text.
    Look c;
    c.browserAddress = "caf\u00e9.example";
    Look d;
    d.browserAddress = "cafe\u0301.example";
    EXPECT_EQ(c, d);
    EXPECT_EQ(std::hash<AnnotationBackgroundColor>{}({"\u00e9", "t", 0, 0, 0, 1}),
              std::hash<AnnotationBackgroundColor>{}({"e\u0301", "t", 0, 0, 0, 1}));

    Look e;
    e.customWallpaper = AnnotationCustomWallpaper{"/tmp/a.jpg"};
    EXPECT_NE(e, Look{});
}

TEST(AnnotationBackgroundSettings, RawNamesAreExactCaseNames) {
    using foundation::json::enumFromName;
    using foundation::json::enumName;
    EXPECT_EQ(enumName(AnnotationBackgroundAspectRatio::automatic), "auto");
    EXPECT_EQ(enumName(AnnotationShadowStyle::long_), "long");
    EXPECT_EQ(enumName(AnnotationWindowFrameTone::automatic), "auto");
    EXPECT_EQ(enumFromName<AnnotationWindowFrame>("macBook"), AnnotationWindowFrame::macBook);
    EXPECT_FALSE(enumFromName<AnnotationBackgroundAlignment>("Center"));
    EXPECT_FALSE(enumFromName<AnnotationShadowStyle>("Soft"));
}

TEST(AnnotationBackgroundSettings, AspectRatios) {
    EXPECT_FALSE(ratio(AnnotationBackgroundAspectRatio::automatic));
    EXPECT_DOUBLE_EQ(*ratio(AnnotationBackgroundAspectRatio::productHunt), 1.6710526315789473);
    EXPECT_DOUBLE_EQ(*ratio(AnnotationBackgroundAspectRatio::fourThree), 1.3333333333333333);
    EXPECT_EQ(*ratio(AnnotationBackgroundAspectRatio::linkPreview), 1.91);
}

}  // namespace
}  // namespace annotation
