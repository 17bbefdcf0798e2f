#include "platform/Defaults.h"

#include <cerrno>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <QCoreApplication>

#include <gtest/gtest.h>

#include "foundation/AtomicFile.h"
#include "foundation/Json.h"
#include "foundation/Log.h"
#include "foundation/Paths.h"
#include "support/QtTestApplication.h"
#include "support/TempStorage.h"
#include "support/WaitUntil.h"

namespace {

namespace fs = std::filesystem;
using platform::Defaults;
using Value = Defaults::Value;

class DefaultsTest : public testing_support::TempStorage {
protected:
    fs::path settingsFile() const { return root() / "config" / "kestrelcapture" / "settings.json"; }
};

TEST_F(DefaultsTest, StandardFileIsInTheConfigFolder) {
    EXPECT_EQ(Defaults::standardFile(), settingsFile());
}

TEST_F(DefaultsTest, StoredValueWinsOverRegisteredDefaultWhichIsNeverWritten) {
    {
        Defaults defaults(settingsFile());
        defaults.registerDefaults({{"playSounds", Value(true)}, {"captureDelay", Value(350)}});
        EXPECT_FALSE(fs::exists(settingsFile())) << "registering writes nothing";
        EXPECT_TRUE(defaults.boolValue("playSounds"));
        EXPECT_FALSE(defaults.hasStoredValue("playSounds"));
        EXPECT_EQ(defaults.integer("captureDelay"), 350);

        defaults.setBool("playSounds", false);
        EXPECT_FALSE(defaults.boolValue("playSounds"));
        EXPECT_TRUE(defaults.hasStoredValue("playSounds"));

        defaults.remove("playSounds");
        EXPECT_TRUE(defaults.boolValue("playSounds")) << "the registered default shows again";
        defaults.setString("exportFormat", "jpeg");
    }
    auto tree = foundation::json::parse(readFile(settingsFile()));
    ASSERT_TRUE(tree);
    EXPECT_EQ(*tree, Value::parse(R"({"exportFormat":"jpeg"})"));

    Defaults reopened(settingsFile());
    EXPECT_FALSE(reopened.object("captureDelay")) << "registered defaults live for one run";
    EXPECT_EQ(reopened.string("exportFormat"), "jpeg");
}

TEST_F(DefaultsTest, ValuesPersistAcrossInstancesOnOneFile) {
    {
        Defaults defaults(settingsFile());
        defaults.setBool("flag", true);
        defaults.setInteger("count", -7);
        defaults.setDouble("ratio", 0.85);
        defaults.setString("path", "/home/user/Pictures/Shots ü");
        defaults.set("list", Value::parse(R"([1,"two",{"three":3}])"));
        defaults.setData("blob", foundation::Data{std::string("\0\xff\x10 binary", 10)});
    }
    Defaults reopened(settingsFile());
    EXPECT_TRUE(reopened.boolValue("flag"));
    EXPECT_EQ(reopened.integer("count"), -7);
    EXPECT_DOUBLE_EQ(reopened.doubleValue("ratio"), 0.85);
    EXPECT_EQ(reopened.string("path"), "/home/user/Pictures/Shots ü");
    EXPECT_EQ(reopened.object("list"), Value::parse(R"([1,"two",{"three":3}])"));
    EXPECT_EQ(reopened.data("blob"), foundation::Data{std::string("\0\xff\x10 binary", 10)});
    EXPECT_EQ(reopened.object("blob")->at("$data"), "AP8QIGJpbmFyeQ==");
}

TEST_F(DefaultsTest, TypedReadersConvert) {
    struct Case {
        const char* name;
        const char* stored;  // JSON, or nullptr for nothing stored
        bool asBool;
        std::int64_t asInteger;
        double asDouble;
        std::optional<std::string> asString;
    };
    const Case cases[] = {
        {"absent", nullptr, false, 0, 0, std::nullopt},
        {"true", "true", true, 1, 1, std::nullopt},
        {"false", "false", false, 0, 0, std::nullopt},
        {"zero", "0", false, 0, 0, "0"},
        {"integer", "42", true, 42, 42, "42"},
        {"negative fraction truncates toward zero", "-2.75", true, -2, -2.75, "-2.75"},
        {"huge number saturates", "1e300", true, std::numeric_limits<std::int64_t>::max(), 1e300,
         "1e+300"},
        {"text YES", "\"YES\"", true, 0, 0, "YES"},
        {"text true any case", "\"True\"", true, 0, 0, "True"},
        {"text 1", "\"1\"", true, 1, 1, "1"},
        {"text NO", "\"no\"", false, 0, 0, "no"},
        {"text whole number", "\" 12 \"", false, 12, 12, " 12 "},
        {"text decimal", "\"1.5\"", false, 0, 1.5, "1.5"},
        {"text with trailing letters", "\"12abc\"", false, 0, 0, "12abc"},
        {"array", "[1]", false, 0, 0, std::nullopt},
        {"object", "{\"a\":1}", false, 0, 0, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Defaults defaults;
        if (c.stored) defaults.set("key", Value::parse(c.stored));
        EXPECT_EQ(defaults.boolValue("key"), c.asBool);
        EXPECT_EQ(defaults.integer("key"), c.asInteger);
        EXPECT_DOUBLE_EQ(defaults.doubleValue("key"), c.asDouble);
        EXPECT_EQ(defaults.string("key"), c.asString);
        EXPECT_FALSE(defaults.data("key"));
    }
}

TEST_F(DefaultsTest, DataReaderRefusesWhatIsNotWrappedBase64) {
    Defaults defaults;
    defaults.setString("text", "aGVsbG8=");
    defaults.set("bad", Value::parse(R"({"$data":"not base64!"})"));
    defaults.set("extra", Value::parse(R"({"$data":"aGVsbG8=","other":1})"));
    defaults.setData("empty", foundation::Data{});
    EXPECT_FALSE(defaults.data("text"));
    EXPECT_FALSE(defaults.data("bad"));
    EXPECT_FALSE(defaults.data("extra"));
    EXPECT_EQ(defaults.data("empty"), foundation::Data{});
}

TEST_F(DefaultsTest, ChangedIsEmittedWithTheKeyForRealChangesOnly) {
    Defaults defaults(settingsFile());
    std::vector<std::string> keys;
    QObject::connect(&defaults, &Defaults::changed,
                     [&keys](const QString& key) { keys.push_back(key.toStdString()); });
    defaults.registerDefaults({{"playSounds", Value(true)}});
    defaults.setBool("playSounds", true);   // stored now, though it reads the same
    defaults.setBool("playSounds", true);   // equal to what is stored: nothing
    defaults.setString("exportFormat", "heic");
    defaults.remove("exportFormat");
    defaults.remove("exportFormat");        // nothing stored: nothing
    defaults.set("playSounds", Value());    // null removes
    EXPECT_EQ(keys,
              (std::vector<std::string>{"playSounds", "exportFormat", "exportFormat", "playSounds"}));
}

TEST_F(DefaultsTest, ValuesTheFileCouldNotReadBackAreRefused) {
    std::vector<std::string> notices;
    foundation::log::setSinkForTesting([&](foundation::log::Channel, std::string_view line) {
        notices.emplace_back(line);
    });
    {
        Defaults defaults(settingsFile());
        defaults.setString("good", "kept");
        defaults.setDouble("ratio", std::nan(""));
        defaults.setDouble("ratio", std::numeric_limits<double>::infinity());
        defaults.setString("path", std::string("/tmp/\xff\xfe"));
        EXPECT_FALSE(defaults.object("ratio"));
        EXPECT_FALSE(defaults.object("path"));
    }
    foundation::log::setSinkForTesting({});
    EXPECT_EQ(notices.size(), 3u);
    Defaults reopened(settingsFile());
    EXPECT_EQ(reopened.string("good"), "kept") << "the file still reads";
}

TEST_F(DefaultsTest, UnreadableFileIsCopiedAsideAndTheStoreStartsEmpty) {
    struct Case {
        const char* name;
        const char* content;
        const char* cause;  // what the user is told, before where the old file is kept
    };
    const Case cases[] = {
        {"not JSON", "{\"exportFormat\": \"png\"", "“settings.json” isn't valid JSON"},
        {"garbage", "\x89garbage\x01", "“settings.json” isn't valid JSON"},
        {"JSON but not an object", "[1, 2, 3]", "“settings.json” holds no settings"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(settingsFile().parent_path());
        writeFile(settingsFile(), c.content);
        std::vector<std::string> notices;
        foundation::log::setSinkForTesting([&](foundation::log::Channel, std::string_view line) {
            notices.emplace_back(line);
        });
        Defaults defaults(settingsFile());
        foundation::log::setSinkForTesting({});

        EXPECT_FALSE(defaults.object("exportFormat"));
        ASSERT_EQ(notices.size(), 1u);
        std::vector<fs::path> aside;
        for (const auto& entry : fs::directory_iterator(settingsFile().parent_path())) {
            const std::string name = entry.path().filename().string();
            if (name.starts_with("settings-unreadable-") && name.ends_with(".json")) {
                aside.push_back(entry.path());
            }
        }
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(readFile(aside.front()), c.content);
        EXPECT_EQ(defaults.loadProblem(), std::string(c.cause) + ". The old file is kept as “" +
                                              aside.front().filename().string() + "” in " +
                                              settingsFile().parent_path().string() + ".");

        defaults.setString("exportFormat", "jpeg");
        EXPECT_EQ(readFile(aside.front()), c.content) << "the copy survives the next write";
        EXPECT_EQ(Defaults(settingsFile()).string("exportFormat"), "jpeg");
        EXPECT_FALSE(Defaults(settingsFile()).loadProblem()) << "a file that reads has none";
    }
}

// settings.json edited by hand while the program runs: the edit is taken up (when the file
// changes, and before any change made here), and what the program changes next keeps it.
TEST_F(DefaultsTest, AFileEditedWhileRunningIsReadAgainAndNeverOverwritten) {
    testing_support::ensureApplication();
    Defaults defaults(settingsFile());
    defaults.watchFile();
    defaults.setString("exportFormat", "png");
    defaults.setBool("playSounds", true);
    std::vector<std::string> keys;
    std::vector<QStringList> onDisk;
    QObject::connect(&defaults, &Defaults::changed, [&keys](const QString& key) { keys.push_back(key.toStdString()); });
    QObject::connect(&defaults, &Defaults::changedOnDisk, [&onDisk](const QStringList& changed) { onDisk.push_back(changed); });

    // An editor that replaces the file, as most do.
    const fs::path edited = settingsFile().parent_path() / "edited.json";
    writeFile(edited, R"({"exportFormat": "jpeg", "playSounds": true, "notchPeek": false})");
    fs::rename(edited, settingsFile());
    const auto taken = [&] {
        QCoreApplication::processEvents();
        return defaults.string("exportFormat") == "jpeg";
    };
    ASSERT_TRUE(testing_support::waitUntil(taken, std::chrono::seconds(10))) << "the change on disk is noticed";
    EXPECT_EQ(keys, (std::vector<std::string>{"exportFormat", "notchPeek"}));
    ASSERT_EQ(onDisk.size(), 1u);
    EXPECT_EQ(onDisk[0], (QStringList{"exportFormat", "notchPeek"}));
    EXPECT_TRUE(defaults.hasStoredValue("notchPeek"));

    // An edit written in place and a change made here right after, before any event: both stay.
    writeFile(settingsFile(), R"({"exportFormat": "heic", "playSounds": true})");
    defaults.setBool("captureWindowShadow", false);
    EXPECT_EQ(Defaults(settingsFile()).string("exportFormat"), "heic");
    EXPECT_FALSE(Defaults(settingsFile()).hasStoredValue("notchPeek")) << "a key taken out by hand stays out";
    EXPECT_TRUE(Defaults(settingsFile()).hasStoredValue("captureWindowShadow"));

    // An edit that can't be read changes nothing in use, and is kept aside before the next write.
    writeFile(settingsFile(), "{ \"exportFormat\": ");
    defaults.reloadFromDisk();
    EXPECT_EQ(defaults.string("exportFormat"), "heic");
    defaults.setString("exportFormat", "png");
    std::vector<std::string> aside;
    for (const auto& entry : fs::directory_iterator(settingsFile().parent_path())) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with("settings-unreadable-")) aside.push_back(readFile(entry.path()));
    }
    EXPECT_EQ(aside, std::vector<std::string>{"{ \"exportFormat\": "});
    EXPECT_EQ(Defaults(settingsFile()).string("exportFormat"), "png");
}

TEST_F(DefaultsTest, AFileThatCantBeWrittenIsToldOnceAndTheChangesStayForTheRun) {
    Defaults(settingsFile()).setString("exportFormat", "png");
    Defaults defaults(settingsFile());
    std::vector<QString> told;
    QObject::connect(&defaults, &Defaults::saveFailed, [&](const QString& problem) { told.push_back(problem); });
    const auto failWrites = [](bool fail) {
        foundation::failWritesForTesting(fail ? std::optional(std::pair{foundation::WriteStep::rename, EPERM})
                                              : std::nullopt);
    };

    failWrites(true);
    defaults.setString("exportFormat", "jpeg");
    defaults.setBool("playSounds", false);
    failWrites(false);
    ASSERT_EQ(told.size(), 1u) << "told once, not for every change";
    const std::string expected = "Couldn't write “settings.json” in " +
                                 foundation::homeAbbreviated(settingsFile().parent_path()) +
                                 ": Operation not permitted. Changes apply until Kestrel Capture quits.";
    EXPECT_EQ(told[0].toStdString(), expected);
    EXPECT_EQ(defaults.saveProblem(), expected);
    EXPECT_EQ(defaults.string("exportFormat"), "jpeg") << "in use for the run";
    EXPECT_FALSE(defaults.boolValue("playSounds"));
    EXPECT_EQ(Defaults(settingsFile()).string("exportFormat"), "png") << "the file is as it was";

    // The next change that can be written saves them all; a later failure is told again.
    defaults.setInteger("captureDelay", 1);
    EXPECT_EQ(defaults.saveProblem(), std::nullopt);
    Defaults reread(settingsFile());
    EXPECT_EQ(reread.string("exportFormat"), "jpeg");
    EXPECT_TRUE(reread.hasStoredValue("playSounds"));
    failWrites(true);
    defaults.setInteger("captureDelay", 2);
    failWrites(false);
    EXPECT_EQ(told.size(), 2u);
}

TEST_F(DefaultsTest, InMemoryStoreWritesNoFile) {
    Defaults defaults;
    defaults.setBool("flag", true);
    EXPECT_TRUE(defaults.boolValue("flag"));
    EXPECT_FALSE(fs::exists(settingsFile()));
}

}  // namespace
