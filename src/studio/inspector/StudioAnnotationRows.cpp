#include "studio/inspector/StudioAnnotationRows.h"

#include <algorithm>
#include <array>

#include <QEnterEvent>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include "studio/render/StudioAnnotationPresentation.h"
#include "studio/timeline/StudioTimelineScale.h"
#include "ui/DesignTokens.h"
#include "ui/Shadow.h"
#include "ui/ReadoutTexts.h"
#include "ui/SymbolIcons.h"
#include "ui/widgets/AccessibleCells.h"

namespace studio {

namespace {

using render::StudioAnnotationColor;
using render::StudioImageFrame;

constexpr std::array kColors{StudioAnnotationColor::red,   StudioAnnotationColor::orange, StudioAnnotationColor::yellow,
                             StudioAnnotationColor::green, StudioAnnotationColor::blue,   StudioAnnotationColor::purple,
                             StudioAnnotationColor::white, StudioAnnotationColor::black};

constexpr double kRowHeight = 46;
constexpr double kRowPadding = 9;
constexpr double kIconTile = 28;
constexpr double kRowSpacing = 10;
constexpr double kChevron = 9;

constexpr double kSwatch = 26;
constexpr double kRowSwatchSpacing = 7;
constexpr double kSwatchClosest = 1;
constexpr double kDisc = 20;

QColor swatchColor(StudioAnnotationColor color) {
    const render::SrgbComponents c = render::components(color);
    return QColor::fromRgbF(float(c.red), float(c.green), float(c.blue));
}

bool isLight(StudioAnnotationColor color) {
    const render::SrgbComponents c = render::components(color);
    return c.red + c.green + c.blue > 2.4;
}

QPainterPath roundedPath(const QRectF& rect, double radius) {
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

}  // namespace

// --- The list row ------------------------------------------------------------------------------

std::string annotationRowTitle(const render::StudioAnnotation& annotation) {
    if (const auto words = render::annotationWords(annotation)) return "\u201C" + *words + "\u201D";
    return render::title(annotation.kind);
}

std::string annotationRowTimeText(std::optional<double> time) {
    if (!time) return "Cut out";
    return "At " + ui::paddedClockText(*time);
}

StudioAnnotationRow::StudioAnnotationRow(const render::StudioAnnotation& annotation, std::optional<double> time,
                                         bool isSelected, std::function<void()> action, QWidget* parent)
    : QAbstractButton(parent), m_annotation(annotation), m_time(time), m_isSelected(isSelected) {
    setText(QString::fromStdString(annotationRowTitle(annotation)));
    setAccessibleName(text());
    setAccessibleDescription(QString::fromStdString(annotationRowTimeText(time)));
    setFixedHeight(static_cast<int>(kRowHeight));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] {
        if (action) action();
    });
}

double StudioAnnotationRow::fillOpacity() const {
    if (m_isSelected) return 0.13;
    return m_hovered ? 0.09 : 0.055;
}

void StudioAnnotationRow::enterEvent(QEnterEvent* event) {
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void StudioAnnotationRow::leaveEvent(QEvent* event) {
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

bool StudioAnnotationRow::hitButton(const QPoint& pos) const {
    return roundedPath(QRectF(rect()), 11).contains(QPointF(pos));
}

void StudioAnnotationRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(m_time ? 1.0 : 0.5);
    const ui::Appearance appearance = ui::appearanceFor(this);
    const QColor primary = ui::tokens::textPrimary.resolve(appearance);
    p.fillPath(roundedPath(QRectF(rect()), 11), ui::alpha(primary, fillOpacity()));

    const QColor tint = render::tint(m_annotation.kind).resolve(appearance);
    const QRectF tile(kRowPadding, (height() - kIconTile) / 2, kIconTile, kIconTile);
    p.fillPath(roundedPath(tile, 8), ui::alpha(tint, 0.16));
    ui::paintSymbol(p, render::symbolName(m_annotation.kind), QRectF(tile.center() - QPointF(6, 6), QSizeF(12, 12)),
                    tint, ui::kSymbolSemibold);

    const double chevronX = width() - kRowPadding - kChevron;
    ui::paintSymbol(p, "chevron.right", QRectF(chevronX, (height() - kChevron) / 2, kChevron, kChevron),
                    ui::tokens::textTertiary.resolve(appearance), ui::kSymbolSemibold);

    const double textX = tile.right() + kRowSpacing;
    const double textWidth = std::max(0.0, chevronX - 8 - textX);
    const QFont titleFont = ui::interfaceFont(13, QFont::Medium);
    const QFont timeFont = ui::numberFont(11, QFont::Normal);
    const QFontMetricsF titleMetrics(titleFont);
    const QFontMetricsF timeMetrics(timeFont);
    const double block = titleMetrics.height() + 1 + timeMetrics.height();
    const double top = (height() - block) / 2;
    p.setFont(titleFont);
    p.setPen(primary);
    p.drawText(QRectF(textX, top, textWidth, titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
               titleMetrics.elidedText(text(), Qt::ElideRight, textWidth));
    p.setFont(timeFont);
    p.setPen(ui::tokens::textSecondary.resolve(appearance));
    p.drawText(QRectF(textX, top + titleMetrics.height() + 1, textWidth, timeMetrics.height()),
               Qt::AlignLeft | Qt::AlignVCenter,
               timeMetrics.elidedText(QString::fromStdString(annotationRowTimeText(m_time)), Qt::ElideRight, textWidth));
}

// --- The colour row ----------------------------------------------------------------------------

StudioAnnotationColorRow::StudioAnnotationColorRow(StudioAnnotationColor selected, QWidget* parent)
    : QWidget(parent), m_selected(selected) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(QStringLiteral("Color"));
    // Each swatch is a button of its own, named by its colour and selected while chosen.
    ui::setAccessibleCells(this, {.count = [] { return static_cast<int>(kColors.size()); },
                                  .title = [](int i) { return QString::fromStdString(render::title(kColors[std::size_t(i)])); },
                                  .rect = [this](int i) { return swatchRect(std::size_t(i)).toAlignedRect(); },
                                  .isSelected = [this](int i) { return kColors[std::size_t(i)] == m_selected; },
                                  .press = [this](int i) {
                                      if (onSelect) onSelect(kColors[std::size_t(i)]);
                                  },
                                  .ringArea = [this](int i) { return swatchRect(std::size_t(i)); },
                                  .ringRadius = kSwatch / 2});
}

void StudioAnnotationColorRow::setSelected(StudioAnnotationColor color) {
    if (color == m_selected) return;
    const auto index = [](StudioAnnotationColor c) {
        return static_cast<int>(std::find(kColors.begin(), kColors.end(), c) - kColors.begin());
    };
    ui::announceCellSelection(this, index(m_selected), index(color));
    m_selected = color;
    update();
}

QSize StudioAnnotationColorRow::sizeHint() const {
    const double n = static_cast<double>(kColors.size());
    return {static_cast<int>(std::ceil(n * kSwatch + (n - 1) * kRowSwatchSpacing)), static_cast<int>(kSwatch)};
}

QSize StudioAnnotationColorRow::minimumSizeHint() const {
    const double n = static_cast<double>(kColors.size());
    return {static_cast<int>(std::ceil(n * kSwatch + (n - 1) * kSwatchClosest)), static_cast<int>(kSwatch)};
}

QRectF StudioAnnotationColorRow::swatchRect(std::size_t index) const {
    const double gaps = static_cast<double>(kColors.size() - 1);
    const double room = (width() - static_cast<double>(kColors.size()) * kSwatch) / gaps;
    const double spacing = std::clamp(room, kSwatchClosest, kRowSwatchSpacing);
    return {static_cast<double>(index) * (kSwatch + spacing), (height() - kSwatch) / 2, kSwatch, kSwatch};
}

std::optional<StudioAnnotationColor> StudioAnnotationColorRow::colorAt(QPointF point) const {
    for (std::size_t i = 0; i < kColors.size(); ++i) {
        const QPointF d = point - swatchRect(i).center();
        if (d.x() * d.x() + d.y() * d.y() <= kSwatch * kSwatch / 4) return kColors[i];
    }
    return std::nullopt;
}

void StudioAnnotationColorRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled()) p.setOpacity(0.45);
    const ui::Appearance appearance = ui::appearanceFor(this);
    const QColor primary = ui::tokens::textPrimary.resolve(appearance);
    for (std::size_t i = 0; i < kColors.size(); ++i) {
        const StudioAnnotationColor color = kColors[i];
        const QRectF swatch = swatchRect(i);
        const double inset = (kSwatch - kDisc) / 2;
        const QRectF disc = swatch.adjusted(inset, inset, -inset, -inset);
        p.setPen(Qt::NoPen);
        p.setBrush(swatchColor(color));
        p.drawEllipse(disc);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(ui::alpha(primary, 0.18), 0.5));
        p.drawEllipse(disc.adjusted(0.25, 0.25, -0.25, -0.25));
        if (color != m_selected) continue;
        ui::paintSymbol(p, "checkmark", QRectF(disc.center() - QPointF(5, 5), QSizeF(10, 10)),
                        isLight(color) ? QColor(Qt::black) : QColor(Qt::white), ui::kSymbolBold);
        p.setPen(QPen(ui::alpha(primary, 0.9), 1.5));
        p.drawEllipse(swatch.adjusted(0.75, 0.75, -0.75, -0.75));
    }
}

void StudioAnnotationColorRow::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !isEnabled()) return;
    if (const auto color = colorAt(event->position()); color && onSelect) onSelect(*color);
}

bool StudioAnnotationColorRow::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        if (const auto color = colorAt(help->pos())) {
            QToolTip::showText(help->globalPos(), QString::fromStdString(render::title(*color)), this);
        } else {
            QToolTip::hideText();
        }
        return true;
    }
    return QWidget::event(event);
}

// --- The frame glyph ---------------------------------------------------------------------------

void paintImageFrameGlyph(QPainter& painter, StudioImageFrame style, const QImage& image, const QRectF& frame) {
    struct Shape {
        QSizeF picture;
        double radius = 3;
        QMarginsF padding;  // the white mount around the picture (clean, polaroid)
        double mountRadius = 0;
    };
    Shape shape;
    switch (style) {
    case StudioImageFrame::none: shape = {{26, 18}, 3, {}, 0}; break;
    case StudioImageFrame::clean: shape = {{24, 16}, 3, {1.5, 1.5, 1.5, 1.5}, 4}; break;
    case StudioImageFrame::polaroid: shape = {{20, 14}, 0, {2, 2, 2, 6}, 1.5}; break;
    case StudioImageFrame::sticker: shape = {{24, 16}, 2, {}, 0}; break;
    case StudioImageFrame::glow: shape = {{24, 16}, 3, {}, 0}; break;
    case StudioImageFrame::glass: shape = {{24, 16}, 4, {}, 0}; break;
    }
    const QSizeF whole(shape.picture.width() + shape.padding.left() + shape.padding.right(),
                       shape.picture.height() + shape.padding.top() + shape.padding.bottom());
    const QPointF origin(frame.center().x() - whole.width() / 2, frame.center().y() - whole.height() / 2);
    const QRectF mount(origin, whole);
    const QRectF picture(origin + QPointF(shape.padding.left(), shape.padding.top()), shape.picture);

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    if (style == StudioImageFrame::clean || style == StudioImageFrame::polaroid) {
        ui::paintShadow(painter, roundedPath(mount, shape.mountRadius), ui::ShadowStyle{Qt::black, 0.3, 1.5, QPointF(0, 1)});
        painter.fillPath(roundedPath(mount, shape.mountRadius), Qt::white);
    } else if (style == StudioImageFrame::sticker) {
        painter.fillPath(roundedPath(picture.adjusted(-1.5, -1.5, 1.5, 1.5), shape.radius + 1.5), Qt::white);
    } else if (style == StudioImageFrame::glow) {
        ui::paintShadow(painter, roundedPath(picture, shape.radius),
                        ui::ShadowStyle{QColor::fromRgbF(0.45f, 0.55f, 1.0f), 1, 5, QPointF()});
    }

    QBrush fill;
    if (!image.isNull()) {
        fill = QBrush(image);
        const double scale = 26.0 / std::max(1, image.width());
        fill.setTransform(QTransform::fromTranslate(picture.left(), picture.top()).scale(scale, scale));
    } else {
        QLinearGradient gradient(picture.topLeft(), picture.bottomRight());
        gradient.setColorAt(0, QColor::fromRgbF(0.45f, 0.6f, 1.0f));
        gradient.setColorAt(1, QColor::fromRgbF(0.75f, 0.5f, 1.0f));
        fill = QBrush(gradient);
    }
    painter.fillPath(roundedPath(picture, shape.radius), fill);
    if (style == StudioImageFrame::glass) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(QColor(255, 255, 255, 179), 1.5));
        painter.drawPath(roundedPath(picture.adjusted(0.75, 0.75, -0.75, -0.75), shape.radius - 0.75));
    }
    painter.restore();
}

ImageFrameTile::ImageFrameTile(StudioImageFrame style, QImage image, bool isSelected, QWidget* parent)
    : ui::ChoiceTile(render::title(style), "", isSelected, std::nullopt, parent),
      m_style(style),
      m_image(std::move(image)) {}

void ImageFrameTile::paintEvent(QPaintEvent* event) {
    ui::ChoiceTile::paintEvent(event);
    QPainter p(this);
    paintImageFrameGlyph(p, m_style, m_image, QRectF(0, 4, width(), 24));
}

// --- The small button --------------------------------------------------------------------------

StudioSmallButton::StudioSmallButton(const std::string& title, QWidget* parent) : QAbstractButton(parent) {
    setText(QString::fromStdString(title));
    setAccessibleName(text());
    setFont(ui::interfaceFont(12, QFont::Medium));
    setFixedHeight(22);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
}

QSize StudioSmallButton::sizeHint() const {
    return {static_cast<int>(std::ceil(QFontMetricsF(font()).horizontalAdvance(text()))) + 20, 22};
}

void StudioSmallButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ui::Appearance appearance = ui::appearanceFor(this);
    const QColor primary = ui::tokens::textPrimary.resolve(appearance);
    if (!isEnabled()) p.setOpacity(0.45);
    const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const double radius = 6;
    const double fill = isDown() ? 0.12 : underMouse() ? 0.08 : 0.04;
    p.fillPath(roundedPath(bounds, radius), ui::alpha(primary, fill));
    p.setPen(QPen(ui::alpha(primary, 0.18), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(bounds, radius, radius);
    p.setFont(font());
    p.setPen(primary);
    p.drawText(rect(), Qt::AlignCenter, text());
}

}  // namespace studio
