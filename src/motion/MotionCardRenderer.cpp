#include "motion/MotionCardRenderer.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>

#include "motion/MotionOverlayFrame.h"
#include "motion/MotionTypography.h"

namespace motion {

namespace {

// An ease on x held to 0…1 (a NaN counts as 0).
double eased(double x) { return smootherstep(std::clamp(std::isfinite(x) ? x : 0.0, 0.0, 1.0)); }

struct Rgb {
    double r, g, b;
    QColor color(double alpha = 1) const {
        return QColor::fromRgbF(float(r), float(g), float(b), float(alpha));
    }
};

struct Palette {
    Rgb top;
    Rgb bottom;
    double glowAlpha;
    double vignetteAlpha;
    double ink;  // grey level of the text and accents
};

Palette palette(MotionCardLook look) {
    switch (look) {
        case MotionCardLook::dark:
            return {{0.105, 0.105, 0.115}, {0.035, 0.035, 0.04}, 0.07, 0.3, 1.0};
        case MotionCardLook::light:
            return {{0.99, 0.99, 0.99}, {0.93, 0.93, 0.94}, 0.9, 0.06, 0.07};
        case MotionCardLook::blue:
            return {{0.2, 0.46, 1.0}, {0.03, 0.2, 0.78}, 0.16, 0.2, 1.0};
        case MotionCardLook::warm:
            return {{0.99, 0.66, 0.24}, {0.93, 0.33, 0.16}, 0.16, 0.2, 1.0};
    }
    return palette(MotionCardLook::dark);
}

QColor grey(double level, double alpha) {
    return QColor::fromRgbF(float(level), float(level), float(level), float(alpha));
}

double sizeStep(MotionCardSize size) {
    switch (size) {
        case MotionCardSize::small:
            return 0.72;
        case MotionCardSize::medium:
            return 1.0;
        case MotionCardSize::large:
            return 1.22;
    }
    return 1.0;
}

// What a template asks of the title and the subtitle.
struct TemplateStyle {
    QFont::Weight titleWeight = QFont::Bold;
    double kernFactor = -0.03;
    double lineHeight = 1.1;
    double introSubtitleRatio = 0.4;
};

TemplateStyle templateStyle(MotionCardTemplate t) {
    switch (t) {
        case MotionCardTemplate::classic:
            return {};
        case MotionCardTemplate::badge:
            return {QFont::Bold, -0.03, 1.1, 0.3};
        case MotionCardTemplate::bar:
            return {};
        case MotionCardTemplate::bold:
            return {QFont::Black, -0.015, 1.04, 0.27};
    }
    return {};
}

QFont kerned(QFont font, double kern) {
    font.setLetterSpacing(QFont::AbsoluteSpacing, kern);
    return font;
}

double spaceWidth(const QFont& font) {
    return 0.86 * MotionCardRenderer::measure(QStringLiteral(" "), font, 0);
}

// A capsule over `r`: corner radius half its height, never more than half its width.
QPainterPath capsule(const QRectF& r) {
    QPainterPath path;
    const double radius = std::min(r.height() / 2, r.width() / 2);
    path.addRoundedRect(r, radius, radius);
    return path;
}

void drawBackground(QPainter& p, const QRectF& r, const Palette& pal) {
    const double M = std::max(r.width(), r.height());
    QLinearGradient base(QPointF(r.center().x(), r.bottom()), QPointF(r.center().x(), r.top()));
    base.setColorAt(0, pal.bottom.color());
    base.setColorAt(1, pal.top.color());
    p.fillRect(r, base);

    QRadialGradient glow(QPointF(r.center().x(), r.center().y() - 0.06 * r.height()), 0.62 * M);
    glow.setColorAt(0, grey(1, pal.glowAlpha));
    glow.setColorAt(1, grey(1, 0));
    p.fillRect(r, glow);

    // From transparent at 0.3 M to the look's darkness at 0.8 M, kept beyond it.
    QRadialGradient vignette(r.center(), 0.8 * M, r.center(), 0.3 * M);
    vignette.setColorAt(0, grey(0, 0));
    vignette.setColorAt(1, grey(0, pal.vignetteAlpha));
    vignette.setSpread(QGradient::PadSpread);
    p.fillRect(r, vignette);
}

// The card's layout and drawing at one instant, in frame units (y down).
class CardPainter {
public:
    CardPainter(const MotionCardFrame& frame, const QRectF& rect)
        : m_frame(frame),
          m_card(frame.card),
          m_rect(rect),
          m_palette(palette(frame.card.look)),
          m_style(templateStyle(frame.card.template_)) {}

    void paint(QPainter& p) {
        drawBackground(p, m_rect, m_palette);
        layOut();
        if (m_card.template_ == MotionCardTemplate::bar) drawBar(p);
        const double lineTopAfterTitle = drawTitle(p);
        if (!m_subtitle.isEmpty()) drawSubtitle(p, lineTopAfterTitle);
    }

private:
    bool isIntro() const { return !m_frame.isEnd; }
    bool isBadgeIntro() const { return m_card.template_ == MotionCardTemplate::badge && isIntro(); }
    bool isBoldIntro() const { return m_card.template_ == MotionCardTemplate::bold && isIntro(); }
    bool hasPill() const { return m_card.template_ == MotionCardTemplate::badge || m_frame.isEnd; }
    bool alignsLeft() const {
        return m_card.alignsLeft || m_card.template_ == MotionCardTemplate::bar;
    }

    void layOut() {
        const double w = m_rect.width();
        const double h = m_rect.height();
        m_subtitle = QString::fromStdString(m_card.subtitle).trimmed();
        if (m_card.template_ == MotionCardTemplate::bold && isIntro()) {
            m_subtitle = m_subtitle.toUpper();
        }
        MotionCardRenderer::TitleLayout title = MotionCardRenderer::layOutTitle(m_card, m_rect);
        m_words = std::move(title.words);
        m_lines = std::move(title.lines);
        m_size = title.size;
        m_kern = title.kern;
        m_titleFont = motionFont(m_size, m_style.titleWeight);
        m_maxWidth = 0.82 * w;
        m_left = m_rect.left() + (w - m_maxWidth) / 2;
        m_lineHeight = m_style.lineHeight * m_size;

        const double ratio = isIntro() ? m_style.introSubtitleRatio : 0.4;
        m_subSize = std::max(ratio * m_size, std::min(0.026 * w, 0.03 * h));
        m_tracking = isBoldIntro() ? 0.16 * m_subSize : 0;
        m_insetX = hasPill() ? 1.1 * m_subSize : 0;
        m_insetY = hasPill() ? 0.62 * m_subSize : 0;
        const bool semibold = hasPill() || m_card.template_ == MotionCardTemplate::bold;
        m_subFont = motionFont(m_subSize, semibold ? QFont::DemiBold : QFont::Medium);
        m_subBlock = m_subtitle.isEmpty() ? 0 : 1.25 * m_subSize + 2 * m_insetY;
        m_gap =
            !m_subtitle.isEmpty() && !m_lines.empty() ? (isBoldIntro() ? 0.72 : 0.5) * m_size : 0;
        m_blockHeight = double(m_lines.size()) * m_lineHeight + m_gap + m_subBlock;
        m_blockTop = m_rect.center().y() - m_blockHeight / 2;
        m_titleTop = isBadgeIntro() ? m_blockTop + m_subBlock + m_gap : m_blockTop;
    }

    void drawBar(QPainter& p) const {
        const double e = eased(2 * m_frame.age);
        const double width = std::max(0.085 * m_size, 2.0);
        const double height = m_blockHeight * e;
        const double bottom = m_blockTop + m_blockHeight;
        const QRectF bar(m_left - 0.34 * m_size, bottom - height, width, height);
        QPainterPath path;
        path.addRoundedRect(bar, width / 2, std::min(height / 2, width / 2));
        p.save();
        p.setOpacity(p.opacity() * e);
        p.fillPath(path, grey(m_palette.ink, 1));
        p.restore();
    }

    // Draws the title lines; returns the line top below the last line.
    double drawTitle(QPainter& p) const {
        const QFont font = kerned(m_titleFont, m_kern);
        const double centring = (fontAscent(font) - fontDescent(font)) / 2;
        const double space = spaceWidth(m_titleFont);
        double lineTop = m_titleTop;
        int k = 0;
        for (const MotionCardRenderer::Line& line : m_lines) {
            double x = alignsLeft() ? m_left : m_rect.center().x() - line.width / 2;
            const double baseline = lineTop + m_lineHeight / 2 + centring;
            for (qsizetype i = 0; i < line.words.size(); ++i, ++k) {
                const double e = eased((m_frame.age - 0.12 - 0.075 * k) / 0.45);
                if (e > 0.001) {
                    const QString text = k == 0 ? MotionCardRenderer::countUp(
                                                      line.words[i], (m_frame.age - 0.12) / 0.95)
                                                : line.words[i];
                    drawMotionText(p, QPointF(x, baseline + (1 - e) * 0.5 * m_size), font, text,
                                   grey(m_palette.ink, e));
                }
                x += line.widths[size_t(i)] + space;
            }
            lineTop += m_lineHeight;
        }
        return lineTop;
    }

    void drawSubtitle(QPainter& p, double lineTopAfterTitle) const {
        const double delay = isBadgeIntro() ? 0.05 : 0.3 + 0.075 * double(m_words.size());
        const double e2 = eased(2 * (m_frame.age - delay));
        if (e2 <= 0.001) return;
        const double subTop = isBadgeIntro() ? m_blockTop : lineTopAfterTitle + m_gap;
        const double measured = MotionCardRenderer::measure(m_subtitle, m_subFont, m_tracking);
        const double textWidth = std::min(m_maxWidth, measured);
        const double x = alignsLeft() ? m_left : m_rect.center().x() - textWidth / 2 - m_insetX;
        const QRectF box(x, subTop + (1 - e2) * 0.35 * m_subSize, textWidth + 2 * m_insetX,
                         m_subBlock);

        p.save();
        p.setOpacity(p.opacity() * e2);
        if (isBoldIntro() && !m_lines.empty()) {
            const double height = std::max(0.035 * m_size, 1.5);
            const double ruleX = alignsLeft() ? m_left : m_rect.center().x() - 0.65 * m_size;
            const double bottom = lineTopAfterTitle + 0.42 * m_gap;
            p.fillRect(QRectF(ruleX, bottom - height, 1.3 * m_size, height),
                       grey(m_palette.ink, 0.4));
        }
        const bool light = m_card.look == MotionCardLook::light;
        if (m_frame.isEnd) {
            p.fillPath(capsule(box), grey(light ? 0.08 : 1.0, 1));
        } else if (isBadgeIntro()) {
            p.fillPath(capsule(box), grey(m_palette.ink, 0.14));
        }
        const QColor color = m_frame.isEnd    ? grey(light ? 1.0 : 0.06, 1)
                             : isBadgeIntro() ? grey(m_palette.ink, 0.92)
                                              : grey(m_palette.ink, 0.62);
        const QFont font = kerned(m_subFont, m_tracking);
        const QString text = measured > m_maxWidth ? QFontMetricsF(font).elidedText(
                                                         m_subtitle, Qt::ElideRight, m_maxWidth)
                                                   : m_subtitle;
        drawMotionText(p,
                       QPointF(box.left() + m_insetX,
                               box.center().y() + (fontAscent(font) - fontDescent(font)) / 2),
                       font, text, color);
        p.restore();
    }

    const MotionCardFrame& m_frame;
    const MotionCard& m_card;
    QRectF m_rect;
    Palette m_palette;
    TemplateStyle m_style;

    QString m_subtitle;
    QStringList m_words;
    std::vector<MotionCardRenderer::Line> m_lines;
    QFont m_titleFont;
    QFont m_subFont;
    double m_maxWidth = 0;
    double m_left = 0;
    double m_size = 0;  // the title's point size S
    double m_kern = 0;
    double m_lineHeight = 0;  // H
    double m_subSize = 0;     // U
    double m_tracking = 0;
    double m_insetX = 0;
    double m_insetY = 0;
    double m_subBlock = 0;     // B
    double m_gap = 0;          // G
    double m_blockHeight = 0;  // T
    double m_blockTop = 0;
    double m_titleTop = 0;
};

// Groups digits of an integer text in threes from the right with ",".
QString grouped(const QString& digits) {
    QString out;
    const qsizetype n = digits.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0) out += QLatin1Char(',');
        out += digits[i];
    }
    return out;
}

}  // namespace

QStringList motionWords(const QString& text) {
    static const QRegularExpression whiteSpace(QStringLiteral("\\s+"));
    return text.split(whiteSpace, Qt::SkipEmptyParts);
}

double MotionCardRenderer::measure(const QString& text, const QFont& font, double kern) {
    if (text.isEmpty()) return 0;
    return typographicWidth(text, kerned(font, kern)) - kern;
}

MotionCardRenderer::TitleLayout MotionCardRenderer::layOutTitle(const MotionCard& card,
                                                                const QRectF& rect) {
    const TemplateStyle style = templateStyle(card.template_);
    QString title = QString::fromStdString(card.title).trimmed();
    if (card.template_ == MotionCardTemplate::bold) title = title.toUpper();
    TitleLayout layout;
    layout.words = motionWords(title);
    const double maxWidth = 0.82 * rect.width();
    layout.size = std::min(0.09 * rect.width(), 0.115 * rect.height()) * sizeStep(card.size);
    for (;;) {
        const QFont font = motionFont(layout.size, style.titleWeight);
        layout.kern = style.kernFactor * layout.size;
        layout.lines = wrap(layout.words, font, maxWidth, layout.kern);
        const bool fits = std::ranges::all_of(
            layout.lines, [&](const Line& line) { return line.width <= maxWidth; });
        if (layout.size <= 8 || (layout.lines.size() <= 3 && fits)) break;
        layout.size *= 0.92;
    }
    return layout;
}

std::vector<MotionCardRenderer::Line> MotionCardRenderer::wrap(const QStringList& words,
                                                               const QFont& font, double maxWidth,
                                                               double kern) {
    const double space = spaceWidth(font);
    std::vector<Line> lines;
    Line current;
    for (const QString& word : words) {
        const double w = measure(word, font, kern);
        if (!current.words.isEmpty() && space + current.width + w > maxWidth) {
            lines.push_back(std::move(current));
            current = {};
        }
        current.width += current.words.isEmpty() ? w : w + space;
        current.words.append(word);
        current.widths.push_back(w);
    }
    if (!current.words.isEmpty()) lines.push_back(std::move(current));
    return lines;
}

QString MotionCardRenderer::countUp(const QString& text, double progress) {
    const double p = std::isfinite(progress) ? std::max(progress, 0.0) : 0.0;
    if (p >= 1) return text;
    qsizetype first = -1;
    qsizetype last = -1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isNumber()) {
            if (first < 0) first = i;
            last = i;
        }
    }
    if (first < 0) return text;
    const QString run = text.mid(first, last - first + 1);
    if (run.count(QLatin1Char('.')) > 1) return text;
    for (const QChar c : run) {
        if (!c.isNumber() && c != QLatin1Char(',') && c != QLatin1Char('.')) return text;
    }
    QString plain = run;
    plain.remove(QLatin1Char(','));
    // Plain decimal digits only: other numerals (fractions, superscripts) are left as written.
    static const QRegularExpression decimal(QStringLiteral("^[0-9]*\\.?[0-9]*$"));
    if (!decimal.match(plain).hasMatch() || plain == QLatin1String(".")) return text;
    bool ok = false;
    const double value = plain.toDouble(&ok);
    if (!ok || !std::isfinite(value)) return text;

    const qsizetype point = run.indexOf(QLatin1Char('.'));
    const int decimals = point < 0 ? 0 : int(run.size() - point - 1);
    const double counted = value * (1 - std::pow(1 - p, 3));
    QString number = QString::number(counted, 'f', decimals);
    if (run.contains(QLatin1Char(','))) {
        const qsizetype dot = number.indexOf(QLatin1Char('.'));
        const QString whole = dot < 0 ? number : number.left(dot);
        number = grouped(whole) + (dot < 0 ? QString() : number.mid(dot));
    }
    return text.left(first) + number + text.mid(last + 1);
}

void MotionCardRenderer::draw(const MotionCardFrame& frame, QPainter& painter, const QRectF& rect) {
    if (!(rect.width() > 1) || !(rect.height() > 1)) return;
    const double appear = frame.isEnd ? eased(frame.age / 0.45) : 1.0;
    const double opacity = (1 - eased(frame.leaving)) * appear;
    if (opacity <= 0.001) return;

    // Everything is drawn into one layer shown at the opacity: a transparency group.
    const double scale = deviceScale(painter);
    const QRectF bounds = rect.toAlignedRect();
    QImage layer = clearLayer((bounds.size() * scale).toSize());
    {
        QPainter p(&layer);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.scale(scale, scale);
        p.translate(-bounds.topLeft());
        p.setClipRect(rect);
        CardPainter(frame, rect).paint(p);
    }
    drawLayer(painter, bounds, layer, opacity);
}

}  // namespace motion
