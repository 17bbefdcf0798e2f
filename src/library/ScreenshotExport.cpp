#include "library/ScreenshotExport.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <system_error>

#include <sys/stat.h>

#include <QString>
#include <QTextBoundaryFinder>

#include "foundation/AtomicFile.h"
#include "foundation/FileOps.h"
#include "foundation/Paths.h"
#include "foundation/Uuid.h"
#include "library/ScreenshotHistoryStore.h"
#include "platform/Defaults.h"
#include "platform/Pasteboard.h"
#include "settings/Settings.h"

namespace library {

namespace {

using platform::ImageFormat;

constexpr std::string_view kTempPrefix = ".Kestrelcapture-";
constexpr size_t kMaxExportNameBytes = 255;  // NAME_MAX of the common Linux file systems
constexpr int kMaxNumberedCandidates = 10000;

std::string quotedName(const fs::path& path) { return "“" + path.filename().string() + "”"; }

ExportError writeUnknown(const fs::path& destination) {
    return {ExportError::Code::fileWriteUnknown,
            "The file " + quotedName(destination) + " couldn’t be saved."};
}

ExportError readCorrupt(const fs::path& source) {
    return {ExportError::Code::fileReadCorruptFile,
            "The file " + quotedName(source) +
                " couldn’t be opened because it isn’t in the correct format."};
}

ExportError fileSystemError(const foundation::FileError& error) {
    return {ExportError::Code::fileSystem, error.description, error.code};
}

ExportError fileSystemError(const std::error_code& error, const fs::path& path) {
    return fileSystemError(foundation::fileError(error, path));
}

std::string lowered(std::string text) {
    std::ranges::transform(text, text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// The path's extension without its dot, in lower case ("" for none).
std::string extensionOf(const fs::path& path) {
    std::string extension = path.extension().string();
    if (!extension.empty()) extension.erase(0, 1);
    return lowered(std::move(extension));
}

// Cuts UTF-8 text to at most `limit` bytes without splitting a character.
std::string cutExportNameToBytes(std::string text, size_t limit) {
    if (text.size() <= limit) return text;
    size_t end = limit;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    text.resize(end);
    return text;
}

// The hidden temporary file of a safe write: ".Kestrelcapture-<UUID>-<name>" beside the
// destination. The UUID makes the name unguessable; the name is cut to fit NAME_MAX.
fs::path temporaryURL(const fs::path& destination) {
    const std::string name = std::string(kTempPrefix) + foundation::Uuid::make().toString() + "-" +
                             destination.filename().string();
    return destination.parent_path() / cutExportNameToBytes(name, kMaxExportNameBytes);
}

bool isTaken(const fs::path& path) {
    std::error_code ignored;
    return fs::exists(fs::symlink_status(path, ignored));
}

// Removes what is at `path` before a write replaces it. Nothing there is fine; a folder is
// refused rather than removed.
std::expected<void, ExportError> removeExisting(const fs::path& path) {
    std::error_code error;
    const auto status = fs::symlink_status(path, error);
    if (!fs::exists(status)) return {};
    if (fs::is_directory(status)) {
        return std::unexpected(fileSystemError(std::make_error_code(std::errc::is_a_directory), path));
    }
    fs::remove(path, error);
    if (error) return std::unexpected(fileSystemError(error, path));
    return {};
}

}  // namespace

std::string_view fileExtension(ScreenshotExportFormat format) {
    switch (format) {
    case ScreenshotExportFormat::png: return "png";
    case ScreenshotExportFormat::jpeg: return "jpg";
    case ScreenshotExportFormat::heic: return "heic";
    }
    return "png";
}

ImageFormat imageFormat(ScreenshotExportFormat format) {
    switch (format) {
    case ScreenshotExportFormat::png: return ImageFormat::png;
    case ScreenshotExportFormat::jpeg: return ImageFormat::jpeg;
    case ScreenshotExportFormat::heic: return ImageFormat::heic;
    }
    return ImageFormat::png;
}

std::string sanitizedFileName(std::string_view name) {
    QString text = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
    text.replace(u'/', u'-').replace(u':', u'-');
    text = text.trimmed();
    qsizetype dots = 0;
    while (dots < text.size() && text[dots] == u'.') ++dots;
    text.remove(0, dots);

    // Keep whole characters (grapheme clusters): at most 200 of them, within 200 bytes.
    QTextBoundaryFinder boundaries(QTextBoundaryFinder::Grapheme, text);
    qsizetype end = 0;
    size_t bytes = 0;
    for (int characters = 0; characters < kMaxExportNameLength; ++characters) {
        const qsizetype next = boundaries.toNextBoundary();
        if (next < 0) break;
        const size_t size = static_cast<size_t>(QStringView(text).mid(end, next - end).toUtf8().size());
        if (bytes + size > static_cast<size_t>(kMaxExportNameLength)) break;
        bytes += size;
        end = next;
    }
    text.truncate(end);
    return text.isEmpty() ? std::string("Untitled") : text.toStdString();
}

fs::path uniqueFileURL(std::string_view name, const fs::path& folder) {
    const fs::path candidate = folder / fs::path(name);
    if (!isTaken(candidate)) return candidate;

    const fs::path asPath(name);
    const std::string base = asPath.stem().string();
    const std::string extension = asPath.extension().string();  // with its dot, or empty
    for (int n = 1; n <= kMaxNumberedCandidates; ++n) {
        fs::path numbered = folder / (base + " " + std::to_string(n) + extension);
        if (!isTaken(numbered)) return numbered;
    }
    return folder / (base + " " + foundation::Uuid::make().toString() + extension);
}

std::optional<ImageFormat> imageTypeForPathExtension(const fs::path& path) {
    const std::string extension = extensionOf(path);
    if (extension == "png") return ImageFormat::png;
    if (extension == "jpg" || extension == "jpeg" || extension == "jpe") return ImageFormat::jpeg;
    if (extension == "heic") return ImageFormat::heic;
    return std::nullopt;
}

void removeItemQuietly(const fs::path& path) {
    std::error_code ignored;
    fs::remove(path, ignored);
}

ScreenshotExportFormat currentExportFormat(const platform::Defaults& defaults) {
    return settings::read(defaults, settings::exportFormat);
}

ScreenshotExport::ScreenshotExport(const platform::Defaults& defaults,
                                   const platform::ImageCodec& codec,
                                   platform::Pasteboard& pasteboard,
                                   const library::ScreenshotHistoryStore* history)
    : m_defaults(defaults), m_codec(codec), m_pasteboard(pasteboard), m_history(history) {}

ScreenshotExportFormat ScreenshotExport::currentFormat() const {
    return currentExportFormat(m_defaults);
}

fs::path ScreenshotExport::exportDirectoryURL() const {
    auto path = settings::read(m_defaults, settings::exportDirectoryPath);
    if (path && !path->empty()) {
        std::error_code error;
        fs::path absolute = fs::absolute(*path, error);
        return error ? fs::path(*path) : absolute;
    }
    return defaultExportDirectoryURL();
}

fs::path ScreenshotExport::defaultExportDirectoryURL() {
    return foundation::locations().picturesDir / "Kestrel Capture";
}

std::string ScreenshotExport::exportFileName(std::string_view displayName) const {
    return sanitizedFileName(displayName) + "." + std::string(fileExtension(currentFormat()));
}

std::expected<fs::path, ExportError> ScreenshotExport::exportScreenshot(
    const fs::path& source, const std::optional<std::string>& displayName) const {
    const fs::path folder = exportDirectoryURL();
    std::error_code error = foundation::createFolders(folder);
    if (error) return std::unexpected(fileSystemError(error, folder));

    std::string name;
    if (displayName) {
        name = exportFileName(*displayName);
    } else if (auto known = m_history ? m_history->displayName(source) : std::nullopt) {
        name = exportFileName(*known);
    } else {
        name = fs::path(source.filename())
                   .replace_extension(std::string(fileExtension(currentFormat())))
                   .string();
    }

    const fs::path destination = uniqueFileURL(name, folder);
    if (auto written = writeExportFile(source, destination); !written) {
        return std::unexpected(written.error());
    }
    return destination;
}

std::expected<void, ExportError> ScreenshotExport::writeExportFile(const fs::path& source,
                                                                   const fs::path& destination) const {
    const ScreenshotExportFormat format = currentFormat();
    // A PNG file is copied byte for byte. Any other source (a JPEG opened with the program, a
    // HEIC import) is re-encoded, so a ".png" file always holds a PNG.
    if (format != ScreenshotExportFormat::png || imageTypeOfFile(source) != ImageFormat::png) {
        return reencodeImage(source, destination, imageFormat(format));
    }
    if (auto removed = removeExisting(destination); !removed) return removed;
    // A new file in the user's folder, not the private original: it gets the permissions every
    // file the program makes there gets, as a re-encoded export does.
    if (auto copied = foundation::copyFile(source, destination, foundation::newFileMode(destination)); !copied) {
        if (copied.error().code != EEXIST) removeItemQuietly(destination);
        return std::unexpected(fileSystemError(copied.error()));
    }
    return {};
}

std::expected<void, ExportError> ScreenshotExport::writeImageFile(const fs::path& source,
                                                                  const fs::path& destination) const {
    const auto type = imageTypeForPathExtension(destination);
    if (!type) return std::unexpected(writeUnknown(destination));

    const fs::path temporary = temporaryURL(destination);
    if (*type == ImageFormat::png && imageTypeOfFile(source) == ImageFormat::png) {
        if (auto copied = foundation::copyFile(source, temporary, foundation::newFileMode(destination)); !copied) {
            removeItemQuietly(temporary);
            return std::unexpected(fileSystemError(copied.error()));
        }
    } else if (auto encoded = reencodeImage(source, temporary, *type); !encoded) {
        removeItemQuietly(temporary);
        return encoded;
    }

    // The replaced file keeps its permissions, as a save over it would; a new one has a new
    // file's there, whatever the source's.
    struct stat existing {};
    if (::stat(destination.c_str(), &existing) == 0 && S_ISREG(existing.st_mode)) {
        ::chmod(temporary.c_str(), existing.st_mode & 07777);
    }
    std::error_code error;
    fs::rename(temporary, destination, error);
    removeItemQuietly(temporary);
    if (error) return std::unexpected(fileSystemError(error, destination));
    return {};
}

std::expected<void, ExportError> ScreenshotExport::reencodeImage(const fs::path& source,
                                                                 const fs::path& destination,
                                                                 ImageFormat type) const {
    // Checked first so that an unreadable source doesn't cost the file at the destination.
    if (!imageTypeOfFile(source)) return std::unexpected(readCorrupt(source));
    if (auto removed = removeExisting(destination); !removed) return removed;

    platform::EncodeOptions options;
    if (type != ImageFormat::png) options.lossyQuality = kLossyExportQuality;
    auto encoded = m_codec.reencode(source, destination, type, options);
    if (!encoded) {
        if (encoded.error() == platform::ImageCodecError::Unreadable) {
            return std::unexpected(readCorrupt(source));
        }
        return std::unexpected(writeUnknown(destination));
    }
    return {};
}

std::optional<ImageFormat> ScreenshotExport::imageTypeOfFile(const fs::path& file) const {
    return m_codec.formatOfFile(file);
}

std::expected<void, ExportError> ScreenshotExport::copyImageFileToPasteboard(
    const fs::path& file, const QImage& decoded) const {
    const std::string extension = extensionOf(file);
    std::string_view mimeType = "image/png";
    if (extension == "jpg" || extension == "jpeg" || extension == "jpe") {
        mimeType = "image/jpeg";
    } else if (extension == "gif") {
        mimeType = "image/gif";
    } else if (extension == "heic") {
        // Its own type: HEIC bytes offered as PNG would paste as a broken picture. The decoded
        // rendition still answers for PNG.
        mimeType = "image/heic";
    }
    return copyImageData(file, mimeType, decoded);
}

std::expected<void, ExportError> ScreenshotExport::copyImageData(const fs::path& file,
                                                                 std::string_view mimeType,
                                                                 const QImage& decoded) const {
    auto bytes = foundation::readFile(file);
    if (!bytes) return std::unexpected(fileSystemError(bytes.error()));

    std::error_code error;
    fs::path absolute = fs::absolute(file, error);
    QImage rendition = decoded;
    if (rendition.isNull()) {
        auto read = m_codec.decode(*bytes);
        if (read) rendition = std::move(*read);
    }
    m_pasteboard.writeImage(platform::PasteboardImage{
        .file = error ? file : absolute,
        .bytes = std::move(*bytes),
        .mimeType = std::string(mimeType),
        .rendition = std::move(rendition),
    });
    return {};
}

}  // namespace library
