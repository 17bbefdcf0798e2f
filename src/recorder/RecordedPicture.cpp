#include "recorder/RecordedPicture.h"

#include <algorithm>

#include "recorder/PointerStream.h"

namespace recorder {

namespace {

// Whether a movie `movie` pixels long along one side is a manifest's `stored` less its odd last.
bool lostOddEdge(std::int64_t stored, double movie) {
    return stored >= 3 && stored % 2 == 1 && movie == double(stored - 1);
}

// Whether the movie is the manifest's picture with an odd last column, row or both left out.
bool isCutToEvenSides(const CaptureManifest& manifest, QSizeF movie) {
    const bool width = lostOddEdge(manifest.pixelWidth, movie.width());
    const bool height = lostOddEdge(manifest.pixelHeight, movie.height());
    return (width || height) && (width || movie.width() == double(manifest.pixelWidth)) &&
           (height || movie.height() == double(manifest.pixelHeight));
}

}  // namespace

std::optional<QSizeF> recordedPictureSize(const CaptureManifest& manifest, QSizeF movie) {
    if (manifest.pixelWidth < 1 || manifest.pixelHeight < 1) return std::nullopt;
    if (isCutToEvenSides(manifest, movie)) return movie;
    return QSizeF(double(manifest.pixelWidth), double(manifest.pixelHeight));
}

PointerCaptureFile measuredInMovie(PointerCaptureFile capture, const std::optional<CaptureManifest>& manifest,
                                   QSizeF movie) {
    if (!manifest || !isCutToEvenSides(*manifest, movie)) return capture;
    const double sx = double(manifest->pixelWidth) / movie.width();
    const double sy = double(manifest->pixelHeight) / movie.height();
    for (auto& sample : capture.travel) {
        sample.x *= sx;
        sample.y *= sy;
    }
    for (auto& press : capture.presses) {
        press.x *= sx;
        press.y *= sy;
    }
    return capture;
}

PointerCaptureFile pointerForMovie(const PointerCaptureFile& capture, const std::optional<CaptureManifest>& manifest,
                                   QSizeF movie, double duration) {
    PointerCaptureFile inMovie = measuredInMovie(capture, manifest, movie);
    const auto outside = [duration](const auto& event) { return !(event.time >= 0 && event.time <= duration); };
    std::erase_if(inMovie.travel, outside);
    std::erase_if(inMovie.presses, outside);
    std::erase_if(inMovie.keystrokes, outside);
    return PointerStream::make(inMovie, movie.width(), movie.height()).sanitizedCapture;
}

}  // namespace recorder
