#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>

#include <QImage>

#include "platform/MovieReader.h"
#include "platform/Pasteboard.h"
#include "studio/document/VideoCompressionSettings.h"

namespace library {

namespace fs = std::filesystem;

// Why a finished movie (or GIF, or sound) didn't reach the export folder.
struct VideoExportError {
    enum class Kind {
        unsupported,  // the movie can't be converted to `container`
        fileSystem,   // the folder, the copy or the removal of an old file failed
        cancelled,
    };
    Kind kind = Kind::fileSystem;
    studio::VideoExportContainer container = studio::VideoExportContainer::mov;  // unsupported
    std::string description;  // a sentence for the user
};

namespace VideoContainerRemuxer {

// The remux's own failure is `unsupported`; the copy's are the file system's, carried alike.
using RemuxError = VideoExportError;

// Copies `from` to `to`, replacing a file there. When both extensions name a movie container
// (MOV or MP4, any case) and they differ, the samples are rewritten into the other container
// without re-encoding (`remux`); anything else (".gif", ".m4a", ".wav", the same container) is
// copied byte for byte. On failure nothing is left at `to`. Blocks on the disk and FFmpeg: call
// it from a worker.
[[nodiscard]] std::expected<void, RemuxError> copyOrRemux(const fs::path& from, const fs::path& to);
// The samples of `from` rewritten into `container` at `to`, without re-encoding.
[[nodiscard]] std::expected<void, RemuxError> remux(const fs::path& from, const fs::path& to,
                                                    studio::VideoExportContainer container);

}  // namespace VideoContainerRemuxer

// Saves a finished file into the export folder (created with its parents when missing) under
// a name that takes no existing file: `fileName` when given, else the source's name as a
// ".mov" movie. Returns the new file; the source stays. Call it from a worker. The free name is
// `uniqueFileURL`'s, the one rule every export folder of the program names its files by.
[[nodiscard]] std::expected<fs::path, VideoExportError> saveVideoToExportFolder(
    const fs::path& source, const std::optional<std::string>& fileName, const fs::path& exportFolder);

// The movie's first picture, upright, no side longer than `maxPixelSize`; a null image when
// there is none. Call it from a worker.
QImage thumbnail(const platform::MovieReader& reader, const fs::path& movie, int maxPixelSize);

// What a card shows for a movie without a picture: 520 × 390, black, the "video.fill" symbol
// in its middle at 60 %.
QImage videoPlaceholderImage();

// Puts one file on the clipboard, as file managers paste it. Main thread only.
void copyFileToPasteboard(platform::Pasteboard& pasteboard, const fs::path& file);

}  // namespace library
