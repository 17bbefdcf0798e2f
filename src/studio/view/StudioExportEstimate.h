#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <QSize>
#include <QSizeF>

#include "studio/document/VideoCompressionSettings.h"
#include "studio/export/GIFExportOptions.h"

namespace platform {
class Defaults;
}

namespace studio {

// How large an export will be and how long it will take, worked out from its settings and the
// speed measured on this machine (ExportSpeed; the reference speed before any export).
struct StudioExportEstimate {
    std::int64_t bytes = 0;
    double seconds = 0;

    bool operator==(const StudioExportEstimate&) const = default;

    // None without a positive length and canvas.
    static std::optional<StudioExportEstimate> video(const VideoCompressionSettings& settings, QSizeF canvasSize,
                                                     double length,
                                                     std::optional<double> secondsPerWork = std::nullopt);
    static std::optional<StudioExportEstimate> gif(const GIFExportOptions& options, QSizeF canvasSize, double length,
                                                   std::optional<double> secondsPerWork = std::nullopt);
    // "under 5 s", "about 55 s", "about 2 min".
    static std::string timeText(double seconds);
};

// The footer's estimate: "Up to" (video) or "About" (GIF), the byte count in decimal units,
// " · " and the time text.
std::string estimateText(bool isAnimatedImage, const StudioExportEstimate& estimate);

enum class StudioExportFormat { mov, mp4, gif };

// What the export sheet hands back.
struct StudioExportChoice {
    enum class Kind { video, gif };
    Kind kind = Kind::video;
    VideoCompressionSettings settings;
    GIFExportOptions gifOptions;
};

// The rules of the export sheet that need no widget.
namespace StudioExportSheetRules {

inline constexpr const char* kLastWasGIFKey = "recordingExportLastWasGIF";
inline constexpr const char* kCopiesToClipboardKey = "recordingExportCopiesToClipboard";

// Original, then each of 1440p, 1080p, 720p and 480p below the canvas's shorter side (all
// five for a canvas without a positive shorter side).
std::vector<VideoCompressionResolution> offeredResolutions(QSizeF canvasSize);
// `resolution` when offered, else Original.
VideoCompressionResolution effectiveResolution(VideoCompressionResolution resolution, QSizeF canvasSize);
// Each of 1080p, 720p and 480p that the canvas's shorter side reaches, so a GIF is as large as
// its size says; 480p alone for a smaller canvas, which keeps its own size (all three for a
// canvas without a positive shorter side).
std::vector<VideoCompressionResolution> offeredGifResolutions(QSizeF canvasSize);
// `options` with its resolution when offered, else with the largest offered: what is exported.
GIFExportOptions effectiveGifOptions(GIFExportOptions options, QSizeF canvasSize);
// The pixel size of the file an export writes, shown under "Size" (and in the canvas bar): the
// encoder's even size for the effective resolution. None without a canvas.
std::optional<QSize> outputPixelSize(StudioExportFormat format, const VideoCompressionSettings& settings,
                                     const GIFExportOptions& gifOptions, QSizeF canvasSize);
// "1:05": seconds rounded half away from zero.
std::string lengthText(double seconds);
// "0:12.5": the bound with one decimal, rounded to tenths before the minutes are taken.
std::string partBoundText(double seconds);
// "1920 × 1080".
std::string sizeText(QSize size);
std::string formatCaption(StudioExportFormat format);
std::string qualityCaption(VideoCompressionQuality quality);
std::string frameRateCaption(const VideoCompressionSettings& settings);
std::string gifKindCaption(GIFExportOptions::Kind kind);
// The warning under a GIF longer than 20 s; none otherwise.
std::optional<std::string> gifLengthWarning(double length);

// The format the sheet opens on: GIF after a GIF export, else the stored container.
StudioExportFormat initialFormat(const platform::Defaults& defaults, const VideoCompressionSettings& settings);
// Remembers the choice the way the next sheet reads it (the flags, then the GIF options or
// the video settings).
void remember(platform::Defaults& defaults, const StudioExportChoice& choice, bool copiesToClipboard);
// The stored default video settings a recording without its own falls back to, as JSON; nothing
// is stored when they can't be encoded. The model reads them (`storedDefaultSettings`).
void storeDefaultSettings(platform::Defaults& defaults, const VideoCompressionSettings& settings);

}  // namespace StudioExportSheetRules

}  // namespace studio
