#include <gtest/gtest.h>

#include <string>

#include "annotation/engine/BoundedImageCache.h"

namespace annotation {
namespace {

QImage pixel() { return QImage(1, 1, QImage::Format_ARGB32_Premultiplied); }

TEST(BoundedImageCache, AcceptsImagesOnlyWhileLeased) {
    auto cache = std::make_shared<BoundedImageCache>(100, 10);
    cache->insert(pixel(), "a", 1, cache->epoch());
    EXPECT_EQ(cache->count(), 0u);
    {
        BoundedImageCache::Lease lease(cache);
        cache->insert(pixel(), "a", 1, cache->epoch());
        EXPECT_TRUE(cache->image("a"));
        EXPECT_EQ(cache->users(), 1);
    }
    // The last lease empties the store.
    EXPECT_EQ(cache->users(), 0);
    EXPECT_EQ(cache->count(), 0u);
    EXPECT_EQ(cache->bytes(), 0);
}

TEST(BoundedImageCache, RefusesWorkFromBeforeAnEmptyingAndOversizedImages) {
    auto cache = std::make_shared<BoundedImageCache>(100, 10);
    BoundedImageCache::Lease lease(cache);
    const std::uint64_t before = cache->epoch();
    cache->removeAll();
    cache->insert(pixel(), "stale", 1, before);
    cache->insert(pixel(), "huge", 101, cache->epoch());
    EXPECT_EQ(cache->count(), 0u);

    auto noRoom = std::make_shared<BoundedImageCache>(100, 0);
    BoundedImageCache::Lease noRoomLease(noRoom);
    noRoom->insert(pixel(), "a", 1, noRoom->epoch());
    EXPECT_EQ(noRoom->count(), 0u);
}

TEST(BoundedImageCache, EvictsTheLeastRecentlyUsed) {
    auto cache = std::make_shared<BoundedImageCache>(100, 3);
    BoundedImageCache::Lease lease(cache);
    for (const char* key : {"a", "b", "c"}) cache->insert(pixel(), key, 10, cache->epoch());
    cache->image("a");  // "b" is now the oldest
    cache->insert(pixel(), "d", 10, cache->epoch());
    EXPECT_FALSE(cache->image("b"));
    EXPECT_TRUE(cache->image("a"));
    EXPECT_EQ(cache->count(), 3u);

    // The byte limit evicts too; replacing a key drops its old cost first.
    cache->insert(pixel(), "a", 80, cache->epoch());
    EXPECT_EQ(cache->bytes(), 100);
    cache->insert(pixel(), "e", 50, cache->epoch());
    EXPECT_FALSE(cache->image("a"));
    EXPECT_LE(cache->bytes(), 100);
}

}  // namespace
}  // namespace annotation
