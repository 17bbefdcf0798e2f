#pragma once

#include <optional>

#include <QSizeF>

#include "recorder/CaptureManifest.h"
#include "recorder/PointerCaptureFile.h"

namespace recorder {

// How a recording's picture is read when its manifest and its movie disagree by an odd edge.
// Recordings made before the picture's sides were always even left a region's odd last column
// or row out of the movie, while the manifest kept the region's size and the pointer positions
// were fractions of the region. Such a recording reads as its movie is: the movie's size, and
// positions measured in the movie, so the pointer still lands on the pixels it was over.

// The recording's picture size in pixels: the manifest's, or the movie's when the movie is the
// manifest's picture less an odd last column or row. Nothing when the manifest has no size.
[[nodiscard]] std::optional<QSizeF> recordedPictureSize(const CaptureManifest& manifest, QSizeF movie);

// `capture` with its positions as fractions of the movie's picture of size `movie`: unchanged
// unless the movie is the manifest's picture less an odd last column or row.
[[nodiscard]] PointerCaptureFile measuredInMovie(PointerCaptureFile capture,
                                                 const std::optional<CaptureManifest>& manifest, QSizeF movie);

// The recorded pointer and keys as a movie `duration` seconds long with a picture of size `movie`
// shows them: measured in the movie (measuredInMovie), without the events timed outside 0 …
// `duration`, and cleaned for replay (PointerStream) against the movie's picture in pixels.
// What every reader of a recording's "input.json" replays; a time far past the movie's end would
// otherwise stretch every timeline made of it.
[[nodiscard]] PointerCaptureFile pointerForMovie(const PointerCaptureFile& capture,
                                                 const std::optional<CaptureManifest>& manifest, QSizeF movie,
                                                 double duration);

}  // namespace recorder
