#include "library/ScreenshotHistoryStore.h"

#include <algorithm>
#include <cerrno>
#include <regex>

#include <QCryptographicHash>
#include <QImage>

#include <gtest/gtest.h>

#include "foundation/AtomicFile.h"
#include "foundation/Log.h"
#include "foundation/Paths.h"
#include "library/HistoryFiles.h"
#include "library/HistoryIndexDamage.h"
#include "platform/fake/FakeMovieReader.h"
#include "recorder/CaptureManifest.h"
#include "recorder/RecordingSession.h"
#include "support/TempStorage.h"

namespace library {
namespace {

namespace fs = std::filesystem;
using foundation::Date;
using foundation::Uuid;
using recorder::RecordingSession;

constexpr const char* kId1 = "11111111-1111-4111-8111-111111111111";
constexpr const char* kId2 = "22222222-2222-4222-8222-222222222222";
constexpr const char* kId3 = "33333333-3333-4333-8333-333333333333";

std::string row(const char* id, double createdAt, const char* fileName, const std::string& extra = "") {
    return std::string(R"({"id":")") + id + R"(","createdAt":)" + foundation::json::formatDouble(createdAt) +
           R"(,"updatedAt":1,"fileName":")" + fileName + R"(","pixelWidth":10,"pixelHeight":20)" + extra + "}";
}

class HistoryTest : public testing_support::TempStorage {
protected:
    void SetUp() override {
        TempStorage::SetUp();
        foundation::log::setSinkForTesting([this](foundation::log::Channel, std::string_view line) {
            m_log.emplace_back(line);
        });
    }
    void TearDown() override {
        foundation::log::setSinkForTesting({});
        TempStorage::TearDown();
    }

    fs::path history() const { return foundation::storageRoot() / "History"; }
    fs::path index() const { return foundation::storageRoot() / "history.json"; }

    void writeIndex(const std::string& text) { writeFile(index(), text); }
    void addHistoryFile(const std::string& name) { writeFile(history() / name, "x"); }

    std::unique_ptr<ScreenshotHistoryStore> load() { return std::make_unique<ScreenshotHistoryStore>(m_movies); }

    std::vector<fs::path> backups() const {
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(foundation::storageRoot())) {
            if (entry.path().filename().string().starts_with("history-unreadable-")) found.push_back(entry.path());
        }
        return found;
    }

    static std::vector<std::string> ids(const ScreenshotHistoryStore& store) {
        std::vector<std::string> out;
        for (const auto& item : store.items()) out.push_back(item.id.toString());
        return out;
    }

    fs::path makePng(const fs::path& path, int width, int height) {
        fs::create_directories(path.parent_path());
        QImage image(width, height, QImage::Format_ARGB32);
        image.fill(Qt::red);
        EXPECT_TRUE(image.save(QString::fromStdString(path.string()), "PNG"));
        return path;
    }

    RecordingSession makeSession(const std::string& name, const std::optional<recorder::CaptureManifest>& manifest) {
        RecordingSession session(RecordingSession::recordingsRootURL() / (name + ".zephyrsnaprec"));
        writeFile(session.fileURL("screen.mov"), "movie");
        if (manifest) writeFile(session.fileURL("capture.json"), RecordingSession::encode(*manifest).value());
        return session;
    }

    platform::FakeMovieReader m_movies;
    std::vector<std::string> m_log;
};

TEST_F(HistoryTest, EmptyIndexesLoadEmptyWithoutBackup) {
    for (const char* text : {"", "[]"}) {
        SCOPED_TRACE(text);
        writeIndex(text);
        EXPECT_TRUE(load()->items().empty());
        EXPECT_TRUE(backups().empty());
    }
    fs::remove(index());
    EXPECT_TRUE(load()->items().empty());
    EXPECT_TRUE(m_log.empty());
}

TEST_F(HistoryTest, UnreadableRowsAreDroppedAndTheIndexCopiedAsideOnce) {
    addHistoryFile("a.png");
    addHistoryFile("b.png");
    const std::string text = "[" + row(kId1, 10, "a.png") + "," + row(kId2, 20, "b.png", R"(,"kind":"gif")") + "]";
    writeIndex(text);

    EXPECT_EQ(ids(*load()), std::vector<std::string>{kId1});
    ASSERT_EQ(backups().size(), 1u);
    EXPECT_TRUE(std::regex_match(backups()[0].filename().string(), std::regex("history-unreadable-[0-9a-f]{16}\\.json")));
    EXPECT_EQ(readFile(backups()[0]), text);
    ASSERT_EQ(m_log.size(), 1u);
    EXPECT_EQ(m_log[0], "[Kestrel Capture] Some Library entries couldn't be read; the original is kept at " +
                            backups()[0].string());

    (void)load();
    EXPECT_EQ(backups().size(), 1u);
    EXPECT_EQ(m_log.size(), 1u);

    // Not an array at all: nothing loads, and that content is kept too.
    writeIndex(R"({"rows":[]})");
    EXPECT_TRUE(load()->items().empty());
    EXPECT_EQ(backups().size(), 2u);
}

// A row with a value that can't be read (a name that isn't text) loads without that value and is
// not counted lost; the index as it was is kept aside, as the next write no longer holds it.
TEST_F(HistoryTest, ARowWithAValueThatCantBeReadLoadsWithoutItAndTheIndexIsKeptAside) {
    addHistoryFile("a.png");
    const std::string text = "[" + row(kId1, 10, "a.png", R"(,"displayName":5,"hasEdits":true)") + "]";
    writeIndex(text);
    const auto store = load();
    ASSERT_EQ(ids(*store), std::vector<std::string>{kId1});
    EXPECT_EQ(store->items()[0].displayName, std::nullopt);
    EXPECT_TRUE(store->items()[0].hasEdits);
    EXPECT_FALSE(store->loadProblem().has_value());
    ASSERT_EQ(backups().size(), 1u);
    EXPECT_EQ(readFile(backups()[0]), text);
}

// A damaged index is told with what it cost: the names given to the entries lost, their share
// links, the videos no longer listed, and where the old index is kept. One that reads whole,
// and one that is only missing, say nothing.
TEST_F(HistoryTest, ADamagedIndexSaysWhatWasLost) {
    for (const char* name : {"a.png", "b.png", "c.png", "clip.mp4"}) addHistoryFile(name);
    const std::string named = row(kId2, 20, "b.png", R"(,"displayName":"Quarterly \"Q3\"","cloudURL":"https://l.test/2")");
    const std::string whole = "[" + row(kId1, 30, "a.png") + "," + named + "," + row(kId3, 10, "c.png") + "]";
    std::string badByte = whole;
    badByte.replace(badByte.find("pixelWidth\":10,\"pixelHeight\":20,\"disp"), 1, "\xff");
    struct Case {
        const char* name;
        std::string text;
        std::optional<std::string> detail;  // the sentences before the one naming the kept copy
    };
    const std::vector<Case> cases{
        {"whole", whole, std::nullopt},
        {"a row without its required size", "[" + row(kId1, 30, "a.png") + R"(,{"id":")" + kId2 +
             R"(","createdAt":1,"updatedAt":1,"fileName":"b.png","displayName":"Invoice","cloudURL":"x"}])",
         "1 entry couldn't be read: the name “Invoice” and 1 share link are lost. Its picture is back under its "
         "file name."},
        {"a byte that isn't UTF-8 in a named row", badByte,
         "1 entry couldn't be read: the name “Quarterly \"Q3\"” and 1 share link are lost. Its picture is back "
         "under its file name."},
        {"cut in the third row", whole.substr(0, whole.find(kId3) + 10),
         "The list ends early, and 1 entry couldn't be read. Their pictures are back under their file names."},
        {"a Motion video with an unknown kind", "[" + row(kId1, 30, "clip.mp4", R"(,"kind":"movie")") + "]",
         "1 entry couldn't be read. 1 video stays in the History folder, unlisted."},
        {"not a list", R"({"rows":[]})",
         "The list couldn't be read; the pictures in its folder are back under their file names."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& copy : backups()) fs::remove(copy);
        writeIndex(c.text);
        const auto store = load();
        if (!c.detail) {
            EXPECT_FALSE(store->loadProblem().has_value());
            continue;
        }
        ASSERT_TRUE(store->loadProblem().has_value());
        EXPECT_EQ(headline(*store->loadProblem()), "The Library's list was damaged");
        ASSERT_EQ(backups().size(), 1u);
        EXPECT_EQ(describe(*store->loadProblem()),
                  *c.detail + " The old list is kept in " + foundation::homeAbbreviated(foundation::storageRoot()) + ".");
    }

    // Not readable at all: said so, and the index is left alone.
    fs::remove(index());
    fs::create_directories(index());
    const auto unreadable = load();
    ASSERT_TRUE(unreadable->loadProblem().has_value());
    EXPECT_EQ(headline(*unreadable->loadProblem()), "The Library's list couldn't be read");
    EXPECT_TRUE(describe(*unreadable->loadProblem()).starts_with("“history.json” couldn't be read ("));
    fs::remove(index());
    EXPECT_FALSE(load()->loadProblem().has_value()) << "no index yet is no damage";
}

// Where the copy can't be made, the log says so rather than naming a copy that isn't there,
// and no save replaces the original until a copy of it is kept.
TEST_F(HistoryTest, IndexThatCouldNotBeCopiedAsideIsNotReplaced) {
    addHistoryFile("a.png");
    const std::string text = "[" + row(kId1, 10, "a.png") + "," + row(kId2, 20, "b.png", R"(,"kind":"gif")") + "]";
    writeIndex(text);
    const std::string hex = QCryptographicHash::hash(QByteArray::fromStdString(text), QCryptographicHash::Sha256)
                                .left(8)
                                .toHex()
                                .toStdString();
    const fs::path copy = foundation::storageRoot() / ("history-unreadable-" + hex + ".json");
    writeFile(copy / "blocker", "x");  // a folder where the copy goes

    auto store = load();
    EXPECT_EQ(ids(*store), std::vector<std::string>{kId1});
    ASSERT_EQ(m_log.size(), 1u);
    EXPECT_TRUE(m_log[0].starts_with(
        "[Kestrel Capture] Some Library entries couldn't be read, and the original couldn't be copied aside ("))
        << m_log[0];
    EXPECT_EQ(m_log[0].find("is kept"), std::string::npos);

    const Uuid id = Uuid::fromString(kId1).value();
    EXPECT_FALSE(store->rename(id, "Renamed").has_value());
    EXPECT_EQ(readFile(index()), text);

    // Once the copy can be made, the next save makes it first.
    fs::remove_all(copy);
    ASSERT_TRUE(store->rename(id, "Renamed").has_value());
    EXPECT_EQ(readFile(copy), text);
    EXPECT_NE(readFile(index()), text);
}

TEST_F(HistoryTest, RepeatedIdsKeepTheFirstRowAndAreLogged) {
    for (const char* name : {"a.png", "b.png", "c.png"}) addHistoryFile(name);
    writeIndex("[" + row(kId1, 10, "a.png") + "," + row(kId1, 30, "b.png") + "," + row(kId2, 20, "c.png") + "]");
    const auto store = load();
    ASSERT_EQ(store->items().size(), 2u);
    EXPECT_EQ(store->items()[0].fileName, "c.png");
    EXPECT_EQ(store->items()[1].fileName, "a.png");
    EXPECT_TRUE(backups().empty());
    ASSERT_EQ(m_log.size(), 1u);
    EXPECT_EQ(m_log[0], "[Kestrel Capture] Library entries dropped because an earlier entry has their id: 1");
}

TEST_F(HistoryTest, LoadOrdersNewestFirstAndKeepsFileOrderForEqualDates) {
    for (const char* name : {"a.png", "b.png", "c.png"}) addHistoryFile(name);
    writeIndex("[" + row(kId1, 10, "a.png") + "," + row(kId2, 30, "b.png") + "," + row(kId3, 10, "c.png") + "]");
    EXPECT_EQ(ids(*load()), (std::vector<std::string>{kId2, kId1, kId3}));
}

TEST_F(HistoryTest, RowsWithMissingFilesAreHiddenButKeptInTheIndex) {
    addHistoryFile("here.png");
    writeIndex("[" + row(kId1, 10, "here.png") + "," + row(kId2, 20, "gone.png") + "]");
    auto store = load();
    EXPECT_EQ(ids(*store), std::vector<std::string>{kId1});
    EXPECT_TRUE(backups().empty());

    ASSERT_TRUE(store->rename(Uuid::fromString(kId1).value(), "Kept").has_value());
    EXPECT_NE(readFile(index()).find(kId2), std::string::npos);

    // The file comes back (a folder that was briefly unreadable): so does the row.
    addHistoryFile("gone.png");
    EXPECT_EQ(ids(*load()), (std::vector<std::string>{kId2, kId1}));
}

TEST_F(HistoryTest, DefaultsAndByteExactRows) {
    addHistoryFile("a.png");
    writeIndex("[" + row(kId1, 762872829.25, "a.png", R"(,"futureKey":[1])") + "]");
    auto store = load();
    ASSERT_EQ(store->items().size(), 1u);
    const ScreenshotHistoryItem& item = store->items()[0];
    EXPECT_EQ(item.kind, PreviewMediaKind::image);
    EXPECT_FALSE(item.hasEdits);
    EXPECT_EQ(item.isMotion, std::nullopt);

    ASSERT_TRUE(store->save().has_value());
    EXPECT_EQ(readFile(index()),
              std::string(R"([{"id":")") + kId1 +
                  R"(","createdAt":762872829.25,"updatedAt":1,"fileName":"a.png","pixelWidth":10,"pixelHeight":20,)"
                  R"("kind":"image","hasEdits":false}])");

    std::vector<ScreenshotHistoryItem> items = store->items();
    items[0].cloudURL = "https://example.test/a/b";
    items[0].duration = 1.5;
    items[0].isMotion = false;
    items[0].displayName = "Trip";
    store->setItems(items);
    ASSERT_TRUE(store->save().has_value());
    EXPECT_EQ(readFile(index()),
              std::string(R"([{"id":")") + kId1 +
                  R"(","createdAt":762872829.25,"updatedAt":1,"fileName":"a.png","pixelWidth":10,"pixelHeight":20,)"
                  R"("kind":"image","duration":1.5,"cloudURL":"https:\/\/example.test\/a\/b","hasEdits":false,)"
                  R"("displayName":"Trip","isMotion":false}])");
    EXPECT_EQ(load()->items(), items);
}

TEST(ScreenshotHistoryItemTest, EveryFieldIsWrittenInItsOrderAndReadBack) {
    ScreenshotHistoryItem item;
    item.id = *Uuid::fromString(kId1);
    item.createdAt = Date::fromSecondsSinceReferenceDate(762872829.25);
    item.updatedAt = Date::fromSecondsSinceReferenceDate(1);
    item.fileName = "a.mp4";
    item.pixelWidth = 10;
    item.pixelHeight = 20;
    item.kind = PreviewMediaKind::video;
    item.duration = 0.1;
    item.cloudURL = "https://example.test/a";
    item.hasEdits = true;
    item.recordingSessionPath = "/r/one";
    item.displayName = "Trip";
    item.isMotion = true;
    const std::string bytes = foundation::json::encode(item, foundation::json::Coding::History).value();
    EXPECT_EQ(bytes, std::string(R"({"id":")") + kId1 +
                         R"(","createdAt":762872829.25,"updatedAt":1,"fileName":"a.mp4","pixelWidth":10,)"
                         R"("pixelHeight":20,"kind":"video","duration":0.1,"cloudURL":"https:\/\/example.test\/a",)"
                         R"("hasEdits":true,"recordingSessionPath":"\/r\/one","displayName":"Trip","isMotion":true})");
    EXPECT_EQ(foundation::json::decode<ScreenshotHistoryItem>(bytes, foundation::json::Coding::History).value(),
              item);
}

TEST_F(HistoryTest, ARecordingHiddenAtLoadComesBackInItsPlaceWhenEnteredAgain) {
    addHistoryFile("new.png");
    addHistoryFile("old.png");
    const fs::path folder = RecordingSession::recordingsRootURL() / "Kestrelcapture_2025-03-05-14-07-09_3F2A9C.zephyrsnaprec";
    writeIndex("[" + row(kId1, 30, "new.png") + "," +
               row(kId2, 20, "x.mov", R"(,"recordingSessionPath":")" + folder.string() + "\"") + "," +
               row(kId3, 10, "old.png") + "]");
    auto store = load();
    ASSERT_EQ(store->items().size(), 2u) << "the folder is missing at load";

    const RecordingSession session = makeSession("Kestrelcapture_2025-03-05-14-07-09_3F2A9C", std::nullopt);
    EXPECT_EQ(store->addRecording(session.directoryURL()).value(), session.fileURL("screen.mov"));
    ASSERT_EQ(store->items().size(), 3u);
    EXPECT_EQ(store->items()[1].id.toString(), kId2) << "the same row, between its neighbours";

    EXPECT_EQ(load()->items().size(), 3u) << "no second row for the folder was saved";
}

TEST_F(HistoryTest, RecordingRowsResolveOnlyToSessionsInsideRecordings) {
    addHistoryFile("fallback.mov");
    const RecordingSession session = makeSession("Kestrelcapture_2025-03-05-14-07-09_3F2A9C", std::nullopt);
    const fs::path outside = root() / "elsewhere" / "Kestrelcapture_x.zephyrsnaprec";
    writeFile(outside / "screen.mov", "x");
    const fs::path noMovie = RecordingSession::recordingsRootURL() / "Empty.zephyrsnaprec";
    fs::create_directories(noMovie);

    const auto path = [](const fs::path& p) { return R"(,"recordingSessionPath":")" + p.string() + "\""; };
    writeIndex("[" + row(kId1, 30, "x.mov", path(session.directoryURL())) + "," +
               row(kId2, 20, "fallback.mov", path(noMovie)) + "," + row(kId3, 10, "fallback.mov", path(outside)) + "]");
    auto store = load();
    ASSERT_EQ(store->items().size(), 3u);
    EXPECT_EQ(store->items()[0].fileURL(), session.fileURL("screen.mov"));
    EXPECT_EQ(store->studioURL(session.fileURL("screen.mov")), session.directoryURL());
    EXPECT_EQ(store->items()[1].fileURL(), history() / "fallback.mov");
    EXPECT_EQ(store->items()[2].studioURL(), history() / "fallback.mov") << "a folder outside Recordings is never opened";
    EXPECT_EQ(store->studioURL(root() / "unknown.mov"), root() / "unknown.mov");

    // With an exported movie, the row's file is that movie.
    writeFile(session.exportURL(studio::VideoExportContainer::mp4), "export");
    ASSERT_TRUE(store->setCloudURL("https://l.test/1", session.exportURL(studio::VideoExportContainer::mp4)).has_value());
    EXPECT_EQ(store->items()[0].cloudURL, "https://l.test/1");
    EXPECT_EQ(store->displayName(session.fileURL("screen.mov")), std::nullopt);
}

TEST_F(HistoryTest, AddScreenshotCopiesIntoHistoryUnderAFreeName) {
    const fs::path source = makePng(root() / "tmp" / "capture.png", 64, 48);
    auto store = load();
    const Date now = Date::now();

    const auto first = store->addScreenshot(source);
    ASSERT_TRUE(first.has_value()) << first.error().description;
    EXPECT_TRUE(fs::exists(source));
    EXPECT_EQ(first->parent_path(), history());
    ASSERT_EQ(store->items().size(), 1u);
    const ScreenshotHistoryItem& item = store->items()[0];
    EXPECT_EQ(item.fileName, first->filename().string());
    EXPECT_EQ(item.pixelWidth, 64);
    EXPECT_EQ(item.pixelHeight, 48);
    EXPECT_EQ(item.kind, PreviewMediaKind::image);
    EXPECT_GE(item.createdAt, now.addingSeconds(-1));
    EXPECT_EQ(load()->items(), store->items()) << "saved";

    // Refused with the real cause, and nothing lands in History.
    writeFile(root() / "tmp" / "notes.jpg", "not a picture");
    writeFile(root() / "tmp" / "empty.png", "");
    fs::create_directories(root() / "tmp" / "folder.png");
    // Pictures cut short: their headers read, their pixels don't all come.
    const std::string png = readFile(makePng(root() / "tmp" / "whole.png", 64, 48));
    writeFile(root() / "tmp" / "cut.png", png.substr(0, png.size() / 2));
    QImage photo(64, 48, QImage::Format_RGB32);
    photo.fill(Qt::darkCyan);
    ASSERT_TRUE(photo.save(QString::fromStdString((root() / "tmp" / "whole.jpg").string()), "JPEG"));
    const std::string jpeg = readFile(root() / "tmp" / "whole.jpg");
    writeFile(root() / "tmp" / "cut.jpg", jpeg.substr(0, jpeg.size() - 40));
    struct Refused {
        const char* name;
        const char* description;
    };
    const Refused refused[] = {
        {"notes.jpg", "“notes.jpg” isn't a picture that can be opened."},
        {"empty.png", "“empty.png” isn't a picture that can be opened."},
        {"folder.png", "“folder.png” isn't a file."},
        {"cut.png", "“cut.png” is cut short or damaged, so it can't be opened as a picture."},
        {"cut.jpg", "“cut.jpg” is cut short or damaged, so it can't be opened as a picture."},
        {"missing.png", "Couldn't read “missing.png”: No such file or directory"},
    };
    for (const Refused& c : refused) {
        SCOPED_TRACE(c.name);
        m_log.clear();
        const auto result = store->addScreenshot(root() / "tmp" / c.name);
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error().kind, HistoryError::Kind::ImportFailed);
        EXPECT_EQ(result.error().description, c.description);
        EXPECT_EQ(store->items().size(), 1u);
        ASSERT_EQ(m_log.size(), 1u);
        EXPECT_EQ(m_log[0], std::string("Failed to import screenshot into history: ") + c.description);
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(history()), fs::directory_iterator()), 1);
}

TEST_F(HistoryTest, FreeFileNames) {
    const Date now = Date::fromUnixSeconds(1741180029);
    const std::string stem = "Kestrel Capture " + now.formattedLocal("yyyy-MM-dd 'at' HH.mm.ss");
    EXPECT_EQ(uniqueHistoryFileURL("/x/shot", now), history() / (stem + ".png"));
    addHistoryFile(stem + ".jpeg");
    EXPECT_EQ(uniqueHistoryFileURL("/x/shot.jpeg", now), history() / (stem + "-1.jpeg"));
    addHistoryFile(stem + "-1.jpeg");
    EXPECT_EQ(uniqueHistoryFileURL("/x/shot.jpeg", now), history() / (stem + "-2.jpeg"));

    EXPECT_TRUE(isInHistoryFolder(history() / "a" / ".." / "b.png"));
    EXPECT_FALSE(isInHistoryFolder(root() / "b.png"));
    EXPECT_FALSE(isInHistoryFolder(root() / "History 2" / "b.png"));
    EXPECT_FALSE(isInHistoryFolder(root() / "History"));

    struct Case {
        const char* image;
        const char* base;
    };
    for (const Case& c : {Case{"/f/shot.png", "/f/shot.base.png"}, Case{"/f/a.b.png", "/f/a.b.base.png"},
                          Case{"/f/shot", "/f/shot.base"}}) {
        SCOPED_TRACE(c.image);
        EXPECT_EQ(baseImageURL(c.image), fs::path(c.base));
    }
}

TEST_F(HistoryTest, AddVideoProbesTheCopy) {
    writeFile(root() / "tmp" / "clip.mp4", "movie");
    m_movies.setFallback(platform::MovieInfo{.pixelWidth = 1080, .pixelHeight = 1920, .duration = 3.5,
                                              .hasVideo = true, .hasAudio = false});
    auto store = load();
    const auto copy = store->addVideo(root() / "tmp" / "clip.mp4", true);
    ASSERT_TRUE(copy.has_value());
    const ScreenshotHistoryItem& item = store->items()[0];
    EXPECT_EQ(item.kind, PreviewMediaKind::video);
    EXPECT_EQ(item.pixelWidth, 1080);
    EXPECT_EQ(item.pixelHeight, 1920);
    EXPECT_EQ(item.duration, 3.5);
    EXPECT_EQ(item.isMotion, true);
    EXPECT_EQ(copy->extension(), ".mp4");
}

TEST_F(HistoryTest, AddRecordingOncePerFolder) {
    recorder::CaptureManifest manifest;
    manifest.createdAt = Date::fromUnixSeconds(1741180029);
    manifest.pixelWidth = 1920;
    manifest.pixelHeight = 1080;
    manifest.duration = 4;
    const RecordingSession session = makeSession("Kestrelcapture_2025-03-05-14-07-09_3F2A9C", manifest);
    auto store = load();

    const auto movie = store->addRecording(session.directoryURL());
    ASSERT_TRUE(movie.has_value());
    EXPECT_EQ(*movie, session.fileURL("screen.mov"));
    ASSERT_EQ(store->items().size(), 1u);
    const ScreenshotHistoryItem& item = store->items()[0];
    EXPECT_EQ(item.createdAt, manifest.createdAt);
    EXPECT_EQ(item.pixelWidth, 1920);
    EXPECT_EQ(item.duration, 4.0);
    EXPECT_EQ(item.fileName, "Kestrelcapture_2025-03-05-14-07-09_3F2A9C.mov");
    EXPECT_EQ(item.recordingSessionPath, session.directoryURL().string());
    EXPECT_EQ(item.kind, PreviewMediaKind::video);

    const fs::path sameFolder = session.directoryURL().parent_path() / "." / session.directoryURL().filename() / "";
    EXPECT_EQ(store->addRecording(sameFolder).value(), *movie);
    EXPECT_EQ(store->items().size(), 1u);

    // Not a session: the folder's screen movie comes back and nothing changes.
    const fs::path plain = root() / "plain";
    EXPECT_EQ(store->addRecording(plain).value(), plain / "screen.mov");
    EXPECT_EQ(store->items().size(), 1u);
}

TEST_F(HistoryTest, AddRecordingProbesTheMovieWhenTheManifestHasNoSize) {
    recorder::CaptureManifest manifest;
    manifest.createdAt = Date::fromUnixSeconds(1741180029);
    manifest.duration = 4;
    const RecordingSession zeroWidth = makeSession("Kestrelcapture_2025-03-05-14-07-09_AAAAAA", manifest);
    const RecordingSession noManifest = makeSession("Kestrelcapture_2025-03-05-14-08-09_BBBBBB", std::nullopt);
    m_movies.setMovie(zeroWidth.fileURL("screen.mov"), platform::MovieInfo{.pixelWidth = 800, .pixelHeight = 600,
                                                                          .duration = 2.0, .hasVideo = true});
    auto store = load();
    const Date before = Date::now();

    ASSERT_TRUE(store->addRecording(zeroWidth.directoryURL()).has_value());
    EXPECT_EQ(store->items()[0].pixelWidth, 800);
    EXPECT_EQ(store->items()[0].duration, 2.0);
    EXPECT_EQ(store->items()[0].createdAt, manifest.createdAt);

    ASSERT_TRUE(store->addRecording(noManifest.directoryURL()).has_value());
    EXPECT_EQ(store->items()[0].pixelWidth, 0) << "an unreadable movie";
    EXPECT_EQ(store->items()[0].duration, std::nullopt);
    EXPECT_GE(store->items()[0].createdAt, before.addingSeconds(-1));
}

TEST_F(HistoryTest, RenameRemoveAndRecent) {
    std::string rows = "[";
    std::vector<std::string> names;
    for (int i = 0; i < 9; ++i) {
        const std::string name = "f" + std::to_string(i) + ".png";
        addHistoryFile(name);
        const std::string id = "00000000-0000-4000-8000-00000000000" + std::to_string(i);
        rows += (i ? "," : "") + row(id.c_str(), 100 - i, name.c_str());
    }
    writeIndex(rows + "]");
    auto store = load();
    ASSERT_EQ(store->items().size(), 9u);
    EXPECT_EQ(store->recentItems().size(), 5u);
    EXPECT_EQ(store->recentItems()[0].fileName, "f0.png");

    const Uuid first = store->items()[0].id;
    ASSERT_TRUE(store->rename(first, "  Trip \n").has_value());
    EXPECT_EQ(store->items()[0].displayName, "Trip");
    EXPECT_EQ(store->displayName(history() / "f0.png"), "Trip");
    ASSERT_TRUE(store->rename(first, "   ").has_value());
    EXPECT_EQ(store->items()[0].displayName, std::nullopt);

    // An empty set writes nothing; ids that match nothing still save.
    fs::remove(index());
    ASSERT_TRUE(store->remove({}).has_value());
    EXPECT_FALSE(fs::exists(index()));
    ASSERT_TRUE(store->remove({Uuid::make()}).has_value());
    EXPECT_TRUE(fs::exists(index()));

    std::set<Uuid> six;
    for (size_t i = 0; i < 6; ++i) six.insert(store->items()[i].id);
    ASSERT_TRUE(store->remove(six).has_value());
    EXPECT_EQ(store->recentItems().size(), 3u);
    EXPECT_EQ(store->items()[0].fileName, "f6.png");
    EXPECT_TRUE(fs::exists(history() / "f0.png")) << "removing a row deletes no file";
}

TEST_F(HistoryTest, RemoveItemsOfASession) {
    const RecordingSession session = makeSession("Kestrelcapture_2025-03-05-14-07-09_3F2A9C", std::nullopt);
    auto store = load();
    ASSERT_TRUE(store->addRecording(session.directoryURL()).has_value());
    fs::remove(index());
    ASSERT_TRUE(store->removeItems(root() / "other.zephyrsnaprec").has_value());
    EXPECT_FALSE(fs::exists(index())) << "no match, no save";
    ASSERT_TRUE(store->removeItems(session.directoryURL() / "").has_value());
    EXPECT_TRUE(store->items().empty());
    EXPECT_EQ(readFile(index()), "[]");
}

TEST_F(HistoryTest, SaveFailureIsReportedAndTheListKept) {
    addHistoryFile("a.png");
    writeIndex("[" + row(kId1, 10, "a.png") + "]");
    auto store = load();
    // The index's place is taken by a folder, so the rename over it fails.
    fs::remove(index());
    fs::create_directories(index() / "blocker");
    m_log.clear();

    const auto renamed = store->rename(Uuid::fromString(kId1).value(), "New");
    ASSERT_FALSE(renamed.has_value());
    EXPECT_EQ(renamed.error().kind, HistoryError::Kind::SaveFailed);
    EXPECT_EQ(store->items()[0].displayName, "New");
    ASSERT_EQ(m_log.size(), 1u);
    EXPECT_TRUE(m_log[0].starts_with("Failed to save screenshot history: ")) << m_log[0];

    fs::remove_all(index());
    ASSERT_TRUE(store->save().has_value());
    EXPECT_EQ(load()->items()[0].displayName, "New");
}

// A row names a file inside History and nothing else: a path that leads out, an absolute
// path or a link in History planted to point elsewhere is never listed (so never shown,
// read for a thumbnail or trashed), and the log says which.
TEST_F(HistoryTest, RowsNamingFilesOutsideHistoryAreSkippedAndLogged) {
    writeFile(root() / "secret", "private");
    addHistoryFile("good.png");
    fs::create_directories(history());
    fs::create_symlink(root() / "secret", history() / "link.png");
    const std::vector<std::string> names{"../../secret", "../secret", (root() / "secret").string(),
                                         "/etc/shadow", "..", "", "sub/x.png", "link.png"};
    std::string text = "[" + row(kId1, 10, "good.png");
    int n = 10;
    // Plain rows, and recording rows whose folder is gone: those fall back to their file name.
    const std::string goneSession =
        R"(,"recordingSessionPath":")" + (RecordingSession::recordingsRootURL() / "gone.zephyrsnaprec").string() + "\"";
    for (const std::string& extra : {std::string(), goneSession}) {
        for (const std::string& name : names) {
            const std::string id = "44444444-4444-4444-8444-0000000000" + std::to_string(n++);
            text += "," + row(id.c_str(), 20, name.c_str(), extra);
        }
    }
    writeIndex(text + "]");

    const auto store = load();
    EXPECT_EQ(ids(*store), std::vector<std::string>{kId1});
    ASSERT_EQ(store->recentItems().size(), 1u) << "the tray's Recent shows no file elsewhere";
    EXPECT_EQ(store->recentItems()[0].fileURL(), history() / "good.png");
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(std::ranges::any_of(m_log, [&](const std::string& line) {
            return line.find("“" + name + "” is not a file in the History folder") != std::string::npos;
        }));
    }
    // The original is kept aside; the next save names only the file inside History.
    EXPECT_EQ(backups().size(), 1u);
    ASSERT_TRUE(store->save());
    EXPECT_EQ(load()->items().size(), 1u);
    EXPECT_EQ(readFile(root() / "secret"), "private");
}

// An index cut short or holding a byte that isn't UTF-8 gives back every row that reads whole,
// and its original stays aside while the next save writes the rows that came back.
TEST_F(HistoryTest, DamagedIndexGivesBackTheRowsThatRead) {
    for (const char* name : {"a.png", "b.png", "c.png"}) addHistoryFile(name);
    const std::string whole = "[" + row(kId1, 30, "a.png", R"(,"displayName":"{[x]}\"")") + "," +
                              row(kId2, 20, "b.png", R"(,"displayName":"B")") + "," + row(kId3, 10, "c.png") + "]";
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> expected;
    };
    std::string badByte = whole;
    badByte.replace(badByte.find(R"("B")") + 1, 1, "\xff");
    const std::vector<Case> cases{
        {"cut in the third row", whole.substr(0, whole.find(kId3) + 10), {kId1, kId2}},
        {"cut after the first row's comma", whole.substr(0, whole.find(kId2) - 8), {kId1}},
        {"one invalid byte in the second row", badByte, {kId1, kId3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& copy : backups()) fs::remove(copy);
        writeIndex(c.text);
        auto store = load();
        EXPECT_EQ(ids(*store), c.expected);
        ASSERT_EQ(backups().size(), 1u);
        EXPECT_EQ(readFile(backups()[0]), c.text);

        ASSERT_TRUE(store->addScreenshot(makePng(root() / "new.png", 4, 4)));
        EXPECT_EQ(load()->items().size(), c.expected.size() + 1);
        EXPECT_EQ(backups().size(), 1u);
        for (const auto& item : store->items()) {
            if (item.fileName.starts_with("Kestrel")) fs::remove(item.fileURL());
        }
    }
}

// A full or read-only disk at any step of the import: the call fails with the system's
// reason, and neither a row, nor a picture nor a part of one stays in History.
TEST_F(HistoryTest, FailedImportsLeaveNeitherRowNorFile) {
    struct Case {
        const char* name;
        foundation::WriteStep step;
        int code;
        HistoryError::Kind kind;
    };
    using foundation::WriteStep;
    const Case cases[] = {
        {"copy refused, read-only", WriteStep::create, EROFS, HistoryError::Kind::ImportFailed},
        {"copy cut short, disk full", WriteStep::write, ENOSPC, HistoryError::Kind::ImportFailed},
        {"copy not flushed", WriteStep::sync, EIO, HistoryError::Kind::ImportFailed},
    };
    addHistoryFile("a.png");
    writeIndex("[" + row(kId1, 10, "a.png") + "]");
    const fs::path source = makePng(root() / "shot.png", 8, 8);
    auto store = load();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        foundation::failWritesForTesting(std::pair{c.step, c.code});
        const auto added = store->addScreenshot(source);
        foundation::failWritesForTesting(std::nullopt);
        ASSERT_FALSE(added);
        EXPECT_EQ(added.error().kind, c.kind);
        EXPECT_EQ(added.error().code, c.code);
        ASSERT_TRUE(store->lastAddFailure());
        EXPECT_EQ(store->lastAddFailure()->code, c.code);
        EXPECT_EQ(ids(*store), std::vector<std::string>{kId1});
        EXPECT_EQ(std::distance(fs::directory_iterator(history()), fs::directory_iterator()), 1);
        EXPECT_TRUE(fs::exists(source));
    }
    // The copy lands but the index can't be saved (4 KB free): the row and the copy go, so
    // nothing is listed now that would be gone after a restart.
    auto saving = load();
    fs::remove(index());
    fs::create_directories(index() / "blocker");
    const auto added = saving->addScreenshot(source);
    ASSERT_FALSE(added);
    EXPECT_EQ(added.error().kind, HistoryError::Kind::SaveFailed);
    EXPECT_EQ(ids(*saving), std::vector<std::string>{kId1});
    EXPECT_EQ(std::distance(fs::directory_iterator(history()), fs::directory_iterator()), 1);

    fs::remove_all(index());
    ASSERT_TRUE(saving->addScreenshot(source));
    EXPECT_FALSE(saving->lastAddFailure());
}

// What holds the user's captures is theirs alone: the index, imported pictures (whatever
// their source's mode) and the folders made for them.
TEST_F(HistoryTest, IndexImportsAndFoldersArePrivate) {
    const fs::path source = makePng(root() / "shared.png", 4, 4);
    fs::permissions(source, fs::perms(0644));
    auto store = load();
    const auto added = store->addScreenshot(source);
    ASSERT_TRUE(added);
    const auto mode = [](const fs::path& path) { return fs::status(path).permissions() & fs::perms::all; };
    EXPECT_EQ(mode(*added), fs::perms(0600));
    EXPECT_EQ(mode(index()), fs::perms(0600));
    EXPECT_EQ(mode(history()), fs::perms(0700));
    EXPECT_EQ(mode(foundation::storageRoot()), fs::perms(0700));
}

TEST_F(HistoryTest, ImageProbes) {
    const fs::path png = makePng(root() / "wide.png", 100, 50);
    const auto size = imagePixelSize(png);
    ASSERT_TRUE(size.has_value());
    EXPECT_EQ(size->width, 100);
    EXPECT_EQ(size->height, 50);
    EXPECT_EQ(downsampledImage(png, 19.2).size(), QSize(20, 10));
    EXPECT_EQ(downsampledImage(png, 400).size(), QSize(100, 50));
    EXPECT_EQ(downsampledImage(png, 0).size(), QSize(1, 1));
    EXPECT_EQ(imagePixelSize(root() / "missing.png"), std::nullopt);
    EXPECT_TRUE(downsampledImage(root() / "missing.png", 10).isNull());
}

}  // namespace
}  // namespace library
