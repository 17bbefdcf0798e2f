#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <QImage>

namespace platform {

// One picture file as the clipboard holds it: the file itself (for file managers), its bytes
// under their own type (for applications that take that format), and a decoded picture that
// the backend offers in every other picture type on request.
struct PasteboardImage {
    std::filesystem::path file;  // absolute
    std::string bytes;           // the file's content, as it is on disk
    std::string mimeType;        // the type of `bytes`: "image/png", "image/jpeg" or "image/gif"
    QImage rendition;            // null when the bytes couldn't be decoded
};

// The system clipboard. Main thread only.
class Pasteboard {
public:
    virtual ~Pasteboard() = default;

    // Replaces everything on the clipboard with this one picture.
    virtual void writeImage(const PasteboardImage& image) = 0;
    // Replaces everything on the clipboard with this plain text (UTF-8), as it stands.
    virtual void writeText(const std::string& text) = 0;
    // Replaces everything on the clipboard with one file (a movie, say), as file managers
    // paste it: its URL only, not its content.
    virtual void writeFile(const std::filesystem::path& file) = 0;
    // The same for several files, in order.
    virtual void writeFiles(const std::vector<std::filesystem::path>& files) = 0;
};

}  // namespace platform
