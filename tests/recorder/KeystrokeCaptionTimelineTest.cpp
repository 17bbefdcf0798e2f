#include "recorder/KeystrokeCaptionTimeline.h"

#include <gtest/gtest.h>

#include <limits>

namespace recorder {
namespace {

RecordingKeystrokeEvent key(double time, std::string label, std::vector<std::string> modifiers = {}) {
    return {time, std::move(modifiers), std::move(label)};
}

TEST(KeystrokeCaptionTimeline, ASingleKeyPopsInHoldsAndFades) {
    const KeystrokeCaptionTimeline line({key(2.0, "C", {"Ctrl"})});
    struct Case {
        double time;
        std::optional<std::pair<double, double>> opacityAndScale;
    };
    const Case cases[] = {
        {1.99, std::nullopt}, {2.0, std::nullopt},  // opacity 0 at its very start
        {2.08, std::pair{0.875, 0.99}},  {2.16, std::pair{1.0, 1.0}},
        {3.26, std::pair{1.0, 1.0}},     {3.41, std::pair{0.875, 0.99625}},
        {3.56, std::nullopt},            {10, std::nullopt},
        {std::numeric_limits<double>::quiet_NaN(), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        const auto frame = line.frame(c.time);
        ASSERT_EQ(frame.has_value(), c.opacityAndScale.has_value());
        if (!frame) continue;
        EXPECT_NEAR(frame->opacity, c.opacityAndScale->first, 1e-9);
        EXPECT_NEAR(frame->scale, c.opacityAndScale->second, 1e-9);
        EXPECT_EQ(frame->modifiers, std::vector<std::string>{"Ctrl"});
        EXPECT_EQ(frame->key, "C");
    }
}

TEST(KeystrokeCaptionTimeline, ANextKeyReplacesWithoutPoppingIn) {
    const KeystrokeCaptionTimeline quick({key(2.5, "B"), key(2.0, "A")});  // sorted on the way in
    EXPECT_EQ(quick.frame(2.49)->key, "A");
    EXPECT_EQ(quick.frame(2.49)->opacity, 1);  // no fade before being replaced
    const auto replaced = quick.frame(2.5);
    EXPECT_EQ(replaced, (KeystrokeCaptionFrame{{}, "B", 1, 1}));
    EXPECT_TRUE(quick.frame(4.05).has_value());
    EXPECT_FALSE(quick.frame(4.06).has_value());

    const KeystrokeCaptionTimeline apart({key(2.0, "A"), key(3.56, "B")});
    EXPECT_FALSE(apart.frame(3.56).has_value());  // pops in again from 0
    EXPECT_NEAR(apart.frame(3.64)->opacity, 0.875, 1e-9);
}

TEST(KeystrokeCaptionTimeline, UnusableAndTiedEvents) {
    const KeystrokeCaptionTimeline line({key(1.0, "first"), key(1.0, "second"), key(0.5, ""),
                                         key(std::numeric_limits<double>::infinity(), "X")});
    EXPECT_EQ(line.events().size(), 2u);
    EXPECT_FALSE(line.frame(0.7).has_value());
    for (double t : {1.1, 1.5, 2.4}) EXPECT_EQ(line.frame(t)->key, "second");
    EXPECT_FALSE(KeystrokeCaptionTimeline().frame(1).has_value());
}

TEST(KeystrokeCaptionTimeline, CaptionOriginsInTheCard) {
    using P = studio::RecordingKeystrokePlacement;
    const QRectF card(100, 50, 800, 600);
    const QSizeF box(200, 40);
    const struct {
        P placement;
        QPointF origin;
    } cases[] = {{P::topLeft, {120, 70}},     {P::topCenter, {400, 70}},     {P::topRight, {680, 70}},
                 {P::bottomLeft, {120, 590}}, {P::bottomCenter, {400, 590}}, {P::bottomRight, {680, 590}}};
    for (const auto& c : cases) {
        EXPECT_EQ(captionOrigin(c.placement, box, card, 20), c.origin) << static_cast<int>(c.placement);
    }
}

}  // namespace
}  // namespace recorder
