#include <string>

#include <gtest/gtest.h>

#include "library/CaptureLibraryEditorRegistration.h"
#include "library/CaptureLibraryItem.h"
#include "library/CaptureLibraryTransfer.h"
#include "library/CaptureTrash.h"
#include "platform/fake/FakeWorkspace.h"
#include "support/TempStorage.h"

namespace library {
namespace {

namespace fs = std::filesystem;

TEST(EditorRegistrationTest, CountsWindowsAndFollowsTheirFile) {
    EditorOpenFiles files;
    {
        CaptureLibraryEditorRegistration first(files);
        CaptureLibraryEditorRegistration second(files);
        first.update(fs::path("/d/History/shot.png"));
        second.update(fs::path("/d/History/./x/../shot.png"));  // the same file, written another way
        EXPECT_EQ(files.count("/d/History/shot.png"), 2);
        first.update(std::nullopt);
        EXPECT_TRUE(files.isOpenInEditor("/d/History/shot.png"));
        // A window whose file changes moves its registration.
        second.update(fs::path("/d/History/other.png"));
        EXPECT_FALSE(files.isOpenInEditor("/d/History/shot.png"));
        EXPECT_TRUE(files.isOpenInEditor("/d/History/other.png"));
        files.unregisterFile("/d/never.png");  // nothing to take out: no change
    }
    // Gone windows leave nothing behind.
    EXPECT_FALSE(files.isOpenInEditor("/d/History/other.png"));

    // A file inside a folder makes the folder count; "Rec 2" is not inside "Rec".
    CaptureLibraryEditorRegistration studio(files);
    studio.update(fs::path("/d/Recordings/Rec 2/screen.mov"));
    EXPECT_TRUE(files.isOpenInEditor("/d/Recordings/Rec 2"));
    EXPECT_TRUE(files.isOpenInEditor("/d/Recordings/Rec 2/"));
    EXPECT_FALSE(files.isOpenInEditor("/d/Recordings/Rec"));
}

struct NameCase {
    const char* why;
    const char* name;
    const char* source;
    const char* expected;
};

class ExportNamingTest : public testing_support::TempStorage {};

TEST_F(ExportNamingTest, NamesAreCleanedAndNumberedOnCollision) {
    const fs::path folder = root() / "Exported";
    fs::create_directories(folder);
    const NameCase cases[] = {
        {"separators become dashes", "a/b: c", "x.png", "a-b- c.png"},
        {"no name", "", "x.png", "Capture.png"},
        {"the extension isn't repeated, whatever its case", "Shot.PNG", "Shot.png", "Shot.png"},
        {"a dot that isn't the extension stays", "Meeting 10.30", "m.png", "Meeting 10.30.png"},
        {"a source without extension", "Notes", "notes", "Notes"},
        {"only the extension", ".mov", "clip.mov", "Capture.mov"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        const auto destination = exportDestination(c.source, c.name, folder);
        ASSERT_TRUE(destination.has_value());
        EXPECT_EQ(destination->filename(), c.expected);
    }

    const fs::path source = folder / "src" / "shot.png";
    fs::create_directories(source.parent_path());
    writeFile(source, "png bytes");
    for (const char* expected : {"Name.png", "Name 1.png", "Name 2.png"}) {
        const auto copied = copyForExport(source, "Name", folder);
        ASSERT_TRUE(copied.has_value());
        EXPECT_EQ(copied->filename(), expected);
        EXPECT_EQ(readFile(*copied), "png bytes");
    }
    const auto missing = copyForExport(folder / "src" / "gone.png", "Gone", folder);
    ASSERT_FALSE(missing.has_value());
    EXPECT_FALSE(fs::exists(folder / "Gone.png"));
}

TEST_F(ExportNamingTest, LongNamesAreCutAtACharacterToFitTheFileNameLimit) {
    std::string name;
    for (int i = 0; i < 200; ++i) name += "é";  // two bytes each
    const std::string base = exportBaseName(name, "png");
    EXPECT_LE(base.size() + std::string(" 9999.png").size(), 255u);
    EXPECT_GT(base.size(), 200u);
    EXPECT_EQ(base.size() % 2, 0u);  // never half a character
}

TEST(DroppedFileKindTest, ByExtension) {
    EXPECT_EQ(droppedFileKind("a.PNG"), DroppedFileKind::picture);
    EXPECT_EQ(droppedFileKind("a.gif"), DroppedFileKind::picture);
    EXPECT_EQ(droppedFileKind("a.mov"), DroppedFileKind::video);
    EXPECT_EQ(droppedFileKind("a.mp4"), DroppedFileKind::video);
    EXPECT_EQ(droppedFileKind("a.txt"), DroppedFileKind::other);
    EXPECT_EQ(droppedFileKind("noextension"), DroppedFileKind::other);
}

class CaptureTrashTest : public testing_support::TempStorage {
protected:
    void SetUp() override {
        TempStorage::SetUp();
        m_workspace = std::make_unique<platform::FakeWorkspace>(root() / "Trash");
    }
    std::unique_ptr<platform::FakeWorkspace> m_workspace;
};

TEST_F(CaptureTrashTest, AnEditedShotGoesWithItsSideFilesAndARefusalPutsThemBack) {
    const fs::path shot = root() / "History" / "Shot.png";
    // With a saved edit waiting aside while unsaved edits are kept.
    for (const auto& file : {shot, fs::path(shot.string() + ".zephyrsnap"), root() / "History" / "Shot.base.png",
                             fs::path(shot.string() + ".saved.zephyrsnap"), root() / "History" / "Shot.saved.base.png"}) {
        writeFile(file, "x");
    }
    CaptureLibraryItem item;
    item.fileURL = shot;
    EXPECT_EQ(captureTrashSet(item).size(), 5u);

    m_workspace->refuseToTrash(root() / "History" / "Shot.base.png");
    const auto refused = trashFilesAsUnit(*m_workspace, captureTrashSet(item));
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().description, "Permission denied");
    EXPECT_TRUE(fs::exists(shot));
    EXPECT_TRUE(fs::exists(shot.string() + ".zephyrsnap"));
    EXPECT_TRUE(fs::is_empty(root() / "Trash" / "info"));

    platform::FakeWorkspace accepting(root() / "Trash2");
    EXPECT_EQ(trashFilesAsUnit(accepting, captureTrashSet(item)), 5u);
    EXPECT_FALSE(fs::exists(shot));
    // Everything gone already: nothing happens, nothing fails.
    EXPECT_EQ(trashFilesAsUnit(accepting, captureTrashSet(item)), 0u);
}

TEST_F(CaptureTrashTest, MoviesAndRecordingsGoAlone) {
    const fs::path movie = root() / "History" / "clip.mp4";
    writeFile(movie, "m");
    writeFile(fs::path(movie.string() + ".zephyrsnap"), "not a companion of a movie");
    CaptureLibraryItem imported;
    imported.fileURL = movie;
    imported.isVideo = true;
    EXPECT_EQ(captureTrashSet(imported), std::vector<fs::path>{movie});

    const fs::path folder = root() / "Recordings" / "Rec.zephyrsnaprec";
    writeFile(folder / "screen.mov", "m");
    CaptureLibraryItem recording;
    recording.fileURL = folder / "screen.mov";
    recording.isVideo = true;
    recording.session = recorder::RecordingSession(folder);
    EXPECT_EQ(captureTrashSet(recording), std::vector<fs::path>{folder});
    EXPECT_EQ(trashFilesAsUnit(*m_workspace, captureTrashSet(recording)), 1u);
    EXPECT_FALSE(fs::exists(folder));
}

}  // namespace
}  // namespace library
