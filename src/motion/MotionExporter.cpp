#include "motion/MotionExporter.h"

#include <QImage>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "annotation/editor/look/LayerCache.h"
#include "foundation/Parallel.h"
#include "foundation/TempFolder.h"
#include "motion/MotionCameraPath.h"
#include "motion/MotionFrameRenderer.h"
#include "platform/MovieFrameSize.h"

namespace motion {

namespace {

constexpr double kFramesPerSecond = 60;
constexpr auto kWriterPoll = std::chrono::milliseconds(4);

using Clock = std::chrono::steady_clock;
using Error = MotionExportError;
using Kind = MotionExportError::Kind;

Error writerFailure(std::optional<platform::MovieWriteError> error) {
    return {Kind::writerFailed, error, std::nullopt};
}

// What one frame render gave: its picture or why it failed.
using Rendered = std::expected<QImage, annotation::AnnotationRenderError>;

// What every frame of one film shares: its size, the screenshot's image levels and the layout
// the camera aims on.
struct PreparedFilm {
    QSize output;
    std::vector<MotionImageLevel> levels;
    MotionLayout baseLayout;
};

std::expected<PreparedFilm, Error> prepareFilm(const MotionPlan& plan, const QImage& screenshot,
                                               const annotation::AnnotationBackgroundSettings& look,
                                               MotionVideoSize size) {
    const annotation::AnnotationBackgroundSettings adapted = backgroundSettings(plan.shape, look, QSizeF(screenshot.size()));
    const QSizeF canvas = MotionLayout::make(adapted, QSizeF(screenshot.size())).canvasSize;
    if (screenshot.isNull() || !(canvas.width() > 0) || !(canvas.height() > 0))
        return std::unexpected(Error{Kind::couldNotStart, std::nullopt, std::nullopt});
    PreparedFilm film;
    film.output = motionOutputSize(canvas, size);
    if (film.output.isEmpty()) return std::unexpected(Error{Kind::couldNotStart, std::nullopt, std::nullopt});
    if (std::min(film.output.width(), film.output.height()) < kMotionSmallestSide)
        return std::unexpected(Error{Kind::tooNarrow, std::nullopt, std::nullopt});
    film.levels = makeMotionImageLevels(screenshot, motionOutputScale(canvas, size));
    film.baseLayout = MotionLayout::make(adapted, QSizeF(film.levels.front().image.size()));
    return film;
}

}  // namespace

MotionVideoFormat videoFormat(MotionVideoSize size) {
    switch (size) {
    case MotionVideoSize::uhd:
        return {2160, platform::MovieExportEncoding::Codec::hevc, 0.12};
    case MotionVideoSize::hd:
        break;
    }
    return {1080, platform::MovieExportEncoding::Codec::h264, 0.2};
}

// A named size is that size on the film's shorter side, enlarged too, as the Studio's named
// sizes are: "4K" of a 1920×1080 screenshot is 3840×2160, not the canvas kept as it is.
QSize motionOutputSize(QSizeF canvas, MotionVideoSize size) {
    const MotionVideoFormat format = videoFormat(size);
    return platform::evenMovieFrameSize(
        platform::movieFrameSize(canvas, format.shortSide, platform::ShorterSideRule::exactly, format.codec));
}

double motionOutputScale(QSizeF canvas, MotionVideoSize size) {
    const QSize output = motionOutputSize(canvas, size);
    if (output.isEmpty()) return 1;
    return std::max(output.width() / canvas.width(), output.height() / canvas.height());
}

std::int64_t motionVideoBitRate(MotionVideoSize size, QSize output) {
    const double bits =
        videoFormat(size).bitsPerPixel * output.width() * output.height() * kFramesPerSecond;
    // 0.12 is a hair below itself as a double: the whole bits, not one short of them.
    return std::int64_t(std::floor(bits + 1e-6));
}

int motionFrameCount(double duration) {
    const double product = duration * kFramesPerSecond;
    if (!std::isfinite(product)) return 1;
    const double snapped = std::round(product * 1e9) / 1e9;
    return std::max(1, int(std::ceil(snapped)));
}

int motionBatchSize(int cores) { return std::min(8, std::max(2, cores - 1)); }

double motionPosterTime(const MotionPlan& plan) {
    if (plan.shots.empty()) return 0;
    return plan.startTime(0) + plan.holdDuration(plan.shots.front()) / 2;
}

std::expected<QImage, MotionExportError> renderMotionPoster(
    const MotionPlan& plan, const QImage& screenshot, const annotation::AnnotationBackgroundSettings& look,
    MotionVideoSize size) {
    auto prepared = prepareFilm(plan, screenshot, look, size);
    if (!prepared) return std::unexpected(prepared.error());
    const int frame = std::min(motionFrameCount(plan.totalDuration()) - 1,
                               int(std::floor(motionPosterTime(plan) * kFramesPerSecond)));
    annotation::AnnotationBackgroundRenderer::LayerCache cache;
    auto poster = renderMotionFrame(
        makeMotionFrameJob(plan, look, prepared->levels, prepared->baseLayout, false, std::max(frame, 0)),
        prepared->output, &cache);
    if (!poster) return std::unexpected(Error{Kind::frameFailed, std::nullopt, poster.error()});
    return std::move(*poster);
}

std::string describe(const MotionExportError& error) {
    switch (error.kind) {
    case Kind::couldNotStart:
        return "The movie couldn't be started.";
    case Kind::frameFailed:
        return "A frame couldn't be drawn.";
    case Kind::cancelled:
        return "Export cancelled.";
    case Kind::tooNarrow:
        return "The picture is too narrow for a video in its own shape. Choose another Shape under Video.";
    case Kind::writerFailed:
        break;
    }
    if (error.writerError) return std::string(platform::describe(*error.writerError));
    return "The movie couldn't be written.";
}

std::expected<std::filesystem::path, MotionExportError> exportMotionFilm(
    const MotionPlan& plan, const QImage& screenshot,
    const annotation::AnnotationBackgroundSettings& look, MotionVideoSize size, bool motionBlur,
    const MotionExportServices& services, const std::atomic<bool>& cancel,
    const std::function<void(double)>& progress) {
    const auto started = Clock::now();
    auto prepared = prepareFilm(plan, screenshot, look, size);
    if (!prepared) return std::unexpected(prepared.error());
    const QSize output = prepared->output;
    const std::vector<MotionImageLevel>& levels = prepared->levels;
    const MotionLayout& baseLayout = prepared->baseLayout;

    // A new file of our own in a folder only this user can enter, so nothing placed there
    // beforehand can stand in for it.
    auto temp = foundation::makeTempFile("Kestrel Capture Motion ", ".mp4");
    if (!temp) return std::unexpected(writerFailure(platform::MovieWriteError::CannotCreate));
    const std::filesystem::path file = *temp;
    std::error_code ignored;

    const MotionVideoFormat format = videoFormat(size);
    platform::MovieWriterSettings settings;
    settings.file = file;
    settings.width = output.width();
    settings.height = output.height();
    settings.videoBitRate = motionVideoBitRate(size, output);
    settings.expectedFrameRate = int(kFramesPerSecond);
    settings.keyFrameInterval = int(2 * kFramesPerSecond);
    platform::MovieExportEncoding encoding;
    encoding.codec = format.codec;
    encoding.container = platform::MovieExportEncoding::Container::mpeg4;
    encoding.optimizeForNetworkUse = true;
    encoding.preset = services.encoderPreset;
    settings.exportEncoding = encoding;
    auto created = services.writers.create(settings);
    if (!created) {
        std::filesystem::remove(file, ignored);
        return std::unexpected(writerFailure(created.error()));
    }
    platform::MovieWriter& writer = **created;

    const int frameCount = motionFrameCount(plan.totalDuration());
    const int batchSize =
        std::max(1, services.batchSize.value_or(motionBatchSize(foundation::usableCores())));
    annotation::AnnotationBackgroundRenderer::LayerCache layerCache;
    const bool timing = std::getenv("KC_MOTION_TIMING") != nullptr;

    const auto fail = [&](Error error) -> std::expected<std::filesystem::path, MotionExportError> {
        writer.cancel();
        std::filesystem::remove(file, ignored);
        return std::unexpected(error);
    };
    const Error cancelled{Kind::cancelled, std::nullopt, std::nullopt};

    int done = 0;
    std::vector<MotionFrameJob> jobs;
    std::vector<std::optional<Rendered>> results;
    while (done < frameCount) {
        if (cancel.load()) return fail(cancelled);
        const int end = std::min(done + batchSize, frameCount);
        jobs.clear();
        for (int k = done; k < end; ++k)
            jobs.push_back(makeMotionFrameJob(plan, look, levels, baseLayout, motionBlur, k));
        results.assign(jobs.size(), std::nullopt);
        std::atomic<bool> failed = false;
        foundation::runInParallel(jobs.size(), int(jobs.size()), [&](std::size_t i) {
            // A failing frame spares the rest of its batch.
            if (failed.load()) return;
            results[i] = renderMotionFrame(jobs[i], output, &layerCache);
            if (!*results[i]) failed = true;
        });
        for (std::size_t i = 0; i < jobs.size(); ++i) {
            if (results[i] && !*results[i])
                return fail(Error{Kind::frameFailed, std::nullopt, results[i]->error()});
        }
        for (std::size_t i = 0; i < jobs.size(); ++i) {
            while (!writer.isReadyForVideo()) {
                if (const auto failure = writer.failure()) return fail(writerFailure(failure));
                if (cancel.load()) return fail(cancelled);
                std::this_thread::sleep_for(kWriterPoll);
            }
            const double time = jobs[i].frameIndex / kFramesPerSecond;
            if (auto appended = writer.appendVideo(**results[i], time); !appended)
                return fail(writerFailure(appended.error()));
            results[i].reset();
        }
        done = end;
        if (progress) progress(double(done) / frameCount);
        if (timing && (done / batchSize) % 10 == 0) {
            const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
            std::fprintf(stderr, "frames %d/%d in %.1fs (batch of %d)\n", done, frameCount, seconds,
                         batchSize);
        }
    }
    // The last frame lasts its own 1/60 s, so the film is frameCount / 60 s long.
    if (auto finished = writer.finish(frameCount / kFramesPerSecond); !finished) {
        // A movie that couldn't be closed is no movie: it goes, like one that failed earlier.
        std::filesystem::remove(file, ignored);
        return std::unexpected(writerFailure(finished.error()));
    }
    return file;
}

}  // namespace motion
