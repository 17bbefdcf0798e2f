#include "recorder/RecordingSession.h"

#include <functional>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/Log.h"
#include "support/TempStorage.h"

namespace recorder {
namespace {

namespace fs = std::filesystem;
using foundation::Date;
using studio::RecordingEditDocument;
using studio::VideoCompressionSettings;
using studio::VideoExportContainer;

class RecordingSessionTest : public testing_support::TempStorage {
protected:
    RecordingSession makeSession(const std::string& name = "Kestrelcapture_2025-03-05-14-07-09_3F2A9C.zephyrsnaprec") {
        const fs::path folder = RecordingSession::recordingsRootURL() / name;
        writeFile(folder / "screen.mov", "movie");
        return RecordingSession(folder);
    }

    static RecordingEditDocument document(std::optional<std::string> aspect,
                                          std::optional<VideoExportContainer> container, int zoomCount = 0) {
        RecordingEditDocument doc;
        doc.exportAspect = std::move(aspect);
        VideoCompressionSettings settings;
        settings.container = container;
        settings.quality = studio::VideoCompressionQuality::high;
        doc.exportSettings = settings;
        for (int i = 0; i < zoomCount; ++i) doc.zoomCues.push_back(studio::ZoomCue{{{"start", i}}});
        return doc;
    }

    static void writeDocument(const RecordingSession& session, std::string_view name, const RecordingEditDocument& doc) {
        writeFile(session.fileURL(name), RecordingSession::encode(doc).value());
    }
};

TEST_F(RecordingSessionTest, MakeNewCreatesTheWholePathAndNamesTheFolder) {
    EXPECT_TRUE(RecordingSession::allSessions().empty());
    const auto session = RecordingSession::makeNew();
    ASSERT_TRUE(session.has_value()) << session.error().description;
    EXPECT_TRUE(fs::is_directory(session->directoryURL()));
    EXPECT_EQ(session->directoryURL().parent_path(), foundation::storageRoot() / "Recordings");
    const std::string name = session->directoryURL().filename().string();
    EXPECT_TRUE(std::regex_match(name, std::regex(R"(Kestrelcapture_\d{4}-\d\d-\d\d-\d\d-\d\d-\d\d_[0-9A-F]{6}\.zephyrsnaprec)")))
        << name;
    // Empty until the screen movie exists.
    EXPECT_TRUE(RecordingSession::allSessions().empty());
}

TEST_F(RecordingSessionTest, OnlyFoldersWithTheExactExtensionAndAScreenMovieAreSessions) {
    const fs::path recordings = RecordingSession::recordingsRootURL();
    fs::create_directories(recordings / "NoMovie.zephyrsnaprec");
    writeFile(recordings / "PlainFile.zephyrsnaprec", "x");
    writeFile(recordings / "Upper.ZEPHYRSNAPREC" / "screen.mov", "x");
    writeFile(recordings / "Other.folder" / "screen.mov", "x");
    const RecordingSession good = makeSession();

    const auto sessions = RecordingSession::allSessions();
    ASSERT_EQ(sessions.size(), 1u);
    EXPECT_EQ(sessions[0], good);
    EXPECT_TRUE(RecordingSession::isRecordingFolder(good.directoryURL() / ""));
    EXPECT_FALSE(RecordingSession::isRecordingFolder(recordings / "Upper.ZEPHYRSNAPREC"));
}

TEST_F(RecordingSessionTest, ExportedMoviePrefersMovAndAdoptionKeepsOneContainer) {
    const RecordingSession session = makeSession();
    const std::string base = session.baseName();
    EXPECT_EQ(session.exportedMovieURL(), std::nullopt);

    writeFile(session.fileURL(base + ".mov"), "mov");
    writeFile(session.fileURL(base + ".mp4"), "mp4");
    EXPECT_EQ(session.exportedMovieURL(), session.fileURL(base + ".mov"));

    struct Case {
        const char* source;
        const char* stored;
        const char* removed;
    };
    const Case cases[] = {
        {"render.MP4", ".mp4", ".mov"},
        {"render.mov", ".mov", ".mp4"},
        {"render.webm", ".mov", ".mp4"},  // an unknown extension counts as mov
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        const fs::path rendered = root() / "tmp" / c.source;
        writeFile(rendered, c.source);
        const auto adopted = session.adoptExport(rendered, std::nullopt);
        ASSERT_TRUE(adopted.has_value()) << adopted.error().description;
        EXPECT_EQ(*adopted, session.fileURL(base + c.stored));
        EXPECT_EQ(readFile(*adopted), c.source);
        EXPECT_FALSE(fs::exists(rendered));
        EXPECT_FALSE(fs::exists(session.fileURL(base + c.removed)));
        EXPECT_EQ(readFile(session.fileURL("render.json")), R"({"layoutVersion":1})");
    }

    EXPECT_FALSE(session.adoptExport(root() / "tmp" / "missing.mov", std::nullopt).has_value());
    session.removeExports();
    EXPECT_EQ(session.exportedMovieURL(), std::nullopt);
    EXPECT_FALSE(fs::exists(session.fileURL("render.json")));
}

TEST_F(RecordingSessionTest, RenderStampSortsDocumentBeforeLayoutVersion) {
    const RecordingSession session = makeSession();
    session.writeRenderStamp(document("square", VideoExportContainer::mp4));
    EXPECT_EQ(readFile(session.fileURL("render.json")),
              R"({"document":{"exportAspect":"square","exportSettings":{"codec":"H.264","container":"MP4",)"
              R"("quality":"High","removeAudio":false,"resolution":"Original","speed":"Fast"},)"
              R"("formatVersion":1,"style":{"background":{"none":{}},"cameraCenterX":0,"cameraCenterY":0,)"
              R"("cameraIsVisible":false,"cameraRoundness":0,"cameraSize":0,"cornerRadius":0,"padding":0,)"
              R"("shadow":0},"zoomCues":[],"zoomEnabled":true},"layoutVersion":1})");
}

TEST_F(RecordingSessionTest, UpToDateExport) {
    const RecordingSession session = makeSession();
    const fs::path movie = session.exportURL(VideoExportContainer::mov);
    const auto plain = document(std::nullopt, VideoExportContainer::mov);
    EXPECT_EQ(session.upToDateExportURL(plain), std::nullopt);  // no movie

    writeFile(movie, "movie");
    EXPECT_EQ(session.upToDateExportURL(plain), std::nullopt);  // no stamp

    session.writeRenderStamp(plain);
    EXPECT_EQ(session.upToDateExportURL(plain), movie);
    EXPECT_EQ(session.upToDateExportURL(document(std::nullopt, VideoExportContainer::mp4)), movie)
        << "a different container alone keeps the export current";
    EXPECT_EQ(session.upToDateExportURL(document(std::nullopt, VideoExportContainer::mov, 1)), std::nullopt);
    EXPECT_EQ(session.upToDateExportURL(std::nullopt), std::nullopt);

    session.writeRenderStamp(std::nullopt);
    EXPECT_EQ(session.upToDateExportURL(std::nullopt), movie);

    // A stamp of another layout is stale unless the document asks for a framed aspect.
    const auto square = document("square", VideoExportContainer::mov);
    const auto original = document("original", VideoExportContainer::mov);
    const auto stampWithLayout2 = [&](const RecordingEditDocument& doc) {
        writeFile(session.fileURL("render.json"),
                  R"({"document":)" + RecordingSession::encode(doc).value() + R"(,"layoutVersion":2})");
    };
    stampWithLayout2(original);
    EXPECT_EQ(session.upToDateExportURL(original), std::nullopt);
    stampWithLayout2(square);
    EXPECT_EQ(session.upToDateExportURL(square), movie);
    EXPECT_EQ(session.upToDateExportURL(document("square", VideoExportContainer::mov, 2)), std::nullopt);

    // An old stamp holding the bare document still names the edit state for framed exports.
    writeDocument(session, "render.json", square);
    EXPECT_EQ(session.upToDateExportURL(square), movie);
    EXPECT_EQ(session.upToDateExportURL(original), std::nullopt);
}

TEST_F(RecordingSessionTest, UnsavedDraft) {
    const RecordingSession session = makeSession();
    const auto saved = document(std::nullopt, VideoExportContainer::mov, 1);
    EXPECT_FALSE(session.hasUnsavedDraft());

    writeDocument(session, "edit.draft.json", saved);
    EXPECT_TRUE(session.hasUnsavedDraft()) << "no edit.json";
    writeFile(session.fileURL("edit.json"), "{broken");
    EXPECT_TRUE(session.hasUnsavedDraft()) << "broken edit.json";
    writeDocument(session, "edit.json", saved);
    EXPECT_FALSE(session.hasUnsavedDraft()) << "equal to the saved document";
    writeDocument(session, "edit.draft.json", document(std::nullopt, VideoExportContainer::mov, 2));
    EXPECT_TRUE(session.hasUnsavedDraft()) << "a field the session doesn't read differs";
    writeFile(session.fileURL("edit.draft.json"), "[]");
    EXPECT_FALSE(session.hasUnsavedDraft()) << "broken draft";

    session.removeDraft();
    EXPECT_FALSE(fs::exists(session.fileURL("edit.draft.json")));
}

TEST_F(RecordingSessionTest, DisplayTitle) {
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    struct Case {
        const char* name;
        const char* title;
    };
    const Case cases[] = {
        {"Kestrelcapture_2025-03-05-14-07-09_3F2A9C", "Recording \u00B7 Mar 5, 2:07 PM"},
        {"Kestrelcapture__2025-03-05-09-30-00", "Recording \u00B7 Mar 5, 9:30 AM"},
        {"NoUnderscore", "NoUnderscore"},
        {"Kestrelcapture_2025-03-05-14-07_3F2A9C", "Kestrelcapture_2025-03-05-14-07_3F2A9C"},
        {"Kestrelcapture_2025-02-30-14-07-09_3F2A9C", "Kestrelcapture_2025-02-30-14-07-09_3F2A9C"},
        {"Kestrelcapture_2025-03-xx-05-14-07-09", "Recording \u00B7 Mar 5, 2:07 PM"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RecordingSession::displayTitle(c.name, english), c.title);
    }
    EXPECT_EQ(RecordingSession::displayTitle("Kestrelcapture_2025-03-05-14-07-09_3F2A9C",
                                             QLocale(QLocale::German, QLocale::Germany)),
              "Recording \u00B7 5 März, 14:07");
    // To the second, where windows of one minute's recordings must differ.
    constexpr auto second = RecordingSession::TitleTime::second;
    EXPECT_EQ(RecordingSession::displayTitle("Kestrelcapture_2025-03-05-14-07-09_3F2A9C", english, second),
              "Recording \u00B7 Mar 5, 2:07:09 PM");
    EXPECT_EQ(RecordingSession::displayTitle("Kestrelcapture_2025-03-05-14-07-09_3F2A9C",
                                             QLocale(QLocale::German, QLocale::Germany), second),
              "Recording \u00B7 5 März, 14:07:09");
    EXPECT_EQ(RecordingSession::displayTitle("NoUnderscore", english, second), "NoUnderscore");
}

TEST_F(RecordingSessionTest, DeleteRemovesTheWholeFolder) {
    const RecordingSession session = makeSession();
    writeFile(session.fileURL("notes.txt"), "x");
    session.deleteFolder();
    EXPECT_FALSE(fs::exists(session.directoryURL()));
    session.deleteFolder();  // a second time is no error
}

TEST_F(RecordingSessionTest, ProjectMetadataWrites) {
    const RecordingSession session = makeSession();
    const Date opened = Date::fromUnixSeconds(1741180530.7);  // 13:15:30.700 UTC

    session.markProjectOpened(opened);
    EXPECT_EQ(readFile(session.fileURL("project.json")), R"({"lastOpenedAt":"2025-03-05T13:15:30Z","version":1})");
    EXPECT_EQ(session.projectMetadata().lastOpenedAt, Date::fromUnixSeconds(1741180530));

    session.renameProject("  Demo  ");
    EXPECT_EQ(session.projectMetadata().displayName, "  Demo  ");
    EXPECT_EQ(session.projectMetadata().trimmedDisplayName(), "Demo");

    session.setProjectDisplayName("");
    EXPECT_EQ(readFile(session.fileURL("project.json")), R"({"lastOpenedAt":"2025-03-05T13:15:30Z","version":1})");

    // Another version reads like any other and is written back as the current one.
    writeFile(session.fileURL("project.json"), R"({"version":7,"displayName":"   ","other":1})");
    EXPECT_EQ(session.projectMetadata().trimmedDisplayName(), std::nullopt);
    session.markProjectSaved(opened);
    EXPECT_EQ(readFile(session.fileURL("project.json")),
              R"({"displayName":"   ","savedAt":"2025-03-05T13:15:30Z","version":1})");

    // A value that can't be read is left out; the rest stays.
    writeFile(session.fileURL("project.json"), R"({"displayName":"Kept","savedAt":12})");
    EXPECT_EQ(session.projectMetadata().displayName, "Kept");
    EXPECT_EQ(session.projectMetadata().savedAt, std::nullopt);
    session.markProjectSaved(opened);
    EXPECT_EQ(readFile(session.fileURL("project.json")),
              R"({"displayName":"Kept","savedAt":"2025-03-05T13:15:30Z","version":1})");
    // A file that isn't a record at all is replaced by a record of the one field written.
    writeFile(session.fileURL("project.json"), R"(["Kept"])");
    EXPECT_EQ(session.projectMetadata(), RecordingProjectMetadata{});
    session.markProjectSaved(opened);
    EXPECT_EQ(readFile(session.fileURL("project.json")), R"({"savedAt":"2025-03-05T13:15:30Z","version":1})");

    // A folder deleted meanwhile is not brought back.
    session.deleteFolder();
    session.markProjectOpened(opened);
    EXPECT_FALSE(fs::exists(session.directoryURL()));
}

// The session's small records are written on the side of the footage and nothing is shown
// when that fails, so each failure is logged with the file and the cause.
TEST_F(RecordingSessionTest, FailedRecordWritesAreLoggedWithTheFileAndTheCause) {
    std::vector<std::string> log;
    foundation::log::setSinkForTesting(
        [&log](foundation::log::Channel, std::string_view line) { log.emplace_back(line); });
    const struct RestoreLog {
        ~RestoreLog() { foundation::log::setSinkForTesting({}); }
    } restoreLog;
    const RecordingSession session = makeSession();
    struct Case {
        std::string_view name;
        std::function<void()> write;
    };
    const Case cases[] = {
        {RecordingSession::kProject, [&] { session.markProjectSaved(); }},
        {RecordingSession::kRenderStamp, [&] { session.writeRenderStamp(std::nullopt); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        // A folder in the file's place can't be replaced by a file.
        writeFile(session.fileURL(c.name) / "kept", "x");
        c.write();
        ASSERT_EQ(log.size(), 1u);
        EXPECT_TRUE(log[0].starts_with("[Kestrel Capture] Couldn't write " +
                                       session.fileURL(c.name).string() + ": "))
            << log[0];
        EXPECT_GT(log[0].size(), log[0].rfind(": ") + 2) << "the cause is missing";
        EXPECT_TRUE(fs::exists(session.fileURL(c.name) / "kept"));
    }
}

}  // namespace
}  // namespace recorder
