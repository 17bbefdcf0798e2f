#include <gtest/gtest.h>

#include "annotation/engine/AnnoRedactionPreviewCache.h"

namespace annotation {
namespace {

QImage picture() {
    QImage image(4, 4, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::red);
    return image;
}

class AnnoRedactionPreviewCacheTest : public ::testing::Test {
protected:
    void store(const std::string& key) {
        cache.store().insert(picture(), key, 64, cache.store().epoch());
    }

    AnnoRedactionPreviewCache cache;
    QImage source = picture();
    const Box frame{0, 0, 400, 300};
};

TEST_F(AnnoRedactionPreviewCacheTest, KeyNamesKindDensityAndRectangle) {
    EXPECT_EQ(AnnoRedactionPreviewCache::key(RedactionKind::blur, 0.55, {12, 8, 64, 30.5}),
              "blur:0.55:12.0:8.0:64.0:30.5");
    EXPECT_EQ(AnnoRedactionPreviewCache::key(RedactionKind::pixelate, 1, {-3, 0, 1, 1}),
              "pixelate:1.0:-3.0:0.0:1.0:1.0");
}

TEST_F(AnnoRedactionPreviewCacheTest, SameSourceAndFrameKeepEntries) {
    cache.updateSource(source, frame);
    store("k");
    const QImage sameObject = source;  // a copy sharing its pixels
    cache.updateSource(sameObject, frame);
    EXPECT_TRUE(cache.store().image("k"));

    cache.updateSource(source.copy(), frame);  // equal pixels, another image
    EXPECT_FALSE(cache.store().image("k"));
    store("k");
    cache.updateSource(source, Box{0, 0, 800, 600});  // a zoom
    EXPECT_FALSE(cache.store().image("k"));
    EXPECT_EQ(cache.store().users(), 1);
}

TEST_F(AnnoRedactionPreviewCacheTest, NoSourceReleasesTheLease) {
    cache.updateSource(source, frame);
    store("k");
    cache.updateSource(std::nullopt, frame);
    EXPECT_EQ(cache.store().users(), 0);
    EXPECT_EQ(cache.store().count(), 0u);
    store("k");
    EXPECT_EQ(cache.store().count(), 0u);
    cache.updateSource(source, frame);
    store("k");
    EXPECT_EQ(cache.store().count(), 1u);
}

TEST_F(AnnoRedactionPreviewCacheTest, ThirtyThirdPreviewEvictsTheOldest) {
    cache.updateSource(source, frame);
    for (int i = 0; i < 33; ++i) store(std::to_string(i));
    EXPECT_EQ(cache.store().count(), 32u);
    EXPECT_FALSE(cache.store().image("0"));
    EXPECT_TRUE(cache.store().image("32"));
}

}  // namespace
}  // namespace annotation
