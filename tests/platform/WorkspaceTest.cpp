#include "platform/linux/QtWorkspace.h"

#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "support/ScopedDataHome.h"
#include "support/TempStorage.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// The desktop's Trash, pointed into the test's scratch folder through $XDG_DATA_HOME.
class QtWorkspaceTest : public testing_support::TempStorage {
protected:
    void SetUp() override {
        TempStorage::SetUp();
        m_dataHome.emplace(root() / "xdg-data");
    }
    void TearDown() override {
        m_dataHome.reset();
        TempStorage::TearDown();
    }
    fs::path trash() const { return root() / "xdg-data" / "Trash"; }

    QtWorkspace m_workspace;
    std::optional<testing_support::ScopedDataHome> m_dataHome;
};

TEST_F(QtWorkspaceTest, AFileGoesToTheFreedesktopTrashAndComesBackWithoutItsInfo) {
    const fs::path file = root() / "shot.png";
    writeFile(file, "picture");
    auto inTrash = m_workspace.moveToTrash(file);
    ASSERT_TRUE(inTrash.has_value()) << inTrash.error().description;
    EXPECT_EQ(inTrash->parent_path(), trash() / "files");
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(readFile(*inTrash), "picture");
    const fs::path info = trash() / "info" / (inTrash->filename().string() + ".trashinfo");
    EXPECT_NE(readFile(info).find("Path="), std::string::npos);

    ASSERT_TRUE(m_workspace.restoreFromTrash(*inTrash, file).has_value());
    EXPECT_EQ(readFile(file), "picture");
    EXPECT_FALSE(fs::exists(*inTrash));
    EXPECT_FALSE(fs::exists(info));
}

TEST_F(QtWorkspaceTest, AFolderGoesWholeAndAMissingItemFailsWithoutATrace) {
    const fs::path folder = root() / "take.zephyrsnaprec";
    writeFile(folder / "screen.mov", "movie");
    auto inTrash = m_workspace.moveToTrash(folder);
    ASSERT_TRUE(inTrash.has_value());
    EXPECT_EQ(readFile(*inTrash / "screen.mov"), "movie");

    EXPECT_FALSE(m_workspace.moveToTrash(root() / "missing.png").has_value());
    EXPECT_EQ(std::distance(fs::directory_iterator(trash() / "info"), fs::directory_iterator()), 1);
}

TEST_F(QtWorkspaceTest, PuttingBackNeverOverwritesWhatTookThePlace) {
    const fs::path file = root() / "shot.png";
    writeFile(file, "old");
    auto inTrash = m_workspace.moveToTrash(file);
    ASSERT_TRUE(inTrash.has_value());
    writeFile(file, "new");
    EXPECT_FALSE(m_workspace.restoreFromTrash(*inTrash, file).has_value());
    EXPECT_EQ(readFile(file), "new");
    EXPECT_EQ(readFile(*inTrash), "old");
}

}  // namespace
}  // namespace platform
