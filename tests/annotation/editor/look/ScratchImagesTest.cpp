#include "annotation/editor/look/ScratchImages.h"

#include <gtest/gtest.h>

namespace annotation {
namespace {

// The buffers of finished renders wait in the pool for the next one until they are released;
// a buffer still in use comes back to the pool after a release, and is reused from there.
TEST(ScratchImages, IdleBuffersAreKeptUntilReleased) {
    releaseIdleScratchImages();
    constexpr QSize kSize(3000, 200);
    const std::size_t bytes = std::size_t(kSize.width()) * kSize.height() * 4;
    {
        const QImage first = makeScratchImage(kSize);
        ASSERT_FALSE(first.isNull());
        EXPECT_EQ(idleScratchBytes(), 0u);
    }
    EXPECT_EQ(idleScratchBytes(), bytes);

    QImage inUse = makeScratchImage(kSize);  // the pooled buffer, taken again
    EXPECT_EQ(idleScratchBytes(), 0u);
    releaseIdleScratchImages();
    inUse = QImage();
    EXPECT_EQ(idleScratchBytes(), bytes);
    releaseIdleScratchImages();
    EXPECT_EQ(idleScratchBytes(), 0u);
}

}  // namespace
}  // namespace annotation
