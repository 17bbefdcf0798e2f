#include "cloud/CloudUploader.h"

#include <fstream>

#include "cloud/CloudCredentialStore.h"
#include "cloud/CloudSidecarUpload.h"
#include "library/ScreenshotHistoryStore.h"
#include "platform/Defaults.h"
#include "platform/DockExportProgressCoordinator.h"
#include "platform/Http.h"
#include "platform/MovieReader.h"
#include "recorder/RecordingSession.h"
#include "settings/Settings.h"

namespace cloud {

namespace fs = std::filesystem;
using recorder::RecordingSession;

struct CloudUploader::Upload {
    foundation::Uuid item;
    std::optional<foundation::Uuid> dockTask;
    foundation::CancellationToken cancel;
    std::optional<std::string> title;
    bool socialEnabled = true;
    CloudCredentials credentials;
    Completion done;
    bool finished = false;
};

struct CloudUploader::Prepared {
    UploadFacts facts;
};

namespace {

// The file as it can be sent: a regular file that opens for reading.
std::expected<void, std::string> checkReadable(const fs::path& file) {
    std::error_code error;
    const bool regular = fs::is_regular_file(file, error);
    std::ifstream in(file, std::ios::binary);
    if (!regular || !in) return std::unexpected("The file “" + file.filename().string() + "” couldn’t be opened.");
    return {};
}

fs::path standardizedPath(const fs::path& path) { return path.lexically_normal(); }

}  // namespace

CloudUploader::CloudUploader(Services services, QObject* parent)
    : CloudUploadLink(parent), m_services(std::move(services)) {}

CloudUploader::~CloudUploader() {
    m_lifetime.end();
    for (const auto& [id, upload] : m_activeTasks) upload->cancel.cancel();
    m_stopping.cancel();
}

bool CloudUploader::isConfigured() const { return m_services.credentials.isConfigured(); }

std::optional<double> CloudUploader::uploadProgress(const foundation::Uuid& id) const {
    const auto found = m_uploadProgress.find(id);
    if (found == m_uploadProgress.end()) return std::nullopt;
    return found->second;
}

std::optional<std::string> CloudUploader::uploadedURL(const foundation::Uuid& id) const {
    const auto found = m_uploadedURLs.find(id);
    if (found == m_uploadedURLs.end()) return std::nullopt;
    return found->second;
}

bool CloudUploader::defaultSocialEnabled() const {
    return settings::read(m_services.defaults, settings::cloudUploadDefaultSocialEnabled);
}

void CloudUploader::upload(const foundation::Uuid& id, const fs::path& file, const std::optional<std::string>& title,
                           bool socialEnabled, Completion done) {
    if (!isConfigured()) {
        if (done) done(std::nullopt, {.description = CloudUploadError{CloudUploadError::Kind::notConfigured}.description()});
        return;
    }
    auto upload = std::make_shared<Upload>();
    upload->item = id;
    upload->title = title;
    upload->socialEnabled = socialEnabled;
    upload->done = std::move(done);
    if (m_services.dock) upload->dockTask = m_services.dock->begin();
    // Held from the start, so a cancel ends the upload at any step.
    m_activeTasks[id] = upload;

    const fs::path folder = file.parent_path();
    if (m_services.prepareRender && RecordingSession::isRecordingFolder(folder)) {
        m_uploadingItems.insert(id);
        m_uploadProgress[id] = 0;
        emit uploadsChanged();
        startRender(upload, folder);
        return;
    }
    prepare(upload, file);
}

void CloudUploader::startRender(const std::shared_ptr<Upload>& upload, const fs::path& folder) {
    auto render = m_services.prepareRender(folder);
    foundation::runOffMain(foundation::BackgroundTask{nextLane(), m_services.poster, m_lifetime.handle(), upload->cancel},
                           [render = std::move(render)](const foundation::CancellationToken& cancel) {
                               return render(cancel);
                           },
                           [this, upload](RenderResult movie) {
                               if (!movie) return finish(upload, std::nullopt, movie.error());
                               prepare(upload, *movie);
                           });
}

void CloudUploader::prepare(const std::shared_ptr<Upload>& upload, const fs::path& file) {
    // Read now, after any render: the same pair serves the request and the side files.
    upload->credentials = m_services.credentials.credentials();
    UploadFacts facts{.file = file,
                      .fileName = file.filename().string(),
                      .mimeType = mimeType(file),
                      .title = upload->title,
                      .socialEnabled = upload->socialEnabled,
                      .workerURL = upload->credentials.workerURL,
                      .uploadToken = upload->credentials.uploadToken};
    facts.mediaKind = mediaKind(facts.mimeType);
    foundation::runOffMain(
        foundation::BackgroundTask{nextLane(), m_services.poster, m_lifetime.handle(), upload->cancel},
        [facts = std::move(facts), &images = m_services.images, &movies = m_services.movies]() mutable -> std::expected<Prepared, std::string> {
            if (auto readable = checkReadable(facts.file); !readable) return std::unexpected(readable.error());
            if (facts.mediaKind == MediaKind::video) {
                const VideoMetadata metadata = videoMetadata(movies, facts.file);
                facts.pixelSize = metadata.pixelSize;
                facts.duration = metadata.duration;
            } else {
                facts.pixelSize = imagePixelSize(images, facts.file);
            }
            return Prepared{std::move(facts)};
        },
        [this, upload](std::expected<Prepared, std::string> prepared) {
            if (!prepared) return finish(upload, std::nullopt, prepared.error());
            send(upload, std::move(*prepared));
        });
}

void CloudUploader::send(const std::shared_ptr<Upload>& upload, Prepared prepared) {
    if (isCurrent(upload)) {
        m_uploadingItems.insert(upload->item);
        m_uploadProgress[upload->item] = 0;
        emit uploadsChanged();
    }
    const fs::path file = prepared.facts.file;
    const bool isVideo = prepared.facts.mediaKind == MediaKind::video;
    const auto receiver = m_lifetime.handle();
    auto progress = [this, upload, receiver, &poster = m_services.poster](double fraction) {
        foundation::deliverOnMain(poster, receiver, upload->cancel,
                                  [this, upload](double value) { setProgress(upload, value); }, fraction);
    };
    foundation::runOffMain(
        foundation::BackgroundTask{nextLane(), m_services.poster, receiver, upload->cancel},
        [facts = std::move(prepared.facts), progress = std::move(progress), &http = m_services.http,
         cancel = upload->cancel] { return performUpload(http, facts, progress, cancel); },
        [this, upload, file, isVideo](std::expected<CloudUploadResult, CloudUploadError> result) {
            if (!result) {
                if (result.error().transportKind == platform::HttpError::Kind::cancelled) {
                    return finish(upload, std::nullopt, std::nullopt);
                }
                return finish(upload, std::nullopt, result.error().description());
            }
            const CloudCredentials credentials = upload->credentials;
            const std::optional<std::string> title = upload->title;
            const std::string uploadID = result->id;
            finish(upload, std::move(*result), std::nullopt);
            if (isVideo) startSidecarUpload(uploadID, file, title, credentials);
        });
}

void CloudUploader::setProgress(const std::shared_ptr<Upload>& upload, double fraction) {
    if (upload->finished) return;
    if (m_services.dock && upload->dockTask) m_services.dock->setProgress(fraction, *upload->dockTask);
    // A late value for an item no longer marked as uploading brings nothing back.
    if (!isCurrent(upload) || !m_uploadingItems.contains(upload->item)) return;
    m_uploadProgress[upload->item] = fraction;
    emit uploadsChanged();
}

void CloudUploader::finish(const std::shared_ptr<Upload>& upload, std::optional<CloudUploadResult> result,
                           std::optional<std::string> failure) {
    if (upload->finished) return;
    upload->finished = true;
    if (m_services.dock && upload->dockTask) m_services.dock->end(*upload->dockTask);
    const foundation::Uuid& id = upload->item;
    if (isCurrent(upload)) {
        m_activeTasks.erase(id);
        m_uploadingItems.erase(id);
        m_uploadProgress.erase(id);
    }
    if (result) {
        m_uploadedURLs[id] = result->url;
    } else if (failure) {
        m_failedItemIDs.insert(id);
    }
    emit uploadsChanged();
    const Completion done = std::move(upload->done);
    if (!done) return;
    if (result) {
        done(result->url, {});
    } else {
        done(std::nullopt, {.cancelled = !failure, .description = failure.value_or(std::string())});
    }
}

void CloudUploader::cancelUpload(const foundation::Uuid& id) {
    if (const auto found = m_activeTasks.find(id); found != m_activeTasks.end()) {
        const std::shared_ptr<Upload> upload = found->second;
        upload->cancel.cancel();
        finish(upload, std::nullopt, std::nullopt);
        return;
    }
    const bool changed = m_uploadingItems.erase(id) + m_uploadProgress.erase(id) > 0;
    if (changed) emit uploadsChanged();
}

void CloudUploader::clearFailure(const foundation::Uuid& id) {
    if (m_failedItemIDs.erase(id) > 0) emit uploadsChanged();
}

void CloudUploader::resetUploadState(const foundation::Uuid& id) {
    m_uploadingItems.erase(id);
    m_uploadProgress.erase(id);
    m_uploadedURLs.erase(id);
    m_failedItemIDs.erase(id);
    emit uploadsChanged();
}

bool CloudUploader::isCurrent(const std::shared_ptr<Upload>& upload) const {
    const auto found = m_activeTasks.find(upload->item);
    return found != m_activeTasks.end() && found->second == upload;
}

foundation::SerialQueue& CloudUploader::nextLane() { return m_lanes[m_nextLane++ % m_lanes.size()]; }

CloudUploader::SidecarOrigin CloudUploader::sidecarOrigin(const library::ScreenshotHistoryStore& history,
                                                         const fs::path& sent) {
    const fs::path target = standardizedPath(sent);
    const fs::path historyFolder = library::ScreenshotHistoryStore::storageRootURL() / "History";
    for (const auto& item : history.items()) {
        std::optional<fs::path> session;
        fs::path media;
        if (item.recordingSessionPath && RecordingSession::isRecordingFolder(*item.recordingSessionPath)) {
            session = fs::path(*item.recordingSessionPath);
            media = RecordingSession(*session).exportedMovieURL().value_or(*session / "screen.mov");
        } else {
            media = historyFolder / item.fileName;
        }
        if (standardizedPath(media) != target) continue;
        const auto seconds = std::chrono::duration<double>(item.createdAt.unixSeconds());
        return {session, std::chrono::system_clock::time_point(
                             std::chrono::duration_cast<std::chrono::system_clock::duration>(seconds))};
    }
    return {};
}

void CloudUploader::startSidecarUpload(const std::string& uploadID, const fs::path& file,
                                       const std::optional<std::string>& title, const CloudCredentials& credentials) {
    if (!m_services.reader) return;
    const SidecarOrigin origin = m_services.history ? sidecarOrigin(*m_services.history, file) : SidecarOrigin{};
    SidecarJob job{.assetID = uploadID,
                   .movieURL = file,
                   .sessionURL = origin.sessionURL,
                   .date = origin.date.value_or(std::chrono::system_clock::now()),
                   .title = title,
                   .workerURL = credentials.workerURL,
                   .token = credentials.uploadToken};
    // Nobody waits for it; a failure only prints a line.
    m_sidecars.async([job = std::move(job), &reader = *m_services.reader, &http = m_services.http,
                      stopping = m_stopping] { uploadSidecars(job, reader, http, stopping); });
}

}  // namespace cloud
