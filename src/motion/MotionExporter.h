#pragma once

#include <QSize>
#include <QSizeF>
#include <atomic>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "annotation/editor/look/AnnotationBackgroundRenderer.h"
#include "annotation/editor/look/AnnotationBackgroundSettings.h"
#include "motion/MotionPlan.h"
#include "platform/MovieWriter.h"

class QImage;

namespace motion {

// The size of a film: the shorter side its name gives ("1080p": 1080, "4K": 2160, so a 16:9
// film is 1920 × 1080 or 3840 × 2160) and its codec.
enum class MotionVideoSize { hd, uhd };

struct MotionVideoFormat {
    int shortSide = 0;
    platform::MovieExportEncoding::Codec codec = platform::MovieExportEncoding::Codec::h264;
    double bitsPerPixel = 0;
};
MotionVideoFormat videoFormat(MotionVideoSize size);

// The smallest a film's shorter side may be: below it the encoders refuse a frame, and HEVC
// writes past its buffers.
inline constexpr int kMotionSmallestSide = 64;

// The canvas scaled, up or down, to the size's shorter side, then within its codec's limits
// (platform::movieFrameSize), each side rounded down to even.
QSize motionOutputSize(QSizeF canvas, MotionVideoSize size);
// The canvas scale that gives `motionOutputSize`.
double motionOutputScale(QSizeF canvas, MotionVideoSize size);
// bits per pixel × width × height × 60, whole bits a second.
std::int64_t motionVideoBitRate(MotionVideoSize size, QSize output);
// The frames of a film lasting `duration` seconds at 60 a second: at least one, and exactly
// 546 for 9.1 s (the product is rounded to 1e-9 before its ceiling is taken, so a sum of
// lengths that comes out a hair above a whole frame adds no frame).
int motionFrameCount(double duration);
// Frames rendered at once on `cores` cores: all but one, at least 2 and at most 8.
int motionBatchSize(int cores);
// When a film shows what it is about: half-way through its first shot's hold, the camera
// arrived and the intro card gone (0 without shots). Its first frame is often the empty
// backdrop the opening rises from, or a card before its words.
double motionPosterTime(const MotionPlan& plan);

// Why a film wasn't written. No case leaves a file behind.
struct MotionExportError {
    enum class Kind {
        writerFailed,  // with the writer's error, or none
        couldNotStart,
        frameFailed,   // with the look renderer's error, or none
        cancelled,
        tooNarrow,     // the canvas is too thin for the codec to give it a side of kMotionSmallestSide
    };
    Kind kind = Kind::writerFailed;
    std::optional<platform::MovieWriteError> writerError;
    std::optional<annotation::AnnotationRenderError> renderError;

    bool operator==(const MotionExportError&) const = default;
};
// "The movie couldn't be written." (or the writer's own sentence), "The movie couldn't be
// started.", "A frame couldn't be drawn.", "Export cancelled." or, for a picture too thin for a
// film in its own shape, what to do about it.
std::string describe(const MotionExportError& error);

struct MotionExportServices {
    platform::MovieWriterFactory& writers;
    std::string encoderPreset = "ultrafast";
    // Frames rendered at once; none: motionBatchSize(usableCores()).
    std::optional<int> batchSize;
};

// Writes the silent 60 fps MP4 of a film: `plan` filming `screenshot` (full size) in `look`
// (as the editor holds it), at `size`, with motion blur on moving frames when `motionBlur`.
// Frames render a batch at a time on worker threads and are appended in order; `progress`
// gets the fraction done after each batch (on the calling thread). `cancel` is looked at
// before each batch and while the writer is busy. The file, "Kestrel Capture Motion <random>
// .mp4" in the program's private temporary folder, belongs to the caller. With KC_MOTION_TIMING in the environment, a line of timing goes
// to standard error every ten batches. Blocks; run it off the interface thread.
std::expected<std::filesystem::path, MotionExportError> exportMotionFilm(
    const MotionPlan& plan, const QImage& screenshot,
    const annotation::AnnotationBackgroundSettings& look, MotionVideoSize size, bool motionBlur,
    const MotionExportServices& services, const std::atomic<bool>& cancel,
    const std::function<void(double)>& progress);

// The film's poster: its frame at motionPosterTime(), at the film's size, without motion blur.
// Blocks; run it off the interface thread.
std::expected<QImage, MotionExportError> renderMotionPoster(
    const MotionPlan& plan, const QImage& screenshot, const annotation::AnnotationBackgroundSettings& look,
    MotionVideoSize size);

}  // namespace motion

template <>
struct foundation::json::EnumNames<motion::MotionVideoSize> {
    using T = motion::MotionVideoSize;
    static constexpr std::array cases{std::pair{T::hd, "hd"}, std::pair{T::uhd, "uhd"}};
};
