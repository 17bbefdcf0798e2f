#include "motion/MotionFrameRenderer.h"

#include <QColorSpace>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "annotation/editor/look/LayerCache.h"
#include "annotation/editor/look/PixelMix.h"
#include "annotation/editor/look/ScratchImages.h"
#include "foundation/Parallel.h"

namespace motion {

namespace {

constexpr double kRendererFramesPerSecond = 60;
constexpr double kLevelHeadroom = 1.2;

// Sample times around a moving frame's own time, in this order.
constexpr double kBlurOffsets[] = {-1.0 / 240, -1.0 / 720, 1.0 / 720, 1.0 / 240};

double roundedFrameHalfAway(double x) { return std::copysign(std::round(std::abs(x)), x); }

}  // namespace

std::optional<QImage> downscaledImage(const QImage& image, double scale) {
    if (image.isNull() || !(scale > 0)) return std::nullopt;
    const int width = int(std::max(1.0, roundedFrameHalfAway(image.width() * scale)));
    const int height = int(std::max(1.0, roundedFrameHalfAway(image.height() * scale)));
    QImage scaled = image.convertToFormat(QImage::Format_ARGB32_Premultiplied)
                        .scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (scaled.isNull()) return std::nullopt;
    scaled.setColorSpace(image.colorSpace());
    return scaled;
}

std::vector<MotionImageLevel> makeMotionImageLevels(const QImage& image, double outputScale) {
    std::vector<MotionImageLevel> levels;
    for (const double factor : {1.0, 1.5, 2.0}) {
        const double scale = std::min(1.0, factor * outputScale);
        std::optional<QImage> copy = scale < 0.98 ? downscaledImage(image, scale) : std::nullopt;
        levels.push_back({factor, copy ? std::move(*copy) : image});
    }
    return levels;
}

MotionFrameJob makeMotionFrameJob(const MotionPlan& plan,
                                  const annotation::AnnotationBackgroundSettings& look,
                                  const std::vector<MotionImageLevel>& levels,
                                  const MotionLayout& baseLayout, bool motionBlur, int frameIndex) {
    const double t = frameIndex / kRendererFramesPerSecond;
    const MotionCameraPath basePath(plan, baseLayout);
    std::vector<double> times;
    if (motionBlur && basePath.isCameraMoving(t)) {
        for (const double offset : kBlurOffsets) times.push_back(t + offset);
    } else {
        times.push_back(t);
    }

    std::optional<double> largest;
    for (const double s : times) {
        if (const auto c = basePath.camera(std::max(0.0, s))) {
            largest = std::max(largest.value_or(c->zoom), c->zoom);
        }
    }
    const double needed = largest.value_or(1.0) * kLevelHeadroom;
    const auto chosen = std::ranges::find_if(
        levels, [&](const MotionImageLevel& level) { return level.factor >= needed; });
    const MotionImageLevel& level = chosen != levels.end() ? *chosen : levels.back();

    MotionFrameJob job;
    job.frameIndex = frameIndex;
    job.image = level.image;
    const annotation::AnnotationBackgroundSettings adapted = backgroundSettings(plan.shape, look, QSizeF(level.image.size()));
    const MotionCameraPath path(plan, MotionLayout::make(adapted, QSizeF(level.image.size())));
    for (const double s : times) {
        annotation::AnnotationBackgroundSettings settings = adapted;
        if (const auto c = path.camera(std::max(0.0, s))) settings.camera = *c;
        job.samples.push_back(std::move(settings));
    }
    job.overlay = overlay(plan, t);
    return job;
}

void drawMotionOverlay(QPainter& painter, QSizeF canvasSize, const MotionOverlayFrame& frame) {
    frame.draw(painter, QRectF(QPointF(0, 0), canvasSize));
}

namespace {

// Where an output pixel samples a rendered canvas along one axis, as the painter's smooth
// scaling samples it: the pixel centre mapped back, the canvas pixel before it, the next one
// and the next one's weight (0…256), edges repeated.
struct ScaleTap {
    int index = 0;
    int next = 0;
    std::uint32_t weight = 0;
};

std::vector<ScaleTap> scaleTaps(int outputCount, int canvasCount) {
    std::vector<ScaleTap> taps(std::size_t(std::max(outputCount, 0)));
    const double step = double(canvasCount) / outputCount;
    for (int i = 0; i < outputCount; ++i) {
        const double at = std::clamp((i + 0.5) * step - 0.5, 0.0, double(canvasCount - 1));
        const int index = int(at);
        const int next = std::min(index + 1, canvasCount - 1);
        taps[std::size_t(i)] = {index, next, std::uint32_t((at - index) * 256 + 0.5)};
    }
    return taps;
}

// A 16-bit sum per channel of each output pixel, in the pixel's byte order (blue, green,
// red, alpha); it holds up to 257 samples.
inline void addPixel(std::uint16_t* sum, std::uint32_t p) {
    sum[0] = std::uint16_t(sum[0] + (p & 0xFF));
    sum[1] = std::uint16_t(sum[1] + ((p >> 8) & 0xFF));
    sum[2] = std::uint16_t(sum[2] + ((p >> 16) & 0xFF));
    sum[3] = std::uint16_t(sum[3] + (p >> 24));
}

#if defined(__SSE2__)
// Output pixels x and x + 1 sampled from canvas columns (i, i + 1) and (j, j + 1) of the two
// rows and added to their sums: the same sums as mixPixels per channel, in 16-bit lanes.
inline void addPair(std::uint16_t* sum, const std::uint32_t* above, const std::uint32_t* below,
                    ScaleTap a, ScaleTap b, __m128i rowWeight) {
    const __m128i zero = _mm_setzero_si128();
    const auto load = [](const std::uint32_t* p) {
        return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
    };
    const __m128i full = _mm_set1_epi16(256);
    const auto mix = [&](__m128i from, __m128i to, __m128i t) {
        return _mm_srli_epi16(
            _mm_add_epi16(_mm_mullo_epi16(from, _mm_sub_epi16(full, t)), _mm_mullo_epi16(to, t)), 8);
    };
    // [above left, below left, above right, below right] of each output pixel.
    const __m128i quadA = _mm_unpacklo_epi32(load(above + a.index), load(below + a.index));
    const __m128i quadB = _mm_unpacklo_epi32(load(above + b.index), load(below + b.index));
    // Along the rows: [above, below] of each.
    const __m128i rowsA = mix(_mm_unpacklo_epi8(quadA, zero), _mm_unpackhi_epi8(quadA, zero),
                              _mm_set1_epi16(short(a.weight)));
    const __m128i rowsB = mix(_mm_unpacklo_epi8(quadB, zero), _mm_unpackhi_epi8(quadB, zero),
                              _mm_set1_epi16(short(b.weight)));
    const __m128i mixed =
        mix(_mm_unpacklo_epi64(rowsA, rowsB), _mm_unpackhi_epi64(rowsA, rowsB), rowWeight);
    auto* target = reinterpret_cast<__m128i*>(sum);
    _mm_storeu_si128(target, _mm_add_epi16(_mm_loadu_si128(target), mixed));
}
#endif

// The samples of one frame scaled to the output and summed channel by channel. The sums live
// in a pooled scratch image twice the output's width, cleared by the first sample's rows.
class SampleSum {
public:
    explicit SampleSum(QSize output)
        : m_output(output),
          m_sums(annotation::makeScratchImage({output.width() * 2, output.height()},
                                              annotation::ScratchContents::undefined)) {}

    bool isNull() const { return m_sums.isNull(); }

    // Adds `canvas` scaled bilinearly to the whole output.
    void add(const QImage& rendered) {
        const QImage canvas = rendered.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        const int width = m_output.width();
        if (m_tapsFor != canvas.size()) {
            m_columns = scaleTaps(width, canvas.width());
            m_rows = scaleTaps(m_output.height(), canvas.height());
            m_tapsFor = canvas.size();
        }
        // Rows in bands over the cores: a frame of one sample that finishes early beside a
        // moving one lends its core to the other's scaling.
        const int height = m_output.height();
        const int bands = std::clamp(height / 128, 1, foundation::usableCores());
        foundation::runInParallel(std::size_t(bands), bands, [&](std::size_t band) {
            addRows(canvas, int(band) * height / bands, int(band + 1) * height / bands);
        });
        ++m_count;
    }

    // The mean of the samples over opaque black.
    void writeMean(QImage& frame) const {
        const std::uint64_t n = std::uint64_t(std::max(m_count, 1));
        // x / n as a multiplication, exact for x · n below 2³².
        const std::uint64_t reciprocal = (std::uint64_t(1) << 32) / n + 1;
        const auto mean = [&](std::uint32_t channel) {
            return std::uint32_t(((channel + n / 2) * reciprocal) >> 32);
        };
        for (int y = 0; y < m_output.height(); ++y) {
            const auto* sum = reinterpret_cast<const std::uint16_t*>(m_sums.constScanLine(y));
            auto* out = reinterpret_cast<std::uint32_t*>(frame.scanLine(y));
            for (int x = 0; x < m_output.width(); ++x, sum += 4) {
                // Premultiplied colour over black keeps its value and becomes opaque.
                out[x] = 0xFF000000u | (mean(sum[2]) << 16) | (mean(sum[1]) << 8) | mean(sum[0]);
            }
        }
    }

private:
    void addRows(const QImage& canvas, int begin, int end) {
        const int width = m_output.width();
        const bool same = canvas.size() == m_output;
        uchar* const sums = m_sums.bits();
        const qsizetype sumStride = m_sums.bytesPerLine();
        for (int y = begin; y < end; ++y) {
            auto* sum = reinterpret_cast<std::uint16_t*>(sums + y * sumStride);
            if (m_count == 0) std::memset(sum, 0, std::size_t(width) * 8);
            const ScaleTap row = m_rows[std::size_t(y)];
            const auto* above = reinterpret_cast<const std::uint32_t*>(canvas.constScanLine(row.index));
            const auto* below = reinterpret_cast<const std::uint32_t*>(canvas.constScanLine(row.next));
            if (same) {
                for (int x = 0; x < width; ++x) addPixel(sum + 4 * x, above[x]);
                continue;
            }
            const ScaleTap* columns = m_columns.data();
            int x = 0;
#if defined(__SSE2__)
            const __m128i rowWeight = _mm_set1_epi16(short(row.weight));
            // The last column repeats itself: it is left to the pixel-wise loop.
            for (; x + 1 < width && columns[x + 1].next == columns[x + 1].index + 1; x += 2)
                addPair(sum + 4 * x, above, below, columns[x], columns[x + 1], rowWeight);
#endif
            for (; x < width; ++x) {
                const ScaleTap c = columns[x];
                addPixel(
                    sum + 4 * x,
                    annotation::mixPremultipliedPixels(
                        annotation::mixPremultipliedPixels(above[c.index], above[c.next], c.weight),
                        annotation::mixPremultipliedPixels(below[c.index], below[c.next], c.weight),
                        row.weight));
            }
        }
    }

    QSize m_output;
    QImage m_sums;
    QSize m_tapsFor;
    std::vector<ScaleTap> m_columns;
    std::vector<ScaleTap> m_rows;
    int m_count = 0;
};

}  // namespace

std::expected<QImage, annotation::AnnotationRenderError> renderMotionFrame(
    const MotionFrameJob& job, QSize outputSize, annotation::AnnotationBackgroundRenderer::LayerCache* layerCache) {
    // Every pixel of the frame is written from the sums.
    QImage frame = annotation::makeScratchImage(outputSize, annotation::ScratchContents::undefined);
    SampleSum sum(outputSize);
    if (frame.isNull() || sum.isNull())
        return std::unexpected(annotation::AnnotationRenderError::fileWriteUnknown);
    annotation::AnnotationBackgroundRenderHooks hooks;
    hooks.drawOverlay = [&job](QPainter& painter, const annotation::AnnotationBackgroundMetrics&,
                               const QRectF&) {
        const QPaintDevice* canvas = painter.device();
        drawMotionOverlay(painter, QSizeF(canvas->width(), canvas->height()), job.overlay);
    };
    // Each sample scaled to the output and summed; the frame is their mean (one sample is
    // itself).
    for (const auto& settings : job.samples) {
        auto rendered = annotation::AnnotationBackgroundRenderer::render(job.image, settings, hooks, layerCache);
        if (!rendered) return std::unexpected(rendered.error());
        sum.add(*rendered);
    }
    sum.writeMean(frame);
    return frame;
}

}  // namespace motion
