#pragma once

#include <array>
#include <chrono>
#include <expected>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "cloud/CloudCredentialStore.h"
#include "cloud/CloudUploadRequest.h"
#include "foundation/BackgroundTask.h"
#include "foundation/SerialQueue.h"
#include "foundation/Uuid.h"
#include "preview/CloudUploadLink.h"

namespace library {
class ScreenshotHistoryStore;
}

namespace platform {
class Defaults;
class DockExportProgressCoordinator;
class Http;
class ImageCodec;
class MovieReader;
}  // namespace platform

namespace cloud {

// The choices of one upload.
struct CloudUploadOptions {
    std::string title;
    bool socialEnabled = true;
};

// The one way a capture goes to the user's endpoint. Each upload is keyed by the caller's item
// id: a file inside a recording's folder is first rendered with its edits, then the file is
// sent with its facts; progress, the uploading mark, the link and the failure mark of each
// item are kept here for the views, and the taskbar shows the progress. After a movie, its side
// files follow in the background. Copying the link and recording it are the callers' part.
//
// A cancel ends the upload at any step, a render included: the caller hears at once, the
// render or transfer stops soon after, and what a worker still finishes afterwards is dropped.
// Main thread only.
class CloudUploader final : public preview::CloudUploadLink {
    Q_OBJECT

public:
    using RenderResult = std::expected<std::filesystem::path, std::string>;
    // Called on the main thread with a recording's folder; returns the blocking render of it
    // (the finished movie, or why not), which runs on a worker and stops soon once the token
    // is cancelled.
    using PrepareRender = std::function<std::function<RenderResult(const foundation::CancellationToken&)>(
        const std::filesystem::path& folder)>;

    struct Services {
        CloudCredentialStore& credentials;
        platform::Defaults& defaults;
        platform::Http& http;
        // Read the sent file's pixel size (and a movie's length) for the request.
        const platform::ImageCodec& images;
        const platform::MovieReader& movies;
        foundation::MainThreadPoster& poster;
        // The poster and storyboard of the side files; none: no side files.
        const platform::MovieReader* reader = nullptr;
        // The taskbar progress; none: no taskbar entry.
        platform::DockExportProgressCoordinator* dock = nullptr;
        // None: a recording's movie is sent as it is.
        PrepareRender prepareRender;
        // Where a sent movie's recording and date are looked up; none: no transcript.
        const library::ScreenshotHistoryStore* history = nullptr;
    };

    // Everything in `services` must outlive the uploader.
    explicit CloudUploader(Services services, QObject* parent = nullptr);
    // Cancels what still runs (renders, transfers, side files) and drops what has not
    // started, so quitting doesn't wait on them.
    ~CloudUploader() override;

    bool isConfigured() const override;
    bool isUploading(const foundation::Uuid& id) const override { return m_uploadingItems.contains(id); }
    std::optional<double> uploadProgress(const foundation::Uuid& id) const override;
    std::optional<std::string> uploadedURL(const foundation::Uuid& id) const override;
    bool hasFailed(const foundation::Uuid& id) const override { return m_failedItemIDs.contains(id); }
    bool defaultSocialEnabled() const override;

    void upload(const foundation::Uuid& id, const std::filesystem::path& file, const std::optional<std::string>& title,
                bool socialEnabled, Completion done) override;
    void cancelUpload(const foundation::Uuid& id) override;
    void clearFailure(const foundation::Uuid& id) override;
    // Forgets the uploading mark, progress, link and failure mark; a running request goes on.
    void resetUploadState(const foundation::Uuid& id) override;

    // The taskbar progress when it is made after the uploader; before any upload starts.
    void setTaskbarProgress(platform::DockExportProgressCoordinator* dock) { m_services.dock = dock; }

    // The items whose request is prepared or running, for tests and views.
    const std::map<foundation::Uuid, double>& progressByItem() const { return m_uploadProgress; }
    const std::set<foundation::Uuid>& failedItemIDs() const { return m_failedItemIDs; }

    // The file the side files are made from, the recording it belongs to and its date, found
    // among the history rows (the folder's export or "screen.mov" for a recording, else the
    // row's file in "History"); none when no row shows `sent`.
    struct SidecarOrigin {
        std::optional<std::filesystem::path> sessionURL;
        std::optional<std::chrono::system_clock::time_point> date;
    };
    static SidecarOrigin sidecarOrigin(const library::ScreenshotHistoryStore& history,
                                       const std::filesystem::path& sent);

private:
    struct Upload;
    struct Prepared;
    void startRender(const std::shared_ptr<Upload>& upload, const std::filesystem::path& folder);
    void prepare(const std::shared_ptr<Upload>& upload, const std::filesystem::path& file);
    void send(const std::shared_ptr<Upload>& upload, Prepared prepared);
    void setProgress(const std::shared_ptr<Upload>& upload, double fraction);
    // Ends the upload once: the taskbar entry, the marks of a still current upload, then `done`.
    void finish(const std::shared_ptr<Upload>& upload, std::optional<CloudUploadResult> result,
                std::optional<std::string> failure);
    void startSidecarUpload(const std::string& uploadID, const std::filesystem::path& file,
                            const std::optional<std::string>& title, const CloudCredentials& credentials);
    foundation::SerialQueue& nextLane();
    bool isCurrent(const std::shared_ptr<Upload>& upload) const;

    Services m_services;
    std::map<foundation::Uuid, double> m_uploadProgress;
    std::set<foundation::Uuid> m_uploadingItems;
    std::map<foundation::Uuid, std::string> m_uploadedURLs;
    std::set<foundation::Uuid> m_failedItemIDs;
    std::map<foundation::Uuid, std::shared_ptr<Upload>> m_activeTasks;
    std::size_t m_nextLane = 0;
    foundation::Lifetime m_lifetime;
    // The side files': cancelled by the destructor, which skips those queued.
    foundation::CancellationToken m_stopping;
    // Last: their destructors finish the queued work (cancelled by then) before the rest goes.
    foundation::SerialQueue m_sidecars{"cloud.sidecars"};
    std::array<foundation::SerialQueue, 3> m_lanes{foundation::SerialQueue("cloud.upload.1"),
                                                   foundation::SerialQueue("cloud.upload.2"),
                                                   foundation::SerialQueue("cloud.upload.3")};
};

}  // namespace cloud
