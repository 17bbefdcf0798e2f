#pragma once

#include "platform/Pasteboard.h"

namespace platform {

// The clipboard of the Qt application (the X11 CLIPBOARD selection under xcb). Needs a
// QGuiApplication.
class QtPasteboard final : public Pasteboard {
public:
    void writeImage(const PasteboardImage& image) override;
    void writeText(const std::string& text) override;
    void writeFile(const std::filesystem::path& file) override;
    void writeFiles(const std::vector<std::filesystem::path>& files) override;
};

}  // namespace platform
