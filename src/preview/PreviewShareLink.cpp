#include "preview/PreviewShareLink.h"

#include <chrono>
#include <memory>

#include <QPointer>

#include "library/ScreenshotHistoryStore.h"
#include "platform/Pasteboard.h"
#include "preview/CloudUploadLink.h"
#include "preview/PreviewServices.h"
#include "preview/ScreenshotPreviewStack.h"
#include "ui/ReadoutTexts.h"

namespace preview {

namespace {

using Seconds = std::chrono::duration<double>;

notch::NotchNotice uploadFailedNotice(const std::string& description) {
    return {.symbol = "exclamationmark.triangle",
            .title = "Upload failed",
            .detail = description,
            .duration = Seconds(4)};
}

// A stopped upload says so, as it does everywhere an upload can be stopped: a notice that only
// vanished would read the same as an upload lost on the way.
notch::NotchNotice uploadCancelledNotice(const fs::path& file) {
    return {.symbol = "xmark.circle",
            .title = "Upload cancelled",
            .detail = file.filename().string(),
            .duration = Seconds(2.2)};
}

}  // namespace

PreviewShareLink::PreviewShareLink(ScreenshotPreviewStack& stack, PreviewServices& services)
    : m_stack(stack), m_services(services) {}

notch::NotchNotice PreviewShareLink::linksComingSoonNotice(Instead instead) {
    return {.symbol = "link",
            .title = "Links are coming soon",
            .detail = instead == Instead::copiedImage ? "Copied the image instead."
                                                      : "For now, Save or Copy to share it.",
            .duration = Seconds(4)};
}

void PreviewShareLink::copyLink(const foundation::Uuid& id) {
    const auto* card = m_stack.item(id);
    if (!card) return;
    auto& uploader = m_services.uploader;
    if (!uploader.isConfigured()) {
        if (m_services.showNotice) {
            m_services.showNotice(linksComingSoonNotice(Instead::saveOrCopy));
        }
        return;
    }
    if (const auto link = uploader.uploadedURL(id)) {
        copyShareLink(*link, card->url);
        m_stack.dismiss(id);
        return;
    }
    if (m_stack.linkingItemIDs().contains(id) || uploader.isUploading(id)) return;

    m_stack.linkingItemIDs().insert(id);
    const fs::path file = card->url;
    QPointer<ScreenshotPreviewStack> stack(&m_stack);
    uploader.upload(id, file, std::nullopt, uploader.defaultSocialEnabled(),
                    [this, stack, id, file](std::optional<std::string> link, CloudUploadFailure failure) {
                        if (!stack) return;
                        if (link) {
                            copyShareLink(*link, file);
                            m_stack.dismiss(id);
                        } else if (!failure.cancelled && m_services.showNotice) {
                            m_services.showNotice(uploadFailedNotice(failure.description));
                        }
                        m_stack.linkingItemIDs().erase(id);
                    });
}

void PreviewShareLink::uploadAndCopyLink(const fs::path& file, const foundation::Uuid& uploadID) {
    auto& uploader = m_services.uploader;
    // Every upload can be stopped where it shows and reads "Uploading… 42%" (a slow endpoint would
    // otherwise hold a large file for minutes with no way out): with no card, this notice is that
    // place. The uploader outlives every notice.
    auto notice = std::make_shared<notch::NotchNotice>(notch::NotchNotice{
        .symbol = "arrow.up.circle",
        .title = ui::uploadingText(std::nullopt),
        .detail = file.filename().string(),
        .actions = {{.title = "Cancel", .perform = [&uploader, uploadID] { uploader.cancelUpload(uploadID); }}}});
    if (m_services.showNotice) m_services.showNotice(*notice);
    auto following = std::make_shared<QMetaObject::Connection>();
    if (m_services.updateNotice) {
        *following = QObject::connect(&uploader, &CloudUploadLink::uploadsChanged, &m_stack, [this, notice, uploadID] {
            const auto progress = m_services.uploader.uploadProgress(uploadID);
            if (!progress) return;
            std::string title = ui::uploadingText(progress);
            if (title == notice->title) return;
            notice->title = std::move(title);
            m_services.updateNotice(*notice);
        });
    }
    QPointer<ScreenshotPreviewStack> stack(&m_stack);
    uploader.upload(uploadID, file, std::nullopt, uploader.defaultSocialEnabled(),
                    [this, stack, file, following](std::optional<std::string> link, CloudUploadFailure failure) {
                        QObject::disconnect(*following);
                        if (!stack) return;
                        if (link) {
                            copyShareLink(*link, file);
                        } else if (failure.cancelled) {
                            if (m_services.showNotice) m_services.showNotice(uploadCancelledNotice(file));
                        } else if (m_services.showNotice) {
                            m_services.showNotice(uploadFailedNotice(failure.description));
                        }
                    });
}

void PreviewShareLink::copyShareLink(const std::string& link, const fs::path& file) {
    m_services.pasteboard.writeText(link);
    // A failed index save is printed by the store; the link is on the clipboard either way.
    (void)m_services.history.setCloudURL(link, file);
    if (m_services.showNotice) {
        m_services.showNotice({.symbol = "link", .title = "Link copied", .detail = link, .duration = Seconds(2.2)});
    }
}

}  // namespace preview
