#include "foundation/TempFolder.h"

#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/ScratchLocations.h"

namespace foundation {
namespace {

namespace fs = std::filesystem;

// The private folder is made once per process; each test starts and ends without one, under
// its own scratch temp folder.
class TempFolderTest : public ::testing::Test {
protected:
    void SetUp() override { removePrivateTempFolder(); }
    void TearDown() override { removePrivateTempFolder(); }

    std::vector<fs::path> foldersInTemp() const {
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(locations().tempDir)) {
            found.push_back(entry.path());
        }
        return found;
    }

    testsupport::ScratchLocations m_scratch;
};

TEST_F(TempFolderTest, PrivateFolderIsMadeOnceWithMode0700) {
    const fs::path folder = privateTempFolder().value();

    EXPECT_EQ(folder.parent_path(), locations().tempDir);
    EXPECT_TRUE(folder.filename().string().starts_with("kestrelcapture-"));
    struct stat info {};
    ASSERT_EQ(::lstat(folder.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_mode & 07777, 0700u);
    EXPECT_EQ(privateTempFolder().value(), folder);
    EXPECT_EQ(foldersInTemp().size(), 1u);
}

TEST_F(TempFolderTest, ThreadsAskingAtOnceShareOneFolder) {
    constexpr int kThreads = 8;
    std::vector<fs::path> seen(kThreads);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&seen, i] { seen[i] = privateTempFolder().value_or(fs::path()); });
    }
    for (auto& thread : threads) thread.join();

    for (const auto& folder : seen) EXPECT_EQ(folder, seen.front());
    EXPECT_EQ(foldersInTemp(), std::vector<fs::path>{seen.front()});
}

TEST_F(TempFolderTest, RemovingDeletesTheContentAndALaterCallMakesANewFolder) {
    const fs::path first = privateTempFolder().value();
    const fs::path file = makeTempFile("frame-", ".png").value();
    ASSERT_TRUE(fs::exists(file));

    removePrivateTempFolder();
    EXPECT_FALSE(fs::exists(first));

    const fs::path second = privateTempFolder().value();
    EXPECT_NE(second, first);
    EXPECT_TRUE(fs::is_directory(second));
}

TEST_F(TempFolderTest, AFolderRemovedBehindItsBackIsMadeAgain) {
    const fs::path first = privateTempFolder().value();
    fs::remove_all(first);

    const fs::path second = privateTempFolder().value();
    EXPECT_TRUE(fs::is_directory(second));
    EXPECT_TRUE(makeTempFile("x", "").has_value());
}

TEST_F(TempFolderTest, MissingTempDirFailsWithoutCreatingIt) {
    Locations moved = locations();
    moved.tempDir = m_scratch.root() / "no-such-tmp";
    setLocationsForTesting(moved);

    const auto result = privateTempFolder();
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().code, ENOENT);
    EXPECT_FALSE(fs::exists(moved.tempDir));
    EXPECT_FALSE(makeTempFile("a", ".b"));
}

TEST_F(TempFolderTest, TempFilesAreNewEmptyAndNeverShareAName) {
    const fs::path folder = privateTempFolder().value();
    std::set<fs::path> names;
    constexpr int kFiles = 500;
    for (int i = 0; i < kFiles; ++i) {
        const fs::path file = makeTempFile("Kestrel Capture Motion Source ", ".png").value();
        EXPECT_EQ(file.parent_path(), folder);
        EXPECT_TRUE(file.filename().string().starts_with("Kestrel Capture Motion Source "));
        EXPECT_EQ(file.extension(), ".png");
        EXPECT_EQ(fs::file_size(file), 0u);
        names.insert(file);
    }
    EXPECT_EQ(names.size(), static_cast<std::size_t>(kFiles));
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), kFiles);
}

TEST_F(TempFolderTest, NamePartsAreKeptAndSeparatorsRefused) {
    struct Case {
        const char* name;
        const char* prefix;
        const char* extension;
        bool ok;
    };
    const Case cases[] = {
        {"no extension", "clip", "", true},
        {"no prefix", "", ".mov", true},
        {"separator in prefix would leave the folder", "../escape", ".png", false},
        {"separator in extension", "a", "/b", false},
    };
    const fs::path folder = privateTempFolder().value();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto file = makeTempFile(c.prefix, c.extension);
        ASSERT_EQ(file.has_value(), c.ok);
        if (!c.ok) continue;
        EXPECT_EQ(file->parent_path(), folder);
        const std::string name = file->filename().string();
        EXPECT_TRUE(name.starts_with(c.prefix));
        EXPECT_TRUE(name.ends_with(c.extension));
        if (*c.extension == '\0') {
            EXPECT_TRUE(file->extension().empty()) << name;
        }
        EXPECT_GT(name.size(), std::string(c.prefix).size() + std::string(c.extension).size());
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 2);
}

// A folder is abandoned when no open description holds its lock: this process's own folder and
// one a running process holds are not; one whose process is gone (a folder made by hand, as
// kill -9 leaves it) is, and only one claimant gets it at a time.
TEST_F(TempFolderTest, AbandonedFoldersAreThoseNoRunningProcessHolds) {
    ASSERT_TRUE(privateTempFolder());
    const fs::path dead = locations().tempDir / "kestrelcapture-dead01";
    const fs::path alive = locations().tempDir / "kestrelcapture-alive1";
    fs::create_directories(dead);
    fs::create_directories(alive);
    fs::create_directories(locations().tempDir / "someone-else");
    const int liveLock = ::open(alive.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_EQ(::flock(liveLock, LOCK_EX), 0);

    {
        auto found = abandonedTempFolders();
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0].path(), dead);
        // Claimed by the first call until released.
        EXPECT_TRUE(abandonedTempFolders().empty());
        found[0].remove();
    }
    EXPECT_FALSE(fs::exists(dead));
    EXPECT_TRUE(fs::exists(alive));
    ::close(liveLock);
    EXPECT_EQ(abandonedTempFolders().size(), 1u);  // its process is gone now
}

TEST_F(TempFolderTest, FilesKeptAtExitSurviveAndTheirFolderIsFoundAbandonedLater) {
    const auto kept = makeTempFile("Kestrel Capture ", ".png");
    const auto dropped = makeTempFile("scratch", ".tmp");
    ASSERT_TRUE(kept && dropped);
    keepAtExit(*kept);
    removePrivateTempFolder();
    EXPECT_TRUE(fs::exists(*kept));
    EXPECT_FALSE(fs::exists(*dropped));
    const auto found = abandonedTempFolders();
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].path(), kept->parent_path());
}

}  // namespace
}  // namespace foundation
