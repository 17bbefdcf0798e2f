#include "recorder/RecordingSession.h"

#include <charconv>
#include <system_error>

#include <QDateTime>

#include "foundation/FileOps.h"
#include "foundation/Log.h"
#include "foundation/Paths.h"
#include "foundation/Uuid.h"
#include "recorder/CaptureManifest.h"

namespace recorder {

namespace json = foundation::json;
using foundation::Date;
using studio::RecordingEditDocument;
using studio::VideoExportContainer;

namespace {

constexpr std::int64_t kLayoutVersion = 1;
constexpr VideoExportContainer kContainers[] = {VideoExportContainer::mov, VideoExportContainer::mp4};

// "render.json": which edit state the exported movie shows.
struct RenderStamp {
    std::int64_t layoutVersion = kLayoutVersion;
    std::optional<RecordingEditDocument> document;

    void encode(json::ObjectWriter& out) const;
    static std::expected<RenderStamp, json::DecodeError> decode(const json::ObjectReader& in);
};

constexpr std::tuple kRenderStampFields{
    json::Field{"layoutVersion", &RenderStamp::layoutVersion},
    json::Field{"document", &RenderStamp::document},
};

void RenderStamp::encode(json::ObjectWriter& out) const {
    json::encodeFields(out, *this, kRenderStampFields);
}

std::expected<RenderStamp, json::DecodeError> RenderStamp::decode(const json::ObjectReader& in) {
    return json::decodeFields<RenderStamp>(in, kRenderStampFields);
}

// Writes one of the session's small records. A failure is logged with the file and its cause,
// for whoever looks into a title or a stamp that went missing, and the user is told nothing:
// the caller goes on, since the record only stands beside the footage.
void writeRecordOrLog(const fs::path& path,
                      const std::expected<std::string, json::EncodeError>& bytes) {
    if (!bytes) {
        foundation::log::notice("Couldn't encode " + path.string() + ": " +
                                bytes.error().description);
        return;
    }
    if (auto written = foundation::writeFileAtomically(path, *bytes); !written) {
        foundation::log::notice("Couldn't write " + path.string() + ": " +
                                written.error().description);
    }
}

void removeIgnoringErrors(const fs::path& path) {
    std::error_code ignored;
    fs::remove(path, ignored);
}

std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> pieces;
    size_t start = 0;
    while (start <= text.size()) {
        const size_t end = std::min(text.find(separator, start), text.size());
        if (end > start) pieces.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return pieces;
}

}  // namespace

fs::path RecordingSession::recordingsRootURL() { return foundation::storageRoot() / "Recordings"; }

std::expected<RecordingSession, foundation::FileError> RecordingSession::makeNew(Date now) {
    const fs::path root = recordingsRootURL();
    if (const auto error = foundation::createFolders(root)) {
        return std::unexpected(foundation::fileError(error, root));
    }
    std::error_code error;
    // Six hex digits make a clash within one second unlikely; a clash never reuses a folder.
    for (int attempt = 0; attempt < 8; ++attempt) {
        const std::string name = "Kestrelcapture_" + now.formattedLocal("yyyy-MM-dd-HH-mm-ss") + "_" +
                                 foundation::Uuid::make().toString().substr(0, 6) + "." +
                                 std::string(kPathExtension);
        const fs::path folder = root / name;
        error = foundation::createFolder(folder);
        if (!error) return RecordingSession(folder);
        if (error != std::errc::file_exists) return std::unexpected(foundation::fileError(error, folder));
    }
    return std::unexpected(foundation::fileError(std::make_error_code(std::errc::file_exists), root));
}

std::vector<RecordingSession> RecordingSession::allSessions() {
    std::vector<RecordingSession> sessions;
    for (const fs::directory_entry& entry : foundation::folderEntries(recordingsRootURL())) {
        if (isRecordingFolder(entry.path())) sessions.emplace_back(entry.path());
    }
    return sessions;
}

bool RecordingSession::isRecordingFolder(const fs::path& url) {
    const fs::path folder = foundation::standardized(url);
    if (folder.extension() != "." + std::string(kPathExtension)) return false;
    std::error_code error;
    return fs::exists(folder / kScreenMovie, error);
}

std::optional<QDateTime> RecordingSession::startTimeInName(std::string_view baseName) {
    const std::vector<std::string_view> pieces = split(baseName, '_');
    if (pieces.size() < 2) return std::nullopt;
    std::vector<int> numbers;
    for (std::string_view piece : split(pieces[1], '-')) {
        int value = 0;
        const auto [end, error] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
        if (error == std::errc() && end == piece.data() + piece.size()) numbers.push_back(value);
    }
    if (numbers.size() != 6) return std::nullopt;
    const QDate date(numbers[0], numbers[1], numbers[2]);
    const QTime time(numbers[3], numbers[4], numbers[5]);
    if (!date.isValid() || !time.isValid()) return std::nullopt;
    return QDateTime(date, time);
}

std::string RecordingSession::displayTitle(std::string_view baseName, const QLocale& locale, TitleTime precision) {
    const std::optional<QDateTime> start = startTimeInName(baseName);
    if (!start) return std::string(baseName);

    // Abbreviated month, day, hour and minute (and second when asked); with AM/PM where the
    // locale writes the time so.
    const bool twelveHour = locale.timeFormat(QLocale::ShortFormat).contains(QLatin1String("a"), Qt::CaseInsensitive);
    const QString clock = precision == TitleTime::second ? QStringLiteral(":mm:ss") : QStringLiteral(":mm");
    const QString pattern = twelveHour ? QStringLiteral("MMM d, h") + clock + QStringLiteral(" AP")
                                       : QStringLiteral("d MMM, HH") + clock;
    const QString formatted = locale.toString(*start, pattern);
    return "Recording \u00B7 " + formatted.toStdString();
}

std::string RecordingSession::baseName() const {
    return foundation::standardized(m_directoryURL).stem().string();
}

bool RecordingSession::hasCameraRecording() const {
    std::error_code error;
    return fs::exists(fileURL(kCameraMovie), error);
}

bool RecordingSession::hasUnsavedDraft() const {
    const auto draft = readRecord<RecordingEditDocument>(kEditDraft);
    if (!draft) return false;
    const auto saved = readRecord<RecordingEditDocument>(kEdit);
    return !saved || *saved != *draft;
}

std::optional<fs::path> RecordingSession::exportedMovieURL() const {
    for (VideoExportContainer container : kContainers) {
        const fs::path url = exportURL(container);
        std::error_code error;
        if (fs::exists(url, error)) return url;
    }
    return std::nullopt;
}

fs::path RecordingSession::exportURL(VideoExportContainer container) const {
    return m_directoryURL / (baseName() + "." + std::string(studio::fileExtension(container)));
}

std::optional<fs::path> RecordingSession::upToDateExportURL(
    const std::optional<RecordingEditDocument>& document) const {
    const std::optional<fs::path> movie = exportedMovieURL();
    if (!movie) return std::nullopt;

    const auto bytes = foundation::readFile(fileURL(kRenderStamp));
    std::optional<RenderStamp> stamp;
    std::optional<RecordingEditDocument> stamped;
    if (bytes) {
        if (auto decoded = decode<RenderStamp>(*bytes)) {
            stamp = *decoded;
            stamped = decoded->document;
        } else if (auto bare = decode<RecordingEditDocument>(*bytes)) {
            // Stamps from before the layout version held the bare document.
            stamped = *bare;
        }
    }

    // A framed export (any aspect other than the original) doesn't depend on the layout.
    const auto aspect = document ? document->exportAspectPreset() : std::nullopt;
    const bool framed = aspect && *aspect != studio::ExportAspectPreset::original;
    if (!framed && (!stamp || stamp->layoutVersion != kLayoutVersion)) return std::nullopt;

    if (stamped == document) return movie;
    if (stamped && document) {
        // Only the container changed: the export still shows these edits.
        RecordingEditDocument adjusted = *document;
        if (adjusted.exportSettings) {
            adjusted.exportSettings->container =
                stamped->exportSettings ? stamped->exportSettings->container : std::nullopt;
        }
        if (adjusted == *stamped) return movie;
    }
    return std::nullopt;
}

std::expected<fs::path, foundation::FileError> RecordingSession::adoptExport(
    const fs::path& movie, const std::optional<RecordingEditDocument>& document) const {
    std::string extension = movie.extension().string();
    if (!extension.empty()) extension.erase(0, 1);
    const VideoExportContainer container =
        studio::containerForExtension(extension).value_or(VideoExportContainer::mov);
    const fs::path destination = exportURL(container);
    if (auto moved = foundation::moveFile(movie, destination); !moved) {
        return std::unexpected(moved.error());
    }
    for (VideoExportContainer other : kContainers) {
        if (other != container) removeIgnoringErrors(exportURL(other));
    }
    writeRenderStamp(document);
    return destination;
}

void RecordingSession::writeRenderStamp(const std::optional<RecordingEditDocument>& document) const {
    writeRecordOrLog(fileURL(kRenderStamp), encode(RenderStamp{kLayoutVersion, document}));
}

void RecordingSession::removeExports() const {
    for (VideoExportContainer container : kContainers) removeIgnoringErrors(exportURL(container));
    removeIgnoringErrors(fileURL(kRenderStamp));
}

void RecordingSession::removeDraft() const { removeIgnoringErrors(fileURL(kEditDraft)); }

void RecordingSession::deleteFolder() const {
    std::error_code ignored;
    fs::remove_all(m_directoryURL, ignored);
}

void RecordingSession::setManifestDuration(double seconds) const {
    auto manifest = readRecord<CaptureManifest>(kManifest);
    if (!manifest || manifest->duration == seconds) return;
    manifest->duration = seconds;
    writeRecordOrLog(fileURL(kManifest), encode(*manifest));
}

RecordingProjectMetadata RecordingSession::projectMetadata() const {
    return readRecord<RecordingProjectMetadata>(kProject).value_or(RecordingProjectMetadata{});
}

template <typename Change>
void RecordingSession::updateProjectMetadata(Change change) const {
    // A damaged file starts over from an empty record.
    RecordingProjectMetadata metadata = projectMetadata();
    metadata.version = 1;
    change(metadata);
    writeRecordOrLog(fileURL(kProject), encode(metadata));
}

void RecordingSession::markProjectOpened(Date now) const {
    updateProjectMetadata([now](RecordingProjectMetadata& metadata) { metadata.lastOpenedAt = now; });
}

void RecordingSession::markProjectSaved(Date now) const {
    updateProjectMetadata([now](RecordingProjectMetadata& metadata) { metadata.savedAt = now; });
}

void RecordingSession::renameProject(const std::string& name) const {
    updateProjectMetadata([&name](RecordingProjectMetadata& metadata) { metadata.displayName = name; });
}

void RecordingSession::setProjectDisplayName(const std::string& name) const {
    updateProjectMetadata([&name](RecordingProjectMetadata& metadata) {
        metadata.displayName = name.empty() ? std::nullopt : std::optional<std::string>(name);
    });
}

}  // namespace recorder
