#include "studio/inspector/TimelineListRow.h"

#include <algorithm>

#include <QGraphicsOpacityEffect>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "ui/DesignTokens.h"
#include "ui/InterfaceText.h"
#include "ui/SymbolIcons.h"
#include "ui/widgets/EditorChrome.h"

namespace studio {

namespace {

constexpr double kTimelineLeading = 6;
constexpr double kTimelineTrailing = 10;
constexpr double kVertical = 6;
constexpr double kAccessorySpacing = 10;
constexpr double kLabelSpacing = 11;
constexpr double kMinimumSpace = 6;
constexpr QSizeF kStill{64, 40};
constexpr ui::SpringCurve kSelectionSpring{0.18, 0.85, 0};

// `font` at a size between two whole pixels, for the device it is drawn on.
QFont sizedFor(QFont font, double pixels, const QPaintDevice& device) {
    ui::setInterfaceSize(font, pixels, device);
    return font;
}

}  // namespace

TimelineListRow::TimelineListRow(Fields fields, std::function<void()> action, QWidget* accessory, QWidget* parent)
    : QWidget(parent),
      m_fields(std::move(fields)),
      m_action(std::move(action)),
      m_accessory(accessory),
      m_selection(new ui::MotionAnimation([this](double) { update(); }, m_fields.isSelected ? 1 : 0, this)) {
    setFixedHeight(int(kStill.height() + 2 * kVertical));
    setAttribute(Qt::WA_Hover);
    setAccessibleName(QString::fromStdString(m_fields.name));
    m_ticker = new ui::MotionTicker(
        ui::motionClock(),
        [this](double seconds) {
            const bool moving = m_hover.step(seconds, ui::quickEase);
            showAccessoryAsHovered();
            update();
            return moving;
        },
        this);
    if (m_accessory) {
        m_accessory->setParent(this);
        m_accessoryOpacity = new QGraphicsOpacityEffect(m_accessory);
        m_accessory->setGraphicsEffect(m_accessoryOpacity);
        showAccessoryAsHovered();
    }
}

double TimelineListRow::selectionAmount() const { return std::clamp(m_selection->value(), 0.0, 1.0); }

void TimelineListRow::springSelectionFrom(double shown) {
    const double target = m_fields.isSelected ? 1 : 0;
    if (ui::editorReduceMotion() || shown == target) return;
    m_selection->jumpTo(shown);
    m_selection->animateTo(target, kSelectionSpring);
}

bool TimelineListRow::showsAccessory() const { return m_fields.isSelected || m_hovered; }

void TimelineListRow::placeAccessory() {
    if (!m_accessory) return;
    const QSize size = m_accessory->sizeHint();
    m_accessory->setGeometry(width() - int(kTimelineTrailing) - size.width(), (height() - size.height()) / 2, size.width(),
                             size.height());
    showAccessoryAsHovered();
}

// Selected, the accessory is opaque; otherwise it fades in and out with the hover, and takes
// clicks only while the pointer is over the row.
void TimelineListRow::showAccessoryAsHovered() {
    if (!m_accessory) return;
    const double opacity = m_fields.isSelected ? 1.0 : std::clamp(m_hover.value(), 0.0, 1.0);
    m_accessoryOpacity->setOpacity(opacity);
    m_accessory->setAttribute(Qt::WA_TransparentForMouseEvents, !showsAccessory());
    m_accessory->setVisible(showsAccessory() || opacity > 0);
}

void TimelineListRow::resizeEvent(QResizeEvent*) { placeAccessory(); }

void TimelineListRow::setHovered(bool hovered) {
    if (hovered == m_hovered) return;
    m_hovered = hovered;
    if (ui::editorReduceMotion() || !isVisible()) {
        m_hover.jumpTo(hovered ? 1 : 0);
    } else {
        m_hover.setTarget(hovered ? 1 : 0);
        m_ticker->start();
    }
    placeAccessory();
    update();
}

void TimelineListRow::enterEvent(QEnterEvent*) { setHovered(true); }

void TimelineListRow::leaveEvent(QEvent*) { setHovered(false); }

void TimelineListRow::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_action) m_action();
}

void TimelineListRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QColor primary = ui::tokens::textPrimary.resolve(this);
    const QColor accent = ui::tokens::accent.resolve(this);
    const QRectF bounds = rect();
    QPainterPath back;
    back.addRoundedRect(bounds, 12, 12);
    // The selected look (accent fill and border) takes over from the plain one as the
    // selection comes in.
    const double selected = selectionAmount();
    if (selected < 1) {
        const double plain = 0.055 + (0.09 - 0.055) * std::clamp(m_hover.value(), 0.0, 1.0);
        p.fillPath(back, ui::alpha(primary, plain * (1 - selected)));
    }
    if (selected > 0) {
        p.fillPath(back, ui::alpha(accent, 0.14 * selected));
        p.setPen(QPen(ui::alpha(accent, 0.55 * selected), 1));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5), 11.5, 11.5);
    }

    // The still (or a dark grey) with the number on a disc of the tint at its bottom-left.
    const QRectF still(QPointF(kTimelineLeading, kVertical), kStill);
    QPainterPath stillShape;
    stillShape.addRoundedRect(still, 7, 7);
    p.save();
    p.setClipPath(stillShape);
    if (m_fields.still && !m_fields.still->isNull()) {
        const QImage& image = *m_fields.still;
        const QSizeF scaled = QSizeF(image.size()).scaled(still.size(), Qt::KeepAspectRatioByExpanding);
        p.drawImage(QRectF(still.center().x() - scaled.width() / 2, still.center().y() - scaled.height() / 2,
                           scaled.width(), scaled.height()),
                    image);
    } else {
        p.fillRect(still, QColor::fromRgbF(0.2f, 0.2f, 0.2f));
    }
    p.restore();
    const QString number = QString::number(m_fields.number);
    const QFont badgeFont = sizedFor(ui::numberFont(10, QFont::Bold), 9.5, *this);
    const double badgeSide = std::max(15.0, ui::InterfaceTextMetrics(badgeFont).horizontalAdvance(number) + 4);
    const QRectF badge(still.left() + 3, still.bottom() - 3 - badgeSide, badgeSide, badgeSide);
    p.setPen(Qt::NoPen);
    p.setBrush(m_fields.tint);
    p.drawEllipse(badge);
    p.setFont(badgeFont);
    p.setPen(QColor::fromRgbF(0, 0, 0, 0.8f));
    ui::drawInterfaceText(p, badge, Qt::AlignCenter, number, p.font());
    p.setPen(QPen(ui::alpha(primary, 0.12), 0.5));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(still.adjusted(0.25, 0.25, -0.25, -0.25), 6.75, 6.75);

    // The duration at the trailing edge, before the accessory.
    const double buttonRight = width() - kTimelineTrailing -
                               (m_accessory ? m_accessory->sizeHint().width() + kAccessorySpacing : 0);
    const QFont durationFont = ui::numberFont(12, QFont::DemiBold);
    const QString duration = QString::fromStdString(m_fields.duration);
    const double durationWidth = ui::InterfaceTextMetrics(durationFont).horizontalAdvance(duration);
    p.setFont(durationFont);
    p.setPen(ui::tokens::textSecondary.resolve(this));
    ui::drawInterfaceText(p, QRectF(buttonRight - durationWidth, 0, durationWidth, height()), Qt::AlignVCenter | Qt::AlignRight,
               duration, p.font());
    const double textLeft = still.right() + kLabelSpacing;
    const double textRight = std::max(textLeft, buttonRight - durationWidth - kMinimumSpace);

    // The name (with the detail chip) over the title, centred on the row.
    const QFont nameFont = ui::interfaceFont(13, QFont::DemiBold);
    const QFont titleFont = ui::numberFont(11, QFont::Normal);
    const ui::InterfaceTextMetrics nameMetrics(nameFont);
    const ui::InterfaceTextMetrics titleMetrics(titleFont);
    const double lineHeight = std::max(nameMetrics.height(), 17.0);
    const double top = (height() - lineHeight - 3 - titleMetrics.height()) / 2;
    QRectF chip;
    QString detail;
    const QFont detailFont = sizedFor(ui::numberFont(11, QFont::Bold), 10.5, *this);
    if (m_fields.detail) {
        detail = QString::fromStdString(*m_fields.detail);
        const double chipWidth = ui::InterfaceTextMetrics(detailFont).horizontalAdvance(detail) + 12;
        chip = QRectF(0, top + (lineHeight - 17) / 2, chipWidth, 17);
    }
    const double nameRoom = std::max(0.0, textRight - textLeft - (chip.isNull() ? 0 : chip.width() + 6));
    const QString name = nameMetrics.elidedText(QString::fromStdString(m_fields.name), Qt::ElideRight, nameRoom);
    p.setFont(nameFont);
    p.setPen(ui::tokens::textPrimary.resolve(this));
    ui::drawInterfaceText(p, QRectF(textLeft, top, nameRoom, lineHeight), Qt::AlignVCenter | Qt::AlignLeft, name, p.font());
    if (!chip.isNull()) {
        chip.moveLeft(textLeft + nameMetrics.horizontalAdvance(name) + 6);
        p.setPen(Qt::NoPen);
        p.setBrush(ui::alpha(m_fields.tint, 0.16));
        p.drawRoundedRect(chip, chip.height() / 2, chip.height() / 2);
        p.setFont(detailFont);
        p.setPen(m_fields.tint);
        ui::drawInterfaceText(p, chip, Qt::AlignCenter, detail, p.font());
    }
    p.setFont(titleFont);
    p.setPen(ui::tokens::textSecondary.resolve(this));
    const QString title = titleMetrics.elidedText(QString::fromStdString(m_fields.title), Qt::ElideRight,
                                                  std::max(0.0, textRight - textLeft));
    ui::drawInterfaceText(p, QRectF(textLeft, top + lineHeight + 3, textRight - textLeft, titleMetrics.height()),
               Qt::AlignVCenter | Qt::AlignLeft, title, p.font());
}

StudioRowMenuButton::StudioRowMenuButton(const std::string& help, const std::string& accessibleName, QWidget* parent)
    : QToolButton(parent) {
    setFixedSize(26, 26);
    setPopupMode(QToolButton::InstantPopup);
    setToolTip(QString::fromStdString(help));
    setAccessibleName(QString::fromStdString(accessibleName));
    setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0; }"));
}

void StudioRowMenuButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor primary = ui::tokens::textPrimary.resolve(this);
    p.setPen(Qt::NoPen);
    p.setBrush(ui::alpha(primary, 0.08));
    p.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    ui::paintSymbol(p, "ellipsis", QRectF(7, 7, 12, 12), primary, ui::kSymbolBold);
}

}  // namespace studio
