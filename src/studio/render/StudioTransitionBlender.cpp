#include "studio/render/StudioTransitionBlender.h"

#include <algorithm>

namespace studio::render {

std::optional<QImage> StudioTransitionBlender::blend(const QImage& heldInput, const QImage& currentInput,
                                                     double progress) const {
    if (currentInput.isNull()) return std::nullopt;
    const QSize size = currentInput.size();
    QImage out(size, QImage::Format_ARGB32_Premultiplied);
    if (out.isNull()) return std::nullopt;
    const QImage current = currentInput.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage held = heldInput.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (!held.isNull() && held.size() != size) {
        held = held.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    const double weight = progress <= 0 ? 0.0 : std::min(progress, 1.0);
    const int w = static_cast<int>(weight * 256 + 0.5);
    for (int y = 0; y < size.height(); ++y) {
        const auto* c = reinterpret_cast<const quint32*>(current.constScanLine(y));
        auto* dst = reinterpret_cast<quint32*>(out.scanLine(y));
        // A held picture of an empty extent adds nothing outside its own rows and columns.
        const quint32* h = (!held.isNull() && y < held.height()) ? reinterpret_cast<const quint32*>(held.constScanLine(y)) : nullptr;
        const int heldWidth = h ? held.width() : 0;
        for (int x = 0; x < size.width(); ++x) {
            const quint32 a = x < heldWidth ? h[x] : 0u;
            const quint32 b = c[x];
            // Two channels at a time: (a·w + b·(256 − w)) / 256.
            const quint32 rb = (((a & 0x00ff00ffu) * w + (b & 0x00ff00ffu) * (256 - w)) >> 8) & 0x00ff00ffu;
            const quint32 ag = ((((a >> 8) & 0x00ff00ffu) * w + ((b >> 8) & 0x00ff00ffu) * (256 - w))) & 0xff00ff00u;
            dst[x] = rb | ag;
        }
    }
    return out;
}

}  // namespace studio::render
