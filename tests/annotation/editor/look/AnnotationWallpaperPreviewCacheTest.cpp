#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <chrono>
#include <future>

#include "annotation/editor/look/AnnotationWallpaperPreviewCache.h"
#include "annotation/engine/BoundedImageCache.h"

namespace annotation {
namespace {

using namespace std::chrono_literals;

class WallpaperPreviews : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_folder.isValid());
        m_file = m_folder.filePath("picture.png").toStdString();
        QImage image(800, 400, QImage::Format_RGB32);
        image.fill(QColor(30, 90, 200));
        ASSERT_TRUE(image.save(QString::fromStdString(m_file)));
    }

    // Holds the decoding queue until the returned promise is set.
    std::promise<void> holdDecoder() {
        std::promise<void> release;
        auto gate = release.get_future().share();
        m_cache.decoderForTesting().async([gate] { gate.wait(); });
        return release;
    }

    std::future<std::optional<QImage>> request(double size,
                                               foundation::CancellationToken token = {}) {
        auto promise = std::make_shared<std::promise<std::optional<QImage>>>();
        auto future = promise->get_future();
        m_cache.image(m_file, size, token,
                      [promise](std::optional<QImage> image) { promise->set_value(image); });
        return future;
    }

    QTemporaryDir m_folder;
    std::string m_file;
    std::shared_ptr<BoundedImageCache> m_images = std::make_shared<BoundedImageCache>(32 << 20, 48);
    AnnotationWallpaperPreviewCache m_cache{m_images};
};

TEST_F(WallpaperPreviews, ConcurrentRequestsShareOneDecode) {
    BoundedImageCache::Lease lease(m_images);
    auto release = holdDecoder();
    auto first = request(255.2);
    auto second = request(256);
    release.set_value();
    ASSERT_EQ(first.wait_for(10s), std::future_status::ready);
    ASSERT_EQ(second.wait_for(10s), std::future_status::ready);
    const auto a = first.get();
    const auto b = second.get();
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->size(), QSize(256, 128));
    EXPECT_EQ(m_cache.decodeCount(), 1u);
    // Stored: the next request is answered at once without decoding.
    EXPECT_TRUE(request(256).get());
    EXPECT_EQ(m_cache.decodeCount(), 1u);
    EXPECT_TRUE(request(257).get());
    EXPECT_EQ(m_cache.decodeCount(), 2u);
}

TEST_F(WallpaperPreviews, CancelledWaiterGetsNothingWhileTheOtherIsServed) {
    BoundedImageCache::Lease lease(m_images);
    auto release = holdDecoder();
    foundation::CancellationToken token;
    auto cancelled = request(128, token);
    auto kept = request(128);
    token.cancel();
    release.set_value();
    ASSERT_EQ(kept.wait_for(10s), std::future_status::ready);
    EXPECT_FALSE(cancelled.get());
    EXPECT_TRUE(kept.get());
}

TEST_F(WallpaperPreviews, PurgeWhileQueuedAnswersNothingAndChangedFileDecodesAgain) {
    {
        BoundedImageCache::Lease lease(m_images);
        auto release = holdDecoder();
        auto queued = request(64);
        m_images->removeAll();
        release.set_value();
        ASSERT_EQ(queued.wait_for(10s), std::future_status::ready);
        EXPECT_FALSE(queued.get());
        EXPECT_EQ(m_cache.decodeCount(), 0u);

        EXPECT_TRUE(request(64).get());
        QImage bigger(900, 300, QImage::Format_RGB32);
        bigger.fill(Qt::red);
        ASSERT_TRUE(bigger.save(QString::fromStdString(m_file)));
        EXPECT_EQ(request(64).get()->size(), QSize(64, 21));
        EXPECT_EQ(m_cache.decodeCount(), 2u);
    }
    // Without a lease nothing is kept: every request decodes.
    EXPECT_TRUE(request(64).get());
    EXPECT_TRUE(request(64).get());
    EXPECT_EQ(m_cache.decodeCount(), 4u);
}

TEST_F(WallpaperPreviews, RequestArrivingAsACancelledDecodeGivesUpIsStillServed) {
    BoundedImageCache::Lease lease(m_images);
    auto release = holdDecoder();
    foundation::CancellationToken token;
    auto cancelled = request(128, token);
    token.cancel();
    // The stage is shown again just as the queue finds its only waiter gone.
    std::future<std::optional<QImage>> late;
    m_cache.setAfterWaiterCheckForTesting([&] {
        m_cache.setAfterWaiterCheckForTesting({});
        late = request(128);
    });
    release.set_value();
    ASSERT_EQ(cancelled.wait_for(10s), std::future_status::ready);
    EXPECT_FALSE(cancelled.get());
    m_cache.decoderForTesting().sync([] {});
    ASSERT_TRUE(late.valid());
    ASSERT_EQ(late.wait_for(10s), std::future_status::ready);
    const auto image = late.get();
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), QSize(128, 64));
}

}  // namespace
}  // namespace annotation
