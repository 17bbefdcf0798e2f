#include <gtest/gtest.h>

#include "annotation/editor/look/AnnotationBackgroundMetrics.h"

#include <functional>
#include <string>
#include <vector>

#include "annotation/editor/look/LookThumbnail.h"
#include "motion/MotionPlan.h"

namespace motion {
namespace {

using annotation::AnnotationBackgroundAspectRatio;
using annotation::AnnotationBackgroundSettings;
using annotation::AnnotationBackgroundStyle;

MotionCard shownCard(double duration = 2.4) {
    MotionCard card;
    card.isOn = true;
    card.title = "Launch";
    card.duration = duration;
    return card;
}

TEST(MotionPlan, TheStandardPlan) {
    const MotionPlan& plan = MotionPlan::standard();
    ASSERT_EQ(plan.shots.size(), 4u);
    EXPECT_EQ(plan.shots[0].angle, annotation::TiltPreset::hero);
    EXPECT_EQ(plan.shots[2].focus, (annotation::UnitPoint{0.68, 0.62}));
    EXPECT_EQ(plan.shots[3].hold, 1.2);
    EXPECT_NE(plan.shots[0].id, plan.shots[1].id);
    EXPECT_TRUE(plan.intro.isSkipped());
    EXPECT_EQ(plan.intro, plan.outro);
    EXPECT_EQ(plan.opening, MotionOpening::rise);
    EXPECT_EQ(plan.ending, MotionEnding::none);
    EXPECT_FALSE(plan.beat);
    EXPECT_EQ(&plan, &MotionPlan::standard());  // made once
}

// The film's timeline for a table of plans: where each shot begins, how long the camera
// stretch and the whole film last.
TEST(MotionPlan, TimingTable) {
    struct Case {
        const char* name;
        std::function<void(MotionPlan&)> change;
        std::vector<double> starts;
        double camera;
        double total;
    };
    const Case cases[] = {
        {"standard", [](MotionPlan&) {}, {1.1, 3.1, 5.5, 7.9}, 9.1, 9.1},
        {"half-second beat", [](MotionPlan& p) { p.beat = 0.5; }, {1.0, 3.0, 5.5, 8.0}, 9.0, 9.0},
        {"cards and fall",
         [](MotionPlan& p) {
             p.intro = p.outro = shownCard();
             p.ending = MotionEnding::fall;
         },
         {3.5, 5.5, 7.9, 10.3},
         10.1,
         14.9},
        // The cards snap to 2.5 s; the ending's 1.0 s stays unsnapped.
        {"cards and fall on the beat",
         [](MotionPlan& p) {
             p.intro = p.outro = shownCard();
             p.ending = MotionEnding::fall;
             p.beat = 0.5;
         },
         {3.5, 5.5, 8.0, 10.5},
         10.0,
         15.0},
        {"zero beat is no beat", [](MotionPlan& p) { p.beat = 0; }, {1.1, 3.1, 5.5, 7.9}, 9.1, 9.1},
        {"negative beat is no beat",
         [](MotionPlan& p) { p.beat = -0.5; },
         {1.1, 3.1, 5.5, 7.9},
         9.1,
         9.1},
        {"slow pace: three moves 0.5 s longer",
         [](MotionPlan& p) { p.pace = MotionPace::slow; },
         {1.1, 3.6, 6.5, 9.4},
         10.6,
         10.6},
        {"feel, drift and shape change no time",
         [](MotionPlan& p) {
             p.feel = MotionFeel::snappy;
             p.drifts = false;
             p.shape = MotionShape::tall;
         },
         {1.1, 3.1, 5.5, 7.9},
         9.1,
         9.1},
        {"no opening",
         [](MotionPlan& p) { p.opening = MotionOpening::none; },
         {0, 2.0, 4.4, 6.8},
         8.0,
         8.0},
        // A zero hold counts 0.1 s; a blank card takes no time.
        {"zero hold and a blank card",
         [](MotionPlan& p) {
             p.shots.resize(1);
             p.shots[0].hold = 0;
             p.intro = shownCard();
             p.intro.title = " \n\t ";
         },
         {1.1},
         1.2,
         1.2},
        {"zero hold on the beat",
         [](MotionPlan& p) {
             p.shots.resize(1);
             p.shots[0].hold = 0;
             p.beat = 0.5;
         },
         {1.0},
         1.5,
         1.5},
        {"a short card lasts 0.8 s",
         [](MotionPlan& p) {
             p.shots.resize(1);
             p.outro = shownCard(0.3);
         },
         {1.1},
         2.1,
         2.9},
        {"no shots, cards on",
         [](MotionPlan& p) {
             p.shots.clear();
             p.intro = shownCard();
         },
         {},
         0,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MotionPlan plan = MotionPlan::standard();
        c.change(plan);
        for (std::size_t i = 0; i < c.starts.size(); ++i) {
            EXPECT_NEAR(plan.startTime(i), c.starts[i], 1e-9) << "shot " << i;
        }
        EXPECT_NEAR(plan.cameraDuration(), c.camera, 1e-9);
        EXPECT_NEAR(plan.totalDuration(), c.total, 1e-9);
    }
}

TEST(MotionPlan, LengthsAroundTheShots) {
    MotionPlan plan = MotionPlan::standard();
    // Past the last shot: every hold and one more move.
    EXPECT_NEAR(plan.startTime(4), 1.1 + 5.0 + 4 * 1.0, 1e-9);
    EXPECT_NEAR(plan.startTime(99), plan.startTime(4), 1e-12);

    plan.shots.clear();
    plan.intro = shownCard();
    EXPECT_NEAR(plan.startTime(0), 2.4 + 1.1, 1e-9);

    plan = MotionPlan::standard();
    plan.shots.resize(1);
    EXPECT_EQ(plan.shotsDuration(), 1.0);  // one shot: its hold, no move

    // The opening snaps to whole beats (two beats of 60/118 s); the ending never does.
    plan.beat = 60.0 / 118;
    plan.ending = MotionEnding::zoomOut;
    EXPECT_NEAR(plan.openingDuration(), 120.0 / 118, 1e-12);
    EXPECT_EQ(plan.endingDuration(), 1.0);
    plan.ending = MotionEnding::none;
    EXPECT_EQ(plan.endingDuration(), 0);
}

TEST(MotionPlan, SnappingRoundsHalvesAwayFromZero) {
    MotionPlan plan;
    EXPECT_EQ(plan.snapped(0.73), 0.73);
    plan.beat = 0.5;
    struct Case {
        double length, snapped;
    };
    for (const Case c : {Case{0.75, 1.0},
                         {0.1, 0.5},
                         {1.25, 1.5},
                         {1.24, 1.0},
                         {0.7, 0.5},
                         {1.0, 1.0},
                         {0.0, 0.5},
                         {-3.0, 0.5}}) {
        EXPECT_DOUBLE_EQ(plan.snapped(c.length), c.snapped) << c.length;
    }
}

TEST(MotionCard, Skipping) {
    struct Case {
        const char* name;
        bool isOn;
        std::string title, subtitle;
        bool skipped;
    };
    const Case cases[] = {
        {"off", false, "Title", "Sub", true},
        {"only white space", true, "  \n ", "\t\r\n", true},
        {"subtitle alone", true, "", "Subtitle", false},
        {"title alone", true, "Title", "", false},
        {"no-break spaces", true, "\u00a0", "\u2028", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MotionCard card;
        card.isOn = c.isOn;
        card.title = c.title;
        card.subtitle = c.subtitle;
        EXPECT_EQ(card.isSkipped(), c.skipped);
    }
}

TEST(MotionCard, CaseNamesAreCaseSensitive) {
    using foundation::json::enumFromName;
    using foundation::json::enumName;
    EXPECT_EQ(enumFromName<MotionCardLook>("dark"), MotionCardLook::dark);
    EXPECT_FALSE(enumFromName<MotionCardLook>("Dark"));
    EXPECT_EQ(enumName(MotionCardTemplate::bold), "bold");
    EXPECT_EQ(enumName(MotionEnding::zoomOut), "zoomOut");
    EXPECT_EQ(enumFromName<MotionShape>("portrait"), MotionShape::portrait);
}

TEST(MotionShape, AdaptsTheLookForTheFilm) {
    AnnotationBackgroundSettings look;
    look.aspectRatio = AnnotationBackgroundAspectRatio::fourThree;
    look.camera.rotationXDegrees = 20;
    look.camera.zoom = 1.4;
    look.camera.panX = 0.2;
    look.padding = 0.2;

    const AnnotationBackgroundSettings kept = backgroundSettings(MotionShape::look, look);
    EXPECT_EQ(kept.style, annotation::defaultBackdrop());
    EXPECT_EQ(kept.aspectRatio, AnnotationBackgroundAspectRatio::fourThree);
    EXPECT_EQ(kept.camera, annotation::AnnotationCameraSettings{});
    EXPECT_EQ(kept.padding, 0.2);

    struct Case {
        MotionShape shape;
        AnnotationBackgroundAspectRatio aspect;
    };
    for (const Case c : {Case{MotionShape::wide, AnnotationBackgroundAspectRatio::sixteenNine},
                         {MotionShape::square, AnnotationBackgroundAspectRatio::square},
                         {MotionShape::portrait, AnnotationBackgroundAspectRatio::fourFive},
                         {MotionShape::tall, AnnotationBackgroundAspectRatio::nineSixteen}}) {
        EXPECT_EQ(backgroundSettings(c.shape, look).aspectRatio, c.aspect);
    }

    // A look with its own backdrop keeps it.
    look.style = AnnotationBackgroundStyle::solid({"ink", "Ink", 0.1, 0.1, 0.1, 1});
    EXPECT_EQ(backgroundSettings(MotionShape::wide, look).style, look.style);
}

// "Auto" follows the picture's look within the shapes a film can be shared in: a picture far
// taller or wider than 9:16 or 16:9 gets the nearer of them; one in between, or a look with an
// aspect of its own, keeps its shape.
TEST(MotionShape, AutoKeepsAShapeThatCanBeShared) {
    using Aspect = AnnotationBackgroundAspectRatio;
    struct Case {
        const char* name;
        QSizeF picture;
        Aspect lookAspect;
        MotionShape shape;
        Aspect aspect;
    };
    const Case cases[] = {
        {"a long scrolling capture", {200, 3000}, Aspect::automatic, MotionShape::look, Aspect::nineSixteen},
        {"a panorama", {30000, 200}, Aspect::automatic, MotionShape::look, Aspect::sixteenNine},
        {"a screen", {1920, 1080}, Aspect::automatic, MotionShape::look, Aspect::automatic},
        {"a phone screen", {1080, 1920}, Aspect::automatic, MotionShape::look, Aspect::automatic},
        {"a look of its own shape", {200, 3000}, Aspect::fourThree, MotionShape::look, Aspect::fourThree},
        {"a chosen shape", {200, 3000}, Aspect::automatic, MotionShape::square, Aspect::square},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AnnotationBackgroundSettings look;
        look.padding = 0.1;
        look.aspectRatio = c.lookAspect;
        const AnnotationBackgroundSettings adapted = backgroundSettings(c.shape, look, c.picture);
        EXPECT_EQ(adapted.aspectRatio, c.aspect);
        const QSizeF canvas = adapted.metrics(c.picture).canvasSize;
        EXPECT_LE(canvas.width() / canvas.height(), 16.0 / 9.0 + 1e-9);
        EXPECT_GE(canvas.width() / canvas.height(), 9.0 / 16.0 - 1e-9);
    }
}

}  // namespace
}  // namespace motion
