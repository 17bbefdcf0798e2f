#include "library/CaptureLibraryTransfer.h"

#include <algorithm>
#include <cerrno>
#include <system_error>

#include <QMimeDatabase>
#include <QMimeType>
#include <QString>

#include "foundation/Paths.h"

namespace library {

namespace {

constexpr std::size_t kMaxFileNameBytes = 255;
constexpr int kMaxCollisionNumber = 9999;

std::string lowercased(std::string_view text) {
    std::string lower(text);
    std::ranges::transform(lower, lower.begin(), [](unsigned char c) { return std::tolower(c); });
    return lower;
}

// The longest prefix of `text` of at most `bytes` bytes that ends on a whole UTF-8 character.
std::string cutToBytes(std::string text, std::size_t bytes) {
    if (text.size() <= bytes) return text;
    std::size_t end = bytes;
    // Continuation bytes are 10xxxxxx: step back to the first byte of the cut character.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    text.resize(end);
    return text;
}

std::string withExtension(const std::string& base, std::string_view extension) {
    return extension.empty() ? base : base + "." + std::string(extension);
}

bool existsAt(const fs::path& path) {
    std::error_code error;
    return fs::exists(fs::symlink_status(path, error)) || error.value() == EACCES;
}

}  // namespace

std::string exportBaseName(std::string_view name, std::string_view extension) {
    std::string base(name);
    std::ranges::replace(base, '/', '-');
    std::ranges::replace(base, ':', '-');
    if (const auto dot = base.rfind('.'); dot != std::string::npos && !extension.empty() &&
                                          lowercased(std::string_view(base).substr(dot + 1)) ==
                                              lowercased(extension)) {
        base.resize(dot);
    }
    if (base.empty()) base = "Capture";
    const std::size_t suffix = std::string(" ").size() + std::to_string(kMaxCollisionNumber).size() +
                               (extension.empty() ? 0 : extension.size() + 1);
    if (suffix < kMaxFileNameBytes) base = cutToBytes(std::move(base), kMaxFileNameBytes - suffix);
    if (base.empty()) base = "Capture";
    return base;
}

std::expected<fs::path, TransferError> exportDestination(const fs::path& source, std::string_view name,
                                                         const fs::path& folder) {
    std::string extension = source.extension().string();
    if (!extension.empty()) extension.erase(0, 1);
    const std::string base = exportBaseName(name, extension);
    fs::path candidate = folder / withExtension(base, extension);
    if (!existsAt(candidate)) return candidate;
    for (int number = 1; number <= kMaxCollisionNumber; ++number) {
        candidate = folder / withExtension(base + " " + std::to_string(number), extension);
        if (!existsAt(candidate)) return candidate;
    }
    return std::unexpected(TransferError{
        "The file “" + withExtension(base, extension) +
            "” couldn’t be saved because a file with the same name already exists.",
        EEXIST});
}

std::expected<fs::path, TransferError> copyForExport(const fs::path& source, std::string_view name,
                                                     const fs::path& folder) {
    auto destination = exportDestination(source, name, folder);
    if (!destination) return destination;
    std::error_code error;
    fs::copy_file(source, *destination, fs::copy_options::none, error);
    if (error) {
        // A copy cut short by a full disk leaves nothing behind; an existing file is never ours.
        if (error.value() != EEXIST) {
            std::error_code ignored;
            fs::remove(*destination, ignored);
        }
        return std::unexpected(TransferError{"“" + source.filename().string() + "” couldn’t be copied: " +
                                                 error.message() + ".",
                                             error.value()});
    }
    // The copy took the private original's permissions; in the user's folder it is a new file
    // like any other the program makes there.
    fs::permissions(*destination, foundation::newFileMode(*destination), error);
    return destination;
}

DroppedFileKind droppedFileKind(const fs::path& file) {
    if (!file.has_extension()) return DroppedFileKind::other;
    const QMimeType type = QMimeDatabase().mimeTypeForFile(QString::fromStdString(file.string()),
                                                           QMimeDatabase::MatchExtension);
    if (!type.isValid() || type.isDefault()) return DroppedFileKind::other;
    const auto isA = [&type](const char* prefix) {
        if (type.name().startsWith(QLatin1String(prefix))) return true;
        return std::ranges::any_of(type.allAncestors(), [prefix](const QString& parent) {
            return parent.startsWith(QLatin1String(prefix));
        });
    };
    if (isA("video/")) return DroppedFileKind::video;
    if (isA("image/")) return DroppedFileKind::picture;
    return DroppedFileKind::other;
}

}  // namespace library
