#include "library/HistoryRecovery.h"

#include <algorithm>
#include <set>
#include <chrono>
#include <string>
#include <vector>

#include <QImage>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "foundation/AtomicFile.h"
#include "foundation/Paths.h"
#include "foundation/TempFolder.h"
#include "library/HistoryFiles.h"
#include "library/ScreenshotHistoryStore.h"
#include "platform/fake/FakeMovieReader.h"
#include "support/TempStorage.h"

namespace library {
namespace {

namespace fs = std::filesystem;

constexpr const char* kIndexed = "Kestrel Capture 2025-03-05 at 14.07.09.png";
constexpr const char* kOrphan = "Kestrel Capture 2025-03-05 at 14.08.00.png";

// A launch after a run was killed: the state on disk is built by hand, as kill -9 leaves it at
// each step of taking a capture in, then the store loads and the launch repairs.
class HistoryRecoveryTest : public testing_support::TempStorage {
protected:
    void SetUp() override {
        TempStorage::SetUp();
        foundation::removePrivateTempFolder();
        fs::create_directories(history());
        makePng(history() / kIndexed, 4, 3);
        writeFile(index(), R"([{"id":"11111111-1111-4111-8111-111111111111","createdAt":1,"updatedAt":1,)"
                           R"("fileName":")" + std::string(kIndexed) + R"(","pixelWidth":4,"pixelHeight":3}])");
    }
    void TearDown() override {
        foundation::removePrivateTempFolder();
        TempStorage::TearDown();
    }

    static fs::path history() { return historyFolderURL(); }
    static fs::path index() { return foundation::storageRoot() / "history.json"; }

    static fs::path makePng(const fs::path& path, int width, int height) {
        fs::create_directories(path.parent_path());
        QImage image(width, height, QImage::Format_ARGB32);
        image.fill(Qt::blue);
        EXPECT_TRUE(image.save(QString::fromStdString(path.string()), "PNG"));
        return path;
    }

    static double hourAgo() {
        return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count() - 3600;
    }

    std::set<std::string> namesIn(const fs::path& folder) const {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
        return names;
    }

    std::set<std::string> listed(const ScreenshotHistoryStore& store) const {
        std::set<std::string> names;
        for (const auto& item : store.items()) names.insert(item.fileName);
        return names;
    }

    platform::FakeMovieReader m_movies;
};

TEST_F(HistoryRecoveryTest, KilledWhileIndexingACaptureItComesBackAtLaunch) {
    struct Case {
        const char* name;
        // Hidden leftovers of the step the process died in.
        std::vector<fs::path> parts;
    };
    const std::vector<Case> cases{
        {"after the copy, before the index write", {}},
        {"during the index write", {foundation::storageRoot() / ".history.json.Ab12Cd"}},
        {"during the index rename, the next copy begun", {foundation::storageRoot() / ".history.json.Zz99Yy",
                                                          history() / ".Kestrel Capture x.png.1234"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        makePng(history() / kOrphan, 6, 5);
        fs::last_write_time(history() / kOrphan, fs::file_time_type::clock::now() - std::chrono::hours(1));
        for (const auto& part : c.parts) writeFile(part, "[{\"id\":");

        {
            ScreenshotHistoryStore store(m_movies);
            EXPECT_EQ(listed(store), std::set<std::string>{kIndexed});
            const auto report = recoverHistoryAtLaunch(store);
            EXPECT_EQ(report.indexed, 1u);
            EXPECT_EQ(listed(store), (std::set<std::string>{kIndexed, kOrphan}));
            const auto& orphan = store.items().front();  // dated by its name: newer than 1 s
            EXPECT_EQ(orphan.fileName, kOrphan);
            EXPECT_EQ(orphan.pixelWidth, 6);
            EXPECT_EQ(captureFileName(orphan.createdAt, "png"), kOrphan);
            EXPECT_NEAR(orphan.updatedAt.unixSeconds(), hourAgo(), 5);
        }
        for (const auto& part : c.parts) EXPECT_FALSE(fs::exists(part)) << part;
        // Entered once: the next launch finds nothing to add.
        ScreenshotHistoryStore again(m_movies);
        EXPECT_EQ(listed(again), (std::set<std::string>{kIndexed, kOrphan}));
        EXPECT_EQ(recoverHistoryAtLaunch(again).indexed, 0u);

        ASSERT_TRUE(again.remove({again.items().front().id}));
    }
}

// An index lost or replaced by garbage is rebuilt from the folder at launch. A capture keeps
// the time its name holds, though editing it rewrote the file ten minutes later; a picture
// with a name of its own is dated by its file.
TEST_F(HistoryRecoveryTest, ARebuiltIndexKeepsEachCapturesOwnTime) {
    writeFile(index(), "garbage");
    struct Case {
        const char* name;
        // The time the entry is to be dated by, as a name formats it.
        const char* taken;
    };
    const Case cases[] = {
        {"Kestrel Capture 2026-12-17 at 17.58.04.png", "2026-12-17 17.58.04"},
        {"Kestrel Capture 2026-12-17 at 17.58.04-1.png", "2026-12-17 17.58.04"},
        {"Kestrel Capture 2026-02-30 at 10.00.00.png", nullptr},  // no such day: a name of its own
        {"holiday.png", nullptr},
    };
    const auto edited = fs::file_time_type::clock::now() - std::chrono::hours(1);
    for (const Case& c : cases) {
        makePng(history() / c.name, 4, 3);
        fs::last_write_time(history() / c.name, edited);
    }
    makePng(history() / "Kestrel Capture 2026-12-17 at 17.58.04.base.png", 4, 3);
    writeFile(history() / "Kestrel Capture 2026-12-17 at 17.58.04.png.zephyrsnap", "{}");

    ScreenshotHistoryStore store(m_movies);
    EXPECT_EQ(recoverHistoryAtLaunch(store).indexed, std::size(cases) + 1);  // with kIndexed
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto row = std::ranges::find(store.items(), std::string(c.name), &ScreenshotHistoryItem::fileName);
        ASSERT_NE(row, store.items().end());
        EXPECT_NEAR(row->updatedAt.unixSeconds(), hourAgo(), 5);
        if (c.taken) {
            EXPECT_EQ(row->createdAt.formattedLocal("yyyy-MM-dd HH.mm.ss"), c.taken);
        } else {
            EXPECT_EQ(row->createdAt, row->updatedAt);
        }
    }
}

TEST_F(HistoryRecoveryTest, SideFilesLinksAndOtherFilesAreNotEntered) {
    makePng(history() / "Kestrel Capture 1.base.png", 4, 3);  // the clean base of an edit
    writeFile(history() / (std::string(kIndexed) + ".zephyrsnap"), "{}");  // its annotations
    writeFile(history() / "notes.txt", "text");
    writeFile(history() / "broken.png", "not a picture");
    makePng(foundation::storageRoot() / "elsewhere.png", 2, 2);
    fs::create_symlink(foundation::storageRoot() / "elsewhere.png", history() / "link.png");

    ScreenshotHistoryStore store(m_movies);
    EXPECT_EQ(recoverHistoryAtLaunch(store).indexed, 0u);
    EXPECT_EQ(listed(store), std::set<std::string>{kIndexed});
}

// The temp folder of a process that was killed: its captures move to History and are entered;
// what is not a capture (an empty reserved file, scratch) goes with the folder. A folder whose
// process still runs is left alone.
TEST_F(HistoryRecoveryTest, DeadProcessesTempFoldersGiveTheirCapturesToHistory) {
    const fs::path dead = foundation::locations().tempDir / "kestrelcapture-dead01";
    makePng(dead / kOrphan, 7, 7);
    makePng(dead / kIndexed, 9, 9);  // its name is taken in History: it gets another
    writeFile(dead / "Kestrel Capture 2025-03-05 at 14.09.00.png", "");  // reserved, never written
    writeFile(dead / "scratch123.tmp", "x");
    const auto own = foundation::makeTempFile("Kestrel Capture ", ".png");
    ASSERT_TRUE(own);

    ScreenshotHistoryStore store(m_movies);
    const auto report = recoverHistoryAtLaunch(store);
    EXPECT_EQ(report.recoveredFromTemp, 2u);
    EXPECT_EQ(report.indexed, 2u);
    EXPECT_FALSE(fs::exists(dead));
    EXPECT_TRUE(fs::exists(*own));
    EXPECT_EQ(store.items().size(), 3u);
    EXPECT_TRUE(listed(store).contains(kOrphan));
    EXPECT_EQ(std::ranges::count(store.items(), 9, &ScreenshotHistoryItem::pixelWidth), 1);
}

TEST_F(HistoryRecoveryTest, ExistingStorageIsMadePrivateAtLaunch) {
    const fs::path root = foundation::storageRoot();
    const fs::path kept = root / "Kept Captures";
    writeFile(kept / "shot.png", "x");
    writeFile(root / "history-unreadable-0011223344556677.json", "[");
    for (const fs::path& folder : {root, history(), kept}) fs::permissions(folder, fs::perms(0755));
    for (const fs::path& file : {index(), history() / kIndexed, kept / "shot.png",
                                 root / "history-unreadable-0011223344556677.json"}) {
        fs::permissions(file, fs::perms(0644));
    }
    writeFile(root / "settings-like.json", "{}");
    fs::permissions(root / "settings-like.json", fs::perms(0644));

    ScreenshotHistoryStore store(m_movies);
    EXPECT_EQ(recoverHistoryAtLaunch(store).tightened, 7u);
    const auto mode = [](const fs::path& path) { return fs::symlink_status(path).permissions() & fs::perms::all; };
    for (const fs::path& folder : {root, history(), kept}) EXPECT_EQ(mode(folder), fs::perms(0700)) << folder;
    for (const fs::path& file : {index(), history() / kIndexed, kept / "shot.png"}) {
        EXPECT_EQ(mode(file), fs::perms(0600)) << file;
    }
    // Files that hold no capture keep their mode.
    EXPECT_EQ(mode(root / "settings-like.json"), fs::perms(0644));
}

}  // namespace
}  // namespace library
