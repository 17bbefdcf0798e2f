#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "preview/view/PreviewCardControls.h"
#include "preview/PreviewCardMotion.h"
#include "preview/view/PreviewWindowPlacement.h"

namespace preview {
namespace {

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
