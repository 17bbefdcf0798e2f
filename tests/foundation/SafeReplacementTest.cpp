#include "foundation/SafeReplacement.h"

#include <cerrno>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/AtomicFile.h"
#include "support/ScratchLocations.h"

namespace foundation {
namespace {

namespace fs = std::filesystem;

// File name → content; a missing name is a missing file.
using Contents = std::map<std::string, std::string>;

class SafeReplacementTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(m_shots);
        fs::create_directories(m_temp);
    }

    void write(const fs::path& path, const std::string& content) {
        ASSERT_TRUE(writeFileAtomically(path, content));
    }

    // Every file in the screenshot folder, recovery folders excluded.
    Contents shotFiles() const {
        Contents files;
        for (const auto& entry : fs::directory_iterator(m_shots)) {
            if (entry.is_regular_file()) {
                files[entry.path().filename().string()] = readFile(entry.path()).value_or("?");
            }
        }
        return files;
    }

    std::vector<fs::path> recoveryFolders() const {
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(m_shots)) {
            if (entry.path().filename().string().starts_with(kRecoveryFolderPrefix)) {
                found.push_back(entry.path());
            }
        }
        return found;
    }

    // Fails the `nth` call (from 0) of `step` with `code`.
    static ReplacementFault failAt(ReplacementStep step, int nth, int code = EIO) {
        return [step, nth, code, seen = std::make_shared<int>(0)](ReplacementStep s, const fs::path&) {
            if (s != step) return 0;
            return (*seen)++ == nth ? code : 0;
        };
    }

    testsupport::ScratchLocations m_scratch;
    fs::path m_shots = m_scratch.root() / "shots";
    fs::path m_temp = m_scratch.root() / "tmp";
};

TEST_F(SafeReplacementTest, NothingToDoCreatesNothing) {
    ASSERT_TRUE(replaceFilesSafely({}, {}));
    EXPECT_TRUE(recoveryFolders().empty());
}

// An edit is saved: the flattened picture over the screenshot, a new annotation document
// and the unedited base kept beside them.
TEST_F(SafeReplacementTest, SaveReplacesAndCreatesAndLeavesNoRecoveryFolder) {
    write(m_shots / "shot.png", "original");
    write(m_temp / "flat", "flattened");
    write(m_temp / "doc", "document");
    write(m_temp / "base", "original");
    const std::vector<FileReplacement> replacements{
        {m_temp / "flat", m_shots / "shot.png"},
        {m_temp / "doc", m_shots / "shot.kcdoc"},
        {m_temp / "base", m_shots / "shot.base.png"},
    };
    ASSERT_TRUE(replaceFilesSafely(replacements, {}));

    EXPECT_EQ(shotFiles(), (Contents{{"shot.png", "flattened"},
                                     {"shot.kcdoc", "document"},
                                     {"shot.base.png", "original"}}));
    EXPECT_TRUE(recoveryFolders().empty());
    EXPECT_EQ(readFile(m_temp / "flat").value(), "flattened") << "a source is only read";
}

// A revert: the base goes back over the screenshot and is itself removed with the document.
TEST_F(SafeReplacementTest, RevertUsesARemovedFileAsSource) {
    write(m_shots / "shot.png", "flattened");
    write(m_shots / "shot.base.png", "original");
    write(m_shots / "shot.kcdoc", "document");
    const std::vector<FileReplacement> replacements{{m_shots / "shot.base.png", m_shots / "shot.png"}};
    const std::vector<fs::path> removals{m_shots / "shot.base.png", m_shots / "shot.kcdoc",
                                         m_shots / "never-there"};
    ASSERT_TRUE(replaceFilesSafely(replacements, removals));

    EXPECT_EQ(shotFiles(), (Contents{{"shot.png", "original"}}));
    EXPECT_TRUE(recoveryFolders().empty());
}

// A failure at each step leaves the files as they were, deletes the recovery folder and
// passes on the step's own error.
TEST_F(SafeReplacementTest, AFailedStepLeavesEveryFileAsItWas) {
    struct Case {
        const char* name;
        ReplacementStep step;
        int nth;
    };
    const Case cases[] = {
        {"recovery folder", ReplacementStep::createRecoveryFolder, 0},
        {"second source", ReplacementStep::stage, 1},
        {"backing up a target", ReplacementStep::backUp, 0},
        {"first replacement", ReplacementStep::replace, 0},
        // The new document was created and must go again.
        {"second replacement", ReplacementStep::replace, 1},
        {"removal", ReplacementStep::remove, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(m_shots);
        fs::create_directories(m_shots);
        write(m_shots / "shot.png", "old");
        write(m_shots / "stale", "stale");
        write(m_temp / "flat", "new");
        write(m_temp / "doc", "document");
        const Contents before = shotFiles();
        const std::vector<FileReplacement> replacements{
            {m_temp / "flat", m_shots / "shot.png"},
            {m_temp / "doc", m_shots / "shot.kcdoc"},
        };
        const std::vector<fs::path> removals{m_shots / "stale"};

        const auto result = replaceFilesSafely(replacements, removals, failAt(c.step, c.nth, ENOSPC));
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().error.code, ENOSPC);
        EXPECT_FALSE(result.error().recoveryFolder);
        EXPECT_EQ(result.error().description(), result.error().error.description);
        EXPECT_EQ(shotFiles(), before);
        EXPECT_TRUE(recoveryFolders().empty());
    }
}

// When putting a file back fails too, the copies stay in the recovery folder the error names.
TEST_F(SafeReplacementTest, AFailedRollBackKeepsTheRecoveryFolder) {
    write(m_shots / "a.png", "old a");
    write(m_shots / "b.png", "old b");
    write(m_temp / "a", "new a");
    write(m_temp / "b", "new b");
    const std::vector<FileReplacement> replacements{{m_temp / "a", m_shots / "a.png"},
                                                    {m_temp / "b", m_shots / "b.png"}};
    int replaceCalls = 0;
    const ReplacementFault fault = [&](ReplacementStep step, const fs::path&) {
        if (step == ReplacementStep::replace && replaceCalls++ == 1) return EROFS;
        return step == ReplacementStep::restore ? EIO : 0;
    };

    const auto result = replaceFilesSafely(replacements, {}, fault);
    ASSERT_FALSE(result);
    ASSERT_TRUE(result.error().recoveryFolder);
    const fs::path kept = *result.error().recoveryFolder;
    EXPECT_EQ(result.error().error.code, EROFS) << "the underlying error is the commit's";
    EXPECT_EQ(result.error().description(),
              "The screenshot could not be saved or fully restored. Recovery files are kept at " +
                  kept.string() + ".");
    EXPECT_EQ(recoveryFolders(), std::vector<fs::path>{kept});
    EXPECT_EQ(shotFiles(), (Contents{{"a.png", "new a"}, {"b.png", "old b"}}));
    EXPECT_EQ(readFile(kept / "original-0").value(), "old a");
    EXPECT_EQ(readFile(kept / "new-1").value(), "new b");
}

}  // namespace
}  // namespace foundation
