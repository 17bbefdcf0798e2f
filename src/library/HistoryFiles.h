#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <QImage>
#include <QSizeF>

#include "foundation/Date.h"

namespace platform {
class MovieReader;
}

namespace library {

namespace fs = std::filesystem;

// The storage root's "History" folder of capture files; computed on each use, never created.
fs::path historyFolderURL();

// The default name of a new capture file: "Kestrel Capture 2025-03-05 at 14.07.09.png", in
// the user's time zone.
std::string captureFileName(foundation::Date date, std::string_view pathExtension);

// The moment a capture file's default name was made for (to the second, in the user's time
// zone), read back from the name: "Kestrel Capture 2025-03-05 at 14.07.09.png", also with a
// "-1" … suffix. Nothing for any other name. An edit rewrites the file but keeps its name.
std::optional<foundation::Date> captureDateOfFileName(std::string_view fileName);

// A path in "History" where nothing exists yet for a file about to be copied in: the default
// name for `now`, else that stem with "-1" … "-10000", else a UUID name. Creates nothing.
fs::path uniqueHistoryFileURL(const fs::path& source, foundation::Date now = foundation::Date::now());

// The file a history row names: `fileName` inside "History", or nothing when the name is not a
// plain file name there (empty, ".", "..", or with a separator, as "../../etc/passwd" or an
// absolute path is). A row never makes the program read, show or trash a file elsewhere.
std::optional<fs::path> historyFileURL(std::string_view fileName);
// The test historyFileURL makes: a name of one component that is neither "." nor "..".
bool isPlainFileName(std::string_view fileName);

// A file kept beside a capture in "History" rather than a capture of its own: the clean base
// image of an edited screenshot ("shot.base.png"), its annotation document
// ("shot.png.zephyrsnap"), and hidden files (copies and index writes in progress).
bool isHistorySideFile(const fs::path& file);

// A file whose extension names a picture format the history shows (png, jpeg, gif, heic…).
bool isPictureFile(const fs::path& file);

// The standardized path lies inside "History": it begins with the standardized path of the
// folder followed by "/", so a sibling "History 2" is outside.
bool isInHistoryFolder(const fs::path& url);

// Removes the file or folder at `url`; every error, a missing item included, is ignored.
void removeItemIfPresent(const fs::path& url);

// "shot.png" → "shot.base.png", "a.b.png" → "a.b.base.png", "shot" → "shot.base": the clean
// capture kept beside an edited screenshot.
fs::path baseImageURL(const fs::path& imageURL);

// Where a saved edit waits while unsaved edits are kept over it: "shot.png" →
// "shot.png.saved.zephyrsnap" (its document) and "shot.saved.base.png" (its base image).
fs::path savedAnnotationDocumentURL(const fs::path& imageURL);
fs::path savedBaseImageURL(const fs::path& imageURL);

struct PixelSize {
    double width = 0;
    double height = 0;
};

// The stored pixel size of an image file, read from its header without decoding the picture.
std::optional<PixelSize> imagePixelSize(const fs::path& url);
// The same as the picture shows upright: width and height swapped when its orientation tag
// turns it by a quarter. The size every decode of the picture (previews, crops) has.
std::optional<PixelSize> uprightImagePixelSize(const fs::path& url);

// The pixel size of a picture about to enter the history, read from its header, or a sentence
// for the user on why it can't enter: the file is missing or unreadable, it isn't a picture
// the history can decode (a text file named "notes.jpg"), it has no pixels, it has more than
// platform::kLargestPicturePixels, or its picture doesn't decode whole (a file cut short).
std::expected<PixelSize, std::string> importablePictureSize(const fs::path& url);

// The image decoded straight to a size whose longest side is at most `maxPixelSize` (rounded
// up, at least 1), with its orientation applied. Null when the file can't be decoded.
QImage downsampledImage(const fs::path& url, double maxPixelSize);
// The same from pixels already held, as the PNG file this program writes of them decodes: RGB32
// when every pixel is opaque (such a file is RGB), else ARGB32. Spares decoding a file just
// written. Any thread.
QImage downsampledImage(const QImage& picture, double maxPixelSize);

// A picture at least twice as tall as wide, as a long scrolling capture is: shrunk whole into a
// thumbnail's frame it would be a sliver, so its thumbnails show its top instead.
bool isMuchTallerThanWide(double width, double height);
// A thumbnail for a frame of the shape `frame` (a card's size): the whole picture, or of one
// much taller than wide its top, as wide as the picture, in the frame's shape; shrunk as
// downsampledImage shrinks. Only the top is decoded where the file allows it. Null when the
// file can't be decoded.
QImage thumbnailForFrame(const fs::path& url, QSizeF frame, double maxPixelSize);
// The same from pixels already held, as downsampledImage takes them.
QImage thumbnailForFrame(const QImage& picture, QSizeF frame, double maxPixelSize);

// What the history stores of a movie: its size after rotation (0 x 0 when it can't be read or
// has no picture) and its duration when known and positive.
struct VideoInfo {
    std::int64_t pixelWidth = 0;
    std::int64_t pixelHeight = 0;
    std::optional<double> duration;
};
VideoInfo videoInfo(const platform::MovieReader& movies, const fs::path& url);

}  // namespace library
