#include "studio/inspector/ZoomListRow.h"

#include <algorithm>

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "studio/timeline/StudioTimelineScale.h"
#include "studio/timeline/view/StudioZoomCueBlock.h"
#include "ui/DesignTokens.h"
#include "ui/InterfaceText.h"
#include "ui/Shadow.h"
#include "ui/SymbolIcons.h"

namespace studio {

namespace {

constexpr double kPadding = 8;
constexpr double kZoomAccessorySpacing = 8;
constexpr double kZoomLabelSpacing = 10;
constexpr double kZoomMinimumSpace = 6;
constexpr double kZoomRowHeight = 46;
constexpr double kBackgroundInset = 3;
constexpr double kChevronSize = 9;

// The accessory's size: its hint, never below its minimum.
QSize accessorySize(const QWidget& accessory) {
    return accessory.sizeHint().expandedTo(accessory.minimumSize()).expandedTo(QSize(0, 0));
}

// The interface font at a size between two whole pixels, for the device it is drawn on.
QFont zoomFontAt(double pixels, QFont::Weight weight, const QPaintDevice& device) {
    return ui::interfaceFont(pixels, weight, device);
}

QFont titleFont(const QPaintDevice& device) { return zoomFontAt(12.5, QFont::DemiBold, device); }
QFont rangeFont() { return ui::numberFont(11, QFont::Normal); }
QFont chipFont() { return ui::interfaceFont(11, QFont::Bold); }

// The chip's capsule: the amount padded 7 points on each side, 18 high.
double chipWidth(const QString& amount) { return ui::InterfaceTextMetrics(chipFont()).horizontalAdvance(amount) + 14; }

// `image` with every pixel's colour replaced by its grey, alpha kept.
QImage desaturated(QImage image) {
    image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = line[x];
            const int grey = (qRed(p) * 2126 + qGreen(p) * 7152 + qBlue(p) * 722) / 10000;
            line[x] = qRgba(grey, grey, grey, qAlpha(p));
        }
    }
    return image;
}

// The layers of the miniature, before a skipped zoom greys them.
void paintLayers(QPainter& p, const zoom::ZoomCue& cue, const std::optional<QImage>& still, bool isSelected,
                 const QWidget* context) {
    const QRectF bounds(0, 0, ZoomListStill::width, ZoomListStill::height);
    QPainterPath clip;
    clip.addRoundedRect(bounds, 5, 5);
    p.save();
    p.setClipPath(clip);
    if (still && !still->isNull()) {
        const QSizeF filled = QSizeF(still->size()).scaled(bounds.size(), Qt::KeepAspectRatioByExpanding);
        p.drawImage(QRectF(bounds.center().x() - filled.width() / 2, bounds.center().y() - filled.height() / 2,
                           filled.width(), filled.height()),
                    *still);
    } else {
        p.fillRect(bounds, QColor::fromRgbF(0.2f, 0.2f, 0.2f));
    }
    const QRectF frame = ZoomListStill::zoomRect(cue);
    QPainterPath hole;
    hole.addRoundedRect(frame, 2, 2);
    QPainterPath dimmed;
    dimmed.addRect(bounds);
    p.fillPath(dimmed.subtracted(hole), QColor::fromRgbF(0, 0, 0, 0.4f));
    p.setPen(QPen(Qt::white, 1.25));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(frame.adjusted(0.625, 0.625, -0.625, -0.625), 1.375, 1.375);
    if (cue.anchorMode != zoom::ZoomAnchorMode::pinnedAnchor) {
        // An 8-point pointer: the drawing leaves a margin round its arrow, so its box is larger.
        constexpr double kMarkBox = 11;
        const QRectF mark(frame.center() + QPointF(3, 3) - QPointF(kMarkBox / 2, kMarkBox / 2), QSizeF(kMarkBox, kMarkBox));
        ui::paintSymbolWithShadow(p, "cursorarrow", mark, Qt::white, ui::kSymbolBold,
                                  {Qt::black, 0.5, 1, QPointF(0, 0)});
    }
    p.restore();
    const double border = isSelected ? 1.5 : 0.5;
    const QColor borderColor = isSelected ? ui::tokens::accentStrong.resolve(context)
                                          : ui::alpha(ui::tokens::textPrimary.resolve(context), 0.12);
    p.setPen(QPen(borderColor, border));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(bounds.adjusted(border / 2, border / 2, -border / 2, -border / 2), 5 - border / 2,
                      5 - border / 2);
}

}  // namespace

QString zoomListRowTitle(int number) { return QStringLiteral("Zoom ") + QString::number(number); }

QString zoomListRowTimeRange(const RecordingZoomTimelineBlock& block) {
    return studioTimeLabel(block.editorStart) + QChar(0x2013) + studioTimeLabel(block.editorEnd);
}

QString zoomListRowHelp(int number, bool isEnabled) {
    return zoomListRowTitle(number) +
           (isEnabled ? QStringLiteral(" - click to change it") : QStringLiteral(", skipped - click to change it"));
}

// --- Still

ZoomListStill::ZoomListStill(zoom::ZoomCue cue, std::optional<QImage> still, bool isSelected, QWidget* parent)
    : QWidget(parent), m_cue(std::move(cue)), m_still(std::move(still)), m_isSelected(isSelected) {
    setFixedSize(int(width), int(height));
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

QRectF ZoomListStill::zoomRect(const zoom::ZoomCue& cue) {
    const double z = std::max(1.0, cue.zoom);
    const double w = width / z;
    const double h = height / z;
    double x = width / 2;
    double y = height / 2;
    if (cue.anchorMode == zoom::ZoomAnchorMode::pinnedAnchor) {
        x = cue.pinnedPoint.x * width;
        y = cue.pinnedPoint.y * height;
    }
    if (x <= w / 2) x = w / 2;
    if (width - w / 2 < x) x = width - w / 2;
    if (y <= h / 2) y = h / 2;
    if (height - h / 2 < y) y = height - h / 2;
    return {x - w / 2, y - h / 2, w, h};
}

void ZoomListStill::paint(QPainter& painter, const zoom::ZoomCue& cue, const std::optional<QImage>& still,
                          bool isSelected, const QWidget* context) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (cue.isEnabled) {
        paintLayers(painter, cue, still, isSelected, context);
    } else {
        // Greyed as one picture, then faded.
        const double ratio = std::max(1.0, painter.device() ? painter.device()->devicePixelRatioF() : 1.0);
        QImage layers(QSize(int(width * ratio), int(height * ratio)), QImage::Format_ARGB32_Premultiplied);
        layers.setDevicePixelRatio(ratio);
        layers.fill(Qt::transparent);
        {
            QPainter offscreen(&layers);
            offscreen.setRenderHint(QPainter::Antialiasing);
            offscreen.setRenderHint(QPainter::SmoothPixmapTransform);
            paintLayers(offscreen, cue, still, isSelected, context);
        }
        painter.setOpacity(painter.opacity() * 0.6);
        painter.drawImage(QRectF(0, 0, width, height), desaturated(std::move(layers)));
    }
    painter.restore();
}

void ZoomListStill::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paint(p, m_cue, m_still, m_isSelected, this);
}

// --- Row

ZoomListRow::ZoomListRow(int number, RecordingZoomTimelineBlock block, bool isSelected, std::optional<QImage> still,
                         std::function<void()> action, QWidget* accessory, QWidget* parent)
    : QWidget(parent),
      m_number(number),
      m_block(std::move(block)),
      m_isSelected(isSelected),
      m_action(std::move(action)),
      m_accessory(accessory) {
    setFixedHeight(int(kZoomRowHeight));
    setAttribute(Qt::WA_Hover);
    setMouseTracking(true);
    setToolTip(zoomListRowHelp(m_number, m_block.cue.isEnabled));
    setAccessibleName(zoomListRowTitle(m_number));
    m_miniature = new ZoomListStill(m_block.cue, std::move(still), m_isSelected, this);
    if (m_accessory) {
        m_accessory->setParent(this);
        m_accessory->setVisible(m_isSelected);
    }
    placeChildren();
}

double ZoomListRow::buttonRight() const {
    if (m_isSelected && m_accessory) return width() - kPadding - accessorySize(*m_accessory).width() - kZoomAccessorySpacing;
    return width() - kPadding;
}

void ZoomListRow::placeChildren() {
    m_miniature->move(int(kPadding), int((kZoomRowHeight - ZoomListStill::height) / 2));
    if (!m_accessory) return;
    const QSize size = accessorySize(*m_accessory);
    m_accessory->setGeometry(width() - int(kPadding) - size.width(), (height() - size.height()) / 2, size.width(),
                             size.height());
    m_accessory->setVisible(m_isSelected);
}

void ZoomListRow::resizeEvent(QResizeEvent*) { placeChildren(); }

void ZoomListRow::enterEvent(QEnterEvent*) {
    m_hovered = true;
    update();
}

void ZoomListRow::leaveEvent(QEvent*) {
    m_hovered = false;
    update();
}

void ZoomListRow::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_action) m_action();
}

void ZoomListRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor primary = ui::tokens::textPrimary.resolve(this);
    const QColor strong = ui::tokens::accentStrong.resolve(this);
    const bool enabled = m_block.cue.isEnabled;

    const QRectF back = QRectF(rect()).adjusted(0, kBackgroundInset, 0, -kBackgroundInset);
    QPainterPath shape;
    shape.addRoundedRect(back, 11, 11);
    if (m_isSelected) {
        p.fillPath(shape, ui::alpha(strong, 0.14));
        p.setPen(QPen(ui::alpha(strong, 0.55), 1));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(back.adjusted(0.5, 0.5, -0.5, -0.5), 10.5, 10.5);
    } else {
        p.fillPath(shape, ui::alpha(primary, m_hovered ? 0.09 : 0.055));
    }

    // The trailing chip and chevron, while not selected.
    double textRight = buttonRight();
    if (!m_isSelected) {
        const QRectF chevron(textRight - kChevronSize, (kZoomRowHeight - kChevronSize) / 2, kChevronSize, kChevronSize);
        ui::paintSymbol(p, "chevron.right", chevron, ui::tokens::textTertiary.resolve(this), ui::kSymbolSemibold);
        const QString amount = zoomAmountText(m_block.cue.zoom);
        const double chipW = chipWidth(amount);
        const QRectF chip(chevron.left() - kZoomLabelSpacing - chipW, (kZoomRowHeight - 18) / 2, chipW, 18);
        p.setPen(Qt::NoPen);
        p.setBrush(ui::alpha(enabled ? strong : primary, 0.12));
        p.drawRoundedRect(chip, 9, 9);
        p.setFont(chipFont());
        p.setPen(enabled ? strong : ui::tokens::textTertiary.resolve(this));
        ui::drawInterfaceText(p, chip, Qt::AlignCenter, amount, p.font());
        textRight = chip.left() - kZoomMinimumSpace;
    }

    // The title over the time range, centred on the row.
    const double textLeft = kPadding + ZoomListStill::width + kZoomLabelSpacing;
    const double available = std::max(0.0, textRight - textLeft);
    const QFont title = titleFont(*this);
    const ui::InterfaceTextMetrics titleMetrics(title);
    const ui::InterfaceTextMetrics rangeMetrics(rangeFont());
    const double titleHeight = titleMetrics.height();
    const double rangeHeight = rangeMetrics.height();
    const double top = (kZoomRowHeight - titleHeight - 1 - rangeHeight) / 2;
    p.setFont(title);
    p.setPen(enabled ? primary : ui::tokens::textTertiary.resolve(this));
    ui::drawInterfaceText(p, QRectF(textLeft, top, available, titleHeight), Qt::AlignLeft | Qt::AlignVCenter,
               titleMetrics.elidedText(zoomListRowTitle(m_number), Qt::ElideRight, available), p.font());
    p.setFont(rangeFont());
    p.setPen(ui::tokens::textSecondary.resolve(this));
    ui::drawInterfaceText(p, QRectF(textLeft, top + titleHeight + 1, available, rangeHeight), Qt::AlignLeft | Qt::AlignVCenter,
               rangeMetrics.elidedText(zoomListRowTimeRange(m_block), Qt::ElideRight, available), p.font());
}

}  // namespace studio
