#include "ui/InterfaceText.h"

#include <algorithm>
#include <cmath>

#include <QPaintDevice>
#include <QPainter>

namespace ui {

namespace {

// How many times larger than the exact size the whole-sized font is loaded: its metrics are
// hinted at that size, so their rounding shrinks by as much once scaled down.
constexpr double kOversize = 4.0;

struct ScaledFont {
    QFont font;
    double scale = 1;  // from the loaded font's units to the exact size
};

bool isWhole(double pixels) { return !(pixels > 0) || std::abs(pixels - std::round(pixels)) < 1e-3; }

// `font` at a whole pixel size that, scaled by `scale`, is `pixels` pixels (a fractional size).
ScaledFont scaledToPixels(const QFont& font, double pixels) {
    QFont loaded = font;
    const int whole = std::max(1, static_cast<int>(std::lround(pixels * kOversize)));
    loaded.setPixelSize(whole);
    const double scale = pixels / whole;
    // Spacing given in pixels grows with the loaded size, to come out as given once scaled.
    if (font.letterSpacingType() == QFont::AbsoluteSpacing && font.letterSpacing() != 0)
        loaded.setLetterSpacing(QFont::AbsoluteSpacing, font.letterSpacing() / scale);
    if (font.wordSpacing() != 0) loaded.setWordSpacing(font.wordSpacing() / scale);
    return {loaded, scale};
}

// `font` at a whole pixel size that, scaled by `scale`, is its requested size in the logical
// pixels of a device of `dpi` dots per inch.
ScaledFont scaledFont(const QFont& font, double dpi) {
    const double pixels = font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * dpi / 72.0;
    if (isWhole(pixels)) return {font, 1.0};
    return scaledToPixels(font, pixels);
}

double dpiOf(const QPaintDevice* device) { return device ? device->logicalDpiY() : 96.0; }

}  // namespace

void drawInterfaceText(QPainter& painter, const QPointF& baseline, const QString& text,
                       const QFont& font) {
    const ScaledFont scaled = scaledFont(font, dpiOf(painter.device()));
    painter.save();
    painter.setFont(scaled.font);
    if (scaled.scale == 1.0) {
        painter.drawText(baseline, text);
    } else {
        painter.translate(baseline);
        painter.scale(scaled.scale, scaled.scale);
        painter.drawText(QPointF(0, 0), text);
    }
    painter.restore();
}

void drawFittedInterfaceText(QPainter& painter, const QRectF& rect, int flags, const QString& text,
                             const QFont& font, double minimumScale) {
    const InterfaceTextMetrics metrics(font, painter.device());
    const double advance = metrics.horizontalAdvance(text);
    if (advance <= rect.width() || advance <= 0 || rect.width() <= 0) {
        drawInterfaceText(painter, rect, flags | Qt::TextSingleLine, text, font);
        return;
    }
    const double scale = std::max(minimumScale, rect.width() / advance);
    const QString shown = scale > minimumScale ? text : metrics.elidedText(text, Qt::ElideRight, rect.width() / scale);
    const double anchorX = (flags & Qt::AlignLeft) ? rect.left() : (flags & Qt::AlignRight) ? rect.right() : rect.center().x();
    const QPointF anchor(anchorX, rect.center().y());
    painter.save();
    painter.translate(anchor);
    painter.scale(scale, scale);
    painter.translate(-anchor);
    // The rect widened about the anchor so that the shrunk line fills the original width.
    const double wide = rect.width() / scale;
    const double left = (flags & Qt::AlignLeft) ? rect.left() : (flags & Qt::AlignRight) ? rect.right() - wide : anchorX - wide / 2;
    const double tall = rect.height() / scale;
    drawInterfaceText(painter, QRectF(left, anchor.y() - tall / 2, wide, tall), flags | Qt::TextSingleLine, shown, font);
    painter.restore();
}

void drawInterfaceText(QPainter& painter, const QRectF& rect, int flags, const QString& text,
                       const QFont& font) {
    const ScaledFont scaled = scaledFont(font, dpiOf(painter.device()));
    painter.save();
    painter.setFont(scaled.font);
    if (scaled.scale == 1.0) {
        painter.drawText(rect, flags, text);
    } else {
        painter.translate(rect.topLeft());
        painter.scale(scaled.scale, scaled.scale);
        painter.drawText(QRectF(QPointF(0, 0), rect.size() / scaled.scale), flags, text);
    }
    painter.restore();
}

ExactSizeFont exactPixelSizeFont(const QFont& font, double pixels) {
    if (isWhole(pixels)) {
        QFont whole = font;
        whole.setPixelSize(std::max(1, static_cast<int>(std::lround(pixels))));
        return {whole, 1.0};
    }
    const ScaledFont scaled = scaledToPixels(font, pixels);
    return {scaled.font, scaled.scale};
}

InterfaceTextMetrics::InterfaceTextMetrics(const QFont& font, const QPaintDevice* device)
    : m_scale(scaledFont(font, dpiOf(device)).scale),
      m_metrics(scaledFont(font, dpiOf(device)).font) {}

QRectF InterfaceTextMetrics::boundingRect(const QString& text) const {
    const QRectF r = m_metrics.boundingRect(text);
    return QRectF(r.topLeft() * m_scale, r.size() * m_scale);
}

QRectF InterfaceTextMetrics::boundingRect(const QRectF& rect, int flags, const QString& text) const {
    const QRectF local = m_metrics.boundingRect(QRectF(QPointF(0, 0), rect.size() / m_scale), flags, text);
    return QRectF(rect.topLeft() + local.topLeft() * m_scale, local.size() * m_scale);
}

QStringList wrappedLines(const QString& text, const QFont& font, double width, int maximumLines) {
    const InterfaceTextMetrics metrics(font);
    const QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QStringList lines;
    QString line;
    for (qsizetype i = 0; i < words.size(); ++i) {
        if (lines.size() + 1 == maximumLines) {
            // The last line takes the rest.
            const QString rest = words.mid(i).join(QLatin1Char(' '));
            line = line.isEmpty() ? rest : line + QLatin1Char(' ') + rest;
            break;
        }
        const QString tried = line.isEmpty() ? words[i] : line + QLatin1Char(' ') + words[i];
        if (line.isEmpty() || metrics.horizontalAdvance(tried) <= width) {
            line = tried;
        } else {
            lines.push_back(line);
            line.clear();
            --i;
        }
    }
    if (!line.isEmpty() && maximumLines > 0) lines.push_back(line);
    for (QString& each : lines) {
        if (metrics.horizontalAdvance(each) > width) each = metrics.elidedText(each, Qt::ElideRight, width);
    }
    return lines;
}

}  // namespace ui
