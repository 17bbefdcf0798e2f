#include "studio/render/StudioCameraScaler.h"

#include <QPainter>
#include <cmath>
#include <vector>

namespace studio::render {

namespace {

// For one axis: each output cell covers [i·step, (i+1)·step) of the source; its taps and weights.
struct AxisTaps {
    std::vector<int> first;    // first source index per output cell
    std::vector<int> count;    // source pixels touched
    std::vector<float> weight; // flattened weights, per cell `count` of them, summing to 1
    std::vector<int> offset;   // where each cell's weights start
};

AxisTaps makeTaps(int sourceSize, int outSize) {
    AxisTaps taps;
    const double step = static_cast<double>(sourceSize) / outSize;
    for (int i = 0; i < outSize; ++i) {
        const double from = i * step;
        const double to = std::min<double>(sourceSize, (i + 1) * step);
        const int first = static_cast<int>(std::floor(from));
        const int last = std::min(sourceSize - 1, static_cast<int>(std::ceil(to)) - 1);
        taps.first.push_back(first);
        taps.count.push_back(last - first + 1);
        taps.offset.push_back(static_cast<int>(taps.weight.size()));
        for (int s = first; s <= last; ++s) {
            const double covered = std::min<double>(s + 1, to) - std::max<double>(s, from);
            taps.weight.push_back(static_cast<float>(covered / step));
        }
    }
    return taps;
}

}  // namespace

void areaReduce(const QImage& source, QImage& out) {
    const int sw = source.width();
    const int ow = out.width();
    const int oh = out.height();
    const AxisTaps xs = makeTaps(sw, ow);
    const AxisTaps ys = makeTaps(source.height(), oh);
    std::vector<float> row(static_cast<size_t>(ow) * 4);
    for (int oy = 0; oy < oh; ++oy) {
        std::fill(row.begin(), row.end(), 0.0f);
        for (int k = 0; k < ys.count[oy]; ++k) {
            const float wy = ys.weight[ys.offset[oy] + k];
            const auto* line = reinterpret_cast<const QRgb*>(source.constScanLine(ys.first[oy] + k));
            for (int ox = 0; ox < ow; ++ox) {
                float a = 0, r = 0, g = 0, b = 0;
                const int first = xs.first[ox];
                const float* w = &xs.weight[xs.offset[ox]];
                for (int j = 0; j < xs.count[ox]; ++j) {
                    const QRgb p = line[first + j];
                    a += w[j] * qAlpha(p);
                    r += w[j] * qRed(p);
                    g += w[j] * qGreen(p);
                    b += w[j] * qBlue(p);
                }
                float* cell = &row[static_cast<size_t>(ox) * 4];
                cell[0] += wy * a;
                cell[1] += wy * r;
                cell[2] += wy * g;
                cell[3] += wy * b;
            }
        }
        auto* dst = reinterpret_cast<QRgb*>(out.scanLine(oy));
        for (int ox = 0; ox < ow; ++ox) {
            const float* cell = &row[static_cast<size_t>(ox) * 4];
            dst[ox] = qRgba(static_cast<int>(cell[1] + 0.5f), static_cast<int>(cell[2] + 0.5f),
                            static_cast<int>(cell[3] + 0.5f), static_cast<int>(cell[0] + 0.5f));
        }
    }
}

std::optional<QImage> StudioCameraScaler::scale(const QImage& source, QSizeF target) {
    if (!std::isfinite(target.width()) || !std::isfinite(target.height())) return std::nullopt;
    const auto width = static_cast<long long>(std::round(target.width()));
    const auto height = static_cast<long long>(std::round(target.height()));
    if (width < 2 || height < 2 || m_failed) return std::nullopt;
    if (source.format() != QImage::Format_ARGB32_Premultiplied && source.format() != QImage::Format_RGB32 &&
        source.format() != QImage::Format_ARGB32) {
        return std::nullopt;
    }
    const QSize size(static_cast<int>(width), static_cast<int>(height));
    if (source.size() == size) return source;
    if (m_output.size() != size) m_output = QImage(size, QImage::Format_ARGB32_Premultiplied);
    if (m_output.isNull()) {
        m_failed = true;
        return std::nullopt;
    }
    const QImage premultiplied = source.format() == QImage::Format_ARGB32_Premultiplied
                                     ? source
                                     : source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (size.width() <= source.width() && size.height() <= source.height()) {
        areaReduce(premultiplied, m_output);
    } else {
        m_output.fill(Qt::transparent);
        QPainter painter(&m_output);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF(QPointF(0, 0), QSizeF(size)), premultiplied);
    }
    return m_output;
}

}  // namespace studio::render
