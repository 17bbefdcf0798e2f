#include "studio/export/ExportSpeed.h"

#include <cmath>

#include "platform/Defaults.h"
#include "studio/export/MovieExportSettings.h"

namespace studio::ExportSpeed {

namespace {

// Below this much work the start and end of an export outweigh the frames: no measure of speed.
constexpr double kShortestTimedWork = 0.5;

bool usable(double value) { return std::isfinite(value) && value > 0; }

}  // namespace

std::optional<double> work(const VideoCompressionSettings& settings, QSizeF canvasSize, double length) {
    if (!(length > 0) || !(canvasSize.width() > 0) || !(canvasSize.height() > 0)) return std::nullopt;
    // The exporter's output size is in whole pixels, the size written; it is taken as it is.
    const QSize output = MovieExportSettings::outputSize(settings, canvasSize);
    const double fps = settings.effectiveFrameRate() == VideoExportFrameRate::fps30 ? 30 : 60;
    const double blur = settings.motionBlurEnabled == std::optional(false) ? 0.85 : 1.0;
    const double perFrame = 0.004 + canvasSize.width() * canvasSize.height() / 600'000'000.0 +
                            double(output.width()) * output.height() / 300'000'000.0;
    return length * fps * perFrame * blur;
}

std::optional<double> secondsPerWork(const platform::Defaults& defaults) {
    const double stored = defaults.doubleValue(kSecondsPerWorkKey);
    if (!usable(stored)) return std::nullopt;
    return stored;
}

void note(platform::Defaults& defaults, double work, double seconds) {
    if (!usable(seconds) || !std::isfinite(work) || work < kShortestTimedWork) return;
    const double measured = seconds / work;
    const auto earlier = secondsPerWork(defaults);
    defaults.setDouble(kSecondsPerWorkKey, earlier ? (*earlier + measured) / 2 : measured);
}

double estimatedSeconds(double work, std::optional<double> secondsPerWork) {
    return 1 + work * secondsPerWork.value_or(1.0);
}

}  // namespace studio::ExportSpeed
