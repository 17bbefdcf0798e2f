#include "preview/PreviewAfterCapture.h"

#include <algorithm>

#include <QColor>
#include <QPointer>

#include "settings/AfterCaptureSettings.h"
#include "foundation/Paths.h"
#include "library/VideoExportFolder.h"
#include "library/HistoryFiles.h"
#include "preview/CloudUploadLink.h"
#include "preview/PreviewCardActions.h"
#include "preview/PreviewLinks.h"
#include "preview/PreviewServices.h"
#include "preview/PreviewShareLink.h"
#include "preview/ScreenshotPreviewStack.h"

namespace preview {

namespace {


bool sameFile(const fs::path& a, const fs::path& b) {
    return foundation::standardized(a) == foundation::standardized(b);
}

}  // namespace

PreviewAfterCapture::PreviewAfterCapture(ScreenshotPreviewStack& stack, PreviewServices& services,
                                         PreviewCardActions& actions, PreviewShareLink& shareLink)
    : m_stack(stack), m_services(services), m_actions(actions), m_shareLink(shareLink) {}

QImage PreviewAfterCapture::cardThumbnail(const fs::path& picture) {
    return library::thumbnailForFrame(picture, kPreviewCardSize, kCardImageMaxPixelSize);
}

QImage PreviewAfterCapture::cardImage(const fs::path& picture,
                                      const capture::ScreenshotCapturer::Renditions& renditions) {
    const QImage& held = renditions.picture;
    if (!held.isNull() && library::isMuchTallerThanWide(held.width(), held.height())) {
        return library::thumbnailForFrame(held, kPreviewCardSize, kCardImageMaxPixelSize);
    }
    return renditions.thumbnail.isNull() ? cardThumbnail(picture) : renditions.thumbnail;
}

void PreviewAfterCapture::closeQuickLook() {
    if (auto* quickLook = m_stack.quickLook()) quickLook->close();
}

// New captures ----------------------------------------------------------------------------------

bool PreviewAfterCapture::handleCapturedScreenshot(
    const fs::path& picture, const capture::ScreenshotCapturer::Renditions& renditions) {
    closeQuickLook();
    const auto addCard = [&](bool copied) {
        const QImage thumbnail = cardImage(picture, renditions);
        if (thumbnail.isNull()) return false;
        m_stack.add({.url = picture, .previewImage = thumbnail, .kind = PreviewMediaKind::image,
                     .announcesCopy = copied});
        return true;
    };

    switch (settings::currentAfterScreenshot(m_services.defaults)) {
    case settings::AfterScreenshot::copyAndShowCard:
        return addCard(m_actions.copyImageFile(picture, renditions.picture));
    case settings::AfterScreenshot::saveToFolder:
        if (const auto saved = m_actions.saveToExportFolder(picture)) m_actions.showSavedNotice(*saved);
        return false;
    case settings::AfterScreenshot::openEditor:
        if (m_services.panel) m_services.panel->annotate(picture);
        return false;
    case settings::AfterScreenshot::copyLink: {
        if (m_services.uploader.isConfigured()) {
            m_shareLink.uploadAndCopyLink(picture, foundation::Uuid::make());
            return false;
        }
        const bool copied = m_actions.copyImageFile(picture, renditions.picture);
        if (m_services.showNotice) {
            // Only claim the copy when it happened.
            m_services.showNotice(PreviewShareLink::linksComingSoonNotice(
                copied ? PreviewShareLink::Instead::copiedImage : PreviewShareLink::Instead::saveOrCopy));
        }
        return addCard(copied);
    }
    }
    return false;
}

bool PreviewAfterCapture::handleFinishedRecording(const fs::path& movie) {
    closeQuickLook();
    const auto id = foundation::Uuid::make();
    addMovieCard(movie, id);
    switch (settings::currentAfterRecording(m_services.defaults)) {
    case settings::AfterRecording::openEditor:
        if (m_services.panel) m_services.panel->editVideo(movie);
        break;
    case settings::AfterRecording::saveToFolder:
        m_actions.save(id);
        break;
    case settings::AfterRecording::copyLink:
        m_shareLink.copyLink(id);
        break;
    }
    return true;
}

void PreviewAfterCapture::addMovieCard(const fs::path& movie, foundation::Uuid id) {
    m_stack.add({.id = id, .url = movie, .previewImage = library::videoPlaceholderImage(), .kind = PreviewMediaKind::video});
    loadPoster(id, movie);
}

void PreviewAfterCapture::loadPoster(const foundation::Uuid& id, const fs::path& movie) {
    if (!m_services.loadPosterFrame) return;
    QPointer<ScreenshotPreviewStack> stack(&m_stack);
    m_services.loadPosterFrame(movie, kCardImageMaxPixelSize, [stack, id](QImage frame) {
        if (!stack || frame.isNull()) return;
        stack->updateItem(id, [&](ScreenshotPreviewItem& card) { card.previewImage = frame; });
    });
}

// Edits and bring-backs -------------------------------------------------------------------------

bool PreviewAfterCapture::updateCard(const fs::path& from, const fs::path& to, bool addingIfMissing) {
    closeQuickLook();
    const QImage thumbnail = cardThumbnail(to);
    const auto& items = m_stack.items();
    const auto found = std::ranges::find_if(items, [&](const ScreenshotPreviewItem& card) {
        return sameFile(card.url, from);
    });
    if (found != items.end()) {
        const auto id = found->id;
        m_services.uploader.resetUploadState(id);
        m_stack.updateItem(id, [&](ScreenshotPreviewItem& card) {
            card.url = to;
            if (!thumbnail.isNull()) card.previewImage = thumbnail;
        });
        if (const auto index = m_stack.indexOf(id)) m_actions.refreshSavedCopy(*index);
        return true;
    }
    if (addingIfMissing && !thumbnail.isNull()) {
        m_stack.add({.url = to, .previewImage = thumbnail, .kind = PreviewMediaKind::image});
        m_actions.refreshSavedCopy(0);
        if (m_services.panel) m_services.panel->showPanel();
    }
    return false;
}

void PreviewAfterCapture::bringBackVideo(const fs::path& movie) {
    closeQuickLook();
    for (const auto& card : m_stack.items()) {
        if (card.kind == PreviewMediaKind::video && card.url == movie) {
            m_stack.bringToFront(card.id);
            return;
        }
    }
    addMovieCard(movie, foundation::Uuid::make());
}

void PreviewAfterCapture::bringBackImage(const fs::path& picture) {
    closeQuickLook();
    for (const auto& card : m_stack.items()) {
        if (card.kind == PreviewMediaKind::image && card.url == picture) {
            m_stack.bringToFront(card.id);
            return;
        }
    }
    const QImage thumbnail = cardThumbnail(picture);
    if (thumbnail.isNull()) return;
    m_stack.add({.url = picture, .previewImage = thumbnail, .kind = PreviewMediaKind::image});
}

// Opening ---------------------------------------------------------------------------------------

void PreviewAfterCapture::open(const foundation::Uuid& id) {
    const auto* card = m_stack.item(id);
    if (!card) return;
    const ScreenshotPreviewItem opened = *card;
    closeQuickLook();
    if (opened.kind == PreviewMediaKind::video) {
        if (m_services.panel) m_services.panel->editVideo(opened.url);
    } else if (isGifCard(opened)) {
        // A GIF isn't edited: it plays in Quick Look.
        if (auto* quickLook = m_stack.quickLook()) quickLook->show(opened.url);
    } else if (m_services.panel) {
        m_services.panel->annotate(opened.url);
    }
}

void PreviewAfterCapture::quickLook(const foundation::Uuid& id) {
    const auto* card = m_stack.item(id);
    if (!card) return;
    if (auto* quickLook = m_stack.quickLook()) quickLook->show(card->url);
}

}  // namespace preview
