#include "platform/linux/PopplerPdfPages.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include <QString>
#include <poppler-qt6.h>

namespace platform {

QImage PopplerPdfPages::firstPage(const std::filesystem::path& file, int longerSide) const {
    std::unique_ptr<Poppler::Document> document = Poppler::Document::load(QString::fromStdString(file.string()));
    if (!document || document->isLocked() || document->numPages() < 1) return {};
    std::unique_ptr<Poppler::Page> page = document->page(0);
    if (!page) return {};
    const QSizeF points = page->pageSizeF();
    if (!(points.width() > 0) || !(points.height() > 0)) return {};
    const double scale = longerSide / std::max(points.width(), points.height());
    const auto side = [scale](double v) { return std::max(1, static_cast<int>(std::round(v * scale))); };
    const QSize pixels(side(points.width()), side(points.height()));
    const double dpi = 72.0 * scale;
    document->setRenderHint(Poppler::Document::Antialiasing);
    document->setRenderHint(Poppler::Document::TextAntialiasing);
    // The paper itself is not painted: what the page leaves empty stays transparent.
    document->setRenderHint(Poppler::Document::IgnorePaperColor);
    QImage image = page->renderToImage(dpi, dpi, 0, 0, pixels.width(), pixels.height());
    if (image.isNull()) return {};
    if (image.size() != pixels) {
        image = image.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    return image.convertToFormat(QImage::Format_RGBA8888);
}

}  // namespace platform
