#pragma once

#include <chrono>

#include "platform/Pasteboard.h"

namespace platform {

// The clipboard of the Qt application (the X11 CLIPBOARD selection under xcb). Needs a
// QGuiApplication.
//
// A picture's decoded rendition is held only for `renditionLifetime` after it is handed over
// (the paste that usually follows a capture at once); after that the clipboard keeps the
// file's URL and bytes and decodes the bytes again when another picture type is asked for,
// so a 4K capture doesn't stay resident twice for as long as it sits on the clipboard.
class QtPasteboard final : public Pasteboard {
public:
    explicit QtPasteboard(std::chrono::milliseconds renditionLifetime = std::chrono::seconds(5));

    void writeImage(const PasteboardImage& image) override;
    void writeText(const std::string& text) override;
    void writeFile(const std::filesystem::path& file) override;
    void writeFiles(const std::vector<std::filesystem::path>& files) override;

private:
    std::chrono::milliseconds m_renditionLifetime;
};

}  // namespace platform
