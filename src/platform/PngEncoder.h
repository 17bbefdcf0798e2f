#pragma once

#include <expected>
#include <string>
#include <string_view>

class QImage;

namespace platform {

enum class PngError {
    // The picture is null (no pixels to write).
    NullImage,
    // A compression level outside 0…9 or a negative resolution.
    InvalidOptions,
    // The encoder failed part-way (out of memory, or a fault inside the PNG library).
    EncodeFailed,
};

// A sentence for the user, e.g. "The picture couldn’t be encoded as PNG."
std::string_view describe(PngError error);

// The row filter every scan line is given before zlib sees it. `adaptive` tries all five on
// each row and keeps the one that looks smallest, at about twice the cost of a single filter;
// on screen pictures `up` is quicker and its files are no larger.
enum class PngFilter { none, sub, up, average, paeth, adaptive };

struct PngOptions {
    // zlib's level: 0 stores, 1 is the quickest, 9 the smallest.
    int compressionLevel = 6;
    PngFilter filter = PngFilter::adaptive;
    // Written as the file's physical resolution (both axes, in a pHYs chunk); 0 writes none.
    int pixelsPerMeter = 0;
    // Rows deflated together on one core; 0 picks about half a megabyte of rows per band.
    // The file is one zlib stream whatever the bands.
    int rowsPerBand = 0;
};

// Encodes `image` as a PNG file's bytes. An image whose pixels are all opaque is stored as
// 8-bit RGB, any other as 8-bit RGBA with straight (not premultiplied) alpha; wider formats
// are narrowed to 8 bits. The common 32-bit formats go to the encoder straight from their
// scan lines; others are converted one row at a time, so no copy of the picture is made.
// The rows are filtered and deflated in bands on up to eight cores at once, which makes the
// file a little larger than one stream would (a few hundred bytes a band).
// Keeps no state: may be called from any thread, and blocks until done (tens of
// milliseconds for 3840 × 2160), so call it off the main thread.
[[nodiscard]] std::expected<std::string, PngError> encodePng(const QImage& image,
                                                             const PngOptions& options);

}  // namespace platform
