#include "library/ScreenshotHistoryStore.h"

#include <QImage>

#include <gtest/gtest.h>

#include "foundation/Paths.h"
#include "library/HistoryFiles.h"
#include "platform/fake/FakeMovieReader.h"
#include "support/TempStorage.h"

namespace library {
namespace {

namespace fs = std::filesystem;

class HistoryAnnotatedSaveTest : public testing_support::TempStorage {
protected:
    void SetUp() override {
        TempStorage::SetUp();
        m_store = std::make_unique<ScreenshotHistoryStore>(m_movies);
    }

    static fs::path makePng(const fs::path& path, int width, int height, Qt::GlobalColor color) {
        fs::create_directories(path.parent_path());
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(color);
        EXPECT_TRUE(image.save(QString::fromStdString(path.string()), "PNG"));
        return path;
    }

    static QRgb colourOf(const fs::path& path) {
        return QImage(QString::fromStdString(path.string())).pixel(0, 0);
    }

    fs::path capture() {
        const fs::path outside = makePng(root() / "in" / "shot.png", 40, 30, Qt::white);
        return m_store->addScreenshot(outside).value();
    }

    std::vector<std::string> historyNames() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(foundation::storageRoot() / "History")) {
            names.push_back(entry.path().filename().string());
        }
        std::ranges::sort(names);
        return names;
    }

    platform::FakeMovieReader m_movies;
    std::unique_ptr<ScreenshotHistoryStore> m_store;
};

TEST_F(HistoryAnnotatedSaveTest, SaveKeepsTheBaseOnceAndReplacesPictureAndDocument) {
    const fs::path shot = capture();
    const fs::path rendered = makePng(root() / "tmp" / "render.png", 80, 60, Qt::red);
    const auto saved = m_store->saveAnnotatedScreenshot(shot, shot, rendered, R"({"v":1})");
    ASSERT_TRUE(saved) << saved.error().description;
    EXPECT_EQ(*saved, shot);
    const std::string stem = shot.stem().string();
    EXPECT_EQ(historyNames(), (std::vector<std::string>{stem + ".base.png", stem + ".png",
                                                        stem + ".png.zephyrsnap"}));
    EXPECT_EQ(colourOf(shot), qRgb(255, 0, 0));
    EXPECT_EQ(colourOf(baseImageURL(shot)), qRgb(255, 255, 255));
    EXPECT_EQ(readFile(fs::path(shot.string() + ".zephyrsnap")), R"({"v":1})");
    ASSERT_EQ(m_store->items().size(), 1u);
    EXPECT_TRUE(m_store->items()[0].hasEdits);
    EXPECT_EQ(m_store->items()[0].pixelWidth, 80);

    // A second save over the base file leaves the base alone.
    const fs::path again = makePng(root() / "tmp" / "render2.png", 80, 60, Qt::blue);
    ASSERT_TRUE(m_store->saveAnnotatedScreenshot(shot, baseImageURL(shot), again, R"({"v":2})"));
    EXPECT_EQ(colourOf(shot), qRgb(0, 0, 255));
    EXPECT_EQ(colourOf(baseImageURL(shot)), qRgb(255, 255, 255));
    // The screenshot itself while a base exists is not copied over the base either.
    const fs::path third = makePng(root() / "tmp" / "render3.png", 80, 60, Qt::red);
    ASSERT_TRUE(m_store->saveAnnotatedScreenshot(shot, shot, third, R"({"v":3})"));
    EXPECT_FALSE(fs::exists(third));  // taken over
    EXPECT_EQ(colourOf(baseImageURL(shot)), qRgb(255, 255, 255));
    EXPECT_EQ(historyNames().size(), 3u);  // nothing staged or kept aside is left
}

TEST_F(HistoryAnnotatedSaveTest, RevertPutsTheBaseBackAndRemovesTheSideFiles) {
    const fs::path shot = capture();
    const fs::path rendered = makePng(root() / "tmp" / "render.png", 80, 60, Qt::red);
    ASSERT_TRUE(m_store->saveAnnotatedScreenshot(shot, shot, rendered, "{}"));
    const auto reverted = m_store->revertToBaseImage(shot);
    ASSERT_TRUE(reverted) << reverted.error().description;
    EXPECT_EQ(historyNames(), std::vector<std::string>{shot.filename().string()});
    EXPECT_EQ(colourOf(shot), qRgb(255, 255, 255));
    EXPECT_FALSE(m_store->items()[0].hasEdits);
    EXPECT_EQ(m_store->items()[0].pixelWidth, 40);

    const auto missing = m_store->revertToBaseImage(shot);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().kind, HistoryError::Kind::NoSuchFile);
    EXPECT_EQ(historyNames(), std::vector<std::string>{shot.filename().string()});

    const fs::path outside = root() / "elsewhere.png";
    EXPECT_EQ(m_store->revertToBaseImage(outside).value(), outside);
}

TEST_F(HistoryAnnotatedSaveTest, AScreenshotOutsideTheHistoryIsImportedFirst) {
    const fs::path outside = makePng(root() / "desk" / "pic.png", 20, 10, Qt::white);
    const fs::path rendered = makePng(root() / "tmp" / "render.png", 20, 10, Qt::green);
    const auto saved = m_store->saveAnnotatedScreenshot(outside, outside, rendered, "{}");
    ASSERT_TRUE(saved) << saved.error().description;
    EXPECT_TRUE(isInHistoryFolder(*saved));
    EXPECT_EQ(colourOf(outside), qRgb(255, 255, 255));  // the outside file is left as it was
    EXPECT_EQ(colourOf(*saved), qRgb(0, 255, 0));
    EXPECT_EQ(colourOf(baseImageURL(*saved)), qRgb(255, 255, 255));
    EXPECT_TRUE(m_store->items()[0].hasEdits);
}

TEST_F(HistoryAnnotatedSaveTest, AMissingRenderChangesNothing) {
    const fs::path shot = capture();
    const auto saved = m_store->saveAnnotatedScreenshot(shot, shot, root() / "none.png", "{}");
    ASSERT_FALSE(saved);
    EXPECT_EQ(historyNames(), std::vector<std::string>{shot.filename().string()});
    EXPECT_FALSE(m_store->items()[0].hasEdits);
}

}  // namespace
}  // namespace library
