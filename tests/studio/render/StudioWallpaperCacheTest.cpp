// The Studio's wallpaper pictures: decoded at the size their canvas needs, four kept, first in
// first out.

#include "studio/render/StudioWallpaperCache.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using studio::render::StudioWallpaperCache;

std::filesystem::path writePicture(const QTemporaryDir& dir, const QString& name, QSize size) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(40, 90, 160));
    const QString path = dir.filePath(name);
    EXPECT_TRUE(image.save(path, "PNG"));
    return path.toStdString();
}

TEST(StudioWallpaperCacheTest, AFifthWallpaperEvictsTheFirstLoadedEvenWhenJustDrawn) {
    QTemporaryDir dir;
    StudioWallpaperCache cache;
    std::vector<std::filesystem::path> files;
    for (int i = 0; i < 5; ++i) files.push_back(writePicture(dir, QString("w%1.png").arg(i), QSize(64, 36)));
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(cache.picture(files[i]));
    ASSERT_TRUE(cache.picture(files[0]));  // a hit: decoded once, and its place is not refreshed
    EXPECT_EQ(cache.decodeCount(), 4);
    ASSERT_TRUE(cache.picture(files[4]));
    EXPECT_EQ(cache.size(), 4u);
    EXPECT_FALSE(cache.contains(files[0]));
    for (int i = 1; i < 5; ++i) EXPECT_TRUE(cache.contains(files[i])) << i;
}

TEST(StudioWallpaperCacheTest, DecodesALargePictureAt2880OnItsLongerSide) {
    QTemporaryDir dir;
    StudioWallpaperCache cache;
    const auto wide = writePicture(dir, "wide.png", QSize(5120, 2880));
    const auto tall = writePicture(dir, "tall.png", QSize(1000, 4000));
    const auto small = writePicture(dir, "small.png", QSize(800, 600));
    EXPECT_EQ(cache.picture(wide)->size(), QSize(2880, 1620));
    EXPECT_EQ(cache.picture(tall)->size(), QSize(720, 2880));
    EXPECT_EQ(cache.picture(small)->size(), QSize(800, 600));
}

TEST(StudioWallpaperCacheTest, ACanvasLargerThanThePictureKeptDecodesTheFileAgainAtItsSize) {
    QTemporaryDir dir;
    StudioWallpaperCache cache;
    const auto wide = writePicture(dir, "wide.png", QSize(5120, 2880));
    EXPECT_EQ(cache.picture(wide, {1280, 720})->size(), QSize(2880, 1620));  // the preview's
    EXPECT_EQ(cache.picture(wide, {3840, 2160})->size(), QSize(3840, 2160));  // a 4K export's
    EXPECT_EQ(cache.decodeCount(), 2);
    EXPECT_EQ(cache.picture(wide, {1280, 720})->size(), QSize(3840, 2160)) << "the larger one serves";
    EXPECT_EQ(cache.picture(wide, {7000, 3000})->size(), QSize(5120, 2880)) << "never larger than the file";
    EXPECT_EQ(cache.picture(wide, {9000, 9000})->size(), QSize(5120, 2880));
    EXPECT_EQ(cache.decodeCount(), 3);
    EXPECT_EQ(cache.size(), 1u);
}

TEST(StudioWallpaperCacheTest, AMissingFileIsNotRememberedAndIsFoundOnceItAppears) {
    QTemporaryDir dir;
    StudioWallpaperCache cache;
    const std::filesystem::path later = dir.filePath("later.png").toStdString();
    EXPECT_FALSE(cache.picture(later));
    EXPECT_EQ(cache.size(), 0u);
    writePicture(dir, "later.png", QSize(32, 32));
    EXPECT_TRUE(cache.picture(later));
    EXPECT_EQ(cache.decodeCount(), 1);
}

TEST(StudioWallpaperCacheTest, ThePicturesGoWithTheLastLeaseAndComeBackOnTheNextDrawing) {
    QTemporaryDir dir;
    StudioWallpaperCache cache;
    const auto file = writePicture(dir, "w.png", QSize(64, 36));
    auto studio = std::make_unique<StudioWallpaperCache::Lease>(cache);
    {
        const StudioWallpaperCache::Lease exporting(cache);
        ASSERT_TRUE(cache.picture(file));
    }
    EXPECT_TRUE(cache.contains(file)) << "the Studio still shows it";
    studio.reset();
    EXPECT_EQ(cache.size(), 0u);
    const StudioWallpaperCache::Lease again(cache);
    EXPECT_TRUE(cache.picture(file));
    EXPECT_EQ(cache.decodeCount(), 2);
}

}  // namespace
