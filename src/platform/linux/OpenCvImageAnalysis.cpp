#include "platform/linux/OpenCvImageAnalysis.h"

#include <algorithm>
#include <cmath>

#include <opencv2/dnn.hpp>
#include <opencv2/imgproc.hpp>

#include "foundation/Log.h"
#include "platform/linux/SelfieSegmentationModel.h"

namespace platform {

struct OpenCvImageAnalysis::Network {
    cv::dnn::Net net;
};

OpenCvImageAnalysis::OpenCvImageAnalysis() : OpenCvImageAnalysis(selfieSegmentationModel()) {}

OpenCvImageAnalysis::OpenCvImageAnalysis(std::span<const unsigned char> onnx) : m_onnx(onnx.begin(), onnx.end()) {}

OpenCvImageAnalysis::~OpenCvImageAnalysis() = default;

bool OpenCvImageAnalysis::loadLocked() {
    if (m_network) return true;
    if (m_loadFailed) return false;
    if (!m_onnx.empty()) {
        try {
            auto network = std::make_unique<Network>();
            network->net = cv::dnn::readNetFromONNX(reinterpret_cast<const char*>(m_onnx.data()), m_onnx.size());
            if (!network->net.empty()) m_network = std::move(network);
        } catch (const cv::Exception&) {
        }
    }
    if (!m_network) {
        m_loadFailed = true;
        foundation::log::notice("Person segmentation: the segmentation network couldn't be read");
    }
    return m_network != nullptr;
}

std::optional<std::vector<float>> OpenCvImageAnalysis::runNetwork(std::span<const float> input) {
    if (input.size() != size_t(3 * kMaskWidth * kMaskHeight)) return std::nullopt;
    std::scoped_lock lock(m_mutex);
    if (!loadLocked()) return std::nullopt;
    const int shape[] = {1, 3, kMaskHeight, kMaskWidth};
    // The Mat borrows the caller's floats for the one call.
    const cv::Mat blob(4, shape, CV_32F, const_cast<float*>(input.data()));
    try {
        m_network->net.setInput(blob);
        const cv::Mat output = m_network->net.forward();
        if (output.total() != size_t(kMaskWidth * kMaskHeight) || output.type() != CV_32F) return std::nullopt;
        const auto* values = output.ptr<float>();
        return std::vector<float>(values, values + output.total());
    } catch (const cv::Exception&) {
        return std::nullopt;
    }
}

std::optional<QImage> OpenCvImageAnalysis::personMask(const QImage& image, PersonSegmentationQuality) {
    if (image.isNull()) return std::nullopt;
    // The network sees the picture stretched to its own size, as it was trained; the picture is
    // reduced before anything else touches its pixels.
    const bool fourBytes = image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32 ||
                           image.format() == QImage::Format_ARGB32_Premultiplied;
    const QImage bgra = fourBytes ? image : image.convertToFormat(QImage::Format_RGB32);
    if (bgra.isNull()) return std::nullopt;
    const cv::Mat view(bgra.height(), bgra.width(), CV_8UC4, const_cast<uchar*>(bgra.constBits()),
                       static_cast<size_t>(bgra.bytesPerLine()));
    cv::Mat small, rgb;
    try {
        cv::resize(view, small, cv::Size(kMaskWidth, kMaskHeight), 0, 0,
                   view.cols > kMaskWidth ? cv::INTER_AREA : cv::INTER_LINEAR);
        cv::cvtColor(small, rgb, cv::COLOR_BGRA2RGB);
    } catch (const cv::Exception&) {
        return std::nullopt;
    }
    const cv::Mat blob = cv::dnn::blobFromImage(rgb, 1.0 / 255.0, cv::Size(), cv::Scalar(), false, false, CV_32F);
    const auto probabilities = runNetwork(std::span<const float>(blob.ptr<float>(), blob.total()));
    if (!probabilities) return std::nullopt;

    QImage mask(kMaskWidth, kMaskHeight, QImage::Format_Grayscale8);
    if (mask.isNull()) return std::nullopt;
    for (int y = 0; y < kMaskHeight; ++y) {
        uchar* row = mask.scanLine(y);
        const float* values = probabilities->data() + size_t(y) * kMaskWidth;
        for (int x = 0; x < kMaskWidth; ++x) {
            row[x] = static_cast<uchar>(std::lround(std::clamp(values[x], 0.0f, 1.0f) * 255.0f));
        }
    }
    return mask;
}

namespace {

constexpr int kSaliencySide = 64;  // the spectrum is taken on a 64 × 64 thumbnail

// The saliency map of a picture: the spectral residual of its log amplitude spectrum, turned
// back with the original phase, squared and blurred; 0…1, 64 × 64.
cv::Mat spectralResidual(const QImage& image) {
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8)
                            .scaled(kSaliencySide, kSaliencySide, Qt::IgnoreAspectRatio,
                                    Qt::SmoothTransformation);
    cv::Mat input(kSaliencySide, kSaliencySide, CV_32F);
    for (int y = 0; y < kSaliencySide; ++y) {
        const uchar* row = grey.constScanLine(y);
        for (int x = 0; x < kSaliencySide; ++x) input.at<float>(y, x) = row[x] / 255.0f;
    }
    cv::Mat planes[] = {input, cv::Mat::zeros(input.size(), CV_32F)};
    cv::Mat complex;
    cv::merge(planes, 2, complex);
    cv::dft(complex, complex);
    cv::split(complex, planes);
    cv::Mat magnitude, phase;
    cv::cartToPolar(planes[0], planes[1], magnitude, phase);
    cv::Mat logAmplitude;
    cv::log(magnitude + 1e-9f, logAmplitude);
    cv::Mat average;
    cv::blur(logAmplitude, average, cv::Size(3, 3));
    cv::Mat residual;
    cv::exp(logAmplitude - average, residual);
    cv::polarToCart(residual, phase, planes[0], planes[1]);
    cv::merge(planes, 2, complex);
    cv::idft(complex, complex, cv::DFT_SCALE);
    cv::split(complex, planes);
    cv::Mat map;
    cv::magnitude(planes[0], planes[1], map);
    map = map.mul(map);
    cv::GaussianBlur(map, map, cv::Size(0, 0), 2.5);
    cv::normalize(map, map, 0, 1, cv::NORM_MINMAX);
    return map;
}

QRectF unitBox(const cv::Rect& r) {
    return QRectF(double(r.x) / kSaliencySide, double(r.y) / kSaliencySide,
                  double(r.width) / kSaliencySide, double(r.height) / kSaliencySide);
}

constexpr int kFramesLongSide = 960;       // frames are looked for at this size
constexpr double kSmallestFrame = 0.004;   // of the picture's area; smaller is a button or a label
constexpr double kLargestFrame = 0.9;
constexpr double kFramedShare = 0.8;       // of a frame's outline that must lie on an edge
constexpr double kNarrowestFrame = 0.05;   // of the picture's width and height: thinner is a bar

// Whether an edge of `edges` passes within a pixel of (x, y).
bool nearEdge(const cv::Mat& edges, int x, int y) {
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const int px = x + dx;
            const int py = y + dy;
            if (px >= 0 && py >= 0 && px < edges.cols && py < edges.rows && edges.at<uchar>(py, px)) return true;
        }
    return false;
}

// The share of the row `y` from x0 to x1 (or of the column, `vertical`) that lies on an edge.
double lineShare(const cv::Mat& edges, int at, int from, int to, bool vertical) {
    if (to <= from) return 0;
    int on = 0;
    for (int i = from; i < to; ++i) on += vertical ? nearEdge(edges, at, i) : nearEdge(edges, i, at);
    return double(on) / (to - from);
}

// The share of the rectangle's outline that lies on an edge.
double framedShare(const cv::Mat& edges, const cv::Rect& r) {
    const int right = r.x + r.width - 1;
    const int bottom = r.y + r.height - 1;
    const double across = lineShare(edges, r.y, r.x, right + 1, false) + lineShare(edges, bottom, r.x, right + 1, false);
    const double down = lineShare(edges, r.x, r.y, bottom + 1, true) + lineShare(edges, right, r.y, bottom + 1, true);
    return (across * r.width + down * r.height) / (2.0 * (r.width + r.height));
}

// The rectangle with each side moved (a few pixels at most) onto the edge line beside it that
// runs furthest along it: a contour's box is often a part of a window, its border just past.
cv::Rect snappedToEdges(const cv::Mat& edges, cv::Rect r) {
    constexpr int kReach = 12;
    for (int pass = 0; pass < 2; ++pass) {
        int left = r.x, top = r.y, right = r.x + r.width - 1, bottom = r.y + r.height - 1;
        const auto best = [&](int at, int from, int to, bool vertical, int limit) {
            int chosen = at;
            double most = lineShare(edges, at, from, to, vertical);
            for (int d = -kReach; d <= kReach; ++d) {
                const int line = at + d;
                if (line < 0 || line >= limit) continue;
                const double share = lineShare(edges, line, from, to, vertical);
                if (share > most + 1e-9) {
                    most = share;
                    chosen = line;
                }
            }
            return chosen;
        };
        top = best(top, left, right + 1, false, edges.rows);
        bottom = best(bottom, left, right + 1, false, edges.rows);
        left = best(left, top, bottom + 1, true, edges.cols);
        right = best(right, top, bottom + 1, true, edges.cols);
        if (right <= left || bottom <= top) return r;
        r = cv::Rect(left, top, right - left + 1, bottom - top + 1);
    }
    return r;
}

// Rectangles whose outline is an edge nearly all round: the windows, dialogs and panels of a
// screenshot. Of two nearly the same rectangle (a window's border and its content), the larger.
std::vector<SalientRegion> framedRectangles(const QImage& image) {
    const double scale = std::min(1.0, double(kFramesLongSide) / std::max(image.width(), image.height()));
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8)
                            .scaled(std::max(1, int(std::lround(image.width() * scale))),
                                    std::max(1, int(std::lround(image.height() * scale))),
                                    Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const cv::Mat view(grey.height(), grey.width(), CV_8U, const_cast<uchar*>(grey.constBits()),
                       static_cast<size_t>(grey.bytesPerLine()));
    cv::Mat edges;
    cv::Canny(view, edges, 40, 120);
    cv::Mat closed;
    cv::dilate(edges, closed, cv::Mat());
    // A window cut off by the picture's edge is framed there by the edge itself.
    cv::rectangle(edges, cv::Rect(0, 0, edges.cols, edges.rows), cv::Scalar(255));
    cv::rectangle(closed, cv::Rect(0, 0, closed.cols, closed.rows), cv::Scalar(255));
    std::vector<std::vector<cv::Point>> contours;
    cv::findContours(closed, contours, cv::RETR_LIST, cv::CHAIN_APPROX_SIMPLE);

    const double area = double(view.cols) * view.rows;
    struct Found {
        cv::Rect box;
        double framed;
    };
    std::vector<Found> found;
    for (const auto& contour : contours) {
        const cv::Rect box = snappedToEdges(edges, cv::boundingRect(contour));
        const double share = box.area() / area;
        if (share < kSmallestFrame || share > kLargestFrame) continue;
        if (box.width < kNarrowestFrame * view.cols || box.height < kNarrowestFrame * view.rows) continue;
        const double framed = framedShare(edges, box);
        if (framed >= kFramedShare) found.push_back({box, framed});
    }
    std::ranges::stable_sort(found, std::greater<>(), [](const Found& f) { return f.box.area(); });
    std::vector<Found> kept;
    for (const Found& f : found) {
        const bool repeated = std::ranges::any_of(kept, [&](const Found& k) {
            return (k.box & f.box).area() > 0.8 * f.box.area() && f.box.area() > 0.8 * k.box.area();
        });
        if (!repeated) kept.push_back(f);
    }
    std::ranges::stable_sort(kept, std::greater<>(), &Found::framed);
    std::vector<SalientRegion> frames;
    for (const Found& f : kept) {
        frames.push_back({QRectF(double(f.box.x) / view.cols, double(f.box.y) / view.rows,
                                 double(f.box.width) / view.cols, double(f.box.height) / view.rows),
                          f.framed});
    }
    return frames;
}

}  // namespace

PictureSaliency OpenCvImageAnalysis::saliency(const QImage& image) {
    PictureSaliency result;
    if (image.isNull()) return result;
    try {
        result.frames = framedRectangles(image);
        const cv::Mat map = spectralResidual(image);
        // Bright: three times the map's mean, the usual cut for a spectral residual map.
        const double cut = std::min(0.9, 3 * cv::mean(map)[0]);
        cv::Mat bright;
        cv::threshold(map, bright, cut, 255, cv::THRESH_BINARY);
        bright.convertTo(bright, CV_8U);
        std::vector<std::vector<cv::Point>> contours;
        cv::findContours(bright, contours, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_SIMPLE);
        if (contours.empty()) return result;
        cv::Rect all;
        for (int i = 0; i < int(contours.size()); ++i) {
            const cv::Rect box = cv::boundingRect(contours[i]);
            all = all.empty() ? box : (all | box);
            cv::Mat mask = cv::Mat::zeros(map.size(), CV_8U);
            cv::drawContours(mask, contours, i, cv::Scalar(255), cv::FILLED);
            result.objects.push_back({unitBox(box), cv::mean(map, mask)[0]});
        }
        cv::Mat mask = cv::Mat::zeros(map.size(), CV_8U);
        mask(all).setTo(255);
        result.attention.push_back({unitBox(all), cv::mean(map, mask)[0]});
    } catch (const cv::Exception&) {
        return {};
    }
    return result;
}

}  // namespace platform
