// The export's camera cut-out on the program's person cut-out over a fake segmentation: siblings
// made for an export's compositors have each camera picture segmented once between them, and a
// different picture or a different ask is made anew.

#include "studio/render/SegmentedCameraCutout.h"

#include <thread>

#include <gtest/gtest.h>

#include "platform/fake/FakeImageAnalysis.h"

namespace studio::render {
namespace {

QImage cameraPicture(QColor color) {
    QImage picture(320, 180, QImage::Format_ARGB32_Premultiplied);
    picture.fill(color);
    return picture;
}

TEST(SegmentedCameraCutoutTest, SiblingsSegmentEachPictureOnce) {
    platform::FakeImageAnalysis analysis;
    SegmentedCameraCutout first(analysis, SegmentedCameraCutout::PersonQuality::accurate);
    const auto second = first.sibling();
    ASSERT_NE(second, nullptr);

    const QImage red = cameraPicture(Qt::red);
    std::optional<QImage> a, b;
    std::thread other([&] { b = second->personCutout(red); });
    a = first.personCutout(QImage(red));  // the same pixels in a picture of its own
    other.join();
    ASSERT_TRUE(a && b);
    EXPECT_EQ(*a, *b);
    EXPECT_EQ(analysis.callCount(), 1);

    EXPECT_TRUE(second->personCutout(cameraPicture(Qt::blue)));
    EXPECT_EQ(analysis.callCount(), 2);
    EXPECT_TRUE(first.backgroundBlurImage(red, 0.05));
    EXPECT_TRUE(first.backgroundBlurImage(red, 0.1));
    EXPECT_EQ(analysis.callCount(), 4) << "a blur is not the person, nor another blur";
}

}  // namespace
}  // namespace studio::render
