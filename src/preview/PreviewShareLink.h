#pragma once

#include <filesystem>
#include <string>

#include "foundation/Uuid.h"
#include "notch/NotchNotice.h"

namespace preview {

namespace fs = std::filesystem;

class ScreenshotPreviewStack;
struct PreviewServices;

// Sharing a capture as a link: upload once through the cloud uploader, put the link on the
// clipboard and remember it on the history row. Without an endpoint it says so and does
// nothing else. Main thread.
class PreviewShareLink {
public:
    // Both must outlive this object.
    PreviewShareLink(ScreenshotPreviewStack& stack, PreviewServices& services);

    // The card's link action: copies a link obtained before again, else uploads the card's
    // file under the card's id (once at a time) and lets the card leave on success.
    void copyLink(const foundation::Uuid& id);
    // The upload that the after-screenshot setting "copyLink" starts, without a card.
    void uploadAndCopyLink(const fs::path& file, const foundation::Uuid& uploadID);
    // Puts the link on the clipboard, records it on the file's history row and says so.
    void copyShareLink(const std::string& link, const fs::path& file);

    // What to do instead, said when no upload endpoint is set: "Links are coming soon", with
    // "Copied the image instead." when the picture went to the clipboard.
    enum class Instead { saveOrCopy, copiedImage };
    [[nodiscard]] static notch::NotchNotice linksComingSoonNotice(Instead instead);

private:
    ScreenshotPreviewStack& m_stack;
    PreviewServices& m_services;
};

}  // namespace preview
