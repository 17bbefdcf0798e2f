#include <chrono>
#include <condition_variable>
#include <mutex>

#include <QCoreApplication>
#include <gtest/gtest.h>

#include "recorder/CaptureManifest.h"
#include "recorder/FileDates.h"
#include "recorder/RecordingProjectMetadata.h"
#include "recorder/RecordingProjectStore.h"
#include "recorder/StudioProjectRegistry.h"
#include "support/QtTestApplication.h"
#include "support/TempStorage.h"

namespace recorder {
namespace {

namespace fs = std::filesystem;
using foundation::Date;

class RecordingProjectStoreTest : public testing_support::TempStorage {
protected:
    void SetUp() override {
        TempStorage::SetUp();
        testing_support::ensureApplication();
    }

    RecordingSession makeSession(const std::string& stamp,
                                 std::optional<double> createdAt = std::nullopt) {
        const RecordingSession session(RecordingSession::recordingsRootURL() /
                                       ("Kestrelcapture_" + stamp + "_ABCDEF.zephyrsnaprec"));
        writeFile(session.fileURL("screen.mov"), std::string(10'000, 'm'));
        if (createdAt) {
            CaptureManifest manifest;
            manifest.createdAt = Date::fromSecondsSinceReferenceDate(*createdAt);
            manifest.duration = 4.5;
            manifest.pixelWidth = 2560;
            manifest.pixelHeight = 1440;
            writeFile(session.fileURL("capture.json"), RecordingSession::encode(manifest).value());
        }
        return session;
    }
};

TEST(RecordingProjectMetadataTest, WritesOnlyPresentFieldsAndReadsThemBack) {
    RecordingProjectMetadata metadata;
    metadata.version = 1;
    metadata.savedAt = Date::fromIso8601("2025-03-07T10:00:00Z");
    std::string bytes = RecordingSession::encode(metadata).value();
    EXPECT_EQ(bytes, R"({"savedAt":"2025-03-07T10:00:00Z","version":1})");
    EXPECT_EQ(RecordingSession::decode<RecordingProjectMetadata>(bytes).value(), metadata);

    metadata.displayName = "Demo";
    metadata.lastOpenedAt = metadata.savedAt;
    bytes = RecordingSession::encode(metadata).value();
    EXPECT_EQ(bytes, R"({"displayName":"Demo","lastOpenedAt":"2025-03-07T10:00:00Z",)"
                     R"("savedAt":"2025-03-07T10:00:00Z","version":1})");
    EXPECT_EQ(RecordingSession::decode<RecordingProjectMetadata>(bytes).value(), metadata);
}

TEST_F(RecordingProjectStoreTest, SummariesFromTheFolderFiles) {
    const RecordingSession bare = makeSession("2025-03-05-14-07-09");
    auto summary = RecordingProjectSummary::make(bare);
    EXPECT_EQ(summary.duration, 0);
    EXPECT_EQ(summary.pixelSize, (RecordingProjectSummary::PixelSize{0, 0}));
    EXPECT_EQ(summary.createdAt, fileCreationDate(bare.directoryURL()).value());
    EXPECT_EQ(summary.displayName, RecordingSession::displayTitle(bare.baseName()));
    EXPECT_GE(summary.sizeOnDisk, 10'000);
    EXPECT_FALSE(summary.isSaved);
    EXPECT_FALSE(summary.lastOpenedAt.has_value());

    const RecordingSession full = makeSession("2025-03-06-10-00-00", 700'000'000);
    writeFile(full.fileURL("project.json"),
              R"({"displayName":"  \n ","lastOpenedAt":"2025-03-07T10:00:00Z"})");
    writeFile(full.fileURL("edit.json"), "{}");
    summary = RecordingProjectSummary::make(full);
    EXPECT_EQ(summary.duration, 4.5);
    EXPECT_EQ(summary.pixelSize, (RecordingProjectSummary::PixelSize{2560, 1440}));
    EXPECT_EQ(summary.createdAt, Date::fromSecondsSinceReferenceDate(700'000'000));
    EXPECT_EQ(summary.displayName, RecordingSession::displayTitle(full.baseName()));  // blanks only
    EXPECT_TRUE(summary.isSaved);
    EXPECT_EQ(summary.lastOpenedAt, Date::fromIso8601("2025-03-07T10:00:00Z"));
}

TEST_F(RecordingProjectStoreTest, RecentlyOpenedComesBeforeNewerButUnopened) {
    EXPECT_TRUE(RecordingProjectStore::scanProjects({}).empty());
    const double day = 86'400;
    const RecordingSession lastWeek = makeSession("2025-03-01-10-00-00", 700'000'000 - 7 * day);
    const RecordingSession yesterday = makeSession("2025-03-07-10-00-00", 700'000'000 - day);
    const RecordingSession older = makeSession("2025-02-01-10-00-00", 700'000'000 - 30 * day);
    lastWeek.markProjectOpened(Date::fromSecondsSinceReferenceDate(700'000'000 - 3600));

    const auto projects = RecordingProjectStore::scanProjects({});
    ASSERT_EQ(projects.size(), 3u);
    EXPECT_EQ(projects[0].session, lastWeek);
    EXPECT_EQ(projects[1].session, yesterday);
    EXPECT_EQ(projects[2].session, older);
}

TEST_F(RecordingProjectStoreTest, ANewerReloadCancelsTheOneBefore) {
    std::mutex mutex;
    std::condition_variable changed;
    int scans = 0;
    bool firstSawStop = false;
    RecordingProjectSummary first{.session = RecordingSession("/first.zephyrsnaprec")};
    RecordingProjectSummary second{.session = RecordingSession("/second.zephyrsnaprec")};

    RecordingProjectStore store([&](std::stop_token stop) {
        std::unique_lock lock(mutex);
        const int scan = ++scans;
        changed.notify_all();
        if (scan == 1) {
            // Runs until the next reload cancels it.
            changed.wait_for(lock, std::chrono::seconds(20), [&] { return stop.stop_requested(); });
            firstSawStop = stop.stop_requested();
            return std::vector{first};
        }
        return std::vector{second};
    });
    int notifications = 0;
    QObject::connect(&store, &RecordingProjectStore::projectsChanged, [&] { ++notifications; });

    store.reload();
    {
        std::unique_lock lock(mutex);
        changed.wait_for(lock, std::chrono::seconds(20), [&] { return scans == 1; });
    }
    store.reload();
    {
        std::lock_guard lock(mutex);  // wakes the first scan to see its stop
        changed.notify_all();
    }
    testing_support::processEventsUntil([&] { return notifications == 1; });
    EXPECT_TRUE(firstSawStop);
    ASSERT_EQ(store.projects().size(), 1u);
    EXPECT_EQ(store.projects()[0].session, second.session);

    // The same list again notifies nobody.
    store.setProjects(store.projects());
    EXPECT_EQ(notifications, 1);
}

TEST_F(RecordingProjectStoreTest, RecoveryMessages) {
    EXPECT_EQ(RecordingProjectStore::recoveryMessage(1), "Recovered an interrupted recording");
    EXPECT_EQ(RecordingProjectStore::recoveryMessage(2), "Recovered 2 interrupted recordings");
    EXPECT_EQ(std::string(RecordingProjectStore::kRecoveryInformativeText),
              "What was recorded is kept in your Library - open it there to finish it in Studio.");
}

class FakeStudioModel : public QObject, public StudioProjectModel {
public:
    explicit FakeStudioModel(fs::path folder) : m_folder(std::move(folder)) {}
    fs::path sessionURL() const override { return m_folder; }
    bool isLoaded() const override { return loaded; }
    void cancelProjectSave() override { ++cancels; }
    void writeDraft() override { ++drafts; }

    bool loaded = false;
    int cancels = 0;
    int drafts = 0;

private:
    fs::path m_folder;
};

TEST(StudioProjectRegistryTest, LoadedModelsAndDraftFlushSkipReleasedOnes) {
    StudioProjectRegistry registry;
    FakeStudioModel live("/data/Recordings/A.zephyrsnaprec");
    auto released = std::make_unique<FakeStudioModel>("/data/Recordings/B.zephyrsnaprec");
    registry.registerModel(&live);
    registry.registerModel(&live);  // replaces its own entry
    registry.registerModel(released.get());

    EXPECT_FALSE(registry.hasLoadedModel("/data/Recordings/A.zephyrsnaprec"));  // still loading
    live.loaded = true;
    EXPECT_TRUE(registry.hasLoadedModel("/data/Recordings/x/../A.zephyrsnaprec/"));
    EXPECT_FALSE(registry.hasLoadedModel("/data/Recordings/C.zephyrsnaprec"));

    released->loaded = true;
    released.reset();
    EXPECT_FALSE(registry.hasLoadedModel("/data/Recordings/B.zephyrsnaprec"));
    registry.flushPendingDrafts();
    EXPECT_EQ(live.cancels, 1);
    EXPECT_EQ(live.drafts, 1);

    registry.unregisterModel(&live);
    EXPECT_FALSE(registry.hasLoadedModel("/data/Recordings/A.zephyrsnaprec"));
    registry.flushPendingDrafts();
    EXPECT_EQ(live.drafts, 1);
}

}  // namespace
}  // namespace recorder
