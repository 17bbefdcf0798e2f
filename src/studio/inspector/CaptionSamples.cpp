#include "studio/inspector/CaptionSamples.h"

#include <QEnterEvent>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>
#include <algorithm>
#include <array>
#include <cmath>

#include "studio/captions/CaptionBarStyle.h"
#include "studio/inspector/StudioCaptionsRules.h"
#include "studio/render/StudioSubtitleLayer.h"
#include "ui/DesignTokens.h"
#include "ui/Shadow.h"
#include "ui/SymbolIcons.h"
#include "ui/widgets/AccessibleCells.h"
#include "ui/widgets/AccessibleSelection.h"

namespace studio {

namespace {

QColor qColor(const CaptionColor& c) {
    return QColor::fromRgbF(static_cast<float>(c.red), static_cast<float>(c.green),
                            static_cast<float>(c.blue), static_cast<float>(c.alpha));
}

double shadowOpacity(SubtitleLook look) {
    switch (look) {
        case SubtitleLook::bold:
            return 0.55;
        case SubtitleLook::minimal:
        case SubtitleLook::cinema:
            return 0.6;
        default:
            return 0;
    }
}

std::optional<QColor> panelFill(SubtitleLook look) {
    switch (look) {
        case SubtitleLook::classic:
            return QColor::fromRgbF(0, 0, 0, 0.7f);
        case SubtitleLook::highlight:
            return QColor::fromRgbF(0.106f, 0.231f, 1.0f, 0.95f);
        case SubtitleLook::light:
            return QColor::fromRgbF(1, 1, 1, 0.94f);
        case SubtitleLook::glass:
            return QColor::fromRgbF(0.05f, 0.06f, 0.09f, 0.62f);
        default:
            return std::nullopt;
    }
}

// One sample caption: its words with their states, the size, and the panel's geometry.
struct Sample {
    SubtitleBarStyle style;
    std::vector<QString> words;
    std::vector<SubtitleWordState> states;  // one per word
    double size = 12;
    QSizeF padding;
    double panelRadius = 6;
    // The text's shadow: its blur and how far down it falls.
    double shadowRadius = 3;
    double shadowOffset = 1;
    // The look card's glass panel has a shadow and an inner border; a sample's has neither.
    bool panelEdges = false;
};

void paintSample(QPainter& painter, const QRectF& rect, const Sample& sample) {
    const SubtitleLook look = sample.style.look;
    const ResolvedSubtitleFont choice = resolvedFont(sample.style, sample.size);
    QFont font = makeFont(choice.font, sample.size, choice.heavy);
    font.setLetterSpacing(QFont::AbsoluteSpacing,
                          sample.size * (look == SubtitleLook::cinema ? 0.07 : 0.008));
    const QFontMetricsF metrics(font);
    const double space = metrics.horizontalAdvance(QLatin1Char(' '));
    std::vector<double> widths;
    double textWidth = 0;
    for (const QString& word : sample.words) {
        widths.push_back(metrics.horizontalAdvance(word));
        textWidth += widths.back();
    }
    textWidth += space * static_cast<double>(std::max<std::size_t>(sample.words.size(), 1) - 1);
    const QSizeF panel(textWidth + 2 * sample.padding.width(),
                       metrics.height() + 2 * sample.padding.height());
    const QRectF panelRect(rect.center() - QPointF(panel.width() / 2, panel.height() / 2), panel);

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // A sample wider than its tile is drawn smaller rather than cut.
    if (const double fit = (rect.width() - 2) / panel.width(); fit < 1) {
        painter.translate(rect.center());
        painter.scale(fit, fit);
        painter.translate(-rect.center());
    }
    if (const auto fill = panelFill(look)) {
        QPainterPath path;
        path.addRoundedRect(panelRect, sample.panelRadius, sample.panelRadius);
        if (look == SubtitleLook::glass && sample.panelEdges)
            ui::paintShadow(painter, path, {Qt::black, 0.35, 4, QPointF(0, 1)});
        painter.fillPath(path, *fill);
        if (look == SubtitleLook::glass && sample.panelEdges) {
            const double inset = 0.75 / 2;
            QPainterPath edge;
            edge.addRoundedRect(panelRect.adjusted(inset, inset, -inset, -inset), sample.panelRadius - inset,
                                sample.panelRadius - inset);
            painter.strokePath(edge, QPen(QColor::fromRgbF(1, 1, 1, 0.16f), 0.75));
        }
    }
    const double baseline = panelRect.top() + sample.padding.height() + metrics.ascent();
    const auto wordRect = [&](std::size_t i, double x) {
        return QRectF(x, baseline - metrics.ascent(), widths[i],
                      metrics.ascent() + metrics.descent());
    };
    // Pills first, then the outline copies and the words as one group, each word with its own
    // opacity and scale; the group casts the look's shadow.
    const auto eachWord = [&](QPainter& target, const std::function<void(std::size_t, const QRectF&)>& draw) {
        double x = panelRect.left() + sample.padding.width();
        for (std::size_t i = 0; i < sample.words.size(); ++i) {
            const QRectF at = wordRect(i, x);
            const SubtitleWordState& state = sample.states[i];
            target.save();
            render::applyWordState(target, at, state);
            draw(i, at);
            target.restore();
            x += widths[i] + space;
        }
    };
    eachWord(painter, [&](std::size_t i, const QRectF& at) {
        if (sample.states[i].pill)
            render::paintWordPill(painter, at, sample.size, *sample.states[i].pill);
    });
    const auto drawWords = [&](QPainter& target, QPointF shift, std::optional<QColor> ink) {
        target.setFont(font);
        eachWord(target, [&](std::size_t i, const QRectF& at) {
            target.setPen(ink.value_or(qColor(sample.states[i].color)));
            target.drawText(QPointF(at.left(), baseline) + shift, sample.words[i]);
        });
    };
    const auto drawGroup = [&](QPainter& target) {
        if (const double stroke = render::captionOutlineShare(look) * sample.size; stroke > 0) {
            for (const auto& [dx, dy] : captionOutlineDirections())
                drawWords(target, QPointF(dx * stroke, -dy * stroke), Qt::black);
        }
        drawWords(target, {}, std::nullopt);
    };
    const double shadow = panelFill(look) ? 0 : shadowOpacity(look);
    if (shadow > 0) {
        // The group is drawn once into a layer over the tile, at the painter's resolution.
        const double scale = std::max(std::sqrt(std::abs(painter.deviceTransform().determinant())), 1.0);
        QImage layer((rect.size() * scale).toSize().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
        layer.fill(Qt::transparent);
        {
            QPainter group(&layer);
            group.setRenderHint(QPainter::Antialiasing);
            group.setRenderHint(QPainter::TextAntialiasing);
            group.scale(layer.width() / rect.width(), layer.height() / rect.height());
            group.translate(-rect.topLeft());
            drawGroup(group);
        }
        ui::paintShadow(painter, layer, rect, {Qt::black, shadow, sample.shadowRadius, QPointF(0, sample.shadowOffset)});
        painter.save();
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(rect, layer);
        painter.restore();
    } else {
        drawGroup(painter);
    }
    painter.restore();
}

QString sampleWord(const char* word, SubtitleLook look) {
    const QString text = QString::fromLatin1(word);
    return look == SubtitleLook::cinema ? text.toUpper() : text;
}

}  // namespace

double captionLookSizeFactor(SubtitleLook look) {
    switch (look) {
        case SubtitleLook::outline:
            return 1.15;
        case SubtitleLook::bold:
            return 1.25;
        case SubtitleLook::minimal:
            return 1.05;
        case SubtitleLook::cinema:
            return 0.92;
        default:
            return 1.0;
    }
}

KaraokeTimeline::Line captionSampleLine(SubtitlePreset preset) {
    KaraokeTimeline::Line line;
    line.words = {"Hello", "there"};
    switch (preset) {
        case SubtitlePreset::classic:
        case SubtitlePreset::minimal:
            line.spokenCount = 2;
            break;
        case SubtitlePreset::karaoke:
            line.activeIndex = 0;
            line.spokenCount = 1;
            break;
        case SubtitlePreset::highlight:
            line.activeIndex = 1;
            line.spokenCount = 2;
            break;
        case SubtitlePreset::pop:
            line.activeIndex = 1;
            line.spokenCount = 2;
            line.wordAges = {1.0, 0.05};
            break;
    }
    return line;
}

void paintCaptionBackdrop(QPainter& painter, const QRectF& rect, const QImage& frame) {
    painter.save();
    if (!frame.isNull()) {
        const QSizeF filled =
            QSizeF(frame.size()).scaled(rect.size(), Qt::KeepAspectRatioByExpanding);
        const QRectF target(rect.center() - QPointF(filled.width() / 2, filled.height() / 2),
                            filled);
        painter.setClipRect(rect, Qt::IntersectClip);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, frame);
        painter.fillRect(rect, QColor::fromRgbF(0, 0, 0, 0.18f));
    } else {
        QLinearGradient gradient(rect.topLeft(), rect.bottomLeft());
        gradient.setColorAt(0, QColor::fromRgbF(0.4f, 0.4f, 0.4f));
        gradient.setColorAt(1, QColor::fromRgbF(0.22f, 0.22f, 0.22f));
        painter.fillRect(rect, gradient);
    }
    painter.restore();
}

void paintCaptionPresetSample(QPainter& painter, const QRectF& rect, const SubtitleBarStyle& style,
                              SubtitlePreset preset) {
    Sample sample;
    sample.style = style;
    applyPreset(sample.style, preset);
    const KaraokeTimeline::Line line = captionSampleLine(preset);
    sample.states = wordStates(sample.style, line);
    sample.words = {sampleWord("Hello", sample.style.look), sampleWord("there", sample.style.look)};
    sample.size = 9.5 * captionLookSizeFactor(sample.style.look) *
                  (preset == SubtitlePreset::minimal ? 0.82 : 1.0);
    sample.padding = QSizeF(5, 2.5);
    sample.panelRadius = sample.style.look == SubtitleLook::glass ? 6 : 4;
    sample.shadowRadius = 2;
    sample.shadowOffset = 0.5;
    paintSample(painter, rect, sample);
}

void paintCaptionLookSample(QPainter& painter, const QRectF& rect, const SubtitleBarStyle& style,
                            SubtitleLook look) {
    Sample sample;
    sample.style = style;
    sample.style.look = look;
    const SubtitleWordState plain{resolvedTextColor(sample.style), 1, 1, std::nullopt};
    sample.states = {plain, plain};
    sample.words = {sampleWord("Hello", look), sampleWord("there", look)};
    sample.size = 12 * captionLookSizeFactor(look);
    sample.padding = QSizeF(8, 4);
    sample.panelRadius = look == SubtitleLook::glass ? 9 : 6;
    sample.shadowRadius = 3;
    sample.shadowOffset = 1;
    sample.panelEdges = true;
    paintSample(painter, rect, sample);
}

// --- the sample buttons ------------------------------------------------------------------------

CaptionSampleButton::CaptionSampleButton(const std::string& title, QWidget* parent)
    : QAbstractButton(parent), m_hover(new ui::EditorHoverFade(this)) {
    setText(QString::fromStdString(title));
    setAccessibleName(text());
    ui::setAccessibleChoice(*this, [this] { return m_selected; }, 9);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void CaptionSampleButton::setSample(const SubtitleBarStyle& style, const QImage& frame) {
    m_style = style;
    m_frame = frame;
    update();
}

void CaptionSampleButton::setSelected(bool selected) {
    if (selected == m_selected) return;
    m_selected = selected;
    ui::announceSelectedChanged(this);
    update();
}

void CaptionSampleButton::enterEvent(QEnterEvent* event) {
    m_hover->setHovered(true);
    QAbstractButton::enterEvent(event);
}

void CaptionSampleButton::leaveEvent(QEvent* event) {
    m_hover->setHovered(false);
    QAbstractButton::leaveEvent(event);
}

CaptionPresetTile::CaptionPresetTile(SubtitlePreset preset, QWidget* parent)
    : CaptionSampleButton(presetTitle(preset), parent), m_preset(preset) {}

void CaptionPresetTile::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled()) p.setOpacity(0.45);
    const QRectF tile = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(tile, 9, 9);
    const double fill = (ui::isDark(this) ? 0.07 : 0.045) + (isSelected() ? 0.06 : 0.04 * hoverAmount());
    p.fillPath(shape, ui::tokens::ink.resolve(ui::appearanceFor(this), fill));
    const QRectF sampleRect(tile.left() + 8, tile.top() + 6, tile.width() - 16, 28);
    QPainterPath clip;
    clip.addRoundedRect(sampleRect, 6, 6);
    p.save();
    p.setClipPath(clip);
    paintCaptionBackdrop(p, sampleRect, frame());
    paintCaptionPresetSample(p, sampleRect, sampleStyle(), m_preset);
    p.restore();
    const QColor accent = ui::tokens::accent.resolve(this);
    p.setFont(ui::interfaceFont(11, isSelected() ? QFont::DemiBold : QFont::Medium));
    p.setPen(isSelected() ? accent : ui::tokens::textSecondary.resolve(this));
    p.drawText(QRectF(tile.left(), sampleRect.bottom() + 3, tile.width(), 16), Qt::AlignCenter,
               text());
    if (isSelected()) p.strokePath(shape, QPen(accent, 2));
}

CaptionLookCard::CaptionLookCard(SubtitleLook look, QWidget* parent)
    : CaptionSampleButton(lookName(look), parent), m_look(look) {}

void CaptionLookCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled()) p.setOpacity(0.45);
    const QRectF tile(0.5, 0.5, width() - 1.0, 50 - 1.0);
    QPainterPath shape;
    shape.addRoundedRect(tile, 9, 9);
    p.save();
    p.setClipPath(shape);
    paintCaptionBackdrop(p, tile, frame());
    paintCaptionLookSample(p, tile, sampleStyle(), m_look);
    p.restore();
    const QColor accent = ui::tokens::accent.resolve(this);
    if (isSelected()) {
        p.strokePath(shape, QPen(accent, 2));
    } else {
        p.strokePath(
            shape,
            QPen(ui::tokens::ink.resolve(ui::appearanceFor(this), 0.08 + 0.1 * hoverAmount()), 1));
    }
    p.setFont(ui::interfaceFont(11.5, isSelected() ? QFont::DemiBold : QFont::Medium));
    p.setPen(isSelected() ? accent : ui::tokens::textSecondary.resolve(this));
    p.drawText(QRectF(0, 50 + 6, width(), 16), Qt::AlignHCenter | Qt::AlignTop, text());
}

// --- swatches ---------------------------------------------------------------------------------

namespace {
constexpr double kSwatchSide = 16;
constexpr double kSwatchSpacing = 6;
}  // namespace

CaptionSwatches::CaptionSwatches(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(QStringLiteral("Color"));
    // Each swatch is a button of its own, named as its tooltip names it, selected while chosen.
    ui::setAccessibleCells(this, {.count = [] { return static_cast<int>(kCaptionSwatchColors.size()); },
                                  .title = [](int i) { return QString::fromStdString(title(kCaptionSwatchColors[std::size_t(i)])); },
                                  .rect = [this](int i) { return swatchRect(std::size_t(i)).toAlignedRect(); },
                                  .isSelected = [this](int i) { return kCaptionSwatchColors[std::size_t(i)] == m_selection; },
                                  .press = [this](int i) {
                                      if (onSelect) onSelect(kCaptionSwatchColors[std::size_t(i)]);
                                  },
                                  .ringArea = [this](int i) { return swatchRect(std::size_t(i)); },
                                  .ringRadius = kSwatchSide / 2});
}

void CaptionSwatches::setSelection(SubtitleColor color) {
    if (color == m_selection) return;
    const auto index = [](SubtitleColor c) {
        return static_cast<int>(std::find(kCaptionSwatchColors.begin(), kCaptionSwatchColors.end(), c) -
                                kCaptionSwatchColors.begin());
    };
    ui::announceCellSelection(this, index(m_selection), index(color));
    m_selection = color;
    update();
}

void CaptionSwatches::setAutomatic(const CaptionColor& color) {
    if (color == m_automatic) return;
    m_automatic = color;
    update();
}

QSize CaptionSwatches::sizeHint() const {
    const double n = static_cast<double>(kCaptionSwatchColors.size());
    return {static_cast<int>(std::ceil(n * kSwatchSide + (n - 1) * kSwatchSpacing)),
            static_cast<int>(kSwatchSide)};
}

QRectF CaptionSwatches::swatchRect(std::size_t index) const {
    return {static_cast<double>(index) * (kSwatchSide + kSwatchSpacing),
            (height() - kSwatchSide) / 2, kSwatchSide, kSwatchSide};
}

std::optional<SubtitleColor> CaptionSwatches::colorAt(QPointF point) const {
    for (std::size_t i = 0; i < kCaptionSwatchColors.size(); ++i) {
        const QRectF r = swatchRect(i);
        const QPointF d = point - r.center();
        if (d.x() * d.x() + d.y() * d.y() <= (kSwatchSide / 2) * (kSwatchSide / 2))
            return kCaptionSwatchColors[i];
    }
    return std::nullopt;
}

CaptionColor CaptionSwatches::contrastColor(const CaptionColor& color) {
    return perceivedLuminance(color) > 0.6 ? CaptionColor{0, 0, 0, 1} : CaptionColor{1, 1, 1, 1};
}

void CaptionSwatches::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled()) p.setOpacity(0.45);
    for (std::size_t i = 0; i < kCaptionSwatchColors.size(); ++i) {
        const SubtitleColor color = kCaptionSwatchColors[i];
        const CaptionColor shown = swatchColor(color).value_or(m_automatic);
        const QRectF r = swatchRect(i);
        p.setPen(Qt::NoPen);
        p.setBrush(qColor(shown));
        p.drawEllipse(r);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(ui::tokens::ink.resolve(ui::appearanceFor(this), 0.18), 0.5));
        p.drawEllipse(r.adjusted(0.25, 0.25, -0.25, -0.25));
        const QColor mark = qColor(contrastColor(shown));
        if (color == m_selection) {
            ui::paintSymbol(p, "checkmark", r.adjusted(4, 4, -4, -4), mark, ui::kSymbolBold);
        } else if (color == SubtitleColor::automatic) {
            QFont font = ui::interfaceFont(8.5, QFont::Bold);
            p.setFont(font);
            p.setPen(mark);
            p.drawText(r, Qt::AlignCenter, QStringLiteral("A"));
        }
    }
}

void CaptionSwatches::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const auto color = colorAt(event->position());
    if (!color) return;
    setSelection(*color);
    if (onSelect) onSelect(*color);
}

bool CaptionSwatches::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        if (const auto color = colorAt(help->pos())) {
            QToolTip::showText(help->globalPos(), QString::fromStdString(title(*color)), this);
        } else {
            QToolTip::hideText();
        }
        return true;
    }
    return QWidget::event(event);
}

}  // namespace studio
