#include "studio/render/StudioColorGrading.h"

#include <gtest/gtest.h>

#include "foundation/JsonCoding.h"

namespace {

namespace json = foundation::json;
using namespace studio::render;
using studio::StudioColorGrade;

QImage frame(QColor color, QSize size = {8, 4}) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    return image;
}

TEST(StudioColorGradingTest, NeutralGradeHandsBackTheSameFrame) {
    const QImage source = frame(QColor(10, 200, 90));
    StudioColorGrader grader;
    const QImage out = grader.grade(source, StudioColorGrader::Caching::cacheable, {0.0005, -0.0009, 0, 0});
    EXPECT_EQ(out.cacheKey(), source.cacheKey());
}

TEST(StudioColorGradingTest, CacheAnswersTheSameFrameOnlyWhenCacheable) {
    const QImage source = frame(QColor(100, 120, 140));
    const StudioColorGrade grade{0.3, 0.2, 0, 0};
    StudioColorGrader grader;
    const QImage first = grader.grade(source, StudioColorGrader::Caching::cacheable, grade);
    EXPECT_NE(first.cacheKey(), source.cacheKey());
    EXPECT_EQ(grader.grade(source, StudioColorGrader::Caching::cacheable, grade).cacheKey(), first.cacheKey());
    // Equal pixels in another frame object are graded again.
    const QImage twin = frame(QColor(100, 120, 140));
    EXPECT_NE(grader.grade(twin, StudioColorGrader::Caching::cacheable, grade).cacheKey(), first.cacheKey());

    StudioColorGrader camera;
    const QImage a = camera.grade(source, StudioColorGrader::Caching::uncached, grade);
    const QImage b = camera.grade(source, StudioColorGrader::Caching::uncached, grade);
    EXPECT_NE(a.cacheKey(), b.cacheKey());  // `a` is still held, so `b` is a fresh render
    EXPECT_EQ(a, b);
}

TEST(StudioColorGradingTest, ChainArithmetic) {
    struct Case {
        const char* name;
        StudioColorGrade grade;
        QColor in;
        QColor expected;
    } cases[] = {
        // 128/255 to the power 2^-1: sqrt(0.502) = 0.7085.
        {"brightness lifts mid-tones", {1, 0, 0, 0}, QColor(128, 128, 128), QColor(181, 181, 181)},
        {"mono keeps Rec. 709 luma", {0, 0, -1, 0}, QColor(255, 0, 0), QColor(54, 54, 54)},
        // Contrast 1 + 0.35 about 0.5: 0.8 → 0.905.
        {"contrast spreads from 0.5", {0, 1, 0, 0}, QColor(204, 51, 204), QColor(231, 24, 231)},
        // Warmth 1: red ×1.2 (clamped), green ×1.03, blue ×0.76.
        {"warmth", {0, 0, 0, 1}, QColor(200, 200, 200), QColor(240, 206, 152)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QImage out;
        StudioColorGradeChain(c.grade).apply(frame(c.in), out);
        const QColor got = out.pixelColor(0, 0);
        EXPECT_NEAR(got.red(), c.expected.red(), 1);
        EXPECT_NEAR(got.green(), c.expected.green(), 1);
        EXPECT_NEAR(got.blue(), c.expected.blue(), 1);
        EXPECT_EQ(got.alpha(), 255);
    }
}

TEST(StudioColorGradingTest, StoredGradeIsClampedAndLooksMatchWithinTolerance) {
    const auto read = [](const char* text) {
        return json::Coder<StudioColorGrade>::decode(json::Value::parse(text), json::Coding::Session,
                                                     json::ObjectReader::rootPath());
    };
    EXPECT_EQ(*read(R"({"brightness":3})"), (StudioColorGrade{1, 0, 0, 0}));
    EXPECT_EQ(*read(R"({"warmth":-7.5})"), (StudioColorGrade{0, 0, 0, -1}));
    EXPECT_EQ(*read("{}"), StudioColorGrade{});
    EXPECT_EQ(*read(R"({"contrast":"high","warmth":0.5})"), (StudioColorGrade{0, 0, 0, 0.5}));

    EXPECT_EQ(cameraLookMatching({0.5, 0.12, 0.1, 0.004}), StudioCameraLook::bright);
    EXPECT_EQ(cameraLookMatching({0.5, 0.12, 0.1, 0.006}), std::nullopt);
    EXPECT_EQ(cameraLookMatching({}), StudioCameraLook::natural);
}

}  // namespace
