#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

#include "foundation/Paths.h"
#include "library/CaptureLibraryScan.h"
#include "library/HistoryFiles.h"
#include "recorder/CaptureManifest.h"
#include "recorder/FileDates.h"
#include "recorder/RecordingSession.h"
#include "studio/document/RecordingEditDocument.h"
#include "support/TempStorage.h"

namespace library {
namespace {

namespace fs = std::filesystem;
using foundation::Date;
using foundation::Uuid;
using recorder::CaptureManifest;
using recorder::RecordingSession;

constexpr const char* kFolder = "Kestrelcapture_2025-03-05-14-07-09_3F2A9C.zephyrsnaprec";

class CaptureLibraryScanTest : public testing_support::TempStorage {
protected:
    static fs::path recordings() { return RecordingSession::recordingsRootURL(); }

    RecordingSession makeSession(const std::string& name = kFolder) {
        const RecordingSession session(recordings() / name);
        writeFile(session.fileURL("screen.mov"), "movie");
        return session;
    }

    static void writeManifest(const RecordingSession& session, double createdAt, std::int64_t width,
                              std::int64_t height, double duration) {
        CaptureManifest manifest;
        manifest.createdAt = Date::fromSecondsSinceReferenceDate(createdAt);
        manifest.pixelWidth = width;
        manifest.pixelHeight = height;
        manifest.duration = duration;
        writeFile(session.fileURL("capture.json"), RecordingSession::encode(manifest).value());
    }

    static void setModified(const fs::path& path, double unixSeconds) {
        const double whole = std::floor(unixSeconds);
        const timespec times[2] = {
            {static_cast<time_t>(whole), 0},
            {static_cast<time_t>(whole), static_cast<long>((unixSeconds - whole) * 1e9)}};
        ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    }

    static CaptureLibraryHistorySnapshot row(
        const std::string& fileName, double createdAt,
        std::optional<std::string> sessionPath = std::nullopt) {
        CaptureLibraryHistorySnapshot snapshot;
        snapshot.id = Uuid::make();
        snapshot.name = fileName;
        snapshot.fileName = fileName;
        snapshot.sessionPath = std::move(sessionPath);
        snapshot.createdAt = Date::fromSecondsSinceReferenceDate(createdAt);
        snapshot.modifiedAt = snapshot.createdAt;
        return snapshot;
    }

    CaptureLibraryHistorySnapshot plainRow(const std::string& fileName, double createdAt) {
        writeFile(historyFolderURL() / fileName, "picture");
        return row(fileName, createdAt);
    }

    static std::vector<CaptureLibraryItem> scan(
        const std::vector<CaptureLibraryHistorySnapshot>& rows,
        std::optional<std::string> active = std::nullopt) {
        return scanLibrary(rows, historyFolderURL(), active);
    }

    static const CaptureLibraryItem* find(const std::vector<CaptureLibraryItem>& items,
                                          const std::string& id) {
        const auto it = std::ranges::find(items, id, &CaptureLibraryItem::id);
        return it == items.end() ? nullptr : &*it;
    }
};

TEST_F(CaptureLibraryScanTest, TwoRowsNamingOneFolderGiveOneItem) {
    const RecordingSession session = makeSession();
    writeManifest(session, 700'000'000, 1920, 1080, 12.5);
    const std::string path = session.directoryURL().string();
    auto first = row("a.mov", 1, recordings().string() + "/./" + kFolder);
    first.width = 10;
    auto second = row("b.mov", 2, recordings().string() + "/x/../" + kFolder);
    first.cloudURL = std::nullopt;
    second.cloudURL = "https://example.test/b";

    const auto items = scan({first, second});
    ASSERT_EQ(items.size(), 1u);
    const CaptureLibraryItem& item = items.front();
    EXPECT_EQ(item.id, "recording:" + path);
    EXPECT_EQ(item.historyIDs, (std::set<Uuid>{first.id, second.id}));
    EXPECT_EQ(item.cloudURL, "https://example.test/b");
    // The manifest wins over the rows.
    EXPECT_EQ(item.pixelWidth, 1920);
    EXPECT_EQ(item.duration, 12.5);
    EXPECT_EQ(item.createdAt, Date::fromSecondsSinceReferenceDate(700'000'000));
    EXPECT_TRUE(item.isVideo);
    EXPECT_FALSE(item.isMotion);
    EXPECT_EQ(item.fileURL, session.fileURL("screen.mov"));
    EXPECT_EQ(item.session, session);
    // History rows never name a recording.
    EXPECT_EQ(item.name, RecordingSession::displayTitle(session.baseName()));
}

// An edited recording is as long as its edit plays: 10 minutes cut to 7:52 read 7:52, the
// Studio's draft first.
TEST_F(CaptureLibraryScanTest, AnEditedRecordingIsAsLongAsItsEdit) {
    const RecordingSession session = makeSession();
    writeManifest(session, 700'000'000, 1920, 1080, 600);
    const auto edit = [&](const char* file, std::vector<studio::RecordingClipSegment> clips) {
        studio::RecordingEditDocument document;
        document.clips = std::move(clips);
        writeFile(session.fileURL(file), RecordingSession::encode(document).value());
    };
    EXPECT_EQ(scan({}).front().duration, 600) << "no edit: the recording's length";
    edit("edit.json", {studio::RecordingClipSegment::make(0, 400), studio::RecordingClipSegment::make(500, 572)});
    EXPECT_DOUBLE_EQ(scan({}).front().duration.value_or(0), 472);
    EXPECT_EQ(scan({}).front().durationText(), "7:52");
    edit("edit.draft.json", {studio::RecordingClipSegment::make(0, 100, 2)});
    EXPECT_DOUBLE_EQ(scan({}).front().duration.value_or(0), 50) << "the draft, at twice the speed";
}

TEST_F(CaptureLibraryScanTest, FolderWithoutManifestOrRowsStillGivesAnItem) {
    const RecordingSession session = makeSession();
    writeFile(session.fileURL("capture.json"), "{ not json");
    const auto items = scan({});
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].pixelWidth, 0);
    EXPECT_EQ(items[0].pixelHeight, 0);
    EXPECT_FALSE(items[0].duration.has_value());
    EXPECT_TRUE(items[0].historyIDs.empty());
    EXPECT_EQ(items[0].createdAt, recorder::fileCreationDate(session.directoryURL()).value());
}

TEST_F(CaptureLibraryScanTest, ManifestMissingTakesTheFirstRowsFacts) {
    const RecordingSession session = makeSession();
    auto first = row("a.mov", 5, session.directoryURL().string());
    first.width = 800;
    first.height = 600;
    first.duration = 3;
    auto second = row("b.mov", 9, session.directoryURL().string());
    second.width = 1;
    const auto items = scan({first, second});
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].createdAt, first.createdAt);
    EXPECT_EQ(items[0].pixelWidth, 800);
    EXPECT_EQ(items[0].duration, 3);
}

TEST_F(CaptureLibraryScanTest, ActiveSessionIsSkippedEvenWhenARowNamesIt) {
    const RecordingSession recording = makeSession();
    makeSession("Kestrelcapture_2025-03-06-10-00-00_AAAAAA.zephyrsnaprec");
    const std::string active = recording.directoryURL().string();
    const auto items = scan({row("a.mov", 1, active)}, active);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_NE(items[0].id, "recording:" + active);
}

TEST_F(CaptureLibraryScanTest, RowsThatNameNoValidFolderGiveNothing) {
    fs::create_directories(recordings() / "NoMovie.zephyrsnaprec");
    writeFile(recordings() / "Caps.ZEPHYRSNAPREC" / "screen.mov", "m");
    // A session-looking folder outside our Recordings folder is never acted on.
    writeFile(root() / "elsewhere" / kFolder / "screen.mov", "m");
    const auto items = scan({
        row("a.mov", 1, (recordings() / "Gone.zephyrsnaprec").string()),
        row("b.mov", 1, (recordings() / "NoMovie.zephyrsnaprec").string()),
        row("c.mov", 1, (recordings() / "Caps.ZEPHYRSNAPREC").string()),
        row("d.mov", 1, (root() / "elsewhere" / kFolder).string()),
        row("missing.png", 1),  // a plain row whose file is gone
    });
    EXPECT_TRUE(items.empty());
}

TEST_F(CaptureLibraryScanTest, ProjectNameTrimmedOrDateTitle) {
    struct Case {
        const char* name;
        const char* project;
        bool dateTitle;
        const char* expected;
    };
    const Case cases[] = {
        {"trimmed", R"({"displayName":"  Demo take \n"})", false, "Demo take"},
        {"blanksOnly", R"({"displayName":" \n\t "})", true, ""},
        {"damaged", "{", true, ""},
        {"absent", nullptr, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(recordings());
        const RecordingSession session = makeSession();
        if (c.project) writeFile(session.fileURL("project.json"), c.project);
        const auto items = scan({});
        ASSERT_EQ(items.size(), 1u);
        EXPECT_EQ(items[0].name,
                  c.dateTitle ? RecordingSession::displayTitle(session.baseName()) : c.expected);
    }
}

TEST_F(CaptureLibraryScanTest, RecordingDatesFollowItsFiles) {
    const RecordingSession session = makeSession();
    setModified(session.fileURL("screen.mov"), 1'700'000'000);
    auto items = scan({});
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].modifiedAt, Date::fromUnixSeconds(1'700'000'000));
    EXPECT_EQ(items[0].thumbnailKey, session.fileURL("screen.mov").string() + ":1700000000.0");

    // A saved draft moves the date and so the thumbnail key.
    writeFile(session.fileURL("edit.draft.json"),
              R"({"style":{"background":{"none":{}},"padding":0,"cornerRadius":0,"shadow":0,"cameraIsVisible":false,)"
              R"("cameraCenterX":0,"cameraCenterY":0,"cameraSize":0,"cameraRoundness":0}})");
    setModified(session.fileURL("edit.draft.json"), 1'700'000'100.5);
    items = scan({});
    EXPECT_EQ(items[0].modifiedAt, Date::fromUnixSeconds(1'700'000'100.5));
    EXPECT_EQ(items[0].thumbnailKey, session.fileURL("screen.mov").string() + ":1700000100.5");
    EXPECT_TRUE(items[0].hasDraft);
    EXPECT_FALSE(items[0].hasEdits);

    // An exported movie becomes the file.
    writeFile(session.exportURL(studio::VideoExportContainer::mp4), "export");
    items = scan({});
    EXPECT_EQ(items[0].fileURL, session.exportURL(studio::VideoExportContainer::mp4));
}

TEST_F(CaptureLibraryScanTest, PlainRowsTakeTheLaterDateAndInferMotion) {
    auto older = plainRow("old.png", 100);
    older.modifiedAt = Date::fromUnixSeconds(1'600'000'000);
    setModified(historyFolderURL() / "old.png", 1'650'000'000);
    auto newer = plainRow("new.png", 200);
    newer.modifiedAt = Date::fromUnixSeconds(1'690'000'000);
    setModified(historyFolderURL() / "new.png", 1'650'000'000);

    const auto items = scan({older, newer});
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].id, older.id.toString());
    EXPECT_EQ(items[0].modifiedAt, Date::fromUnixSeconds(1'650'000'000));
    EXPECT_EQ(items[1].modifiedAt, Date::fromUnixSeconds(1'690'000'000));
    // The key follows the file's date, not the row's.
    EXPECT_EQ(items[1].thumbnailKey, (historyFolderURL() / "new.png").string() + ":1650000000.0");

    struct Case {
        const char* file;
        bool isVideo;
        std::optional<bool> stored;
        bool expected;
    };
    const Case cases[] = {
        {"clip.mp4", true, std::nullopt, true},
        {"loop.GIF", true, std::nullopt, false},
        {"shot.png", false, std::nullopt, false},
        {"clip2.mp4", true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        auto snapshot = plainRow(c.file, 1);
        snapshot.isVideo = c.isVideo;
        snapshot.isMotion = c.stored;
        const auto scanned = scan({snapshot});
        ASSERT_EQ(scanned.size(), 1u);
        EXPECT_EQ(scanned[0].isMotion, c.expected);
    }
}

TEST_F(CaptureLibraryScanTest, StoppedScanReturnsNothing) {
    makeSession();
    std::stop_source stop;
    stop.request_stop();
    EXPECT_TRUE(
        scanLibrary({plainRow("a.png", 1)}, historyFolderURL(), std::nullopt, stop.get_token())
            .empty());
}

TEST_F(CaptureLibraryScanTest, LibraryOrderIsNewestFirstThenById) {
    CaptureLibraryItem history;
    history.id = "F0000000-0000-4000-8000-000000000000";
    history.createdAt = Date::fromSecondsSinceReferenceDate(10);
    CaptureLibraryItem recording = history;
    recording.id = "recording:/x";
    CaptureLibraryItem newer = history;
    newer.id = "recording:/y";
    newer.createdAt = Date::fromSecondsSinceReferenceDate(11);

    std::vector<CaptureLibraryItem> items{recording, history, newer};
    std::ranges::sort(items, CaptureLibraryItem::libraryOrder);
    EXPECT_EQ(items[0].id, "recording:/y");
    EXPECT_EQ(items[1].id, history.id);
    EXPECT_EQ(items[2].id, "recording:/x");
}

}  // namespace
}  // namespace library
