#include "platform/fake/FakeCursorSource.h"

namespace platform {

CursorImage FakeCursorSource::solidCursor(std::uint64_t serial, QRgb color, int side) {
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    return {serial, image, QPointF(1, 1)};
}

}  // namespace platform
