// The Trash cases on the fake and on the desktop's freedesktop Trash (QtWorkspace, with
// $XDG_DATA_HOME in the test's scratch folder), so what the preview's Move to Trash and its
// undo rely on holds for both.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "platform/Workspace.h"
#include "platform/fake/FakeWorkspace.h"
#include "platform/linux/QtWorkspace.h"
#include "support/ScopedDataHome.h"
#include "support/TempStorage.h"

namespace {

namespace fs = std::filesystem;

// Each desktop: a Workspace whose Trash is the folder `trash` under the test's scratch root,
// and a way to make every move to that Trash fail.
//
//   struct Desktop {
//       explicit Desktop(const fs::path& root);
//       platform::Workspace& workspace();
//       fs::path trash() const;     // holds "files" and "info"
//       void refuseMoves(const fs::path& item);
//   };

struct TrashFakeDesktop {
    explicit TrashFakeDesktop(const fs::path& root) : m_workspace(root / "Trash") {}
    platform::Workspace& workspace() { return m_workspace; }
    fs::path trash() const { return m_workspace.trashFolder(); }
    void refuseMoves(const fs::path& item) { m_workspace.refuseToTrash(item); }

private:
    platform::FakeWorkspace m_workspace;
};

// The home Trash lies under $XDG_DATA_HOME. Refusal: its "files" folder is taken by a plain
// file, so nothing can be moved in (permissions would not stop a test run as root).
struct QtDesktop {
    explicit QtDesktop(const fs::path& root) : m_dataHome(root / "xdg-data"), m_root(root) {}
    platform::Workspace& workspace() { return m_workspace; }
    fs::path trash() const { return m_root / "xdg-data" / "Trash"; }
    void refuseMoves(const fs::path&) {
        fs::create_directories(trash());
        std::error_code ignored;
        fs::remove_all(trash() / "files", ignored);
        std::ofstream(trash() / "files") << "not a folder";
    }

private:
    testing_support::ScopedDataHome m_dataHome;
    fs::path m_root;
    platform::QtWorkspace m_workspace;
};

template <typename Desktop>
class WorkspaceContract : public testing_support::TempStorage {
protected:
    void SetUp() override {
        TempStorage::SetUp();
        m_desktop.emplace(root());
    }
    void TearDown() override {
        m_desktop.reset();
        TempStorage::TearDown();
    }

    platform::Workspace& workspace() { return m_desktop->workspace(); }
    Desktop& desktop() { return *m_desktop; }
    fs::path infoFor(const fs::path& inTrash) const {
        return m_desktop->trash() / "info" / (inTrash.filename().string() + ".trashinfo");
    }
    // The ".trashinfo" files in the Trash.
    long infoCount() const {
        std::error_code ignored;
        const fs::path info = m_desktop->trash() / "info";
        if (!fs::is_directory(info, ignored)) return 0;
        return std::distance(fs::directory_iterator(info), fs::directory_iterator());
    }

private:
    std::optional<Desktop> m_desktop;
};

TYPED_TEST_SUITE_P(WorkspaceContract);

TYPED_TEST_P(WorkspaceContract, AFileGoesToTheTrashWithItsInfoAndComesBackWithout) {
    const fs::path file = this->root() / "shots" / "shot.png";
    this->writeFile(file, "picture");

    auto inTrash = this->workspace().moveToTrash(file);
    ASSERT_TRUE(inTrash.has_value()) << inTrash.error().description;
    EXPECT_EQ(inTrash->parent_path(), this->desktop().trash() / "files");
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(this->readFile(*inTrash), "picture");
    const fs::path info = this->infoFor(*inTrash);
    EXPECT_NE(this->readFile(info).find("Path="), std::string::npos);

    ASSERT_TRUE(this->workspace().restoreFromTrash(*inTrash, file).has_value());
    EXPECT_EQ(this->readFile(file), "picture");
    EXPECT_FALSE(fs::exists(*inTrash));
    EXPECT_FALSE(fs::exists(info));
}

// Two captures of the same name from different folders both go, each to its own place in the
// Trash, and each comes back to where it was.
TYPED_TEST_P(WorkspaceContract, ItemsOfTheSameNameKeepApartInTheTrash) {
    const fs::path first = this->root() / "a" / "shot.png";
    const fs::path second = this->root() / "b" / "shot.png";
    this->writeFile(first, "first");
    this->writeFile(second, "second");

    auto firstInTrash = this->workspace().moveToTrash(first);
    auto secondInTrash = this->workspace().moveToTrash(second);
    ASSERT_TRUE(firstInTrash.has_value());
    ASSERT_TRUE(secondInTrash.has_value()) << secondInTrash.error().description;
    EXPECT_NE(*firstInTrash, *secondInTrash);
    EXPECT_EQ(this->infoCount(), 2);

    ASSERT_TRUE(this->workspace().restoreFromTrash(*secondInTrash, second).has_value());
    ASSERT_TRUE(this->workspace().restoreFromTrash(*firstInTrash, first).has_value());
    EXPECT_EQ(this->readFile(first), "first");
    EXPECT_EQ(this->readFile(second), "second");
    EXPECT_EQ(this->infoCount(), 0);
}

TYPED_TEST_P(WorkspaceContract, AFolderGoesWhole) {
    const fs::path folder = this->root() / "take.zephyrsnaprec";
    this->writeFile(folder / "screen.mov", "movie");
    auto inTrash = this->workspace().moveToTrash(folder);
    ASSERT_TRUE(inTrash.has_value()) << inTrash.error().description;
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_EQ(this->readFile(*inTrash / "screen.mov"), "movie");
    ASSERT_TRUE(this->workspace().restoreFromTrash(*inTrash, folder).has_value());
    EXPECT_EQ(this->readFile(folder / "screen.mov"), "movie");
}

// The user reads the description: it names the file that is missing.
TYPED_TEST_P(WorkspaceContract, AMissingFileFailsWithoutATrace) {
    auto moved = this->workspace().moveToTrash(this->root() / "missing.png");
    ASSERT_FALSE(moved.has_value());
    EXPECT_NE(moved.error().description.find("missing.png"), std::string::npos)
        << moved.error().description;
    EXPECT_EQ(this->infoCount(), 0);
}

TYPED_TEST_P(WorkspaceContract, ARefusedMoveLeavesTheFileAndNoInfo) {
    const fs::path file = this->root() / "shot.png";
    this->writeFile(file, "picture");
    this->desktop().refuseMoves(file);

    auto moved = this->workspace().moveToTrash(file);
    ASSERT_FALSE(moved.has_value());
    EXPECT_FALSE(moved.error().description.empty());
    EXPECT_EQ(this->readFile(file), "picture");
    EXPECT_EQ(this->infoCount(), 0);
}

TYPED_TEST_P(WorkspaceContract, PuttingBackNeverOverwritesWhatTookThePlace) {
    const fs::path file = this->root() / "shot.png";
    this->writeFile(file, "old");
    auto inTrash = this->workspace().moveToTrash(file);
    ASSERT_TRUE(inTrash.has_value());

    this->writeFile(file, "new");
    auto restored = this->workspace().restoreFromTrash(*inTrash, file);
    ASSERT_FALSE(restored.has_value());
    EXPECT_FALSE(restored.error().description.empty());
    EXPECT_EQ(this->readFile(file), "new");
    EXPECT_EQ(this->readFile(*inTrash), "old");

    // A link left there, even one to nothing, takes the place too.
    fs::remove(file);
    fs::create_symlink(this->root() / "nowhere.png", file);
    EXPECT_FALSE(this->workspace().restoreFromTrash(*inTrash, file).has_value());
    EXPECT_EQ(this->readFile(*inTrash), "old");
}

REGISTER_TYPED_TEST_SUITE_P(WorkspaceContract, AFileGoesToTheTrashWithItsInfoAndComesBackWithout,
                            ItemsOfTheSameNameKeepApartInTheTrash, AFolderGoesWhole,
                            AMissingFileFailsWithoutATrace, ARefusedMoveLeavesTheFileAndNoInfo,
                            PuttingBackNeverOverwritesWhatTookThePlace);

INSTANTIATE_TYPED_TEST_SUITE_P(Fake, WorkspaceContract, TrashFakeDesktop);
INSTANTIATE_TYPED_TEST_SUITE_P(Qt, WorkspaceContract, QtDesktop);

}  // namespace
