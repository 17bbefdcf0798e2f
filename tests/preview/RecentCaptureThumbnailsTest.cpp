#include "preview/RecentCaptureThumbnails.h"

#include <string>
#include <vector>

#include <QEventLoop>
#include <QImage>
#include <QTimer>

#include <gtest/gtest.h>

#include "library/HistoryFiles.h"
#include "support/QtTestApplication.h"
#include "support/TempStorage.h"

namespace preview {
namespace {

namespace fs = std::filesystem;

class RecentThumbnailsTest : public testing_support::TempStorage {
protected:
    void SetUp() override {
        TempStorage::SetUp();
        testing_support::ensureApplication();
    }

    library::ScreenshotHistoryItem item(const std::string& fileName, double updatedAt, int width = 1920,
                                        int height = 1080, PreviewMediaKind kind = PreviewMediaKind::image) {
        library::ScreenshotHistoryItem row;
        row.id = foundation::Uuid::make();
        row.updatedAt = foundation::Date::fromSecondsSinceReferenceDate(updatedAt);
        row.fileName = fileName;
        row.kind = kind;
        const fs::path file = library::historyFolderURL() / fileName;
        fs::create_directories(file.parent_path());
        QImage picture(width, height, QImage::Format_RGB32);
        picture.fill(Qt::gray);
        picture.save(QString::fromStdString(file.string()), "PNG");
        return row;
    }

    // Waits until nothing is pending any more.
    void waitForThumbnails(const std::vector<library::ScreenshotHistoryItem>& rows) {
        const auto pending = [&] {
            return std::ranges::any_of(rows, [&](const auto& row) {
                return m_thumbnails.isPending(RecentCaptureThumbnails::thumbnailKey(row));
            });
        };
        QEventLoop loop;
        QTimer check;
        QObject::connect(&check, &QTimer::timeout, &loop, [&] {
            if (!pending()) loop.quit();
        });
        check.start(1);
        QTimer::singleShot(30'000, &loop, &QEventLoop::quit);  // only so a broken queue can't hang
        if (pending()) loop.exec();
    }

    RecentCaptureThumbnails m_thumbnails;
};

TEST(RecentCaptureThumbnailsKeyTest, KeysJoinTheIdAndTheShortestUpdateTime) {
    library::ScreenshotHistoryItem row;
    row.id = *foundation::Uuid::fromString("11111111-1111-4111-8111-111111111111");
    struct Case {
        double seconds;
        const char* suffix;
    };
    for (const auto& c : {Case{12.0, "12.0"}, Case{787654321.25, "787654321.25"}, Case{0.1, "0.1"},
                          Case{787654321.123456, "787654321.123456"}, Case{760000000.0, "760000000.0"}}) {
        row.updatedAt = foundation::Date::fromSecondsSinceReferenceDate(c.seconds);
        EXPECT_EQ(RecentCaptureThumbnails::thumbnailKey(row),
                  std::string("11111111-1111-4111-8111-111111111111-") + c.suffix);
    }
}

TEST(RecentCaptureThumbnailsSizeTest, ThumbnailsFitA34By22PointBox) {
    struct Case {
        int w, h;
        QSizeF expected;
        const char* why;
    };
    for (const auto& c : {Case{96, 54, {34, 19}, "34 / 1.7778 = 19.125"},
                          Case{96, 96, {22, 22}, "square"},
                          Case{34, 22, {34, 22}, "exactly the box's aspect"},
                          Case{5, 1, {34, 7}, "height 1: the aspect is the width"},
                          Case{54, 96, {12, 22}, "portrait: 22 x 0.5625 = 12.375"}}) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(RecentCaptureThumbnails::displaySize(c.w, c.h), c.expected);
    }
}

TEST_F(RecentThumbnailsTest, LoadMakesSmallPicturesOfPictureCapturesOnly) {
    const auto picture = item("shot.png", 100);
    const auto movie = item("take.png", 101, 64, 64, PreviewMediaKind::video);
    m_thumbnails.load({picture, movie, picture});
    m_thumbnails.load({picture, movie});  // again before the first finished: no second decode
    EXPECT_TRUE(m_thumbnails.isPending(RecentCaptureThumbnails::thumbnailKey(picture)));
    waitForThumbnails({picture});

    ASSERT_EQ(m_thumbnails.images().size(), 1u);
    const QImage& image = m_thumbnails.images().at(RecentCaptureThumbnails::thumbnailKey(picture));
    EXPECT_EQ(image.size(), QSize(96, 54)) << "decoded at 96 px on the longer side";
    EXPECT_EQ(image.deviceIndependentSize().width(), 34);
}

TEST_F(RecentThumbnailsTest, AnEditedCaptureGetsANewKeyAndTheOldPictureGoes) {
    auto row = item("shot.png", 100);
    m_thumbnails.load({row});
    waitForThumbnails({row});
    const std::string oldKey = RecentCaptureThumbnails::thumbnailKey(row);

    row.updatedAt = foundation::Date::fromSecondsSinceReferenceDate(200);
    auto missing = item("gone.png", 100);
    fs::remove(library::historyFolderURL() / "gone.png");
    m_thumbnails.load({row, missing});
    EXPECT_FALSE(m_thumbnails.images().contains(oldKey));
    waitForThumbnails({row, missing});
    EXPECT_TRUE(m_thumbnails.images().contains(RecentCaptureThumbnails::thumbnailKey(row)));
    EXPECT_FALSE(m_thumbnails.images().contains(RecentCaptureThumbnails::thumbnailKey(missing)))
        << "an unreadable file simply gets no picture";
    EXPECT_EQ(m_thumbnails.images().size(), 1u);
}

TEST_F(RecentThumbnailsTest, PalettePicturesKeepTheirColours) {
    // Left half red, right half blue, stored with a 1-bit and with an 8-bit palette.
    struct Case {
        const char* name;
        QImage::Format format;
    };
    const Case cases[] = {{"1-bit palette", QImage::Format_Mono},
                          {"8-bit palette", QImage::Format_Indexed8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto row = item(std::string(c.name) + ".png", 100);
        QImage picture(1920, 1080, c.format);
        picture.setColorTable({qRgb(255, 0, 0), qRgb(0, 0, 255)});
        picture.fill(0);
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = picture.width() / 2; x < picture.width(); ++x) picture.setPixel(x, y, 1);
        }
        const QString file = QString::fromStdString(row.fileURL().string());
        ASSERT_TRUE(picture.save(file, "PNG"));
        ASSERT_TRUE(QImage(file).colorCount() > 0) << "stored with a palette";

        m_thumbnails.load({row});
        waitForThumbnails({row});
        const auto found = m_thumbnails.images().find(RecentCaptureThumbnails::thumbnailKey(row));
        ASSERT_NE(found, m_thumbnails.images().end());
        const QImage& thumbnail = found->second;
        EXPECT_EQ(thumbnail.size(), QSize(96, 54));
        EXPECT_EQ(thumbnail.pixel(10, 27), qRgb(255, 0, 0));
        EXPECT_EQ(thumbnail.pixel(85, 27), qRgb(0, 0, 255));
    }
}

}  // namespace
}  // namespace preview
