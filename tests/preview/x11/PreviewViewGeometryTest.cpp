#include "preview/RoundedRectPath.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "preview/view/PreviewCardControls.h"
#include "preview/PreviewCardMotion.h"
#include "preview/view/PreviewWindowPlacement.h"

namespace preview {
namespace {

int curveCount(const QPainterPath& path) {
    int curves = 0;
    for (int i = 0; i < path.elementCount(); ++i) curves += path.elementAt(i).isCurveTo() ? 1 : 0;
    return curves;
}

// Each quarter arc lies on the circle of its corner: sample the path near the corner's diagonal.
double cornerInset(const QPainterPath& path, QPointF corner, QPointF inward) {
    // Walks from the corner along the diagonal until the path encloses the point.
    for (double t = 0; t < 100; t += 0.01) {
        if (path.contains(corner + inward * t)) return t;
    }
    return -1;
}

TEST(RoundedRectPathViewTest, cornersTakeTheirOwnRadiusHeldAtHalfTheShorterSide) {
    struct Case {
        std::string name;
        QRectF rect;
        PerCornerRadii radii;
        // Expected radius at (minX,maxY), (maxX,maxY), (minX,minY), (maxX,minY).
        std::array<double, 4> expected;
    };
    const std::vector<Case> cases{
        {"capsule", {0, 0, 100, 40}, {50, 50, 50, 50}, {20, 20, 20, 20}},
        {"top small, bottom large", {0, 0, 200, 100}, {4, 4, 12, 12}, {4, 4, 12, 12}},
        {"one sharp corner", {10, 20, 200, 100}, {0, 8, 8, 8}, {0, 8, 8, 8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QPainterPath path = roundedRectPath(c.rect, c.radii);
        EXPECT_EQ(path.boundingRect(), c.rect);
        const QRectF r = c.rect;
        const std::array<std::pair<QPointF, QPointF>, 4> corners{{
            {{r.left(), r.bottom()}, {1, -1}},
            {{r.right(), r.bottom()}, {-1, -1}},
            {{r.left(), r.top()}, {1, 1}},
            {{r.right(), r.top()}, {-1, 1}},
        }};
        for (size_t i = 0; i < 4; ++i) {
            // A circle of radius ρ leaves ρ(1 − 1/√2) of the diagonal outside, per axis.
            const double inset = cornerInset(path, corners[i].first, corners[i].second);
            EXPECT_NEAR(inset, c.expected[i] * (1 - 1 / std::sqrt(2.0)), 0.05) << "corner " << i;
        }
    }
}

TEST(RoundedRectPathViewTest, zeroRadiiGiveThePlainRectangleAndAFlatRectangleALine) {
    const QPainterPath plain = roundedRectPath({0, 0, 50, 30}, {});
    EXPECT_EQ(curveCount(plain), 0);
    EXPECT_EQ(plain.boundingRect(), QRectF(0, 0, 50, 30));
    EXPECT_TRUE(plain.contains(QPointF(0.01, 29.99)));

    const QPainterPath flat = roundedRectPath({5, 5, 80, 0}, {10, 10, 10, 10});
    EXPECT_EQ(curveCount(flat), 0);
    EXPECT_EQ(flat.boundingRect(), QRectF(5, 5, 80, 0));
}

TEST(PreviewCardViewTest, percentTextAndBarFollowTheUploadProgress) {
    struct Case {
        std::optional<double> progress;
        std::string text;
        double bar;
    };
    const std::vector<Case> cases{
        {std::nullopt, "0%", 0},  // before the first report
        {0.0, "0%", 0},          {-0.2, "0%", 0},
        {0.124, "12%", 0.124},   {0.125, "13%", 0.125},  // halves round away from zero
        {0.42, "42%", 0.42},     {1.3, "100%", 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(percentText(c.progress), c.text);
        EXPECT_DOUBLE_EQ(uploadBarValue(c.progress), c.bar);
    }
}

TEST(PreviewCardViewTest, gifCardsAreKnownByTheirExtensionInAnyCase) {
    ScreenshotPreviewItem item;
    for (const auto& [name, gif] : std::vector<std::pair<std::string, bool>>{
             {"a.gif", true}, {"a.GIF", true}, {"a.Gif", true}, {"a.png", false}, {"gif", false}}) {
        item.url = "/tmp/" + name;
        EXPECT_EQ(isGifCard(item), gif) << name;
    }
}

TEST(PreviewCardViewTest, theCardSpringSettlesOnItsTarget) {
    SpringValue value(316);
    value.setTarget(0);
    double elapsed = 0;
    double overshoot = 0;
    while (value.step(1.0 / 60, previewCardAnimation) && elapsed < 5) {
        elapsed += 1.0 / 60;
        overshoot = std::min(overshoot, value.value());
    }
    EXPECT_EQ(value.value(), 0);
    EXPECT_FALSE(value.isMoving());
    // Damped at 0.86: a slight overshoot of a few points, no swinging.
    EXPECT_LT(overshoot, 0);
    EXPECT_GT(overshoot, -316 * 0.05);
    EXPECT_LT(elapsed, 1.5);
}

}  // namespace
}  // namespace preview
