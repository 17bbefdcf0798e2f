#include "annotation/engine/QtTextMeasurer.h"

#include <QFontDatabase>
#include <QGlyphRun>
#include <QImage>
#include <QPainterPath>
#include <QRawFont>
#include <QTextLayout>
#include <QTextOption>
#include <QTransform>
#include <algorithm>

namespace annotation {

namespace {

// A paint device of exactly 72 logical dots per inch: fonts sized in points then measure in
// page units.
const QPaintDevice& pageUnitDevice() {
    static const QImage device = [] {
        QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
        image.setDotsPerMeterX(2835);  // rounds to 72 dpi
        image.setDotsPerMeterY(2835);
        return image;
    }();
    return device;
}

QString interfaceFamily() {
    static const QString family = [] {
        const QString inter = QStringLiteral("Inter");
        if (QFontDatabase::hasFamily(inter)) return inter;
        return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    }();
    return family;
}

// The faces of the other two families, installed with the program; none when missing.
const QString& installedFace(AnnoFontFamily family) {
    static const QString compact = QStringLiteral("Nimbus Sans Narrow");
    static const QString rounded = QStringLiteral("Quicksand");
    static const QString none;
    static const bool hasCompact = QFontDatabase::hasFamily(compact);
    static const bool hasRounded = QFontDatabase::hasFamily(rounded);
    switch (family) {
        case AnnoFontFamily::compact:
            return hasCompact ? compact : none;
        case AnnoFontFamily::rounded:
            return hasRounded ? rounded : none;
        case AnnoFontFamily::pro:
            break;
    }
    return none;
}

// Line breaks of the stored text become line separators, so the layout makes one line each.
QString layoutText(const std::string& text) {
    QString out = QString::fromStdString(text);
    out.replace(QStringLiteral("\r\n"), QString(QChar::LineSeparator));
    for (const QChar breakChar : {QChar(u'\n'), QChar(u'\r'), QChar(QChar::ParagraphSeparator)}) {
        out.replace(breakChar, QChar::LineSeparator);
    }
    return out;
}

Qt::Alignment alignment(TextAlign align) {
    switch (align) {
        case TextAlign::start:
            return Qt::AlignLeft;
        case TextAlign::middle:
            return Qt::AlignHCenter;
        case TextAlign::end:
            return Qt::AlignRight;
    }
    return Qt::AlignLeft;
}

void appendQtPath(Path& out, const QPainterPath& path, double dx, double dy) {
    const auto at = [&](const QPainterPath::Element& e) { return Vec{e.x + dx, e.y + dy, 1}; };
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element& e = path.elementAt(i);
        switch (e.type) {
            case QPainterPath::MoveToElement:
                out.moveTo(at(e));
                break;
            case QPainterPath::LineToElement:
                out.lineTo(at(e));
                break;
            case QPainterPath::CurveToElement:
                if (i + 2 < path.elementCount()) {
                    out.cubicTo(at(e), at(path.elementAt(i + 1)), at(path.elementAt(i + 2)));
                    i += 2;
                }
                break;
            case QPainterPath::CurveToDataElement:
                break;
        }
    }
}

// A font's outlines taken at a large size and scaled down to the font's own. Outlines at the
// font's size come in 1/64 pixel steps whose rounding is not the same in every process (the
// program's window and a fresh process differ by a step on some points), so a saved picture
// would not draw again alike elsewhere; at this size a step is far below a pixel's 1/255.
struct OutlineFont {
    QRawFont large;
    double scale = 1;

    QPainterPath pathForGlyph(quint32 glyph) const {
        return QTransform::fromScale(scale, scale).map(large.pathForGlyph(glyph));
    }
};

OutlineFont outlineFont(const QRawFont& font) {
    constexpr double kOutlineSize = 4096;
    if (!(font.pixelSize() > 0) || font.pixelSize() >= kOutlineSize) return {font, 1};
    QRawFont large = font;
    large.setPixelSize(kOutlineSize);
    return {large, font.pixelSize() / kOutlineSize};
}

}  // namespace

bool hasOwnFace(AnnoFontFamily family) {
    return family == AnnoFontFamily::pro || !installedFace(family).isEmpty();
}

QFont annoFont(const TextProps& props, std::optional<double> /*opticalSize*/) {
    const QString& own = installedFace(props.fontFamily);
    QFont font(own.isEmpty() ? interfaceFamily() : own);
    font.setPointSizeF(std::max(props.fontSize, 1.0));
    font.setWeight(props.isBold ? QFont::Bold : QFont::Normal);
    font.setItalic(props.isItalic);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

TextLayout QtTextMeasurer::layout(const TextProps& props, double width,
                                  TextLayoutDetail detail) const {
    const double lineHeight = std::max(props.fontSize, 1.0) * 1.35;
    QTextLayout layout(layoutText(props.text), annoFont(props), &pageUnitDevice());
    QTextOption option;
    option.setAlignment(alignment(props.align));
    option.setWrapMode(props.autoSize ? QTextOption::NoWrap
                                      : QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);

    TextLayout result;
    std::vector<QTextLine> lines;
    layout.beginLayout();
    for (double top = 0;; top += lineHeight) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(width);
        line.setPosition(QPointF(0, top));
        lines.push_back(line);
    }
    layout.endLayout();

    std::vector<Box> usedRects;
    for (const QTextLine& line : lines) {
        TextLineLayout out;
        const double top = line.y();
        out.usedRect = {line.naturalTextRect().x(), top, line.naturalTextWidth(), lineHeight};
        usedRects.push_back(out.usedRect);
        if (detail == TextLayoutDetail::glyphs) {
            // A fixed line height puts the extra room above the glyphs: the baseline sits one
            // descent above the line's bottom.
            const double shift = lineHeight - line.descent() - line.ascent();
            for (const QGlyphRun& run : line.glyphRuns()) {
                const QRawFont font = run.rawFont();
                if (!font.isValid()) continue;
                const OutlineFont outlines = outlineFont(font);
                const QList<quint32> glyphs = run.glyphIndexes();
                const QList<QPointF> positions = run.positions();
                for (qsizetype i = 0; i < glyphs.size() && i < positions.size(); ++i) {
                    if (glyphs[i] == 0) continue;
                    const double x = positions[i].x();
                    const double baseline = positions[i].y() + shift;
                    appendQtPath(out.glyphs, outlines.pathForGlyph(glyphs[i]), x, baseline);
                    out.placed = true;
                    out.lastBaseline = baseline;
                    out.underlineOffset = font.underlinePosition();
                    out.underlineThickness = font.lineThickness();
                }
            }
        }
        result.lines.push_back(std::move(out));
    }
    result.usedRect = usedRects.empty() ? Box{} : Box::unite(usedRects);
    return result;
}

}  // namespace annotation
