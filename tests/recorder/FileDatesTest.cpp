#include "recorder/FileDates.h"

#include <gtest/gtest.h>

#include <string>

#include <sys/stat.h>

#include "support/TempStorage.h"

namespace recorder {
namespace {

using FileSizesTest = testing_support::TempStorage;

std::int64_t blocksOf(const fs::path& path) {
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0 ? static_cast<std::int64_t>(status.st_blocks) * 512 : -1;
}

// A recording's size is what its files take, a hidden one and those in subfolders included, a
// link as the link: the folders holding them add nothing of their own.
TEST_F(FileSizesTest, ARecordingsSizeIsWhatItsFilesTake) {
    const fs::path folder = root() / "Recording";
    writeFile(folder / "screen.mov", std::string(20000, 'm'));
    writeFile(folder / ".thumbnail", std::string(3000, 't'));
    writeFile(folder / "renders" / "deeper" / "part.mov", std::string(9000, 'p'));
    fs::create_symlink(folder / "screen.mov", folder / "latest.mov");
    ASSERT_GT(blocksOf(folder / "renders"), 0) << "this file system gives folders no blocks";
    const std::int64_t files = blocksOf(folder / "screen.mov") + blocksOf(folder / ".thumbnail") +
                               blocksOf(folder / "renders" / "deeper" / "part.mov") + blocksOf(folder / "latest.mov");
    EXPECT_EQ(allocatedSize(folder), files);
    EXPECT_EQ(allocatedSize(root() / "missing"), 0);
}

}  // namespace
}  // namespace recorder
