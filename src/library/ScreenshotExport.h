#pragma once

#include <array>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "foundation/JsonCoding.h"
#include "platform/ImageCodec.h"
#include "settings/StoredChoices.h"

namespace platform {
class Defaults;
class Pasteboard;
}  // namespace platform

namespace library {
class ScreenshotHistoryStore;
}

namespace library {

namespace fs = std::filesystem;

// The picture format of files saved to the export folder, stored by case name
// (settings::exportFormat).
using ScreenshotExportFormat = settings::ScreenshotExportFormat;

// "png", "jpg" or "heic".
std::string_view fileExtension(ScreenshotExportFormat format);
platform::ImageFormat imageFormat(ScreenshotExportFormat format);

// Why getting a picture out failed. File-system failures keep their errno and sentence.
struct ExportError {
    enum class Code {
        fileWriteUnknown,     // unsupported destination type, or an encoder that couldn't finish
        fileReadCorruptFile,  // the source is not a picture that can be read
        fileSystem,           // a folder, copy, move or removal failed; see `errnoValue`
    };
    Code code;
    std::string description;  // a sentence for the user
    int errnoValue = 0;
};

// Lossy pictures (JPEG, HEIC) are written at this quality.
inline constexpr double kLossyExportQuality = 0.85;

// The name cap of saved files, in characters; the UTF-8 text is further cut to whole
// characters within this many bytes, so a suffix " 10000" and an extension still fit the
// 255-byte name limit of Linux file systems.
inline constexpr int kMaxExportNameLength = 200;

// "/" and ":" become "-", surrounding white space and leading dots go, at most 200
// characters are kept, and an empty result is "Untitled".
std::string sanitizedFileName(std::string_view name);

// `folder`/`name` when nothing is there (not even a dangling link), else "base 1.ext",
// "base 2.ext", … up to 10000, else "base <UUID>.ext" unchecked.
fs::path uniqueFileURL(std::string_view name, const fs::path& folder);
// The same rule, named as the export folder's copy of a movie asks for it.
inline fs::path uniqueExportURL(const fs::path& folder, std::string_view fileName) {
    return uniqueFileURL(fileName, folder);
}

// The three picture types a destination's extension can name (any case): PNG, JPEG ("jpg",
// "jpeg", "jpe") and HEIC. Nothing for any other extension.
std::optional<platform::ImageFormat> imageTypeForPathExtension(const fs::path& path);

// Removes a file and ignores every error.
void removeItemQuietly(const fs::path& path);

// The settings read on each call; absent means nothing is stored or registered for the key.
ScreenshotExportFormat currentExportFormat(const platform::Defaults& defaults);  // png

// Gets screenshots out of the program: the export folder and its file names, safe picture
// writes to a chosen destination, and the clipboard copy. Keeps no state of its own: settings
// are read at each call. Works on the calling thread and blocks on the file system and the
// encoder; the clipboard copy must run on the main thread.
class ScreenshotExport {
public:
    // `history` may be null (no display names then). Everything must outlive this object.
    ScreenshotExport(const platform::Defaults& defaults, const platform::ImageCodec& codec,
                     platform::Pasteboard& pasteboard,
                     const library::ScreenshotHistoryStore* history);

    // "exportDirectoryPath" when it holds a non-empty text, else the default folder. Not
    // created here.
    fs::path exportDirectoryURL() const;
    // "Kestrel Capture" in the user's Pictures folder.
    static fs::path defaultExportDirectoryURL();

    // Saves a screenshot to the export folder (created when missing) in the export format
    // under a free name: the given display name, else the history's name for the file, else
    // the file's own name with the format's extension. Never overwrites; returns the new file.
    [[nodiscard]] std::expected<fs::path, ExportError> exportScreenshot(
        const fs::path& source, const std::optional<std::string>& displayName = std::nullopt) const;
    // The sanitized name with the export format's extension.
    std::string exportFileName(std::string_view displayName) const;

    // Writes `source` to `destination` in the export format: JPEG and HEIC re-encoded, PNG
    // copied as it is when the source is a PNG and re-encoded otherwise. Replaces a file there.
    [[nodiscard]] std::expected<void, ExportError> writeExportFile(const fs::path& source,
                                                                   const fs::path& destination) const;

    // The safe write of a picture to a destination the user chose, in the type its extension
    // names: through a hidden temporary file in the destination's folder that then replaces
    // the destination. On failure the destination is as it was and no temporary file is left;
    // an extension that is not PNG, JPEG or HEIC fails before anything is written.
    [[nodiscard]] std::expected<void, ExportError> writeImageFile(const fs::path& source,
                                                                  const fs::path& destination) const;

    // Decodes `source` and writes it to `destination` as `type` (lossy types at 0.85),
    // replacing a file there. An unreadable source leaves the destination alone.
    [[nodiscard]] std::expected<void, ExportError> reencodeImage(const fs::path& source,
                                                                 const fs::path& destination,
                                                                 platform::ImageFormat type) const;

    // The file's type read from its content; nothing when it isn't a picture.
    std::optional<platform::ImageFormat> imageTypeOfFile(const fs::path& file) const;

    // Puts a picture file on the clipboard: its file URL, its bytes typed by its extension
    // (JPEG, GIF, HEIC, else PNG) and a decoded picture for every other type. A file that
    // can't be read fails and leaves the clipboard alone. `decoded`, when the caller already
    // holds the pixels the file decodes to (a capture just written), is offered as they are
    // instead of decoding the file again. Main thread only.
    [[nodiscard]] std::expected<void, ExportError> copyImageFileToPasteboard(
        const fs::path& file, const QImage& decoded = {}) const;
    [[nodiscard]] std::expected<void, ExportError> copyImageData(const fs::path& file,
                                                                 std::string_view mimeType,
                                                                 const QImage& decoded = {}) const;

private:
    ScreenshotExportFormat currentFormat() const;

    const platform::Defaults& m_defaults;
    const platform::ImageCodec& m_codec;
    platform::Pasteboard& m_pasteboard;
    const library::ScreenshotHistoryStore* m_history;
};

}  // namespace library
