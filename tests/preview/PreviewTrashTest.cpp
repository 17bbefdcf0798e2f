#include "preview/PreviewTrash.h"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "library/HistoryFiles.h"
#include "platform/linux/QtWorkspace.h"
#include "recorder/RecordingSession.h"
#include "support/ScopedDataHome.h"
#include "PreviewFixture.h"

namespace preview {
namespace {

using foundation::Uuid;

// The card model over the desktop's own Trash, which lives in $XDG_DATA_HOME/Trash, pointed
// into the test's scratch folder.
class TrashTest : public testing::PreviewFixture {
protected:
    void SetUp() override {
        PreviewFixture::SetUp();
        m_dataHome.emplace(root() / "xdg-data");
        makeCards(m_noUpload, &m_desktopTrash);
    }
    void TearDown() override {
        m_dataHome.reset();
        PreviewFixture::TearDown();
    }

    fs::path trash() const { return root() / "xdg-data" / "Trash"; }
    std::vector<std::string> namesIn(const fs::path& folder) const {
        std::vector<std::string> names;
        if (!fs::exists(folder)) return names;
        for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
        std::ranges::sort(names);
        return names;
    }

    platform::QtWorkspace m_desktopTrash;
    std::optional<testing_support::ScopedDataHome> m_dataHome;
};

TEST_F(TrashTest, AScreenshotGoesToTheTrashWithItsSideFilesAndLeavesTheHistory) {
    const fs::path picture = addScreenshot();
    writeFile(library::baseImageURL(picture), "base");  // edited: its base image is kept beside it
    // No annotation document: a missing side file is skipped without a word.
    const Uuid id = addCard(picture);

    m_cards->trash().moveToTrash(id);
    const std::string name = picture.filename().string();
    const std::string base = library::baseImageURL(picture).filename().string();
    EXPECT_EQ(namesIn(trash() / "files"), (std::vector{base, name}));
    EXPECT_EQ(namesIn(trash() / "info"), (std::vector{base + ".trashinfo", name + ".trashinfo"}));
    EXPECT_FALSE(fs::exists(picture));
    EXPECT_TRUE(m_history->items().empty());
    EXPECT_TRUE(leaving(id));
    EXPECT_EQ(noticeTitles(), std::vector<std::string>{"Moved to Trash"});
    EXPECT_EQ(m_projectReloads, 0);
}

TEST_F(TrashTest, ADifferentSavedCopyGoesTooButTheCardsOwnFileOnlyOnce) {
    const fs::path picture = addScreenshot();
    const fs::path exported = makePng(exportFolder() / "Export.png");
    const Uuid id = addCard(picture);
    stack().updateItem(id, [&](ScreenshotPreviewItem& card) { card.autoSavedURL = exported; });
    m_cards->trash().moveToTrash(id);
    EXPECT_EQ(namesIn(trash() / "files"), (std::vector<std::string>{"Export.png", picture.filename().string()}));

    // A card whose file is in no history row: only the file (and its saved copy, here itself).
    const fs::path loose = makePng(root() / "loose.png");
    const Uuid looseCard = addCard(loose);
    stack().updateItem(looseCard, [&](ScreenshotPreviewItem& card) { card.autoSavedURL = loose; });
    m_cards->trash().moveToTrash(looseCard);
    EXPECT_EQ(namesIn(trash() / "files").size(), 3u);
    EXPECT_TRUE(leaving(looseCard));
}

TEST_F(TrashTest, ARecordingTakesItsWholeSessionFolderAndRefreshesTheRecordingList) {
    m_movies.setFallback({.pixelWidth = 640, .pixelHeight = 480, .duration = 2.0, .hasVideo = true});
    auto session = recorder::RecordingSession::makeNew();
    ASSERT_TRUE(session.has_value());
    writeFile(session->fileURL("screen.mov"), "movie");
    writeFile(session->fileURL("capture.json"), "{}");
    const auto movie = m_history->addRecording(session->directoryURL());
    ASSERT_TRUE(movie.has_value());
    const Uuid id = addCard(*movie, PreviewMediaKind::video);

    m_cards->trash().moveToTrash(id);
    EXPECT_FALSE(fs::exists(session->directoryURL()));
    EXPECT_EQ(namesIn(trash() / "files"), std::vector{session->directoryURL().filename().string()});
    EXPECT_TRUE(m_history->items().empty());
    EXPECT_EQ(m_projectReloads, 1);
    EXPECT_TRUE(leaving(id));
}

TEST_F(TrashTest, ACaptureOpenInAnEditorIsNotTouched) {
    const fs::path picture = addScreenshot();
    m_openInEditor.insert(picture);
    const Uuid id = addCard(picture);
    m_cards->trash().moveToTrash(id);
    m_cards->trash().moveToTrash(Uuid::make());  // no such card: nothing
    EXPECT_TRUE(fs::exists(picture));
    EXPECT_EQ(m_history->items().size(), 1u);
    EXPECT_FALSE(leaving(id));
    EXPECT_EQ(noticeTitles(), std::vector<std::string>{"Still open in an editor"});
    EXPECT_FALSE(fs::exists(trash() / "files"));
}

TEST_F(TrashTest, ARefusedFilePutsBackWhatAlreadyMovedAndLeavesNoTrashInfo) {
    const fs::path picture = addScreenshot();
    const fs::path base = library::baseImageURL(picture);
    writeFile(base, "base");
    const fs::path document = fs::path(picture.string() + ".zephyrsnap");
    writeFile(document, "document");
    // The fake Trash moves like the real one but refuses the base image, which goes last.
    platform::FakeWorkspace refusing(root() / "fake-trash");
    refusing.refuseToTrash(base, "Operation not permitted");
    makeCards(m_noUpload, &refusing);
    const Uuid id = addCard(picture);

    m_cards->trash().moveToTrash(id);
    EXPECT_EQ(readFile(base), "base");
    EXPECT_TRUE(fs::exists(picture));
    EXPECT_EQ(readFile(document), "document");
    EXPECT_EQ(refusing.restored(), (std::vector{document, picture})) << "put back newest first";
    EXPECT_EQ(namesIn(root() / "fake-trash" / "files"), std::vector<std::string>{});
    EXPECT_EQ(namesIn(root() / "fake-trash" / "info"), std::vector<std::string>{});
    EXPECT_EQ(m_history->items().size(), 1u);
    EXPECT_FALSE(leaving(id));
    ASSERT_EQ(m_notices.size(), 1u);
    EXPECT_EQ(m_notices[0].title, "Couldn't move to Trash");
    EXPECT_EQ(m_notices[0].detail, "Operation not permitted");
}

TEST_F(TrashTest, NothingMovedIsNotCalledMovedToTrash) {
    const Uuid id = addCard(root() / "already-gone.png");
    m_cards->trash().moveToTrash(id);
    EXPECT_TRUE(leaving(id)) << "the card of a vanished file still goes";
    EXPECT_TRUE(m_notices.empty());
}

}  // namespace
}  // namespace preview
