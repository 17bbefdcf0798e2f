#pragma once

#include <cstdint>
#include <optional>

#include <QSize>
#include <QSizeF>

#include "studio/document/VideoCompressionSettings.h"

namespace studio {

// The sizes and rates a movie export is written with, from its compression settings and the
// canvas. One place for them, so the writer, the sizes the Studio shows (its canvas bar, the
// export sheet) and the sheet's estimate always agree.
namespace MovieExportSettings {

// The output frame size before the encoder's even sides: the canvas scaled down to the
// resolution's shorter side, never up, and within the codec's limits (platform::movieFrameSize),
// rounded, at least 2 a side. 1920 × 1080 for a canvas without area (NaN included).
[[nodiscard]] QSize outputSize(const VideoCompressionSettings& settings, QSizeF canvasSize);
// What is encoded: outputSize with each side rounded down to even.
[[nodiscard]] QSize encodedSize(const VideoCompressionSettings& settings, QSizeF canvasSize);
// 30 or 60.
[[nodiscard]] int framesPerSecond(const VideoCompressionSettings& settings);
// Average video bits per second for an encoded size: pixels × 30 × quality factor ×
// (fps / 30)^0.75 × codec factor, truncated, at least 2,500,000.
[[nodiscard]] std::int64_t videoBitRate(const VideoCompressionSettings& settings, QSize encodedSize);
// 256,000, 192,000 or 128,000 by quality: what the AAC encoder is asked for first.
[[nodiscard]] int audioBitRate(VideoCompressionQuality quality);
// Asked when the encoder refuses the first rate.
inline constexpr int fallbackAudioBitRate = 192000;
inline constexpr int minimumVideoBitRate = 2'500'000;

}  // namespace MovieExportSettings

// Roughly how many bytes a movie export of `duration` seconds will take: video and audio rates
// plus one percent for the container. None without a positive duration and canvas.
[[nodiscard]] std::optional<std::int64_t> estimatedMovieByteCount(const VideoCompressionSettings& settings,
                                                                  QSizeF canvasSize, double duration);

}  // namespace studio
