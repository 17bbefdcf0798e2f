#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include <QObject>

#include "foundation/Uuid.h"

namespace preview {

namespace fs = std::filesystem;

// Why an upload ended without a link.
struct CloudUploadFailure {
    bool cancelled = false;   // cancelled through cancelUpload(); nothing is shown for it
    std::string description;  // a sentence for the user
};

// What the preview cards need of the cloud uploader: whether an endpoint is set, the state of
// each upload (keyed by the card's id), starting and cancelling one. The card views read the
// same state to draw progress and redraw on uploadsChanged(). Main thread only.
class CloudUploadLink : public QObject {
    Q_OBJECT

public:
    using Completion = std::function<void(std::optional<std::string> link, CloudUploadFailure)>;

    using QObject::QObject;

    // True when both an upload endpoint and a token are set.
    virtual bool isConfigured() const = 0;
    virtual bool isUploading(const foundation::Uuid& id) const = 0;
    // Fraction 0…1 of a running upload; none when it isn't running.
    virtual std::optional<double> uploadProgress(const foundation::Uuid& id) const = 0;
    // The link an earlier upload under this id returned.
    virtual std::optional<std::string> uploadedURL(const foundation::Uuid& id) const = 0;
    virtual bool hasFailed(const foundation::Uuid& id) const = 0;
    // The stored default of the social-preview flag.
    virtual bool defaultSocialEnabled() const = 0;

    // Uploads `file` under `id` (a file inside a recording's folder: the recording rendered
    // with its edits), with the title for the link's page when the caller has one; `done` runs
    // once on the main thread with the link, or with none and the failure.
    virtual void upload(const foundation::Uuid& id, const fs::path& file, const std::optional<std::string>& title,
                        bool socialEnabled, Completion done) = 0;
    virtual void cancelUpload(const foundation::Uuid& id) = 0;
    virtual void clearFailure(const foundation::Uuid& id) = 0;
    // Forgets every state of `id` (running, progress, link, failure) without cancelling.
    virtual void resetUploadState(const foundation::Uuid& id) = 0;

signals:
    void uploadsChanged();
};

// The uploader while no cloud endpoint can be set: never configured, nothing ever uploads.
class NoCloudUpload final : public CloudUploadLink {
    Q_OBJECT

public:
    using CloudUploadLink::CloudUploadLink;

    bool isConfigured() const override { return false; }
    bool isUploading(const foundation::Uuid&) const override { return false; }
    std::optional<double> uploadProgress(const foundation::Uuid&) const override { return std::nullopt; }
    std::optional<std::string> uploadedURL(const foundation::Uuid&) const override { return std::nullopt; }
    bool hasFailed(const foundation::Uuid&) const override { return false; }
    bool defaultSocialEnabled() const override { return true; }
    // Fails at once: there is no endpoint.
    void upload(const foundation::Uuid& id, const fs::path& file, const std::optional<std::string>& title,
                bool socialEnabled, Completion done) override;
    void cancelUpload(const foundation::Uuid&) override {}
    void clearFailure(const foundation::Uuid&) override {}
    void resetUploadState(const foundation::Uuid&) override {}
};

}  // namespace preview
