#include "platform/linux/OpenCvPersonCutout.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <utility>

#include <opencv2/imgproc.hpp>

#include "platform/ImageAnalysis.h"

namespace platform {

namespace {

// How closely the upsampled mask follows the picture's edges: brightness steps larger than
// this (0 to 1) keep the mask from bleeding across.
constexpr double kEdgeLumaSigma = 0.12;
// The guided filter's window, in cells of the mask's own grid.
constexpr double kEdgeSpatialRadius = 1.5;
// The mask is refined at this many times its own resolution (capped at the picture's size),
// then applied to every pixel of the picture.
constexpr int kBalancedRefinement = 1;
constexpr int kAccurateRefinement = 4;
constexpr double kEdgeContrast = 1.35;
// The cut-out's sharpening: this share of the brightness's fine detail is added back, in
// 512ths (0.4).
constexpr int kSharpness512 = 205;
// With smoothing over time, the share of the new mask in the blend with the previous one.
constexpr double kNewMaskWeight = 0.7;

// Serialises every person segmentation in the process: the analysis behind all instances is
// one shared network.
std::mutex& segmentationLock() {
    static std::mutex lock;
    return lock;
}

// A Mat over the image's own rows; it lives no longer than the image.
cv::Mat matOver(QImage& image, int type) {
    return cv::Mat(image.height(), image.width(), type, image.bits(), static_cast<size_t>(image.bytesPerLine()));
}

cv::Mat matOver(const QImage& image, int type) {
    return cv::Mat(image.height(), image.width(), type, const_cast<uchar*>(image.constBits()),
                   static_cast<size_t>(image.bytesPerLine()));
}

double shorterSide(const QImage& image) { return std::min(image.width(), image.height()); }

// The picture in the four-byte layout the filters read (B, G, R, A in memory, premultiplied);
// camera frames usually are already.
QImage fourByte(const QImage& image) {
    switch (image.format()) {
        case QImage::Format_RGB32:
        case QImage::Format_ARGB32_Premultiplied: return image;
        default: return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }
}

// x / 255, rounded, for x in 0 … 255 × 255.
inline int divide255(int x) {
    x += 128;
    return (x + (x >> 8)) >> 8;
}

// The mask as Grayscale8 at the picture's size.
QImage maskAtSize(const QImage& mask, QSize size) {
    const QImage grey = mask.convertToFormat(QImage::Format_Grayscale8);
    if (grey.size() == size) return grey;
    QImage scaled(size, QImage::Format_Grayscale8);
    if (scaled.isNull()) return scaled;
    cv::resize(matOver(grey, CV_8UC1), matOver(scaled, CV_8UC1), cv::Size(size.width(), size.height()), 0, 0,
               cv::INTER_LINEAR);
    return scaled;
}

// One row of the cut-out: the sharpened picture (brightness `grey`, its blur `smooth`) weighed
// by the mask, premultiplied. `Opaque` rows (RGB32) have no alpha of their own.
template <bool Opaque>
void cutoutRow(const uchar* __restrict in, const uchar* __restrict mask, const uchar* __restrict grey,
               const uchar* __restrict smooth, uchar* __restrict out, int width) {
    for (int x = 0; x < width; ++x) {
        const int detail = ((grey[x] - smooth[x]) * kSharpness512 + 256) >> 9;
        const int alpha = Opaque ? 255 : in[4 * x + 3];
        const int weight = mask[x];
        for (int c = 0; c < 3; ++c) {
            out[4 * x + c] = static_cast<uchar>(divide255(std::clamp(in[4 * x + c] + detail, 0, alpha) * weight));
        }
        out[4 * x + 3] = static_cast<uchar>(divide255(alpha * weight));
    }
}

// One row of the background blur: the sharp picture where the mask is, the blurred one
// elsewhere (premultiplied channels blend as they are). `Opaque` rows (RGB32) come out opaque
// whatever their unused fourth byte holds.
template <bool Opaque>
void blendRow(const uchar* __restrict sharp, const uchar* __restrict soft, const uchar* __restrict mask,
              uchar* __restrict out, int width) {
    for (int x = 0; x < width; ++x) {
        const int weight = mask[x];
        for (int c = 0; c < 3; ++c) {
            out[4 * x + c] = static_cast<uchar>(divide255(sharp[4 * x + c] * weight + soft[4 * x + c] * (255 - weight)));
        }
        out[4 * x + 3] = Opaque ? 255
                                : static_cast<uchar>(divide255(sharp[4 * x + 3] * weight + soft[4 * x + 3] * (255 - weight)));
    }
}

void boxMean(const cv::Mat& values, cv::Mat& mean, int radius) {
    cv::boxFilter(values, mean, CV_32F, cv::Size(2 * radius + 1, 2 * radius + 1), cv::Point(-1, -1), true,
                  cv::BORDER_REPLICATE);
}

}  // namespace

// Every buffer of the filters, kept between frames: camera frames keep their size, so after the
// first frame nothing is allocated but the results.
struct OpenCvPersonCutout::Workspace {
    cv::Mat grey;  // the picture's brightness (8-bit, full size)
    qint64 greyKey = 0;  // the cacheKey() of the picture `grey` belongs to; 0: none
    // The guided filter on its working grid (floats).
    cv::Mat guideBytes, guide, maskValues, p, meanI, meanP, product, varianceI, covarianceIP, a, b, meanA, meanB;
    cv::Mat fullA, fullB;  // its coefficients at full size
    cv::Mat fullGuide;     // the brightness as floats (0 … 255)
    cv::Mat refined;       // the refined mask before the contrast (8-bit)
    cv::Mat smooth;        // the blurred brightness of the cut-out's sharpening
    cv::Mat reduced, blurred;
    cv::Mat steepen;  // the contrast about one half as a table
    cv::Mat erosionKernel;
    int erosionSize = -1;

    Workspace() : steepen(1, 256, CV_8U) {
        for (int v = 0; v < 256; ++v) {
            const double value = (v / 255.0 - 0.5) * kEdgeContrast + 0.5;
            steepen.at<uchar>(v) = static_cast<uchar>(std::lround(std::clamp(value, 0.0, 1.0) * 255));
        }
    }

    // Fills `grey` from `picture` unless it holds that very picture's already (the mask and
    // the cut-out of one frame both need it).
    void takeBrightness(const QImage& picture) {
        if (greyKey == picture.cacheKey() && grey.cols == picture.width() && grey.rows == picture.height()) return;
        greyKey = 0;
        cv::cvtColor(matOver(picture, CV_8UC4), grey, cv::COLOR_BGRA2GRAY);
        greyKey = picture.cacheKey();
    }

    const cv::Mat& erosion(int radius) {
        if (radius != erosionSize) {
            erosionKernel = cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(2 * radius + 1, 2 * radius + 1));
            erosionSize = radius;
        }
        return erosionKernel;
    }

    // The low-resolution mask brought to the picture's size along the picture's own edges: a
    // guided filter with the brightness (`grey`) as the guide, its coefficients worked out on a
    // reduced grid and applied to every pixel. Leaves the 8-bit result in `refined`.
    void edgePreservingUpsample(const cv::Mat& smallMask, int refinement) {
        const cv::Size full = grey.size();
        const cv::Size working(std::clamp(smallMask.cols * refinement, 1, full.width),
                               std::clamp(smallMask.rows * refinement, 1, full.height));
        const double gridStep = std::max(double(working.width) / smallMask.cols, 1.0);
        const int radius = std::max(1, int(std::lround(kEdgeSpatialRadius * gridStep)));

        // Linear reduction is enough for a guide: the filter's window averages far more.
        cv::resize(grey, guideBytes, working, 0, 0, cv::INTER_LINEAR);
        guideBytes.convertTo(guide, CV_32F, 1.0 / 255.0);
        smallMask.convertTo(maskValues, CV_32F, 1.0 / 255.0);
        cv::resize(maskValues, p, working, 0, 0, cv::INTER_LINEAR);

        boxMean(guide, meanI, radius);
        boxMean(p, meanP, radius);
        cv::multiply(guide, guide, product);
        boxMean(product, varianceI, radius);
        cv::multiply(meanI, meanI, product);
        cv::subtract(varianceI, product, varianceI);
        cv::multiply(guide, p, product);
        boxMean(product, covarianceIP, radius);
        cv::multiply(meanI, meanP, product);
        cv::subtract(covarianceIP, product, covarianceIP);
        cv::add(varianceI, cv::Scalar(kEdgeLumaSigma * kEdgeLumaSigma), varianceI);
        cv::divide(covarianceIP, varianceI, a);
        cv::multiply(a, meanI, product);
        cv::subtract(meanP, product, b);
        boxMean(a, meanA, radius);
        boxMean(b, meanB, radius);

        cv::resize(meanA, fullA, full, 0, 0, cv::INTER_LINEAR);
        cv::resize(meanB, fullB, full, 0, 0, cv::INTER_LINEAR);
        grey.convertTo(fullGuide, CV_32F);
        cv::multiply(fullA, fullGuide, fullA);
        cv::scaleAdd(fullB, 255.0, fullA, fullA);
        fullA.convertTo(refined, CV_8U);  // rounds and saturates to 0 … 255
    }

    // The picture blurred with its edge pixels repeated outward, into `blurred`. Wide blurs run
    // on a reduced copy: as smooth, and far cheaper.
    void blurPicture(const cv::Mat& picture, double sigma) {
        if (!(sigma > 0.1)) {
            picture.copyTo(blurred);
            return;
        }
        const int reduction = std::clamp(int(sigma / 3), 1, 16);
        if (reduction == 1) {
            cv::GaussianBlur(picture, blurred, cv::Size(), sigma, sigma, cv::BORDER_REPLICATE);
            return;
        }
        cv::resize(picture, reduced,
                   cv::Size((picture.cols + reduction - 1) / reduction, (picture.rows + reduction - 1) / reduction),
                   0, 0, cv::INTER_AREA);
        cv::GaussianBlur(reduced, reduced, cv::Size(), sigma / reduction, sigma / reduction, cv::BORDER_REPLICATE);
        cv::resize(reduced, blurred, picture.size(), 0, 0, cv::INTER_LINEAR);
    }
};

OpenCvPersonCutout::OpenCvPersonCutout(ImageAnalysis& analysis, bool smoothsOverTime)
    : m_analysis(analysis), m_smoothsOverTime(smoothsOverTime), m_workspace(std::make_unique<Workspace>()) {}

OpenCvPersonCutout::~OpenCvPersonCutout() = default;

std::optional<QImage> OpenCvPersonCutout::refinedPersonMask(const QImage& image, bool highQuality) {
    if (image.isNull()) return std::nullopt;
    QImage raw;
    {
        std::scoped_lock lock(segmentationLock());
        auto mask = m_analysis.personMask(image, highQuality ? PersonSegmentationQuality::accurate
                                                             : PersonSegmentationQuality::balanced);
        if (!mask || mask->isNull()) return std::nullopt;
        // Our own copy, made while the analysis can't touch its answer.
        raw = mask->convertToFormat(QImage::Format_Grayscale8).copy();
    }
    const QImage picture = fourByte(image);
    if (raw.isNull() || picture.isNull()) return std::nullopt;

    std::scoped_lock lock(m_mutex);
    QImage mask = raw;
    if (m_smoothsOverTime) {
        const std::optional<QImage> previous = std::exchange(m_previousMask, raw);
        if (previous && previous->size() == raw.size()) {
            mask = QImage(raw.size(), QImage::Format_Grayscale8);
            if (mask.isNull()) return std::nullopt;
            cv::addWeighted(matOver(*previous, CV_8UC1), 1 - kNewMaskWeight, matOver(raw, CV_8UC1), kNewMaskWeight,
                            0, matOver(mask, CV_8UC1));
        }
    }
    return refineLocked(picture, mask, highQuality);
}

std::optional<QImage> OpenCvPersonCutout::refineLocked(const QImage& picture, const QImage& mask, bool highQuality) {
    Workspace& ws = *m_workspace;
    const PersonCutoutRadii radii = personCutoutRadii(shorterSide(picture));
    QImage result(picture.size(), QImage::Format_Grayscale8);
    if (result.isNull()) return std::nullopt;
    try {
        ws.takeBrightness(picture);
        ws.edgePreservingUpsample(matOver(mask, CV_8UC1), highQuality ? kAccurateRefinement : kBalancedRefinement);
        // Pull the edge in slightly, soften it, then steepen it again about its middle. The
        // erosion's kernel is whole pixels: the radius is rounded (2 for a 1080-pixel picture's
        // 2.376), and never below one pixel, which the blur that follows smooths over.
        cv::erode(ws.refined, ws.refined, ws.erosion(std::max(1, int(std::lround(radii.erosionRadius)))));
        cv::GaussianBlur(ws.refined, ws.refined, cv::Size(), radii.blurSigma, radii.blurSigma, cv::BORDER_REPLICATE);
        cv::Mat out = matOver(result, CV_8UC1);
        cv::LUT(ws.refined, ws.steepen, out);
    } catch (const cv::Exception&) {
        return std::nullopt;
    }
    return result;
}

std::optional<QImage> OpenCvPersonCutout::cutoutImage(const QImage& image, const QImage& mask) {
    if (image.isNull() || mask.isNull()) return std::nullopt;
    const QImage picture = fourByte(image);
    const QImage coverage = maskAtSize(mask, picture.size());
    if (picture.isNull() || coverage.isNull()) return std::nullopt;
    QImage result(picture.size(), QImage::Format_ARGB32_Premultiplied);
    if (result.isNull()) return std::nullopt;

    std::scoped_lock lock(m_mutex);
    Workspace& ws = *m_workspace;
    const bool opaque = picture.format() == QImage::Format_RGB32;
    try {
        // Luminance sharpening: the brightness's fine detail, added back to every colour.
        ws.takeBrightness(picture);
        const double radius = personCutoutRadii(shorterSide(picture)).sharpenRadius;
        cv::GaussianBlur(ws.grey, ws.smooth, cv::Size(), radius, radius, cv::BORDER_REPLICATE);
    } catch (const cv::Exception&) {
        return std::nullopt;
    }
    const int width = picture.width();
    for (int y = 0; y < picture.height(); ++y) {
        (opaque ? cutoutRow<true> : cutoutRow<false>)(picture.constScanLine(y), coverage.constScanLine(y),
                                                      ws.grey.ptr<uchar>(y), ws.smooth.ptr<uchar>(y),
                                                      result.scanLine(y), width);
    }
    return result;
}

std::optional<QImage> OpenCvPersonCutout::cutoutImage(const QImage& frame, bool highQuality) {
    const auto mask = refinedPersonMask(frame, highQuality);
    if (!mask) return std::nullopt;
    return cutoutImage(frame, *mask);
}

std::optional<QImage> OpenCvPersonCutout::backgroundBlurImage(const QImage& frame, bool highQuality, double blurFraction) {
    const auto mask = refinedPersonMask(frame, highQuality);
    if (!mask) return std::nullopt;
    const QImage picture = fourByte(frame);
    // RGB32 pictures hold 255 in their alpha bytes, so both layouts blend into a premultiplied one.
    QImage result(picture.size(), QImage::Format_ARGB32_Premultiplied);
    if (picture.isNull() || result.isNull()) return std::nullopt;
    const double sigma = std::isfinite(blurFraction) ? shorterSide(picture) * std::max(blurFraction, 0.0) : 0.0;

    std::scoped_lock lock(m_mutex);
    Workspace& ws = *m_workspace;
    try {
        ws.blurPicture(matOver(picture, CV_8UC4), sigma);
    } catch (const cv::Exception&) {
        return std::nullopt;
    }
    const int width = picture.width();
    const bool opaque = picture.format() == QImage::Format_RGB32;
    for (int y = 0; y < picture.height(); ++y) {
        (opaque ? blendRow<true> : blendRow<false>)(picture.constScanLine(y), ws.blurred.ptr<uchar>(y),
                                                    mask->constScanLine(y), result.scanLine(y), width);
    }
    return result;
}

}  // namespace platform
