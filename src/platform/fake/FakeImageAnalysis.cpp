#include "platform/fake/FakeImageAnalysis.h"

#include <QPainter>

namespace platform {

void FakeImageAnalysis::setMask(std::optional<QImage> mask) {
    std::scoped_lock lock(m_mutex);
    m_mask = std::move(mask);
}

int FakeImageAnalysis::callCount() const {
    std::scoped_lock lock(m_mutex);
    return m_calls;
}

std::optional<PersonSegmentationQuality> FakeImageAnalysis::lastQuality() const {
    std::scoped_lock lock(m_mutex);
    return m_lastQuality;
}

std::optional<QImage> FakeImageAnalysis::personMask(const QImage& image, PersonSegmentationQuality quality) {
    std::scoped_lock lock(m_mutex);
    ++m_calls;
    m_lastQuality = quality;
    if (image.isNull()) return std::nullopt;
    return m_mask;
}

QImage FakeImageAnalysis::standingPersonMask(int width, int height) {
    QImage canvas(width, height, QImage::Format_RGB32);
    canvas.fill(Qt::black);
    {
        QPainter painter(&canvas);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        painter.drawEllipse(QRectF(width * 0.3, height * 0.25, width * 0.4, height * 1.2));
    }
    return canvas.convertToFormat(QImage::Format_Grayscale8);
}

void FakeImageAnalysis::setSaliency(PictureSaliency saliency)
{
    std::lock_guard lock(m_mutex);
    m_saliency = std::move(saliency);
}

PictureSaliency FakeImageAnalysis::saliency(const QImage& image)
{
    (void)image;
    std::lock_guard lock(m_mutex);
    return m_saliency;
}

}  // namespace platform
