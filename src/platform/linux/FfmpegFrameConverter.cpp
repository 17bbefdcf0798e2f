#include "platform/linux/FfmpegFrameConverter.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <utility>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

#include <QTransform>

namespace platform {

namespace {

// Enough for a player's buffer, the picture on screen and one on its way.
constexpr std::size_t kMostKept = 8;

// swscale's vector code writes whole blocks of pixels, past the end of a row whose width isn't
// a multiple of the block (a 600-pixel row gets 32 bytes more). Rows are 64-byte aligned and
// one spare row follows the last, so what runs over lands in memory the picture owns.
constexpr qsizetype kRowAlignment = 64;

QImage paddedPicture(QSize size, QImage::Format format)
{
    const qsizetype stride = (qsizetype(size.width()) * 4 + kRowAlignment - 1) / kRowAlignment * kRowAlignment;
    const auto bytes = static_cast<std::size_t>(stride * (size.height() + 1));
    void* buffer = std::aligned_alloc(kRowAlignment, bytes);
    if (!buffer)
        return {};
    return QImage(static_cast<uchar*>(buffer), size.width(), size.height(), stride, format,
                  [](void* data) { std::free(data); }, buffer);
}

}  // namespace

FfmpegFrameConverter::FfmpegFrameConverter(int maxPixelSize, int quarterTurns,
                                           FramePixelLayout layout)
    : m_maxPixelSize(maxPixelSize), m_quarterTurns(((quarterTurns % 4) + 4) % 4), m_layout(layout)
{
}

std::expected<QImage, MovieError> FfmpegFrameConverter::convert(const AVFrame& frame)
{
    // swscale aborts the process on a frame without a format rather than failing.
    if (frame.width <= 0 || frame.height <= 0
        || !sws_isSupportedInput(static_cast<AVPixelFormat>(frame.format)))
        return std::unexpected(MovieError::Unreadable);
    const QSize size = fittedFrameSize(QSize(frame.width, frame.height), m_maxPixelSize);
    SwsContext* cached = sws_getCachedContext(
        m_scaler.release(), frame.width, frame.height, static_cast<AVPixelFormat>(frame.format),
        size.width(), size.height(),
        m_layout == FramePixelLayout::bgra ? AV_PIX_FMT_BGRA : AV_PIX_FMT_RGBA, SWS_BICUBIC, nullptr, nullptr, nullptr);
    m_scaler.reset(cached);
    if (!m_scaler)
        return std::unexpected(MovieError::Unreadable);
    QImage image = takePicture(size);
    if (image.isNull())
        return std::unexpected(MovieError::Unreadable);
    std::uint8_t* planes[4] = {image.bits(), nullptr, nullptr, nullptr};
    int strides[4] = {static_cast<int>(image.bytesPerLine()), 0, 0, 0};
    const int written = sws_scale(m_scaler.get(), frame.data, frame.linesize, 0, frame.height,
                                  planes, strides);
    keepPicture(image);  // after writing: a picture held twice would be copied by bits()
    // A recycled picture still shows the frame it held before, so a failed or partial scale
    // must not leave this function as a picture.
    if (written != size.height())
        return std::unexpected(MovieError::Unreadable);
    if (m_quarterTurns == 0)
        return image;
    return image.transformed(QTransform().rotate(90.0 * m_quarterTurns));
}

QImage FfmpegFrameConverter::takePicture(QSize size)
{
    for (QImage& kept : m_kept) {
        // Only this list holds a detached picture, so no other thread can take it now.
        if (kept.isDetached() && kept.size() == size) {
            // Whoever let it go last has finished reading it before we write.
            std::atomic_thread_fence(std::memory_order_acquire);
            return std::exchange(kept, QImage());
        }
    }
    return paddedPicture(size, m_layout == FramePixelLayout::bgra ? QImage::Format_RGB32
                                                                  : QImage::Format_RGBA8888);
}

void FfmpegFrameConverter::keepPicture(const QImage& picture)
{
    auto free = std::find_if(m_kept.begin(), m_kept.end(), [](const QImage& kept) {
        return kept.isNull() || kept.isDetached();
    });
    if (free != m_kept.end())
        *free = picture;
    else if (m_kept.size() < kMostKept)
        m_kept.push_back(picture);
}

}  // namespace platform
