#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QStringList>

class QPainter;
class QPaintDevice;

namespace ui {

// Text in a font of a fractional interface size (12.5, see `interfaceFont`), drawn and measured
// at that very size. Qt loads a font at a whole pixel size, so text drawn or measured straight
// in such a font comes out at the nearest whole size (widgets' own text does); these go through
// the font at a larger whole size and a painter scaled down to the exact one. Fonts of whole
// sizes draw as they always do.

// Draws `text` with its baseline starting at `baseline`, in the painter's pen.
void drawInterfaceText(QPainter& painter, const QPointF& baseline, const QString& text,
                       const QFont& font);
// Draws `text` in `rect` with Qt's alignment and wrapping `flags`, as QPainter::drawText does.
void drawInterfaceText(QPainter& painter, const QRectF& rect, int flags, const QString& text,
                       const QFont& font);

// `font` at `pixels` pixels, a fractional size, as laid-out text can take it: loaded at a whole
// pixel size, with the factor from the loaded font's units to the exact size (1 for a whole
// size). Text laid out in `font` (QTextLayout, QTextLine) is measured times `scale` and drawn
// under a painter scaled by `scale`; spacing already set on `font` in pixels stays as given.
struct ExactSizeFont {
    QFont font;
    double scale = 1;
};
ExactSizeFont exactPixelSizeFont(const QFont& font, double pixels);
// Draws one line of `text` in `rect` with the alignment `flags`: at the font's size when it fits,
// else shrunk about the alignment's side down to `minimumScale` of that size, and cut with an
// ellipsis at that scale when even then it is too wide (labels that "shrink before truncating").
void drawFittedInterfaceText(QPainter& painter, const QRectF& rect, int flags, const QString& text,
                             const QFont& font, double minimumScale);

// The metrics of `font` at its exact size, on `device` (a picture of its own resolution) or on
// the screen.
class InterfaceTextMetrics {
public:
    explicit InterfaceTextMetrics(const QFont& font, const QPaintDevice* device = nullptr);

    double horizontalAdvance(const QString& text) const { return m_metrics.horizontalAdvance(text) * m_scale; }
    double height() const { return m_metrics.height() * m_scale; }
    double ascent() const { return m_metrics.ascent() * m_scale; }
    double descent() const { return m_metrics.descent() * m_scale; }
    double capHeight() const { return m_metrics.capHeight() * m_scale; }
    double lineSpacing() const { return m_metrics.lineSpacing() * m_scale; }
    QRectF boundingRect(const QString& text) const;
    QRectF boundingRect(const QRectF& rect, int flags, const QString& text) const;
    QString elidedText(const QString& text, Qt::TextElideMode mode, double width) const {
        return m_metrics.elidedText(text, mode, width / m_scale);
    }

private:
    double m_scale;
    QFontMetricsF m_metrics;
};

// `text` broken at spaces into lines no wider than `width` in `font` at its exact size, at most
// `maximumLines` of them: the last line holds what is left, cut with an ellipsis where it is
// too wide (a label limited to a few lines). A word wider than a line is cut on its own line.
QStringList wrappedLines(const QString& text, const QFont& font, double width, int maximumLines);

}  // namespace ui
