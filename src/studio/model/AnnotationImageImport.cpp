#include "studio/model/AnnotationImageImport.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QSvgRenderer>

#include "platform/PdfPages.h"

namespace studio {

namespace {

constexpr double kLongerSide = 2000;

QSize pixelSize(QSizeF points) {
    const double scale = kLongerSide / std::max(points.width(), points.height());
    const auto side = [scale](double v) { return std::max(1, static_cast<int>(std::round(v * scale))); };
    return {side(points.width()), side(points.height())};
}

std::optional<QByteArray> encoded(const QImage& image) {
    if (image.isNull()) return std::nullopt;
    QByteArray data;
    QBuffer buffer(&data);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG")) return std::nullopt;
    return data;
}

QImage drawnSvg(const std::filesystem::path& file) {
    QSvgRenderer renderer(QString::fromStdString(file.string()));
    if (!renderer.isValid()) return {};
    const QSizeF points = renderer.defaultSize().isEmpty() ? renderer.viewBoxF().size() : QSizeF(renderer.defaultSize());
    if (!(points.width() > 0) || !(points.height() > 0)) return {};
    QImage image(pixelSize(points), QImage::Format_RGBA8888);
    if (image.isNull()) return {};
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(image.size())));
    return image;
}


}  // namespace

std::optional<QByteArray> rasterizedPNGData(const std::filesystem::path& file) {
    std::string ext = file.extension().string();
    std::ranges::transform(ext, ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (ext == ".pdf") return encoded(platform::renderFirstPdfPage(file, static_cast<int>(kLongerSide)));
    if (ext == ".svg") return encoded(drawnSvg(file));
    return std::nullopt;
}

}  // namespace studio
