#include "library/CaptureLibraryActions.h"

#include <chrono>
#include <memory>
#include <utility>

#include <QCoreApplication>
#include <QImage>

#include <gtest/gtest.h>

#include "foundation/Clock.h"
#include "library/CaptureLibraryEditorRegistration.h"
#include "library/CaptureLibraryHost.h"
#include "library/CaptureLibraryModel.h"
#include "library/HistoryFiles.h"
#include "library/ScreenshotExport.h"
#include "library/ScreenshotHistoryStore.h"
#include "platform/Defaults.h"
#include "platform/QtMainThreadPoster.h"
#include "platform/fake/FakeImageCodec.h"
#include "platform/fake/FakeMovieReader.h"
#include "platform/fake/FakePasteboard.h"
#include "platform/fake/FakeWorkspace.h"
#include "recorder/RecordingSession.h"
#include "support/QtTestApplication.h"
#include "support/TempStorage.h"

#include "CaptureLibraryActionsFixture.h"

namespace library {
namespace {

namespace fs = std::filesystem;

// Answers at once, as the program's would after the notch closed; records what it was asked.
class FakeHost final : public CaptureLibraryHost {
public:
    void flushPendingDrafts() override { ++flushes; }
    void reloadRecordingProjects() override { ++projectReloads; }
    void exportableMovieURL(const fs::path& movie,
                            std::function<void(std::expected<fs::path, std::string>)> done) override {
        if (movieFailure) {
            done(std::unexpected(*movieFailure));
        } else {
            done(movie);
        }
    }
    void openImageEditor(const fs::path& image) override { openedImages.push_back(image); }
    void openRecordingEditor(const fs::path& folder) override { openedRecordings.push_back(folder); }
    void collapseNotch(std::function<void()> then) override { then(); }
    void runWithNotchRestored(std::function<void()> then) override { then(); }
    void showQuickLook(const fs::path& file, std::function<void()>) override { quickLooks.push_back(file); }
    void closeQuickLook() override { ++quickLookCloses; }
    void revealInFiles(const std::vector<fs::path>& files) override { revealed.push_back(files); }
    std::optional<fs::path> chooseExportFolder(const std::string& message) override {
        folderMessages.push_back(message);
        return exportFolder;
    }
    void dismissPreviewCards(const fs::path& file) override { dismissedCards.push_back(file); }

    int flushes = 0;
    int projectReloads = 0;
    int quickLookCloses = 0;
    std::optional<std::string> movieFailure;
    std::optional<fs::path> exportFolder;
    std::vector<fs::path> openedImages, openedRecordings, quickLooks, dismissedCards;
    std::vector<std::vector<fs::path>> revealed;
    std::vector<std::string> folderMessages;
};

class FakeUploader final : public CaptureLibraryUploader {
public:
    bool isConfigured() const override { return configured; }
    bool defaultSocialEnabled() const override { return true; }
    void upload(const foundation::Uuid& id, const fs::path& file, const std::optional<std::string>& title,
                bool, std::function<void(double)> progress,
                std::function<void(std::expected<std::string, std::string>)> done) override {
        uploads.push_back({id, file, title});
        heldProgress = std::move(progress);
        if (hold) {
            held = {id, std::move(done)};
        } else if (failure) {
            done(std::unexpected(*failure));
        } else {
            done("https://example.invalid/" + std::to_string(uploads.size()));
        }
    }
    // As the uploader does: the held upload hears an empty sentence at once.
    void cancelUpload(const foundation::Uuid& id) override {
        cancelled.push_back(id);
        if (held.second && held.first == id) std::exchange(held.second, {})(std::unexpected(std::string()));
    }

    struct Upload {
        foundation::Uuid id;
        fs::path file;
        std::optional<std::string> title;
    };
    bool configured = true;
    std::optional<std::string> failure;
    bool hold = false;  // uploads wait to be cancelled
    std::pair<foundation::Uuid, std::function<void(std::expected<std::string, std::string>)>> held;
    std::function<void(double)> heldProgress;  // the last upload's
    std::vector<foundation::Uuid> cancelled;
    std::vector<Upload> uploads;
};

// The Library's actions over a real history and scan in a temporary storage root, with the
// desktop, the editors and the uploader faked.
class CaptureLibraryActionsTest : public CaptureLibraryActionsFixture<FakeHost, FakeUploader> {
protected:
    // A picture outside the storage root, ready to be added.
    fs::path makePicture(const std::string& name, int width = 8, int height = 6) {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(Qt::blue);
        const fs::path file = root() / "outside" / name;
        fs::create_directories(file.parent_path());
        EXPECT_TRUE(image.save(QString::fromStdString(file.string()), "PNG"));
        return file;
    }
    fs::path addScreenshot(const std::string& name) {
        auto added = m_history->addScreenshot(makePicture(name));
        EXPECT_TRUE(added.has_value());
        return added.value_or(fs::path());
    }
    recorder::RecordingSession makeRecording(const std::string& suffix) {
        const recorder::RecordingSession session(recorder::RecordingSession::recordingsRootURL() /
                                                 ("Kestrelcapture_2025-03-05-14-07-09_" + suffix + ".zephyrsnaprec"));
        writeFile(session.fileURL("screen.mov"), "movie");
        m_movies.setMovie(session.fileURL("screen.mov"), {.pixelWidth = 64, .pixelHeight = 48, .duration = 2.0,
                                                          .hasVideo = true});
        return session;
    }

    void refreshAndWait() {
        m_model->refresh();
        m_clock.advance(CaptureLibraryModel::kRefreshDelay);
        waitUntil([this] { return !m_model->isLoading(); });
    }
    void waitForOperation() {
        waitUntil([this] { return !m_model->operationTitle().has_value(); });
        // The refresh that ends an action waits out its delay on the fake clock.
        m_clock.advance(CaptureLibraryModel::kRefreshDelay);
        waitUntil([this] { return !m_model->isLoading(); });
    }
    void selectAll() {
        m_model->selectAll();
        ASSERT_FALSE(m_model->selection().empty());
    }
    const CaptureLibraryItem& itemNamed(const std::string& name) const {
        for (const auto& item : m_model->items()) {
            if (item.name == name) return item;
        }
        ADD_FAILURE() << "no item " << name;
        static const CaptureLibraryItem none;
        return none;
    }
    std::vector<std::string> visibleNames() const {
        std::vector<std::string> names;
        for (const auto& item : m_model->visibleItems()) names.push_back(item.name);
        return names;
    }
    void rename(const std::string& name, const std::string& to) {
        m_model->setSelection({itemNamed(name).id});
        m_actions->perform(CaptureLibraryAction::rename);
        m_model->setRenameText(QString::fromStdString(to));
        m_actions->commitRename();
    }
};

TEST(CaptureLibraryActionTitles, EightTitlesReadBackAndNothingElse) {
    for (const auto action : {CaptureLibraryAction::preview, CaptureLibraryAction::edit, CaptureLibraryAction::rename,
                              CaptureLibraryAction::copy, CaptureLibraryAction::copyLink,
                              CaptureLibraryAction::exportItems, CaptureLibraryAction::reveal,
                              CaptureLibraryAction::trash}) {
        EXPECT_EQ(captureLibraryAction(title(action)), action) << title(action);
    }
    EXPECT_EQ(title(CaptureLibraryAction::exportItems), "Export\u2026");
    EXPECT_EQ(captureLibraryAction("Export..."), std::nullopt);  // three dots are not the ellipsis
    EXPECT_EQ(captureLibraryAction("quick look"), std::nullopt);
}

TEST_F(CaptureLibraryActionsTest, ImportCountsWhatTheHistoryTookAndSkipsWhatIsThere) {
    const fs::path movie = root() / "outside" / "clip.mp4";
    writeFile(movie, "movie");
    m_movies.setMovie(movie, {.pixelWidth = 32, .pixelHeight = 24, .duration = 1.0, .hasVideo = true});
    const fs::path a = makePicture("a.png");
    const fs::path b = makePicture("b.png");
    const fs::path notes = root() / "outside" / "notes.txt";
    writeFile(notes, "text");
    const fs::path inHistory = addScreenshot("kept.png");
    refreshAndWait();

    m_actions->importDroppedFiles({movie, a, notes, b, inHistory});
    waitForOperation();
    EXPECT_EQ(m_model->statusMessage(), "Added 3 captures");
    EXPECT_EQ(m_model->items().size(), 4u);

    // Already listed (by its path, however written) and in "History": nothing runs, nothing is said.
    m_actions->importDroppedFiles({inHistory.parent_path() / "." / inHistory.filename()});
    EXPECT_EQ(m_model->operationTitle(), std::nullopt);

    m_actions->importDroppedFiles({makePicture("c.png")});
    waitForOperation();
    EXPECT_EQ(m_model->statusMessage(), "Added to the Library");

    m_actions->importDroppedFiles({notes});
    waitForOperation();
    EXPECT_EQ(m_model->errorMessage(), "Only pictures and videos can be added.");

    // A "picture" the store refuses isn't counted; its failure is what the user reads.
    const fs::path fake = root() / "outside" / "fake.png";
    writeFile(fake, "not a picture");
    m_model->setErrorMessage(std::nullopt);
    m_actions->importDroppedFiles({fake});
    waitForOperation();
    ASSERT_TRUE(m_model->errorMessage().has_value());
    EXPECT_TRUE(m_model->errorMessage()->starts_with("fake.png: ")) << *m_model->errorMessage();
    EXPECT_EQ(m_model->items().size(), 5u);

    // A sibling folder whose name begins with "History" is not the History folder.
    const fs::path sibling = historyFolderURL().parent_path() / "History 2" / "d.png";
    fs::create_directories(sibling.parent_path());
    fs::copy_file(a, sibling);
    m_actions->importDroppedFiles({sibling});
    waitForOperation();
    EXPECT_EQ(m_model->statusMessage(), "Added to the Library");
}

TEST_F(CaptureLibraryActionsTest, TrashRefusesWhatAnEditorShowsAndHidesTheRestAtOnce) {
    const fs::path one = addScreenshot("one.png");
    const fs::path two = addScreenshot("two.png");
    const fs::path open = addScreenshot("open.png");
    writeFile(baseImageURL(two), "base");
    writeFile(fs::path(two.string() + ".zephyrsnap"), "{}");
    refreshAndWait();
    ASSERT_EQ(m_model->visibleItems().size(), 3u);
    CaptureLibraryEditorRegistration editor(m_openFiles);
    editor.update(open.parent_path() / ".." / "History" / open.filename());
    const std::string openName = itemNamed(open.filename().string()).name;

    selectAll();
    m_actions->perform(CaptureLibraryAction::trash);
    // Hidden at once, before any file moved; the open one stays.
    EXPECT_EQ(visibleNames(), std::vector<std::string>{openName});
    EXPECT_EQ(m_model->operationTitle(), "Moving to Trash\u2026");
    waitForOperation();

    EXPECT_EQ(m_model->errorMessage(), openName + ": close its editor before moving it to Trash.");
    EXPECT_EQ(m_model->statusMessage(), "Moved to Trash");
    // The edited screenshot went with its two side files.
    EXPECT_EQ(m_workspace->trashed().size(), 4u);
    EXPECT_FALSE(fs::exists(baseImageURL(two)));
    EXPECT_FALSE(fs::exists(one));
    EXPECT_TRUE(fs::exists(open));
    EXPECT_EQ(m_history->items().size(), 1u);
    EXPECT_EQ(visibleNames(), std::vector<std::string>{openName});
}

TEST_F(CaptureLibraryActionsTest, AFileDroppedWhileAnotherOperationRunsIsAddedAfterIt) {
    const fs::path shot = addScreenshot("shot.png");
    refreshAndWait();
    const std::string shotID = itemNamed(shot.filename().string()).id;
    selectAll();
    m_actions->perform(CaptureLibraryAction::trash);
    ASSERT_EQ(m_model->operationTitle(), "Moving to Trash\u2026");
    const fs::path dropped = makePicture("dropped.png");
    m_actions->importDroppedFiles({dropped});
    waitUntil([this] { return m_model->statusMessage() == "Added to the Library"; });
    waitForOperation();
    EXPECT_EQ(m_workspace->trashed(), std::vector<fs::path>{shot});
    // The one left is the dropped picture; it may take the trashed shot's free name.
    const auto items = m_model->visibleItems();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_NE(items.front().id, shotID);
    EXPECT_TRUE(fs::exists(items.front().fileURL));
}

TEST_F(CaptureLibraryActionsTest, TrashThatMovesNothingSaysSoAndBringsTheCardsBack) {
    const fs::path shot = addScreenshot("shot.png");
    const fs::path edited = addScreenshot("edited.png");
    writeFile(baseImageURL(edited), "base");
    writeFile(fs::path(edited.string() + ".zephyrsnap"), "{}");
    m_workspace->refuseToTrash(shot, "Permission denied");
    // The base image goes last: the picture and its document come back from the Trash.
    m_workspace->refuseToTrash(baseImageURL(edited), "Read-only file system");
    refreshAndWait();

    selectAll();
    m_actions->perform(CaptureLibraryAction::trash);
    EXPECT_TRUE(m_model->visibleItems().empty());
    waitForOperation();

    EXPECT_EQ(m_model->statusMessage(), std::nullopt);
    ASSERT_TRUE(m_model->errorMessage().has_value());
    const std::string editedName = itemNamed(edited.filename().string()).name;
    EXPECT_NE(m_model->errorMessage()->find(editedName + ": Read-only file system"), std::string::npos)
        << *m_model->errorMessage();
    EXPECT_NE(m_model->errorMessage()->find('\n'), std::string::npos);
    EXPECT_TRUE(fs::exists(edited));
    EXPECT_TRUE(fs::exists(edited.string() + ".zephyrsnap"));
    EXPECT_EQ(m_workspace->restored().size(), 2u);
    EXPECT_EQ(m_model->visibleItems().size(), 2u);
    EXPECT_EQ(m_history->items().size(), 2u);
}

TEST_F(CaptureLibraryActionsTest, TrashOfTheOnlySelectedCardSelectsTheOneTakingItsPlace) {
    for (const char* name : {"a.png", "b.png", "c.png"}) addScreenshot(name);
    refreshAndWait();
    const std::vector<std::string> before = [this] {
        std::vector<std::string> ids;
        for (const auto& item : m_model->visibleItems()) ids.push_back(item.id);
        return ids;
    }();
    m_model->setSelection({before[1]});
    m_actions->perform(CaptureLibraryAction::trash);
    EXPECT_EQ(m_model->selection(), std::set<std::string>{before[2]});
    waitForOperation();
    m_model->setSelection({before[2]});
    m_actions->perform(CaptureLibraryAction::trash);
    EXPECT_EQ(m_model->selection(), std::set<std::string>{before[0]});  // the new last card
    waitForOperation();
}

TEST_F(CaptureLibraryActionsTest, CopyLinkUploadsANewRecordingOnceThenCopiesItsLink) {
    const auto session = makeRecording("AAAAAA");
    refreshAndWait();
    ASSERT_EQ(m_model->items().size(), 1u);
    ASSERT_TRUE(m_model->items().front().historyIDs.empty());
    m_model->selectAll();

    m_actions->perform(CaptureLibraryAction::copyLink);
    waitForOperation();
    ASSERT_EQ(m_uploader.uploads.size(), 1u);
    ASSERT_EQ(m_history->items().size(), 1u);
    EXPECT_EQ(m_uploader.uploads[0].id, m_history->items().front().id);
    EXPECT_EQ(m_uploader.uploads[0].title, std::nullopt);
    EXPECT_EQ(m_history->items().front().cloudURL, "https://example.invalid/1");
    EXPECT_EQ(m_pasteboard.textWrites(), std::vector<std::string>{"https://example.invalid/1"});
    EXPECT_EQ(m_host.dismissedCards, std::vector<fs::path>{session.directoryURL()});
    EXPECT_EQ(m_model->statusMessage(), "Link copied");

    m_uploader.configured = false;  // a stored link needs no endpoint
    m_model->selectAll();
    m_actions->perform(CaptureLibraryAction::copyLink);
    EXPECT_EQ(m_uploader.uploads.size(), 1u);
    EXPECT_EQ(m_pasteboard.textWrites().size(), 2u);
    EXPECT_EQ(m_model->operationTitle(), std::nullopt);
}

TEST_F(CaptureLibraryActionsTest, CopyLinkWithoutEndpointOrWithAFailedUploadCopiesNothing) {
    addScreenshot("shot.png");
    refreshAndWait();
    m_model->selectAll();
    m_uploader.configured = false;
    m_actions->perform(CaptureLibraryAction::copyLink);
    EXPECT_EQ(m_model->errorMessage(), "Links are coming soon. For now, Copy or Export to share it.");

    m_uploader.configured = true;
    m_uploader.failure = "The server didn’t answer.";
    m_actions->perform(CaptureLibraryAction::copyLink);
    waitForOperation();
    EXPECT_EQ(m_model->errorMessage(), "The server didn’t answer.");
    EXPECT_TRUE(m_pasteboard.textWrites().empty());
    EXPECT_EQ(m_history->items().front().cloudURL, std::nullopt);
}

// "Uploading…" is the one sign of the Library's upload, and the way to stop it: it shows how
// far the upload got, still stops it then, and cancelled it says so, copies nothing and leaves
// nothing to cancel.
TEST_F(CaptureLibraryActionsTest, TheUploadingNoticeShowsItsProgressAndStopsItsUpload) {
    addScreenshot("shot.png");
    refreshAndWait();
    m_model->selectAll();
    EXPECT_FALSE(m_model->canCancelOperation());
    m_uploader.hold = true;
    m_actions->perform(CaptureLibraryAction::copyLink);
    EXPECT_EQ(m_model->operationTitle(), "Uploading…");
    ASSERT_TRUE(m_model->canCancelOperation());
    m_uploader.heldProgress(0.27);
    EXPECT_EQ(m_model->operationTitle(), "Uploading… 27%");
    ASSERT_TRUE(m_model->canCancelOperation());

    m_model->cancelOperation();
    ASSERT_EQ(m_uploader.cancelled.size(), 1u);
    EXPECT_EQ(m_uploader.cancelled[0], m_uploader.uploads[0].id);
    EXPECT_EQ(m_model->operationTitle(), std::nullopt);
    EXPECT_FALSE(m_model->canCancelOperation());
    EXPECT_EQ(m_model->errorMessage(), std::nullopt);
    EXPECT_EQ(m_model->statusMessage(), "Upload cancelled");
    EXPECT_TRUE(m_pasteboard.textWrites().empty());
    EXPECT_EQ(m_history->items().front().cloudURL, std::nullopt);

    // Other operations have no way to be stopped.
    m_uploader.hold = false;
    m_actions->perform(CaptureLibraryAction::copy);
    EXPECT_FALSE(m_model->canCancelOperation());
}

TEST_F(CaptureLibraryActionsTest, DispatcherGuards) {
    addScreenshot("a.png");
    addScreenshot("b.png");
    refreshAndWait();
    selectAll();

    // A single-item action with two selected only clears the error.
    m_model->setErrorMessage("old");
    for (const auto action : {CaptureLibraryAction::preview, CaptureLibraryAction::edit, CaptureLibraryAction::rename,
                              CaptureLibraryAction::copyLink}) {
        m_actions->perform(action);
    }
    EXPECT_EQ(m_model->errorMessage(), std::nullopt);
    EXPECT_EQ(m_model->renamingItem(), std::nullopt);
    EXPECT_TRUE(m_host.quickLooks.empty());
    EXPECT_TRUE(m_host.openedImages.empty());

    // While an operation runs every action is ignored and an error shown stays; a drop waits.
    m_model->setErrorMessage("shown");
    m_model->setOperationTitle("Copying\u2026");
    m_actions->perform(CaptureLibraryAction::trash);
    EXPECT_EQ(m_model->errorMessage(), "shown");
    EXPECT_EQ(m_model->visibleItems().size(), 2u);
    m_model->setOperationTitle(std::nullopt);

    // Nothing selected: nothing at all, the error stays.
    m_model->setSelection({});
    m_actions->perform(CaptureLibraryAction::copy);
    EXPECT_EQ(m_model->errorMessage(), "shown");
}

TEST_F(CaptureLibraryActionsTest, EditOpensTheRightEditorOrPlays) {
    const fs::path shot = addScreenshot("shot.png");
    const auto session = makeRecording("BBBBBB");
    refreshAndWait();

    m_model->setSelection({itemNamed(shot.filename().string()).id});
    m_actions->perform(CaptureLibraryAction::edit);
    EXPECT_EQ(m_host.openedImages, std::vector<fs::path>{shot});
    EXPECT_EQ(m_host.quickLookCloses, 1);

    m_model->setSelection({"recording:" + session.directoryURL().string()});
    m_actions->perform(CaptureLibraryAction::edit);
    EXPECT_EQ(m_host.openedRecordings, std::vector<fs::path>{session.directoryURL()});

    // Reveal: the screenshot's file and the recording's folder together, in grid order.
    m_model->selectAll();
    m_actions->perform(CaptureLibraryAction::reveal);
    ASSERT_EQ(m_host.revealed.size(), 1u);
    EXPECT_EQ(m_host.revealed[0].size(), 2u);
}

TEST_F(CaptureLibraryActionsTest, CopyOfOnePictureOrOfSeveralFiles) {
    const fs::path shot = addScreenshot("shot.png");
    const auto session = makeRecording("CCCCCC");
    refreshAndWait();

    m_model->setSelection({itemNamed(shot.filename().string()).id});
    m_actions->perform(CaptureLibraryAction::copy);
    waitForOperation();
    ASSERT_TRUE(m_pasteboard.current().has_value());
    EXPECT_EQ(m_pasteboard.current()->file, shot);
    EXPECT_EQ(m_model->statusMessage(), "Copied");

    m_model->selectAll();
    m_actions->perform(CaptureLibraryAction::copy);
    waitForOperation();
    ASSERT_EQ(m_pasteboard.fileListWrites().size(), 1u);
    EXPECT_EQ(m_pasteboard.fileListWrites()[0].size(), 2u);

    // A movie that can't be prepared ends the copy: nothing goes on the clipboard.
    m_host.movieFailure = "The recording couldn’t be rendered.";
    m_actions->perform(CaptureLibraryAction::copy);
    waitForOperation();
    EXPECT_EQ(m_model->errorMessage(), "The recording couldn’t be rendered.");
    EXPECT_EQ(m_pasteboard.fileListWrites().size(), 1u);
}

TEST_F(CaptureLibraryActionsTest, RenameTrimsAndDropsAnUnchangedName) {
    const fs::path shot = addScreenshot("shot.png");
    const auto session = makeRecording("DDDDDD");
    refreshAndWait();
    const std::string shotName = itemNamed(shot.filename().string()).name;

    // A capture never named offers its file's name without the extension, and taken as it is
    // that renames nothing.
    m_model->setSelection({itemNamed(shotName).id});
    m_actions->perform(CaptureLibraryAction::rename);
    EXPECT_EQ(m_model->renameText().toStdString(), itemNamed(shotName).fileURL.stem().string());
    EXPECT_EQ(shotName, itemNamed(shotName).fileURL.filename().string());
    m_actions->commitRename();
    EXPECT_EQ(m_history->items().front().displayName, std::nullopt);
    EXPECT_EQ(m_model->statusMessage(), std::nullopt);

    rename(shotName, "  Holiday \n");
    EXPECT_EQ(m_model->renamingItem(), std::nullopt);
    EXPECT_EQ(m_history->items().front().displayName, "Holiday");
    EXPECT_EQ(m_model->statusMessage(), "Renamed");
    EXPECT_TRUE(fs::exists(shot));  // the file keeps its name
    refreshAndWait();

    m_clock.advance(CaptureLibraryModel::kStatusDuration);
    rename("Holiday", "Holiday");
    rename("Holiday", "  ");
    rename("Holiday", "\u00A0\u2028\u3000");  // blanks beyond ASCII are blanks too
    EXPECT_EQ(m_model->statusMessage(), std::nullopt);
    EXPECT_EQ(m_history->items().front().displayName, "Holiday");
    rename("Holiday", "\u00A0Beach\u2003");
    EXPECT_EQ(m_history->items().front().displayName, "Beach");
    refreshAndWait();
    m_clock.advance(CaptureLibraryModel::kStatusDuration);

    for (const auto& item : m_model->items()) {
        if (item.session) m_model->setSelection({item.id});
    }
    m_actions->perform(CaptureLibraryAction::rename);
    m_model->setRenameText(QString::fromUtf8("\u00A0Demo\u00A0"));
    m_actions->commitRename();
    EXPECT_EQ(session.projectMetadata().displayName, "Demo");
    EXPECT_EQ(m_host.projectReloads, 1);
    EXPECT_EQ(m_history->items().size(), 1u);  // the history isn't touched
}

TEST_F(CaptureLibraryActionsTest, ExportCopiesUnderFreeNamesAndReportsEachFailure) {
    const fs::path first = addScreenshot("first.png");
    const fs::path second = addScreenshot("second.png");
    const fs::path third = addScreenshot("third.png");
    refreshAndWait();
    rename(itemNamed(first.filename().string()).name, "Same");
    rename(itemNamed(third.filename().string()).name, "Same");
    refreshAndWait();
    const std::string secondName = itemNamed(second.filename().string()).name;
    fs::remove(second);  // its copy fails
    m_host.exportFolder = root() / "Exported";
    fs::create_directories(*m_host.exportFolder);

    selectAll();
    m_actions->perform(CaptureLibraryAction::exportItems);
    EXPECT_EQ(m_host.folderMessages, std::vector<std::string>{"Choose a folder for these 3 captures."});
    waitForOperation();

    ASSERT_EQ(m_workspace->shownTogether().size(), 1u);
    const std::vector<fs::path> expected{root() / "Exported" / "Same.png", root() / "Exported" / "Same 1.png"};
    EXPECT_EQ(m_workspace->shownTogether()[0], expected);
    // The History keeps its files private; the copies are new files of the user's folder.
    const auto mode = [](const fs::path& file) { return fs::status(file).permissions() & fs::perms::all; };
    EXPECT_EQ(mode(first), fs::perms::owner_read | fs::perms::owner_write);
    for (const fs::path& copy : expected) {
        EXPECT_EQ(mode(copy), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                  fs::perms::others_read)
            << copy;
    }
    ASSERT_TRUE(m_model->errorMessage().has_value());
    EXPECT_TRUE(m_model->errorMessage()->starts_with(secondName + ": ")) << *m_model->errorMessage();
    EXPECT_EQ(m_model->errorMessage()->find('\n'), std::string::npos);

    // A cancelled folder chooser does nothing.
    m_host.exportFolder.reset();
    m_actions->perform(CaptureLibraryAction::exportItems);
    EXPECT_EQ(m_model->operationTitle(), std::nullopt);
    EXPECT_EQ(m_workspace->shownTogether().size(), 1u);
}

}  // namespace
}  // namespace library
