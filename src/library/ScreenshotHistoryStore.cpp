#include "library/ScreenshotHistoryStore.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <string_view>
#include <system_error>
#include <unordered_set>

#include <QCryptographicHash>
#include <QString>

#include "foundation/AtomicFile.h"
#include "foundation/FileOps.h"
#include "foundation/Log.h"
#include "foundation/Paths.h"
#include "library/HistoryFiles.h"
#include "library/HistoryIndexDamage.h"
#include "recorder/CaptureManifest.h"
#include "recorder/RecordingSession.h"

namespace library {

namespace json = foundation::json;
using foundation::Date;
using foundation::Uuid;
using recorder::RecordingSession;

namespace {

// Decodes one row of the index; a row that fails is left out rather than failing the index.
// What a row that reads leaves out is added to `dropped`.
std::optional<ScreenshotHistoryItem> decodeRow(const json::Value& row, std::vector<json::DroppedValue>& dropped) {
    const std::size_t before = dropped.size();
    const json::Path top(dropped);
    auto item = json::Coder<ScreenshotHistoryItem>::decode(row, json::Coding::History, top);
    if (!item) {
        dropped.resize(before);
        return std::nullopt;
    }
    return std::move(*item);
}

constexpr fs::perms kPrivateFile = fs::perms::owner_read | fs::perms::owner_write;

std::string errnoDescription(const std::error_code& error, const fs::path& path) {
    return foundation::fileError(error, path).description;
}

bool historyFileExists(const fs::path& path) {
    std::error_code error;
    return fs::exists(path, error);
}

std::optional<std::string> trimmedLine(const std::string& text) {
    const QString result = QString::fromStdString(text).trimmed();
    if (result.isEmpty()) return std::nullopt;
    return result.toStdString();
}

}  // namespace

ScreenshotHistoryStore::ScreenshotHistoryStore(const platform::MovieReader& movies, QObject* parent)
    : QObject(parent), m_movies(movies) {
    load();
}

fs::path ScreenshotHistoryStore::storageRootURL() { return foundation::storageRoot(); }

fs::path ScreenshotHistoryStore::indexURL() { return storageRootURL() / "history.json"; }

void ScreenshotHistoryStore::setItems(std::vector<ScreenshotHistoryItem> items) {
    if (items == m_items) return;
    m_items = std::move(items);
    emit itemsChanged();
}

void ScreenshotHistoryStore::load() {
    m_indexNotKept = false;
    m_loadProblem.reset();
    const auto bytes = foundation::readFile(indexURL());
    if (!bytes) {
        if (bytes.error().code != ENOENT) {
            // There, but not readable now: it can't be copied, so it must not be replaced.
            foundation::log::notice("The Library index couldn't be read; it is left as it is: " +
                                    bytes.error().description);
            m_indexNotKept = true;
            m_loadProblem = HistoryLoadProblem{.readError = bytes.error().description};
        }
        setItems({});
        return;
    }
    std::vector<ScreenshotHistoryItem> visible;
    m_hiddenItems.clear();
    // What the index held that couldn't be taken, as far as its text tells.
    std::vector<LostHistoryEntry> lost;
    auto tree = json::parse(*bytes);
    bool damaged = false;
    bool cutShort = false;
    if (!tree && bytes->find('[') != std::string::npos) {
        // Row by row: damage inside one row costs that row only.
        const HistoryIndexEntries entries = historyIndexEntryTexts(*bytes);
        json::Value rows = json::Value::array();
        for (const std::string_view text : entries.texts) {
            if (auto row = json::parse(text)) {
                rows.push_back(std::move(*row));
            } else {
                lost.push_back(lostHistoryEntry(text));
            }
        }
        tree = std::move(rows);
        damaged = true;
        cutShort = entries.isCutShort;
        foundation::log::notice("The Library index is damaged; " + std::to_string(tree->size()) +
                                " entries could be read from it");
    }
    if (tree && tree->is_array()) {
        visible.reserve(tree->size());
        size_t readable = 0;
        std::set<Uuid> seen;
        size_t repeated = 0;
        // Values of rows that read otherwise, left out: the index as it was is kept aside, as the
        // next write no longer holds them.
        std::vector<json::DroppedValue> dropped;
        const fs::path historyFolder = historyFolderURL();
        for (const json::Value& row : *tree) {
            auto item = decodeRow(row, dropped);
            if (!item) {
                lost.push_back(lostHistoryEntry(row.dump()));
                continue;
            }
            // Every row names a plain file inside "History", never a path elsewhere or a link
            // leading out of it: a recording row falls back to that file when its session folder
            // doesn't resolve (the folder itself is only used inside "Recordings").
            const bool plain = isPlainFileName(item->fileName);
            std::error_code error;
            const fs::file_status status =
                plain ? fs::symlink_status(historyFolder / item->fileName, error) : fs::file_status();
            if (!plain || fs::is_symlink(status)) {
                foundation::log::notice("Library entry skipped: its file name “" + item->fileName +
                                        "” is not a file in the History folder");
                lost.push_back(lostHistoryEntry(row.dump()));
                continue;
            }
            ++readable;
            // Every row must have an id of its own (the Library tells captures apart by it):
            // the first row with an id wins and later ones are dropped.
            if (!seen.insert(item->id).second) {
                ++repeated;
                continue;
            }
            const bool present =
                item->recordingSessionPath ? historyFileExists(item->fileURL()) : fs::exists(status);
            if (present) visible.push_back(std::move(*item));
            else m_hiddenItems.push_back(std::move(*item));
        }
        if (damaged || readable < tree->size()) {
            m_loadProblem = HistoryLoadProblem{
                .lost = std::move(lost), .isCutShort = cutShort, .keptCopy = preserveUnreadableHistory(*bytes)};
        } else if (!dropped.empty() && !preserveUnreadableHistory(*bytes)) {
            m_indexNotKept = true;
        }
        if (repeated > 0) {
            foundation::log::notice("Library entries dropped because an earlier entry has their id: " +
                                    std::to_string(repeated));
        }
    } else if (!bytes->empty()) {
        m_loadProblem = HistoryLoadProblem{.keptCopy = preserveUnreadableHistory(*bytes)};
    }
    if (m_loadProblem) m_indexNotKept = !m_loadProblem->keptCopy;
    std::stable_sort(visible.begin(), visible.end(),
                     [](const auto& a, const auto& b) { return a.createdAt > b.createdAt; });
    setItems(std::move(visible));
}

std::optional<fs::path> ScreenshotHistoryStore::preserveUnreadableHistory(const std::string& bytes) const {
    const QByteArray digest =
        QCryptographicHash::hash(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())),
                                 QCryptographicHash::Sha256);
    const std::string hex = digest.left(8).toHex().toStdString();
    const fs::path copy = storageRootURL() / ("history-unreadable-" + hex + ".json");
    std::error_code error;
    if (fs::is_regular_file(copy, error)) return copy;  // the same content, kept before
    if (auto written = foundation::writeFileAtomically(copy, bytes, kPrivateFile); !written) {
        foundation::log::notice("Some Library entries couldn't be read, and the original couldn't be copied aside ("
                                + written.error().description + "); it is left as it is");
        return std::nullopt;
    }
    foundation::log::notice("Some Library entries couldn't be read; the original is kept at " + copy.string());
    return copy;
}

bool ScreenshotHistoryStore::keepOldIndexBeforeReplacing() {
    if (!m_indexNotKept) return true;
    const auto bytes = foundation::readFile(indexURL());
    if (bytes ? preserveUnreadableHistory(*bytes).has_value() : bytes.error().code == ENOENT) m_indexNotKept = false;
    return !m_indexNotKept;
}

namespace {

std::unexpected<HistoryError> indexSaveFailure(const std::string& description, int code) {
    foundation::log::diagnostic("Failed to save screenshot history: " + description);
    return std::unexpected(HistoryError{HistoryError::Kind::SaveFailed, description, code});
}

std::expected<void, HistoryError> writeIndex(const fs::path& file, const std::string& bytes) {
    if (auto written = foundation::writeFileAtomically(file, bytes, kPrivateFile); !written) {
        return indexSaveFailure(written.error().description, written.error().code);
    }
    return {};
}

}  // namespace

std::expected<std::string, HistoryError> ScreenshotHistoryStore::indexBytes() {
    if (!keepOldIndexBeforeReplacing()) {
        return indexSaveFailure("the index that couldn't be read isn't copied aside yet, so it is not replaced", 0);
    }
    if (const auto error = foundation::createPrivateFolders(storageRootURL())) {
        return indexSaveFailure(errnoDescription(error, storageRootURL()), error.value());
    }

    json::Value rows = json::Value::array();
    for (const auto* list : {&m_items, &m_hiddenItems}) {
        for (const ScreenshotHistoryItem& item : *list) {
            rows.push_back(json::Coder<ScreenshotHistoryItem>::encode(item, json::Coding::History));
        }
    }
    auto bytes = json::serialize(rows, json::Coding::History);
    if (!bytes) return indexSaveFailure(bytes.error().description, 0);
    return std::move(*bytes);
}

std::expected<void, HistoryError> ScreenshotHistoryStore::save() {
    const auto bytes = indexBytes();
    if (!bytes) return std::unexpected(bytes.error());
    // Through the queue, after every write handed to it before: the newest list lands last.
    std::expected<void, HistoryError> written;
    m_indexWrites.sync([&, file = indexURL()] { written = writeIndex(file, *bytes); });
    return written;
}

void ScreenshotHistoryStore::saveInBackground() {
    auto bytes = indexBytes();
    if (!bytes) return;
    m_indexWrites.async([file = indexURL(), bytes = std::move(*bytes)] { (void)writeIndex(file, bytes); });
}

void ScreenshotHistoryStore::waitForIndexWrites() { m_indexWrites.drain(); }

namespace {

// Copies `source` into "History" under a name of its own; the copy is there whole or not at
// all. Any thread.
std::expected<fs::path, HistoryError> copyIntoHistory(const fs::path& source, const char* failurePrefix,
                                                      const foundation::CancellationToken& cancel) {
    const auto fail = [failurePrefix](const std::string& description, int code) {
        foundation::log::diagnostic(failurePrefix + description);
        return std::unexpected(HistoryError{HistoryError::Kind::ImportFailed, description, code});
    };
    if (const auto error = foundation::createPrivateFolders(historyFolderURL())) {
        return fail(errnoDescription(error, historyFolderURL()), error.value());
    }
    // A copy never replaces a file: a capture entered meanwhile under the same name (the same
    // second) keeps it, and this copy takes the next free name.
    constexpr int kAttempts = 3;
    for (int attempt = 1;; ++attempt) {
        const fs::path destination = uniqueHistoryFileURL(source);
        auto copied = foundation::copyFile(source, destination, kPrivateFile, cancel);
        if (copied) return destination;
        if (copied.error().code != EEXIST || attempt == kAttempts) {
            return fail(copied.error().description, copied.error().code);
        }
    }
}

}  // namespace

void ScreenshotHistoryStore::insertFront(ScreenshotHistoryItem item) {
    std::vector<ScreenshotHistoryItem> items = m_items;
    items.insert(items.begin(), std::move(item));
    setItems(std::move(items));
}

std::expected<fs::path, HistoryError> ScreenshotHistoryStore::addScreenshot(const fs::path& source) {
    return enterImportedFile(copyScreenshotIn(source));
}

std::expected<fs::path, HistoryError> ScreenshotHistoryStore::addVideo(const fs::path& source, bool isMotion) {
    return enterImportedFile(copyVideoIn(source, isMotion));
}

std::expected<ScreenshotHistoryStore::ImportedFile, HistoryError> ScreenshotHistoryStore::copyScreenshotIn(
    const fs::path& source, const foundation::CancellationToken& cancel) {
    // What can't be shown as a picture never enters, and a missing file is named as such.
    const auto size = importablePictureSize(source);
    if (!size) {
        foundation::log::diagnostic("Failed to import screenshot into history: " + size.error());
        return std::unexpected(HistoryError{HistoryError::Kind::ImportFailed, size.error()});
    }
    auto destination = copyIntoHistory(source, "Failed to import screenshot into history: ", cancel);
    if (!destination) return std::unexpected(destination.error());

    ImportedFile imported{.copy = *destination};
    ScreenshotHistoryItem& item = imported.item;
    item.id = Uuid::make();
    item.createdAt = Date::now();
    item.updatedAt = Date::now();
    item.fileName = destination->filename().string();
    item.pixelWidth = static_cast<std::int64_t>(size->width);
    item.pixelHeight = static_cast<std::int64_t>(size->height);
    item.kind = PreviewMediaKind::image;
    return imported;
}

std::expected<ScreenshotHistoryStore::ImportedFile, HistoryError> ScreenshotHistoryStore::copyVideoIn(
    const fs::path& source, bool isMotion, const foundation::CancellationToken& cancel) const {
    auto destination = copyIntoHistory(source, "Failed to import video into history: ", cancel);
    if (!destination) return std::unexpected(destination.error());
    const VideoInfo info = videoInfo(m_movies, *destination);

    ImportedFile imported{.copy = *destination};
    ScreenshotHistoryItem& item = imported.item;
    item.id = Uuid::make();
    item.createdAt = Date::now();
    item.updatedAt = Date::now();
    item.fileName = destination->filename().string();
    item.pixelWidth = info.pixelWidth;
    item.pixelHeight = info.pixelHeight;
    item.kind = PreviewMediaKind::video;
    item.duration = info.duration;
    item.isMotion = isMotion;
    return imported;
}

std::expected<ScreenshotHistoryStore::ImportedFile, HistoryError> ScreenshotHistoryStore::namedAfterSource(
    std::expected<ImportedFile, HistoryError> imported, const fs::path& source) {
    if (imported && !source.stem().empty()) imported->item.displayName = source.stem().string();
    return imported;
}

std::expected<fs::path, HistoryError> ScreenshotHistoryStore::enterImportedFile(
    std::expected<ImportedFile, HistoryError> imported) {
    if (!imported) {
        m_lastAddFailure = imported.error();
        return std::unexpected(imported.error());
    }
    const Uuid id = imported->item.id;
    insertFront(std::move(imported->item));
    // A row that isn't on disk would be gone after a restart: without the index, no row and
    // no copy.
    if (auto saved = save(); !saved) {
        std::vector<ScreenshotHistoryItem> items = m_items;
        std::erase_if(items, [&](const ScreenshotHistoryItem& row) { return row.id == id; });
        setItems(std::move(items));
        std::error_code ignored;
        fs::remove(imported->copy, ignored);
        m_lastAddFailure = saved.error();
        return std::unexpected(saved.error());
    }
    m_lastAddFailure.reset();
    return imported->copy;
}

std::expected<fs::path, HistoryError> ScreenshotHistoryStore::addRecording(const fs::path& sessionURL) {
    const fs::path folder = foundation::standardized(sessionURL);
    const std::string path = folder.string();
    for (const ScreenshotHistoryItem& item : m_items) {
        if (item.recordingSessionPath == path) return item.fileURL();
    }
    // A row hidden at load because its folder was missing then is the same recording: it comes
    // back in its place rather than a second row being made beside it.
    const auto hidden = std::ranges::find(m_hiddenItems, std::optional(path), &ScreenshotHistoryItem::recordingSessionPath);
    if (hidden != m_hiddenItems.end() && historyFileExists(hidden->fileURL())) {
        ScreenshotHistoryItem item = std::move(*hidden);
        m_hiddenItems.erase(hidden);
        const fs::path movie = item.fileURL();
        std::vector<ScreenshotHistoryItem> items = m_items;
        const auto place = std::ranges::find_if(
            items, [&](const ScreenshotHistoryItem& row) { return row.createdAt < item.createdAt; });
        items.insert(place, std::move(item));
        setItems(std::move(items));
        if (auto saved = save(); !saved) return std::unexpected(saved.error());
        return movie;
    }
    // Only session folders of our own Recordings folder are entered.
    if (!RecordingSession::isRecordingFolder(folder) ||
        !foundation::isInside(folder, RecordingSession::recordingsRootURL())) {
        return sessionURL / RecordingSession::kScreenMovie;
    }
    const RecordingSession session(folder);
    const auto manifest = session.readRecord<recorder::CaptureManifest>(RecordingSession::kManifest);

    ScreenshotHistoryItem item;
    if (manifest && manifest->pixelWidth >= 1 && manifest->pixelHeight >= 1 && manifest->duration > 0) {
        item.pixelWidth = manifest->pixelWidth;
        item.pixelHeight = manifest->pixelHeight;
        item.duration = manifest->duration;
    } else {
        const VideoInfo info = videoInfo(m_movies, session.fileURL(RecordingSession::kScreenMovie));
        item.pixelWidth = info.pixelWidth;
        item.pixelHeight = info.pixelHeight;
        item.duration = info.duration;
    }
    item.id = Uuid::make();
    item.createdAt = manifest ? manifest->createdAt : Date::now();
    item.updatedAt = Date::now();
    item.fileName = session.baseName() + ".mov";
    item.kind = PreviewMediaKind::video;
    item.recordingSessionPath = path;
    insertFront(std::move(item));

    const fs::path movie =
        session.exportedMovieURL().value_or(session.fileURL(RecordingSession::kScreenMovie));
    if (auto saved = save(); !saved) return std::unexpected(saved.error());
    return movie;
}

std::optional<size_t> ScreenshotHistoryStore::indexOf(const Uuid& id) const {
    const auto it = std::ranges::find(m_items, id, &ScreenshotHistoryItem::id);
    if (it == m_items.end()) return std::nullopt;
    return static_cast<size_t>(it - m_items.begin());
}

std::optional<size_t> ScreenshotHistoryStore::indexOf(const fs::path& fileURL) const {
    const fs::path wanted = foundation::standardized(fileURL);
    const auto it = std::ranges::find_if(m_items, [&](const ScreenshotHistoryItem& item) {
        return foundation::standardized(item.fileURL()) == wanted;
    });
    if (it == m_items.end()) return std::nullopt;
    return static_cast<size_t>(it - m_items.begin());
}

std::expected<void, HistoryError> ScreenshotHistoryStore::updateItem(
    std::optional<size_t> index, const std::function<void(ScreenshotHistoryItem&)>& change) {
    if (!index) return {};
    std::vector<ScreenshotHistoryItem> items = m_items;
    change(items[*index]);
    items[*index].updatedAt = Date::now();
    setItems(std::move(items));
    return save();
}

std::expected<void, HistoryError> ScreenshotHistoryStore::rename(const Uuid& id, const std::string& name) {
    return updateItem(indexOf(id), [&](ScreenshotHistoryItem& item) { item.displayName = trimmedLine(name); });
}

std::expected<void, HistoryError> ScreenshotHistoryStore::setCloudURL(const std::string& link, const fs::path& fileURL) {
    return updateItem(indexOf(fileURL), [&](ScreenshotHistoryItem& item) { item.cloudURL = link; });
}

std::expected<void, HistoryError> ScreenshotHistoryStore::setCloudURL(const std::string& link, const Uuid& id) {
    return updateItem(indexOf(id), [&](ScreenshotHistoryItem& item) { item.cloudURL = link; });
}

std::expected<void, HistoryError> ScreenshotHistoryStore::remove(const std::set<Uuid>& ids) {
    if (ids.empty()) return {};
    const auto named = [&](const ScreenshotHistoryItem& item) { return ids.contains(item.id); };
    std::vector<ScreenshotHistoryItem> items = m_items;
    std::erase_if(items, named);
    std::erase_if(m_hiddenItems, named);
    setItems(std::move(items));
    return save();
}

std::expected<void, HistoryError> ScreenshotHistoryStore::removeItems(const fs::path& recordingSessionURL) {
    const std::string path = foundation::standardized(recordingSessionURL).string();
    const auto ofSession = [&](const ScreenshotHistoryItem& item) { return item.recordingSessionPath == path; };
    if (std::ranges::none_of(m_items, ofSession) && std::ranges::none_of(m_hiddenItems, ofSession)) return {};
    std::vector<ScreenshotHistoryItem> items = m_items;
    std::erase_if(items, ofSession);
    std::erase_if(m_hiddenItems, ofSession);
    setItems(std::move(items));
    return save();
}

std::expected<std::size_t, HistoryError> ScreenshotHistoryStore::indexUnlistedFiles() {
    std::unordered_set<std::string> named;
    named.reserve(m_items.size() + m_hiddenItems.size());
    for (const auto* list : {&m_items, &m_hiddenItems}) {
        for (const ScreenshotHistoryItem& item : *list) {
            if (!item.recordingSessionPath) named.insert(item.fileName);
        }
    }
    std::vector<ScreenshotHistoryItem> found;
    for (const auto& entry : foundation::folderEntries(historyFolderURL())) {
        const fs::path& file = entry.path();
        std::error_code ignored;
        // d_type answers this without a stat; a link is never entered.
        if (!entry.is_regular_file(ignored) || entry.is_symlink(ignored)) continue;
        if (!isPictureFile(file) || isHistorySideFile(file)) continue;
        const std::string name = file.filename().string();
        if (named.contains(name)) continue;
        const auto modified = fs::last_write_time(file, ignored);
        const auto size = imagePixelSize(file);
        if (ignored || !size) continue;  // not (yet) a picture: a part or another kind of file

        const auto seconds = std::chrono::duration<double>(
            std::chrono::file_clock::to_sys(modified).time_since_epoch());
        ScreenshotHistoryItem item;
        item.id = Uuid::make();
        // An edit rewrites the file, so its time is the edit's; the name keeps the capture's.
        item.updatedAt = Date::fromUnixSeconds(seconds.count());
        item.createdAt = captureDateOfFileName(name).value_or(item.updatedAt);
        item.fileName = name;
        item.pixelWidth = static_cast<std::int64_t>(size->width);
        item.pixelHeight = static_cast<std::int64_t>(size->height);
        item.kind = PreviewMediaKind::image;
        found.push_back(std::move(item));
    }
    if (found.empty()) return 0;
    foundation::log::notice("Captures found in the History folder without an entry are entered again: " +
                            std::to_string(found.size()));
    std::vector<ScreenshotHistoryItem> items = m_items;
    items.insert(items.end(), std::make_move_iterator(found.begin()), std::make_move_iterator(found.end()));
    std::stable_sort(items.begin(), items.end(),
                     [](const auto& a, const auto& b) { return a.createdAt > b.createdAt; });
    const std::size_t count = found.size();
    setItems(std::move(items));
    if (auto saved = save(); !saved) return std::unexpected(saved.error());
    return count;
}

std::optional<std::string> ScreenshotHistoryStore::displayName(const fs::path& fileURL) const {
    const auto index = indexOf(fileURL);
    return index ? m_items[*index].displayName : std::nullopt;
}

std::vector<ScreenshotHistoryItem> ScreenshotHistoryStore::recentItems() const {
    const size_t count = std::min<size_t>(m_items.size(), 5);
    return {m_items.begin(), m_items.begin() + static_cast<std::ptrdiff_t>(count)};
}

fs::path ScreenshotHistoryStore::studioURL(const fs::path& fileURL) const {
    const auto index = indexOf(fileURL);
    return index ? m_items[*index].studioURL() : fileURL;
}

}  // namespace library
