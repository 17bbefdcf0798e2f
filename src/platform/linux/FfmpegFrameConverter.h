#pragma once

#include <expected>
#include <vector>

#include <QImage>

#include "platform/MovieReader.h"
#include "platform/linux/FfmpegHandles.h"

struct AVFrame;

namespace platform {

// Turns decoded frames of one track into upright RGBA (or BGRA) pictures of the size asked for, through
// swscale. Keeps its scaler and the pictures it handed out, to write into again once nobody
// else holds them: a frame of a large movie is several megabytes, and fresh memory for each
// one costs more than the conversion itself. Use from one thread at a time.
class FfmpegFrameConverter {
public:
    // `maxPixelSize` as FrameDecoderOptions has it (applied to the stored picture, before
    // it is turned); `quarterTurns` clockwise, as uprightQuarterTurns() tells for the track.
    FfmpegFrameConverter(int maxPixelSize, int quarterTurns,
                         FramePixelLayout layout = FramePixelLayout::rgba);

    // The frame as a picture. Unreadable when the frame has no size, its format can't be
    // converted or the conversion fails; a failure never hands out an earlier picture.
    [[nodiscard]] std::expected<QImage, MovieError> convert(const AVFrame& frame);

private:
    // An RGBA picture of the size that no one holds any more, else a new one.
    QImage takePicture(QSize size);
    // Keeps a reference to a picture about to be handed out, or given back unused.
    void keepPicture(const QImage& picture);

    int m_maxPixelSize;
    int m_quarterTurns;
    FramePixelLayout m_layout;
    Scaler m_scaler;
    // Pictures handed out before; only those no one else holds are written again.
    std::vector<QImage> m_kept;
};

}  // namespace platform
