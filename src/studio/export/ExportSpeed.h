#pragma once

#include <optional>

#include <QSizeF>

#include "studio/document/VideoCompressionSettings.h"

namespace platform {
class Defaults;
}

namespace studio::ExportSpeed {

// How long a movie export takes on this machine. An export's work is the seconds a reference
// machine takes for it (its frames times a cost per frame from the canvas and output sizes);
// each finished export notes how many seconds it took per second of that work, so the estimate
// follows this machine and how busy it is, not the reference.

inline constexpr const char* kSecondsPerWorkKey = "recordingExportSecondsPerWork";

// None without a positive length and canvas.
[[nodiscard]] std::optional<double> work(const VideoCompressionSettings& settings, QSizeF canvasSize,
                                         double length);
// The measured seconds per second of work; none before the first export that lasted long
// enough to tell.
[[nodiscard]] std::optional<double> secondsPerWork(const platform::Defaults& defaults);
// A finished export of `work` that took `seconds` (the rendering, not the wait before it):
// weighed as much as every earlier one together, so the latest exports count most. Exports too
// short to time, and unusable numbers, change nothing.
void note(platform::Defaults& defaults, double work, double seconds);
// A second for the start and the end, and the work at the measured speed (the reference one
// before any export).
[[nodiscard]] double estimatedSeconds(double work, std::optional<double> secondsPerWork);

}  // namespace studio::ExportSpeed
