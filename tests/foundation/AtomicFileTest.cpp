#include "foundation/AtomicFile.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/FileOps.h"
#include "foundation/Paths.h"
#include "support/FailingFolderReads.h"
#include "support/ScratchLocations.h"

namespace foundation {
namespace {

namespace fs = std::filesystem;

class AtomicFileTest : public ::testing::Test {
protected:
    void SetUp() override { fs::create_directories(m_folder); }

    // Every name in the folder, hidden ones included, so a left-over temporary file shows.
    std::set<std::string> namesInFolder(const fs::path& folder) const {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder)) {
            names.insert(entry.path().filename().string());
        }
        return names;
    }

    static mode_t modeOf(const fs::path& path) {
        struct stat info {};
        EXPECT_EQ(::stat(path.c_str(), &info), 0);
        return info.st_mode & 07777;
    }

    testsupport::ScratchLocations m_scratch;
    fs::path m_folder = m_scratch.root() / "files";
};

TEST_F(AtomicFileTest, ReplacesContentAndLeavesOnlyTheFile) {
    const auto path = m_folder / "history.json";
    ASSERT_TRUE(writeFileAtomically(path, "old content that is longer"));
    ASSERT_TRUE(writeFileAtomically(path, "new"));

    EXPECT_EQ(readFile(path).value(), "new");
    EXPECT_EQ(namesInFolder(m_folder), std::set<std::string>{"history.json"});
}

TEST_F(AtomicFileTest, ContentRoundTripsByteForByte) {
    struct Case {
        const char* name;
        std::string bytes;
    };
    std::string large(3 * 1024 * 1024 + 17, '\0');  // past any single read or write buffer
    for (std::size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>(i * 31 % 251);
    const Case cases[] = {
        {"empty", ""},
        {"binary with NUL", std::string("a\0b\xff\n", 5)},
        {"large", large},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = m_folder / "data.bin";
        ASSERT_TRUE(writeFileAtomically(path, c.bytes));
        EXPECT_EQ(readFile(path).value(), c.bytes);
        ASSERT_TRUE(writeFileDirectly(path, c.bytes));
        EXPECT_EQ(readFile(path).value(), c.bytes);
    }
}

TEST_F(AtomicFileTest, KeepsTheExistingModeAndGivesNewFiles0644) {
    // A restrictive umask must not leak into the mode of a new file.
    const mode_t savedMask = ::umask(077);
    const auto fresh = m_folder / "fresh.json";
    const auto written = writeFileAtomically(fresh, "{}");
    ::umask(savedMask);
    ASSERT_TRUE(written);
    EXPECT_EQ(modeOf(fresh), 0644u);

    for (const mode_t mode : {0600u, 0640u, 0755u}) {
        SCOPED_TRACE(mode);
        const auto path = m_folder / "existing.json";
        ASSERT_TRUE(writeFileDirectly(path, "old"));
        ASSERT_EQ(::chmod(path.c_str(), mode), 0);
        ASSERT_TRUE(writeFileAtomically(path, "new"));
        EXPECT_EQ(modeOf(path), mode);
    }
}

// What is made in the storage root is the user's alone from the moment it is made, whatever
// the umask; elsewhere (exports, settings) files and folders keep the usual permissions.
TEST_F(AtomicFileTest, WhatIsMadeInTheStorageRootIsPrivateWhateverTheUmask) {
    const fs::path root = storageRoot();
    const fs::path outside = m_scratch.root() / "Pictures" / "Exports";
    const auto source = m_folder / "source.png";
    ASSERT_TRUE(writeFileDirectly(source, "picture"));
    ASSERT_EQ(::chmod(source.c_str(), 0644), 0);

    const mode_t savedMask = ::umask(022);
    ASSERT_FALSE(createFolders(root / "Recordings" / "one.zephyrsnaprec"));
    ASSERT_FALSE(createFolder(root / "Recordings" / "two.zephyrsnaprec"));
    ASSERT_FALSE(createFolders(outside));
    struct Case {
        const char* name;
        std::function<bool(const fs::path&)> make;
    };
    const Case makers[] = {
        {"atomic write", [](const fs::path& p) { return writeFileAtomically(p, "{}").has_value(); }},
        {"direct write", [](const fs::path& p) { return writeFileDirectly(p, "{}").has_value(); }},
        {"empty file for a movie writer", [](const fs::path& p) { return createEmptyFile(p).has_value(); }},
        {"copy", [&](const fs::path& p) { return copyFile(source, p).has_value(); }},
        // A render made elsewhere and moved in (an export adopted into its session folder).
        {"move", [&](const fs::path& p) {
             const fs::path rendered = m_folder / "rendered.mov";
             return copyFile(source, rendered).has_value() && moveFile(rendered, p).has_value();
         }},
    };
    for (const Case& c : makers) {
        SCOPED_TRACE(c.name);
        const fs::path inside = root / "Recordings" / "one.zephyrsnaprec" / "input.json";
        const fs::path exported = outside / "input.json";
        const bool madeInside = c.make(inside);
        const bool madeOutside = c.make(exported);
        ASSERT_TRUE(madeInside && madeOutside);
        EXPECT_EQ(modeOf(inside), 0600u);
        EXPECT_EQ(modeOf(exported), 0644u);
        fs::remove(inside);
        fs::remove(exported);
    }
    ::umask(savedMask);

    for (const fs::path& folder : {root, root / "Recordings", root / "Recordings" / "one.zephyrsnaprec",
                                   root / "Recordings" / "two.zephyrsnaprec"}) {
        EXPECT_EQ(modeOf(folder), 0700u) << folder;
    }
    EXPECT_EQ(modeOf(outside), 0755u);
    EXPECT_EQ(createFolder(root / "Recordings" / "two.zephyrsnaprec"), std::errc::file_exists);
}

TEST_F(AtomicFileTest, MissingFolderFailsWithoutCreatingAnything) {
    const auto missing = m_folder / "missing";
    const auto result = writeFileAtomically(missing / "history.json", "{}");

    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().code, ENOENT);
    EXPECT_EQ(result.error().description,
              std::string("Couldn't write “history.json”: ") + std::strerror(ENOENT));
    EXPECT_FALSE(fs::exists(missing));
    EXPECT_TRUE(namesInFolder(m_folder).empty());
}

TEST_F(AtomicFileTest, FailedRenameRemovesTheTemporaryFile) {
    // A non-empty folder in the file's place lets everything up to the rename succeed.
    const auto target = m_folder / "taken";
    fs::create_directories(target / "inside");

    const auto result = writeFileAtomically(target, "bytes");

    ASSERT_FALSE(result);
    EXPECT_NE(result.error().code, 0);
    EXPECT_EQ(namesInFolder(m_folder), std::set<std::string>{"taken"});
    EXPECT_EQ(namesInFolder(target), std::set<std::string>{"inside"});
}

TEST_F(AtomicFileTest, WriteDirectlyTruncatesAnExistingFile) {
    const auto path = m_folder / "direct.txt";
    ASSERT_TRUE(writeFileDirectly(path, "a much longer first text"));
    ASSERT_TRUE(writeFileDirectly(path, "short"));
    EXPECT_EQ(readFile(path).value(), "short");
    EXPECT_FALSE(writeFileDirectly(m_folder / "missing" / "direct.txt", "x"));
}

TEST_F(AtomicFileTest, ReadFileFailsOnWhatIsNotARegularFile) {
    const auto fifo = m_folder / "pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        const char* name;
        fs::path path;
        int code;
    };
    const Case cases[] = {
        {"missing", m_folder / "none.json", ENOENT},
        {"folder", m_folder, EISDIR},
        {"fifo, which must not block", fifo, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = readFile(c.path);
        ASSERT_FALSE(result);
        if (c.code != 0) {
            EXPECT_EQ(result.error().code, c.code);
        }
        EXPECT_TRUE(result.error().description.starts_with("Couldn't read “"))
            << result.error().description;
    }
}

TEST_F(AtomicFileTest, ReadFileRefusesWhatIsLargerThanItsLimit) {
    const auto file = m_folder / "input.json";
    ASSERT_TRUE(writeFileAtomically(file, "12345678"));
    EXPECT_EQ(readFile(file, 8).value(), "12345678");
    const auto over = readFile(file, 7);
    ASSERT_FALSE(over);
    EXPECT_EQ(over.error().code, EFBIG);
    EXPECT_EQ(over.error().description, "Couldn't read “input.json”: The file is larger than 7 bytes");

    // A sparse file past the everyday limit is refused by its size, before any of it is read.
    const auto huge = m_folder / "history.json";
    ASSERT_TRUE(writeFileAtomically(huge, "["));
    fs::resize_file(huge, kReadWholeLimit + 1);
    const auto refused = readFile(huge);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().description,
              "Couldn't read “history.json”: The file is larger than 256 MB");
}

TEST_F(AtomicFileTest, CopyAsideKeepsTheFirstCopyOnly) {
    const auto path = m_folder / "history.json";
    const auto aside = m_folder / "history.unreadable.json";
    ASSERT_TRUE(writeFileDirectly(path, "first broken"));
    ASSERT_EQ(::chmod(path.c_str(), 0600), 0);

    ASSERT_TRUE(copyAside(path, aside));
    ASSERT_TRUE(writeFileDirectly(path, "second broken"));
    ASSERT_TRUE(copyAside(path, aside));

    EXPECT_EQ(readFile(aside).value(), "first broken");
    EXPECT_EQ(readFile(path).value(), "second broken");
    EXPECT_EQ(modeOf(aside), 0600u);  // a private file stays private in its copy
    EXPECT_EQ(namesInFolder(m_folder),
              (std::set<std::string>{"history.json", "history.unreadable.json"}));
}

TEST_F(AtomicFileTest, CopyAsideOfAMissingFileFailsAndMakesNoCopy) {
    const auto aside = m_folder / "gone.aside";
    const auto result = copyAside(m_folder / "gone", aside);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().code, ENOENT);
    EXPECT_FALSE(fs::exists(aside));
}

// A full or read-only disk at each step of a write: the old content stays whole, the caller
// hears the system's reason, and no part of the new bytes is left anywhere.
TEST_F(AtomicFileTest, AWriteThatFailsAtAnyStepLeavesTheOldFileAndNoPart) {
    struct Case {
        const char* name;
        WriteStep step;
        int code;
    };
    const Case cases[] = {{"create, read-only", WriteStep::create, EROFS},
                          {"write, disk full", WriteStep::write, ENOSPC},
                          {"sync, disk full", WriteStep::sync, ENOSPC},
                          {"rename, read-only", WriteStep::rename, EROFS}};
    const fs::path index = m_folder / "history.json";
    const fs::path source = m_scratch.root() / "capture.png";
    ASSERT_TRUE(writeFileAtomically(source, "picture bytes"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(writeFileAtomically(index, "old"));
        failWritesForTesting(std::pair{c.step, c.code});
        const auto written = writeFileAtomically(index, std::string(10000, 'n'));
        const auto copied = copyFile(source, m_folder / "copy.png");
        failWritesForTesting(std::nullopt);

        ASSERT_FALSE(written);
        EXPECT_EQ(written.error().code, c.code);
        ASSERT_FALSE(copied);
        EXPECT_EQ(copied.error().code, c.code);
        EXPECT_EQ(readFile(index).value_or(""), "old");
        EXPECT_EQ(namesInFolder(m_folder), std::set<std::string>{"history.json"});
    }
}

TEST_F(AtomicFileTest, CopiesAreWholeNeverReplaceAndTakeTheGivenMode) {
    const fs::path source = m_scratch.root() / "capture.png";
    ASSERT_TRUE(writeFileAtomically(source, "picture bytes"));
    fs::permissions(source, fs::perms(0644));
    ASSERT_TRUE(copyFile(source, m_folder / "kept.png"));
    ASSERT_TRUE(copyFile(source, m_folder / "private.png", fs::perms(0600)));
    EXPECT_EQ(modeOf(m_folder / "kept.png"), 0644u);
    EXPECT_EQ(modeOf(m_folder / "private.png"), 0600u);
    EXPECT_EQ(readFile(m_folder / "private.png").value_or(""), "picture bytes");

    ASSERT_TRUE(writeFileAtomically(m_folder / "taken.png", "other"));
    const auto refused = copyFile(source, m_folder / "taken.png");
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().code, EEXIST);
    EXPECT_EQ(readFile(m_folder / "taken.png").value_or(""), "other");
    EXPECT_EQ(namesInFolder(m_folder),
              (std::set<std::string>{"kept.png", "private.png", "taken.png"}));

    ASSERT_TRUE(writeFileAtomically(m_folder / "index.json", "x", fs::perms(0600)));
    EXPECT_EQ(modeOf(m_folder / "index.json"), 0600u);
}

// A movie runs to gigabytes: it is copied a piece at a time, and a cancel (the program
// quitting) stops it between pieces, leaving neither the copy nor a part of it.
TEST_F(AtomicFileTest, ALargeCopyComesWholeInPiecesAndACancelLeavesNothing) {
    const fs::path source = m_scratch.root() / "screen.mov";
    std::string bytes(9 << 20, '\0');
    for (std::size_t n = 0; n < bytes.size(); ++n) bytes[n] = static_cast<char>(n * 7 % 253);
    ASSERT_TRUE(writeFileAtomically(source, bytes));
    ASSERT_TRUE(copyFile(source, m_folder / "whole.mov"));
    EXPECT_EQ(readFile(m_folder / "whole.mov").value_or(""), bytes);

    CancellationToken cancel;
    cancel.cancel();
    const auto copied = copyFile(source, m_folder / "given-up.mov", std::nullopt, cancel);
    ASSERT_FALSE(copied);
    EXPECT_EQ(copied.error().code, ECANCELED);
    EXPECT_EQ(namesInFolder(m_folder), std::set<std::string>{"whole.mov"});
}

TEST_F(AtomicFileTest, ACopyFromASourceThatCantBeReadNamesTheSource) {
    const fs::path unreadable = m_scratch.root() / "locked.png";
    ASSERT_TRUE(writeFileAtomically(unreadable, "picture bytes", fs::perms(0)));
    const fs::path folder = m_scratch.root() / "album.png";
    fs::create_directories(folder);
    struct Case {
        const char* name;
        fs::path source;
        int code;
    };
    std::vector<Case> cases{{"missing", m_scratch.root() / "gone.png", ENOENT},
                            {"a folder", folder, EISDIR}};
    // Permissions don't hold the superuser back.
    if (::geteuid() != 0) cases.push_back({"not readable", unreadable, EACCES});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto copied = copyFile(c.source, m_folder / "copy.png");
        ASSERT_FALSE(copied);
        EXPECT_EQ(copied.error().code, c.code);
        EXPECT_EQ(copied.error().description, "Couldn't read “" + c.source.filename().string() +
                                                  "”: " + std::strerror(c.code));
        EXPECT_TRUE(namesInFolder(m_folder).empty());
    }
}

// A folder dialog opens where the folder is or would be made, never in the working folder.
// Space held ahead on the disk: the file grows to the size asked, never shrinks, and a disk
// with no room leaves what it held.
TEST_F(AtomicFileTest, HeldSpaceGrowsAndStaysWhenTheDiskHasNoRoom) {
    const auto reserve = m_folder / ".reserved-space";
    const auto allocated = [&] {
        struct stat info {};
        EXPECT_EQ(::stat(reserve.c_str(), &info), 0);
        return std::uintmax_t(info.st_blocks) * 512;
    };
    ASSERT_TRUE(reserveFileSpace(reserve, 1 << 20));
    EXPECT_EQ(fs::file_size(reserve), 1u << 20);
    EXPECT_GE(allocated(), 1u << 20);  // on the disk already, not a hole
    ASSERT_TRUE(reserveFileSpace(reserve, 1 << 10));
    EXPECT_EQ(fs::file_size(reserve), 1u << 20);

    failWritesForTesting(std::pair{WriteStep::write, ENOSPC});
    const auto refused = reserveFileSpace(reserve, 4 << 20);
    failWritesForTesting(std::nullopt);
    ASSERT_FALSE(refused);
    EXPECT_TRUE(isOutOfSpace(refused.error()));
    EXPECT_EQ(fs::file_size(reserve), 1u << 20);
}

TEST_F(AtomicFileTest, AFolderDialogStartsAtTheNearestFolderThatExists) {
    const fs::path home = m_scratch.root() / "home";
    fs::create_directories(home / "Pictures");
    writeFileAtomically(home / "notes.txt", "x").value();
    struct Case {
        const char* name;
        fs::path wanted;
        fs::path start;
    };
    const Case cases[] = {
        {"a folder", home / "Pictures", home / "Pictures"},
        {"not made yet", home / "Pictures" / "Kestrel Capture", home / "Pictures"},
        {"two levels not made", home / "Shots" / "2026" / "December", home},
        {"a file", home / "notes.txt", home},
        {"relative", "Pictures/Kestrel Capture", "/fallback"},
        {"empty", "", "/fallback"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(nearestExistingFolder(c.wanted, "/fallback"), c.start);
    }
}

// A folder listing never throws: a folder whose reading fails part-way gives what was read
// before the failure and says so, one that can't be opened gives nothing.
TEST_F(AtomicFileTest, AFolderWhoseReadingFailsPartWayGivesWhatWasReadAndTheError) {
    for (const char* name : {"a", "b", "c"}) writeFileAtomically(m_folder / name, "x").value();
    std::error_code error;
    EXPECT_EQ(folderEntries(m_folder, error).size(), 3u);
    EXPECT_FALSE(error);
    {
        const ::testing_support::FailingFolderReads failing(m_folder, 1);
        std::vector<fs::directory_entry> entries;
        ASSERT_NO_THROW(entries = folderEntries(m_folder, error));
        EXPECT_EQ(failing.failures(), 1);
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].path().parent_path(), m_folder);
        EXPECT_EQ(error, std::errc::io_error);
    }
    EXPECT_TRUE(folderEntries(m_folder / "missing", error).empty());
    EXPECT_EQ(error, std::errc::no_such_file_or_directory);
}

TEST(FileErrorTest, DescribesTheFileByNameWithTheSystemReason) {
    const auto error =
        fileError(std::make_error_code(std::errc::no_space_on_device), "/data/Zephyrsnap/history.json");
    EXPECT_EQ(error.code, ENOSPC);
    EXPECT_EQ(error.description,
              std::string("Couldn't write “history.json”: ") + std::strerror(ENOSPC));
}

}  // namespace
}  // namespace foundation
