#include "library/VideoExportFolder.h"

#include <system_error>

#include <QPainter>

#include "foundation/Paths.h"
#include "library/ScreenshotExport.h"
#include "platform/MovieRemuxer.h"
#include "ui/SymbolIcons.h"

namespace library {

namespace {

std::optional<studio::VideoExportContainer> containerOf(const fs::path& file) {
    std::string extension = file.extension().string();
    if (!extension.empty()) extension.erase(0, 1);
    return studio::containerForExtension(extension);
}

VideoExportError fileSystemError(const std::error_code& error) {
    return {VideoExportError::Kind::fileSystem, studio::VideoExportContainer::mov, error.message()};
}

VideoExportError unsupported(studio::VideoExportContainer container) {
    return {VideoExportError::Kind::unsupported, container,
            std::string("This recording could not be converted to ") +
                std::string(studio::rawValue(container)) + "."};
}

}  // namespace

std::expected<void, VideoContainerRemuxer::RemuxError> VideoContainerRemuxer::remux(
    const fs::path& from, const fs::path& to, studio::VideoExportContainer container) {
    const auto type = container == studio::VideoExportContainer::mp4 ? platform::MovieContainerType::mp4
                                                                      : platform::MovieContainerType::mov;
    const auto remuxed = platform::remuxMovie(from, to, type);
    if (remuxed) return {};
    switch (remuxed.error()) {
    case platform::MovieRemuxError::unsupported: return std::unexpected(unsupported(container));
    case platform::MovieRemuxError::cancelled:
        return std::unexpected(VideoExportError{VideoExportError::Kind::cancelled, container, "Export cancelled."});
    case platform::MovieRemuxError::writeFailed: break;
    }
    return std::unexpected(VideoExportError{VideoExportError::Kind::fileSystem, container,
                                            "The converted movie couldn't be written."});
}

std::expected<void, VideoContainerRemuxer::RemuxError> VideoContainerRemuxer::copyOrRemux(const fs::path& from,
                                                                                          const fs::path& to) {
    std::error_code error;
    if (fs::exists(fs::symlink_status(to, error))) {
        fs::remove(to, error);
        if (error) return std::unexpected(fileSystemError(error));
    }
    const auto target = containerOf(to);
    const auto source = containerOf(from);
    if (target && source && *target != *source) return remux(from, to, *target);
    fs::copy_file(from, to, fs::copy_options::overwrite_existing, error);
    if (error) {
        removeItemQuietly(to);
        return std::unexpected(fileSystemError(error));
    }
    // The copy took the private render's permissions; in the user's folder it is a new file
    // like any other the program makes there.
    fs::permissions(to, foundation::newFileMode(to), error);
    return {};
}

std::expected<fs::path, VideoExportError> saveVideoToExportFolder(const fs::path& source,
                                                                  const std::optional<std::string>& fileName,
                                                                  const fs::path& exportFolder) {
    std::error_code error = foundation::createFolders(exportFolder);
    if (error) return std::unexpected(fileSystemError(error));
    const std::string name = fileName ? *fileName : fs::path(source.filename()).replace_extension("mov").string();
    const fs::path destination = uniqueExportURL(exportFolder, name);
    if (auto copied = VideoContainerRemuxer::copyOrRemux(source, destination); !copied) {
        return std::unexpected(copied.error());
    }
    return destination;
}

QImage thumbnail(const platform::MovieReader& reader, const fs::path& movie, int maxPixelSize) {
    auto picture = reader.firstFrame(movie, maxPixelSize);
    return picture ? *picture : QImage();
}

QImage videoPlaceholderImage() {
    QImage image(520, 390, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // 60 %: the symbol as the movie cards show it while the poster frame loads.
    painter.setOpacity(0.6);
    ui::paintSymbol(painter, "video.fill", QRectF(212, 147, 96, 96), Qt::white);
    return image;
}

void copyFileToPasteboard(platform::Pasteboard& pasteboard, const fs::path& file) { pasteboard.writeFile(file); }

}  // namespace library
