#include "studio/render/StudioSubtitleLayer.h"

#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "annotation/editor/look/AnnotationShadowStyle.h"
#include "annotation/editor/look/CardDrawing.h"
#include "annotation/engine/GaussianBlur.h"
#include "studio/captions/CaptionBarStyle.h"
#include "ui/InterfaceText.h"

namespace studio::render {

namespace {

QColor qColor(const CaptionColor& c) {
    return QColor::fromRgbF(static_cast<float>(c.red), static_cast<float>(c.green), static_cast<float>(c.blue),
                            static_cast<float>(c.alpha));
}

bool isPlain(const SubtitleWordState& state) { return state.opacity == 1 && state.scale == 1 && !state.pill; }

bool usesKaraoke(const SubtitleBarStyle& style) {
    switch (style.preset) {
        case SubtitlePreset::karaoke:
        case SubtitlePreset::highlight:
        case SubtitlePreset::pop: return true;
        case SubtitlePreset::classic: return style.highlightsSpokenWord;
        case SubtitlePreset::minimal: return false;
    }
    return false;
}

// The bitmap margin around the bar by look: a share of the font size for the outline and a
// share for the drop shadow.
std::pair<double, double> marginShares(SubtitleLook look) {
    switch (look) {
        case SubtitleLook::classic:
        case SubtitleLook::highlight:
        case SubtitleLook::light: return {0.04, 0};
        case SubtitleLook::outline: return {0.09, 0};
        case SubtitleLook::glass: return {0.04, 1.98};
        case SubtitleLook::bold: return {0.075, 0.71};
        case SubtitleLook::minimal: return {0.058, 0.75};
        case SubtitleLook::cinema: return {0.04, 0.96};
    }
    return {0.04, 0};
}

// The caption text at one size, broken into lines: the coloured text, and for outlined looks
// a black copy broken the same way.
struct LaidOutText {
    QString text;
    std::vector<std::pair<int, int>> words;  // character ranges of karaoke words
    std::optional<std::vector<SubtitleWordState>> states;
    double size = 0;
    double scale = 1;  // from the layouts' units to pixels: the font is loaded at a whole size
    std::unique_ptr<QTextLayout> layout;
    std::unique_ptr<QTextLayout> outline;

    int lineCount() const { return layout ? layout->lineCount() : 0; }
    double width(int line) const { return layout->lineAt(line).naturalTextWidth() * scale; }
    double ascent(int line) const { return layout->lineAt(line).ascent() * scale; }
    double descent(int line) const { return layout->lineAt(line).descent() * scale; }
};

void breakLines(QTextLayout& layout, double width) {
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) line.setLineWidth(width);
    layout.endLayout();
}

LaidOutText layOut(const SubtitleBarStyle& style, const std::string& cueText,
                   const std::optional<KaraokeTimeline::Line>& karaoke, double size, double maxWidth) {
    const bool cinema = style.look == SubtitleLook::cinema;
    const ResolvedSubtitleFont choice = resolvedFont(style, size);
    QFont face = makeFont(choice.font, size, choice.heavy);
    face.setLetterSpacing(QFont::AbsoluteSpacing, size * (cinema ? 0.07 : 0.008));
    // `size` pixels exactly, whatever the device's resolution.
    const ui::ExactSizeFont exact = ui::exactPixelSizeFont(face, size);
    const QFont& font = exact.font;
    LaidOutText out;
    out.size = size;
    out.scale = exact.scale;
    QList<QTextLayout::FormatRange> formats;
    const auto addRange = [&](int start, int length, QColor color) {
        QTextCharFormat format;
        format.setForeground(color);
        formats.append({start, length, format});
    };
    if (karaoke && !karaoke->words.empty()) {
        out.states = wordStates(style, *karaoke);
        for (std::size_t i = 0; i < karaoke->words.size(); ++i) {
            const QColor color = i < out.states->size() ? qColor((*out.states)[i].color) : Qt::white;
            if (i > 0) {
                addRange(static_cast<int>(out.text.size()), 1, color);
                out.text += QLatin1Char(' ');
            }
            QString word = QString::fromStdString(karaoke->words[i]);
            if (cinema) word = word.toUpper();
            out.words.emplace_back(static_cast<int>(out.text.size()), static_cast<int>(word.size()));
            addRange(static_cast<int>(out.text.size()), static_cast<int>(word.size()), color);
            out.text += word;
        }
    } else {
        out.text = QString::fromStdString(cueText);
        if (cinema) out.text = out.text.toUpper();
        addRange(0, static_cast<int>(out.text.size()), qColor(resolvedTextColor(style)));
    }
    out.layout = std::make_unique<QTextLayout>(out.text, font);
    out.layout->setFormats(formats);
    breakLines(*out.layout, maxWidth / out.scale);
    if (captionOutlineShare(style.look) > 0) {
        QList<QTextLayout::FormatRange> black = formats;
        for (auto& range : black) range.format.setForeground(Qt::black);
        out.outline = std::make_unique<QTextLayout>(out.text, font);
        out.outline->setFormats(black);
        breakLines(*out.outline, maxWidth / out.scale);
    }
    return out;
}

// Lays the text out at most three times, shrinking while it takes four lines or more.
LaidOutText fit(const SubtitleBarStyle& style, const std::string& text,
                const std::optional<KaraokeTimeline::Line>& karaoke, double startSize, double maxWidth, int& layouts) {
    double size = startSize;
    layouts = 0;
    for (;;) {
        LaidOutText laid = layOut(style, text, karaoke, size, maxWidth);
        ++layouts;
        const int lines = laid.lineCount();
        if (lines < 4 || size <= 11 || layouts == 3) return laid;
        size = size * 3 / lines;
    }
}

// One line at baseline (x, baseline): whole, or word by word with each word's state.
void drawLine(QPainter& painter, const LaidOutText& text, const QTextLayout& layout, int index, QPointF at,
              bool pillsOnly) {
    const QTextLine line = layout.lineAt(index);
    // From here on in the layout's units, with the baseline's start at 0.
    painter.save();
    painter.translate(at);
    painter.scale(text.scale, text.scale);
    const QPointF origin(-line.x(), -line.ascent() - line.y());
    const bool plain = !text.states || std::all_of(text.states->begin(), text.states->end(), isPlain);
    if (plain) {
        if (!pillsOnly) line.draw(&painter, origin);
        painter.restore();
        return;
    }
    const int lineStart = line.textStart();
    const int lineEnd = lineStart + line.textLength();
    const double s = text.size / text.scale;
    for (std::size_t i = 0; i < text.words.size() && i < text.states->size(); ++i) {
        const int start = std::max(text.words[i].first, lineStart);
        const int end = std::min(text.words[i].first + text.words[i].second, lineEnd);
        if (start >= end) continue;
        const SubtitleWordState& state = (*text.states)[i];
        const double x0 = line.cursorToX(start);
        const double x1 = line.cursorToX(end);
        const QRectF rect(x0 - line.x(), -line.ascent(), x1 - x0, line.ascent() + line.descent());
        painter.save();
        applyWordState(painter, rect, state);
        if (pillsOnly) {
            if (state.pill) paintWordPill(painter, rect, s, *state.pill);
        } else {
            for (const QGlyphRun& run : line.glyphRuns(start, end - start)) {
                painter.setPen(&layout == text.outline.get() ? QColor(Qt::black) : qColor(state.color));
                painter.drawGlyphRun(origin, run);
            }
        }
        painter.restore();
    }
    painter.restore();
}

// Drops a blurred black copy of the layer's ink under it, as one group.
void drawWithShadow(QPainter& painter, const QImage& layer, double offsetY, double blur, double alpha) {
    QImage shadow = annotation::gaussianBlur(layer, blur / 2);
    {
        QPainter tint(&shadow);
        tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tint.fillRect(shadow.rect(), Qt::black);
    }
    painter.save();
    painter.setOpacity(alpha);
    painter.drawImage(QPointF(0, offsetY), shadow);
    painter.restore();
    painter.drawImage(QPointF(0, 0), layer);
}

}  // namespace

void applyWordState(QPainter& painter, const QRectF& word, const SubtitleWordState& state) {
    painter.setOpacity(painter.opacity() * std::clamp(state.opacity, 0.0, 1.0));
    if (state.scale != 1) {
        painter.translate(word.center());
        painter.scale(state.scale, state.scale);
        painter.translate(-word.center());
    }
}

void paintWordPill(QPainter& painter, const QRectF& word, double fontSize, const CaptionColor& color) {
    const QRectF pill = word.adjusted(-0.22 * fontSize, -0.06 * fontSize, 0.22 * fontSize, 0.06 * fontSize);
    const double radius = std::min(0.32 * fontSize, pill.height() / 2);
    painter.setPen(Qt::NoPen);
    painter.setBrush(qColor(color));
    painter.drawRoundedRect(pill, radius, radius);
}

double captionOutlineShare(SubtitleLook look) {
    switch (look) {
        case SubtitleLook::outline: return 0.05;
        case SubtitleLook::bold: return 0.035;
        case SubtitleLook::minimal: return 0.018;
        default: return 0;
    }
}

bool StudioSubtitleLayer::CaptionLayerKey::operator==(const CaptionLayerKey& other) const {
    return text == other.text && words == other.words && fontSize == other.fontSize && textWidth == other.textWidth &&
           rect.x() == other.rect.x() && rect.y() == other.rect.y() && rect.width() == other.rect.width() &&
           rect.height() == other.rect.height() && size == other.size;
}

StudioSubtitleLayer::StudioSubtitleLayer(SubtitleLayerInputs inputs) : m_inputs(std::move(inputs)) {}

namespace {

QRectF captionColumn(const RecordingStudioLayout& layout, double fullCameraAmount) {
    const QSizeF canvas = layout.canvasSize;
    if (!layout.turnArea) return {QPointF(0, 0), canvas};
    const double a = std::clamp(fullCameraAmount, 0.0, 1.0);
    const QRectF& turn = *layout.turnArea;
    return {turn.left() * (1 - a), 0, turn.width() + a * (canvas.width() - turn.width()), canvas.height()};
}

}  // namespace

std::optional<SubtitleBarLayout> StudioSubtitleLayer::measure(const RecordingStudioLayout& layout,
                                                              double fullCameraAmount, double time) const {
    if (!m_inputs.subtitles) return std::nullopt;
    const auto index = m_inputs.subtitles->cueIndex(time);
    if (!index) return std::nullopt;
    const SubtitleBarStyle& style = m_inputs.style;
    const SubtitleBarMetrics sizes = metrics(style, layout.canvasSize);
    const QRectF column = captionColumn(layout, fullCameraAmount);
    const double maxWidth = std::max(column.width() * 0.92 - 2 * sizes.horizontalPadding, 24.0);
    std::optional<KaraokeTimeline::Line> karaoke;
    if (usesKaraoke(style) && m_inputs.karaoke) karaoke = m_inputs.karaoke->line(time);
    int layouts = 0;
    const LaidOutText text = fit(style, m_inputs.subtitles->cues()[*index].text, karaoke, sizes.fontSize, maxWidth, layouts);
    SubtitleBarLayout result{text.size, layouts, text.lineCount(), {}};
    double widest = 0;
    double lineHeight = 0;
    for (int i = 0; i < text.lineCount(); ++i) {
        widest = std::max(widest, text.width(i));
        lineHeight = text.ascent(i) + text.descent(i);
    }
    const int n = text.lineCount();
    const double textHeight = n > 0 ? lineHeight + (n - 1) * 1.12 * lineHeight : 0;
    result.barSize = QSizeF(widest + 2 * sizes.horizontalPadding, textHeight + 2 * sizes.verticalPadding);
    return result;
}

void StudioSubtitleLayer::draw(QPainter& painter, const RecordingStudioLayout& layout, double fullCameraAmount,
                               double time) {
    if (!m_inputs.subtitles) return;
    const auto index = m_inputs.subtitles->cueIndex(time);
    if (!index) return;
    const RecordingSubtitleCue& cue = m_inputs.subtitles->cues()[*index];
    const SubtitleBarStyle& style = m_inputs.style;
    const SubtitleBarMetrics sizes = metrics(style, layout.canvasSize);
    const double px = sizes.horizontalPadding;
    const double py = sizes.verticalPadding;
    const QRectF column = captionColumn(layout, fullCameraAmount);
    const double maxWidth = std::max(column.width() * 0.92 - 2 * px, 24.0);
    std::optional<KaraokeTimeline::Line> karaoke;
    if (usesKaraoke(style) && m_inputs.karaoke) karaoke = m_inputs.karaoke->line(time);
    int layouts = 0;
    const LaidOutText text = fit(style, cue.text, karaoke, sizes.fontSize, maxWidth, layouts);
    const int n = text.lineCount();
    if (n == 0) return;
    std::vector<double> widths;
    double ascent = 0;
    double descent = 0;
    for (int i = 0; i < n; ++i) {
        widths.push_back(text.width(i));
        ascent = text.ascent(i);
        descent = text.descent(i);
    }
    const double widest = *std::max_element(widths.begin(), widths.end());
    if (!(widest > 0)) return;
    const double s = text.size;
    const double lineHeight = ascent + descent;
    const double step = 1.12 * lineHeight;
    const QSizeF bar(widest + 2 * px, lineHeight + (n - 1) * step + 2 * py);

    const double age = time - cue.start;
    const double p = std::clamp(age / 0.18, 0.0, 1.0);
    const double appear = 1 - std::pow(1 - p, 3);
    const double slide = sizes.fontSize * (1 - appear) * 0.45;
    const double remaining = m_inputs.subtitles->remainingTime(time).value_or(std::numeric_limits<double>::infinity());
    const double fade = std::clamp(remaining / 0.16, 0.0, 1.0);
    const double opacity = std::min(appear, fade);

    const double centreY = std::clamp(style.verticalPosition, 0.1, 0.95) * layout.canvasSize.height();
    const QRectF barRect(column.center().x() - bar.width() / 2, centreY - bar.height() / 2, bar.width(), bar.height());
    const auto [outlineMargin, shadowMargin] = marginShares(style.look);
    const double margin = std::ceil(outlineMargin * s + shadowMargin * s) + 4;
    const QPointF origin(std::floor(barRect.left() - margin), std::floor(barRect.top() - margin));
    const QRectF local = barRect.translated(-origin);
    const QSize bitmap(static_cast<int>(std::ceil(margin + local.right())), static_cast<int>(std::ceil(margin + local.bottom())));

    CaptionLayerKey key{text.text, text.states, s, maxWidth, local, bitmap};
    if (!m_cached || !(m_cached->key == key)) {
        QImage image(bitmap, QImage::Format_ARGB32_Premultiplied);
        if (image.isNull()) return;
        image.fill(Qt::transparent);
        {
            QPainter bar(&image);
            bar.setRenderHint(QPainter::Antialiasing);
            bar.setRenderHint(QPainter::TextAntialiasing);
            const double radius = std::min(local.height() / 2, sizes.cornerRadius);
            QPainterPath barPath;
            barPath.addRoundedRect(local, radius, radius);
            switch (style.look) {
                case SubtitleLook::classic: bar.fillPath(barPath, QColor::fromRgbF(0, 0, 0, 0.7f)); break;
                case SubtitleLook::highlight: bar.fillPath(barPath, QColor::fromRgbF(0.106f, 0.231f, 1.0f, 0.95f)); break;
                case SubtitleLook::light: bar.fillPath(barPath, QColor::fromRgbF(1, 1, 1, 0.94f)); break;
                case SubtitleLook::glass: {
                    annotation::drawShapeShadow(bar, barPath, {0.18 * s, 0.45 * s, 0.35}, nullptr);
                    bar.fillPath(barPath, QColor::fromRgbF(0.05f, 0.06f, 0.09f, 0.62f));
                    QPen edge(QColor::fromRgbF(1, 1, 1, 0.16f));
                    edge.setWidthF(std::max(0.04 * s, 1.0));
                    bar.strokePath(barPath, edge);
                    break;
                }
                default: break;
            }
            // The text, into its own layer when the look drops one shadow under all of it.
            const bool grouped = style.look == SubtitleLook::bold || style.look == SubtitleLook::minimal ||
                                 style.look == SubtitleLook::cinema;
            QImage group;
            QPainter groupPainter;
            QPainter* ink = &bar;
            if (grouped) {
                group = QImage(bitmap, QImage::Format_ARGB32_Premultiplied);
                group.fill(Qt::transparent);
                groupPainter.begin(&group);
                groupPainter.setRenderHint(QPainter::Antialiasing);
                groupPainter.setRenderHint(QPainter::TextAntialiasing);
                ink = &groupPainter;
            }
            const double firstBaseline = local.top() + py + ascent;
            const auto lineAt = [&](int i) {
                return QPointF(local.center().x() - widths[i] / 2, firstBaseline + i * step);
            };
            const bool anyPill = text.states && std::any_of(text.states->begin(), text.states->end(),
                                                            [](const SubtitleWordState& w) { return w.pill.has_value(); });
            if (anyPill) {
                for (int i = 0; i < n; ++i) drawLine(*ink, text, *text.layout, i, lineAt(i), true);
            }
            const double d = s * captionOutlineShare(style.look);
            if (d > 0 && text.outline && text.outline->lineCount() == n) {
                for (int k = 0; k < 8; ++k) {
                    const double angle = k * std::numbers::pi / 4;
                    // Directions turn counter-clockwise on screen: y up is −y here.
                    const QPointF shift(std::cos(angle) * d, -std::sin(angle) * d);
                    for (int i = 0; i < n; ++i) drawLine(*ink, text, *text.outline, i, lineAt(i) + shift, false);
                }
            }
            for (int i = 0; i < n; ++i) drawLine(*ink, text, *text.layout, i, lineAt(i), false);
            if (grouped) {
                groupPainter.end();
                const double grow = (style.look == SubtitleLook::bold      ? 0.07 + 0.64 + 0.035
                                     : style.look == SubtitleLook::minimal ? 0.05 + 0.7 + 0.018
                                                                           : 0.06 + 0.9) * s + 4;
                bar.setClipRect(local.adjusted(-grow, -grow, grow, grow));
                switch (style.look) {
                    case SubtitleLook::bold: drawWithShadow(bar, group, 0.07 * s, 0.32 * s, 0.55); break;
                    case SubtitleLook::minimal: drawWithShadow(bar, group, 0.05 * s, 0.35 * s, 0.6); break;
                    default: drawWithShadow(bar, group, 0.06 * s, 0.45 * s, 0.6); break;
                }
            }
        }
        m_cached = Cached{std::move(key), std::move(image)};
        ++m_renderedBarCount;
    }
    painter.save();
    painter.setOpacity(painter.opacity() * opacity);
    painter.drawImage(QPointF(origin.x(), origin.y() + slide), m_cached->image);
    painter.restore();
}

}  // namespace studio::render
