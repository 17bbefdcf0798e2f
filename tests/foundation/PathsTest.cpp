#include "foundation/Paths.h"

#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "support/ScratchLocations.h"

namespace foundation {
namespace {

TEST(PathsTest, StandardizedResolvesDotsAndDropsTrailingSeparator) {
    struct Case {
        const char* input;
        const char* expected;
    };
    const Case cases[] = {
        {"/a/./b/../c/", "/a/c"},
        {"/", "/"},
        {"//", "/"},            // the root stays a root, however it is written
        {"/..", "/"},           // nothing above the root
        {"/a//b///", "/a/b"},
        {"/a/b/.", "/a/b"},
        {"a/b/../c", "a/c"},    // relative paths stay relative
        {"./a/", "a"},
        {"a/..", "."},
        {"a/../..", ".."},      // a leading ".." of a relative path can't be resolved
        {"../a/./b", "../a/b"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(standardized(c.input).native(), c.expected);
    }
}

TEST(PathsTest, StandardizedDoesNotFollowSymbolicLinks) {
    testsupport::ScratchLocations scratch;
    const auto real = scratch.root() / "real";
    const auto link = scratch.root() / "link";
    std::filesystem::create_directories(real);
    std::filesystem::create_directory_symlink(real, link);
    EXPECT_EQ(standardized(link / "x" / ".."), link);
}

TEST(PathsTest, IsInsideComparesWholeComponents) {
    struct Case {
        const char* path;
        const char* folder;
        bool inside;
    };
    const Case cases[] = {
        {"/x/Recordings/a", "/x/Recordings", true},
        {"/x/Recordings/a/b/c.mov", "/x/Recordings", true},
        {"/x/Recordings/a", "/x/Recordings/", true},
        {"/x/Recordings/./a", "/x/./Recordings", true},
        {"/x/RecordingsX/a", "/x/Recordings", false},   // a shared prefix of text is not a parent
        {"/x/Recordings", "/x/Recordings", false},      // the folder itself is not inside
        {"/x/Recordings/", "/x/Recordings", false},
        {"/x/Recordings/a/..", "/x/Recordings", false},
        {"/x/Recordings/../Other/a", "/x/Recordings", false},
        {"/x", "/x/Recordings", false},
        {"/x/a", "/", true},
        {"/", "/", false},
        {"x/Recordings/a", "/x/Recordings", false},     // relative never inside absolute
        {"/x/Recordings/a", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " in " + c.folder);
        EXPECT_EQ(isInside(c.path, c.folder), c.inside);
    }
}

TEST(PathsTest, BuildVariantNamesIdentifierAndStorageRootTogether) {
    struct Case {
        BuildVariant variant;
        const char* identifier;
        const char* folder;
        bool fresh;
        bool dev;
    };
    const Case cases[] = {
        {BuildVariant::Release, "com.quorvian.kestrelcapture", "Zephyrsnap", false, false},
        {BuildVariant::Dev, "com.quorvian.kestrelcapture.dev", "Zephyrsnap Dev", false, true},
        {BuildVariant::Fresh, "com.quorvian.kestrelcapture.fresh", "Zephyrsnap Fresh", true, false},
    };
    testsupport::ScratchLocations scratch;
    int matched = 0;
    for (const Case& c : cases) {
        if (c.variant != buildVariant()) continue;
        ++matched;
        SCOPED_TRACE(c.identifier);
        EXPECT_STREQ(bundleIdentifier(), c.identifier);
        EXPECT_EQ(isFreshBuild(), c.fresh);
        EXPECT_EQ(isDevBuild(), c.dev);
        EXPECT_EQ(storageRoot(), locations().dataHome / c.folder);
    }
    EXPECT_EQ(matched, 1);
}

TEST(PathsTest, StorageRootFollowsLocationsAndIsNeverCreated) {
    testsupport::ScratchLocations scratch;
    const auto first = storageRoot();
    EXPECT_FALSE(std::filesystem::exists(first));

    Locations moved = locations();
    moved.dataHome = scratch.root() / "elsewhere";
    setLocationsForTesting(moved);
    EXPECT_EQ(storageRoot().parent_path(), scratch.root() / "elsewhere");
    EXPECT_EQ(storageRoot().filename(), first.filename());
}

// Sets environment variables for one test and puts the previous values back.
class EnvironmentTest : public ::testing::Test {
protected:
    void TearDown() override {
        for (const auto& [name, value] : m_saved) {
            if (value) {
                ::setenv(name.c_str(), value->c_str(), 1);
            } else {
                ::unsetenv(name.c_str());
            }
        }
    }

    void set(const std::string& name, const char* value) {
        if (!m_saved.contains(name)) {
            const char* old = std::getenv(name.c_str());
            m_saved[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        if (value) {
            ::setenv(name.c_str(), value, 1);
        } else {
            ::unsetenv(name.c_str());
        }
    }

    // A clean slate: a made-up home and no XDG or TMPDIR variables.
    void resetToHome(const char* home) {
        set("HOME", home);
        for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "TMPDIR", "XDG_RUNTIME_DIR"}) {
            set(name, nullptr);
        }
    }

    testsupport::ScratchLocations m_scratch;

private:
    std::map<std::string, std::optional<std::string>> m_saved;
};

TEST_F(EnvironmentTest, DefaultsComeFromHome) {
    resetToHome("/home/tester");
    const Locations found = locationsFromEnvironment();
    EXPECT_EQ(found.dataHome, "/home/tester/.local/share");
    EXPECT_EQ(found.configHome, "/home/tester/.config");
    EXPECT_EQ(found.picturesDir, "/home/tester/Pictures");
    EXPECT_EQ(found.tempDir, "/tmp");
    EXPECT_EQ(found.runtimeDir, "/tmp");
}

TEST_F(EnvironmentTest, AbsoluteVariablesWinAndRelativeOnesAreIgnored) {
    resetToHome("/home/tester");
    set("XDG_DATA_HOME", "/srv/data");
    set("XDG_CONFIG_HOME", "config");  // relative: ignored
    set("TMPDIR", "/var/tmp/me");
    const Locations found = locationsFromEnvironment();
    EXPECT_EQ(found.dataHome, "/srv/data");
    EXPECT_EQ(found.configHome, "/home/tester/.config");
    EXPECT_EQ(found.tempDir, "/var/tmp/me");
    EXPECT_EQ(found.runtimeDir, "/var/tmp/me");  // no runtime folder: the temp folder

    set("XDG_RUNTIME_DIR", "/run/user/1000");
    EXPECT_EQ(locationsFromEnvironment().runtimeDir, "/run/user/1000");
}

TEST_F(EnvironmentTest, PicturesFolderComesFromUserDirsFile) {
    struct Case {
        const char* name;
        const char* fileContent;
        const char* expected;
    };
    const Case cases[] = {
        {"home relative", "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n", "/home/tester/Bilder"},
        {"absolute", "XDG_PICTURES_DIR=\"/srv/shots\"\n", "/srv/shots"},
        {"unquoted", "XDG_PICTURES_DIR=$HOME/Shots\n", "/home/tester/Shots"},
        {"among other keys",
         "# comment\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_PICTURES_DIR=\"$HOME/Img\"\n"
         "XDG_VIDEOS_DIR=\"$HOME/Videos\"\n",
         "/home/tester/Img"},
        {"escaped quote", "XDG_PICTURES_DIR=\"$HOME/My \\\"Shots\\\"\"\n",
         "/home/tester/My \"Shots\""},
        {"last assignment wins", "XDG_PICTURES_DIR=\"$HOME/A\"\nXDG_PICTURES_DIR=\"$HOME/B\"\n",
         "/home/tester/B"},
        {"commented out", "# XDG_PICTURES_DIR=\"$HOME/Hidden\"\n", "/home/tester/Pictures"},
        {"longer key", "XDG_PICTURES_DIR_OLD=\"$HOME/Old\"\n", "/home/tester/Pictures"},
        {"relative value", "XDG_PICTURES_DIR=\"Shots\"\n", "/home/tester/Pictures"},
        {"other key only", "XDG_MUSIC_DIR=\"$HOME/Music\"\n", "/home/tester/Pictures"},
    };
    resetToHome("/home/tester");
    set("XDG_CONFIG_HOME", m_scratch.root().c_str());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(m_scratch.root() / "user-dirs.dirs") << c.fileContent;
        EXPECT_EQ(locationsFromEnvironment().picturesDir, c.expected);
    }
}

}  // namespace
}  // namespace foundation
