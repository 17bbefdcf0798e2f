#include "recorder/CameraCutout.h"

#include <algorithm>

namespace recorder {

CameraCutout::CameraCutout(platform::ImageAnalysis& analysis, bool smoothsOverTime)
    : m_filters(platform::makePersonCutout(analysis, smoothsOverTime)) {}

CameraCutout::~CameraCutout() = default;

std::optional<QImage> CameraCutout::refinedPersonMask(const QImage& image, bool highQuality) {
    if (!m_filters) return std::nullopt;
    return m_filters->refinedPersonMask(image, highQuality);
}

std::optional<QImage> CameraCutout::cutoutImage(const QImage& image, const QImage& mask) {
    if (!m_filters) return std::nullopt;
    return m_filters->cutoutImage(image, mask);
}

std::optional<QImage> CameraCutout::cutoutImage(const QImage& frame, bool highQuality) {
    if (!m_filters) return std::nullopt;
    return m_filters->cutoutImage(frame, highQuality);
}

std::optional<QImage> CameraCutout::backgroundBlurImage(const QImage& frame, bool highQuality, double blurFraction) {
    if (!m_filters) return std::nullopt;
    return m_filters->backgroundBlurImage(frame, highQuality, blurFraction);
}

bool maskShowsPerson(const QImage& mask) {
    if (mask.isNull()) return false;
    const QImage grey = mask.format() == QImage::Format_Grayscale8 ? mask : mask.convertToFormat(QImage::Format_Grayscale8);
    const qint64 least = std::max<qint64>(1, (qint64(grey.width()) * grey.height() + 99) / 100);
    qint64 person = 0;
    for (int y = 0; y < grey.height(); ++y) {
        const uchar* row = grey.constScanLine(y);
        for (int x = 0; x < grey.width(); ++x) person += row[x] >= 128 ? 1 : 0;
        if (person >= least) return true;
    }
    return false;
}

}  // namespace recorder
