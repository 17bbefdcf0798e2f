#include "library/CaptureLibraryScan.h"

#include <algorithm>
#include <map>
#include <system_error>

#include "foundation/Paths.h"
#include "library/HistoryFiles.h"
#include "recorder/CaptureManifest.h"
#include "recorder/FileDates.h"
#include "recorder/RecordingProjectMetadata.h"
#include "recorder/RecordingSession.h"
#include "studio/document/RecordingClipTimeline.h"
#include "studio/document/RecordingEditDocument.h"

namespace library {

namespace fs = std::filesystem;
using foundation::Date;
using recorder::CaptureManifest;
using recorder::RecordingProjectMetadata;
using recorder::RecordingSession;

namespace {

using Rows = std::vector<const CaptureLibraryHistorySnapshot*>;

std::string folderKey(const fs::path& folder) { return foundation::standardized(folder).string(); }

bool fileExists(const fs::path& path) {
    std::error_code error;
    return fs::exists(path, error);
}

CaptureLibraryItem recordingItem(const std::string& key, const RecordingSession& session,
                                 const Rows& rows) {
    const auto manifest = session.readRecord<CaptureManifest>(RecordingSession::kManifest);
    const CaptureLibraryHistorySnapshot* first = rows.empty() ? nullptr : rows.front();

    CaptureLibraryItem item;
    item.id = "recording:" + key;
    if (manifest)
        item.createdAt = manifest->createdAt;
    else if (first)
        item.createdAt = first->createdAt;
    else
        item.createdAt =
            recorder::fileCreationDate(session.directoryURL()).value_or(recorder::kDistantPast);

    item.fileURL =
        session.exportedMovieURL().value_or(session.fileURL(RecordingSession::kScreenMovie));

    std::optional<Date> latest;
    for (const fs::path& file :
         {session.fileURL(RecordingSession::kEdit), session.fileURL(RecordingSession::kEditDraft),
          session.fileURL(RecordingSession::kProject), item.fileURL}) {
        if (const auto date = recorder::fileModificationDate(file);
            date && (!latest || *date > *latest))
            latest = date;
    }
    item.modifiedAt = latest ? *latest : first ? first->modifiedAt : item.createdAt;

    for (const auto* row : rows) item.historyIDs.insert(row->id);

    const auto metadata = session.readRecord<RecordingProjectMetadata>(RecordingSession::kProject);
    const auto projectName = metadata ? metadata->trimmedDisplayName() : std::nullopt;
    item.name = projectName ? *projectName : RecordingSession::displayTitle(session.baseName());

    if (manifest) {
        item.pixelWidth = manifest->pixelWidth;
        item.pixelHeight = manifest->pixelHeight;
        item.duration = manifest->duration;
        // Kept on purpose in place of the manifest's length: the card gives the length of what
        // opens, and the Studio opens an edited recording as its edit plays (its draft first),
        // so a 10:00 recording cut to 7:52 reads 7:52.
        auto edit = session.readRecord<studio::RecordingEditDocument>(RecordingSession::kEditDraft);
        if (!edit) edit = session.readRecord<studio::RecordingEditDocument>(RecordingSession::kEdit);
        if (edit) item.duration = studio::RecordingClipTimeline::ofDocument(*edit, manifest->duration).duration();
    } else if (first) {
        item.pixelWidth = first->width;
        item.pixelHeight = first->height;
        item.duration = first->duration;
    }
    item.hasEdits = fileExists(session.fileURL(RecordingSession::kEdit));
    item.hasDraft = session.hasUnsavedDraft();
    for (const auto* row : rows) {
        if (row->cloudURL) {
            item.cloudURL = row->cloudURL;
            break;
        }
    }
    item.isVideo = true;
    item.isMotion = false;
    item.session = session;
    item.thumbnailKey = item.fileURL.string() + ":" + secondsText(item.modifiedAt.unixSeconds());
    return item;
}

std::optional<CaptureLibraryItem> historyItem(const CaptureLibraryHistorySnapshot& row,
                                              const fs::path& historyFolder) {
    // A plain name inside the folder only: a row never leads the Library to a file elsewhere.
    if (!historyFileURL(row.fileName)) return std::nullopt;
    CaptureLibraryItem item;
    item.fileURL = historyFolder / row.fileName;
    // One stat answers both questions: does the file exist, and when did it change.
    const auto modified = recorder::fileModificationDate(item.fileURL);
    if (!modified) return std::nullopt;
    const Date fileDate = *modified;

    item.id = row.id.toString();
    item.historyIDs = {row.id};
    item.name = row.name;
    item.createdAt = row.createdAt;
    item.modifiedAt = row.modifiedAt >= fileDate ? row.modifiedAt : fileDate;
    item.pixelWidth = row.width;
    item.pixelHeight = row.height;
    item.duration = row.duration;
    item.isVideo = row.isVideo;
    item.hasEdits = row.hasEdits;
    item.cloudURL = row.cloudURL;
    item.isMotion = row.isMotion ? *row.isMotion : row.isVideo && item.pathExtension() != "gif";
    item.thumbnailKey = item.fileURL.string() + ":" + secondsText(fileDate.unixSeconds());
    return item;
}

}  // namespace

std::vector<CaptureLibraryItem> scanLibrary(
    const std::vector<CaptureLibraryHistorySnapshot>& snapshots, const fs::path& historyFolder,
    const std::optional<std::string>& activeSessionPath, std::stop_token stop) {
    std::map<std::string, Rows> rowsByKey;
    for (const auto& row : snapshots) {
        if (row.sessionPath) rowsByKey[folderKey(*row.sessionPath)].push_back(&row);
    }

    std::map<std::string, RecordingSession> folders;
    for (RecordingSession& session : RecordingSession::allSessions()) {
        folders.try_emplace(folderKey(session.directoryURL()), std::move(session));
    }
    // Folders named by history rows count too, but only real session folders of our own
    // Recordings folder: a path in the index never makes the Library act on a folder elsewhere.
    const fs::path recordingsRoot = RecordingSession::recordingsRootURL();
    for (const auto& [key, rows] : rowsByKey) {
        const fs::path folder(key);
        if (folder.extension() == "." + std::string(RecordingSession::kPathExtension) &&
            foundation::isInside(folder, recordingsRoot) &&
            fileExists(folder / RecordingSession::kScreenMovie)) {
            folders.insert_or_assign(key, RecordingSession(folder));
        }
    }

    std::vector<CaptureLibraryItem> items;
    items.reserve(folders.size() + snapshots.size());
    static const Rows kNoRows;
    for (const auto& [key, session] : folders) {
        if (stop.stop_requested()) return {};
        if (activeSessionPath && *activeSessionPath == key) continue;
        const auto rows = rowsByKey.find(key);
        items.push_back(
            recordingItem(key, session, rows == rowsByKey.end() ? kNoRows : rows->second));
    }
    for (const auto& row : snapshots) {
        if (row.sessionPath) continue;
        if (stop.stop_requested()) return {};
        if (auto item = historyItem(row, historyFolder)) items.push_back(std::move(*item));
    }
    return items;
}

}  // namespace library
