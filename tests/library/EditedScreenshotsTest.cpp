#include <QImage>
#include <gtest/gtest.h>

#include "library/HistoryFiles.h"
#include "library/ScreenshotHistoryStore.h"
#include "platform/fake/FakeMovieReader.h"
#include "support/QtTestApplication.h"
#include "support/TempStorage.h"

namespace library {
namespace {

namespace fs = std::filesystem;

// Saving and reverting edits of screenshots in a temporary storage root.
class EditedScreenshotsTest : public testing_support::TempStorage {
protected:
    void SetUp() override {
        TempStorage::SetUp();
        testing_support::ensureApplication();
        m_history = std::make_unique<ScreenshotHistoryStore>(m_movies);
    }
    void TearDown() override {
        m_history.reset();
        TempStorage::TearDown();
    }
    fs::path picture(const std::string& name, int width, int height, Qt::GlobalColor color) {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(color);
        const fs::path file = root() / "work" / name;
        fs::create_directories(file.parent_path());
        EXPECT_TRUE(image.save(QString::fromStdString(file.string()), "PNG"));
        return file;
    }
    static ScreenshotHistoryStore::DocumentEncoder document(std::string* seenBase = nullptr) {
        return [seenBase](const std::string& base) -> std::expected<std::string, std::string> {
            if (seenBase) *seenBase = base;
            return "{\"baseImageFileName\":\"" + base + "\",\"shapes\":[]}";
        };
    }
    static fs::path documentOf(const fs::path& shot) { return fs::path(shot.string() + ".zephyrsnap"); }

    platform::FakeMovieReader m_movies;
    std::unique_ptr<ScreenshotHistoryStore> m_history;
};

TEST_F(EditedScreenshotsTest, ASaveInStepsWritesTheIndexInOrderWithTheOtherWrites) {
    const fs::path shot = m_history->addScreenshot(picture("capture.png", 8, 6, Qt::red)).value();
    const auto outside = m_history->editedScreenshotFiles(root() / "work" / "capture.png", shot);
    EXPECT_FALSE(outside.has_value());  // imported by saveEditedScreenshot, never in steps

    const auto files = m_history->editedScreenshotFiles(shot, shot);
    ASSERT_TRUE(files.has_value());
    EXPECT_EQ(files->base, baseImageURL(shot));
    EXPECT_EQ(files->baseSource, shot);
    ASSERT_TRUE(ScreenshotHistoryStore::writeEditedScreenshotFiles(
                    *files, picture("flat.png", 12, 10, Qt::blue), document())
                    .has_value());
    m_history->finishEditedSave(shot);
    // A rename right after writes the index through the same queue, so the later list lands
    // last and holds both changes.
    const auto id = m_history->items().front().id;
    ASSERT_TRUE(m_history->rename(id, "Renamed").has_value());
    EXPECT_TRUE(m_history->items().front().hasEdits);

    m_history->waitForIndexWrites();
    const ScreenshotHistoryStore reloaded(m_movies);
    ASSERT_EQ(reloaded.items().size(), 1u);
    EXPECT_TRUE(reloaded.items().front().hasEdits);
    EXPECT_EQ(reloaded.items().front().pixelWidth, 12);
    EXPECT_EQ(reloaded.items().front().displayName, "Renamed");
    // With the base kept, the next save in steps leaves it alone.
    EXPECT_EQ(m_history->editedScreenshotFiles(shot, shot)->baseSource, std::nullopt);
}

TEST_F(EditedScreenshotsTest, SaveKeepsTheCleanCaptureAndRevertBringsItBack) {
    const fs::path shot = m_history->addScreenshot(picture("capture.png", 8, 6, Qt::red)).value();
    const std::string clean = readFile(shot);
    const fs::path flattened = picture("flat.png", 12, 10, Qt::blue);

    std::string seenBase;
    ASSERT_EQ(m_history->saveEditedScreenshot(shot, shot, flattened, document(&seenBase)), shot);
    const fs::path base = baseImageURL(shot);
    EXPECT_EQ(seenBase, base.filename().string());
    EXPECT_EQ(readFile(base), clean);
    EXPECT_EQ(readFile(shot), readFile(flattened));
    EXPECT_NE(readFile(documentOf(shot)).find(base.filename().string()), std::string::npos);
    EXPECT_TRUE(fs::exists(flattened));  // the caller's
    EXPECT_TRUE(m_history->items().front().hasEdits);
    EXPECT_EQ(m_history->items().front().pixelWidth, 12);

    // A second save on the kept base writes no base; the screenshot itself as the source
    // leaves the kept base alone too.
    const fs::path second = picture("second.png", 14, 10, Qt::green);
    ASSERT_TRUE(m_history->saveEditedScreenshot(shot, base, second, document()).has_value());
    ASSERT_TRUE(m_history->saveEditedScreenshot(shot, shot, second, document()).has_value());
    EXPECT_EQ(readFile(base), clean);
    EXPECT_EQ(readFile(shot), readFile(second));
    // Nothing is left in the temporary or the History folders but the three files.
    std::size_t files = 0;
    for (const auto& entry : fs::directory_iterator(historyFolderURL())) files += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 3u);

    ASSERT_EQ(m_history->revertEditedScreenshot(shot), shot);
    EXPECT_EQ(readFile(shot), clean);
    EXPECT_FALSE(fs::exists(base));
    EXPECT_FALSE(fs::exists(documentOf(shot)));
    EXPECT_FALSE(m_history->items().front().hasEdits);
    EXPECT_EQ(m_history->items().front().pixelWidth, 8);

    const auto again = m_history->revertEditedScreenshot(shot);
    ASSERT_FALSE(again.has_value());
    EXPECT_EQ(again.error().kind, EditedScreenshotError::Kind::fileReadNoSuchFile);
    EXPECT_EQ(readFile(shot), clean);
}

TEST_F(EditedScreenshotsTest, AnOutsideFileIsCopiedInAndNeverChanged) {
    const fs::path outside = picture("outside.png", 8, 6, Qt::red);
    const std::string before = readFile(outside);
    const fs::path flattened = picture("flat.png", 9, 7, Qt::blue);

    const auto saved = m_history->saveEditedScreenshot(outside, outside, flattened, document());
    ASSERT_TRUE(saved.has_value());
    EXPECT_TRUE(isInHistoryFolder(*saved));
    EXPECT_EQ(readFile(outside), before);
    EXPECT_EQ(readFile(baseImageURL(*saved)), before);
    EXPECT_EQ(m_history->items().size(), 1u);
    EXPECT_TRUE(m_history->items().front().hasEdits);
    // A revert outside "History" is no revert.
    EXPECT_EQ(m_history->revertEditedScreenshot(outside), outside);

    // A document that can't be encoded fails before anything is written.
    const auto refused = m_history->saveEditedScreenshot(
        *saved, baseImageURL(*saved), flattened,
        [](const std::string&) -> std::expected<std::string, std::string> { return std::unexpected("bad number"); });
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().kind, EditedScreenshotError::Kind::encoding);
}

}  // namespace
}  // namespace library
