#include "annotation/editor/view/MotionShotRow.h"

#include <algorithm>
#include <cstdio>

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "annotation/editor/look/TiltPreset.h"
#include "annotation/editor/view/MotionShotThumbnail.h"
#include "ui/DesignTokens.h"
#include "ui/InterfaceText.h"
#include "ui/Motion.h"
#include "ui/ReadoutTexts.h"
#include "ui/Shadow.h"
#include "ui/SymbolIcons.h"
#include "ui/widgets/EditorChrome.h"
#include "ui/widgets/AppearTransition.h"

namespace annotation {

namespace {

constexpr double kRowHeight = 64;
constexpr double kThumbnailX = kMotionNumberColumnX + kMotionNumberColumnWidth + 10;
constexpr double kTextX = kThumbnailX + 66 + 10;

QFont titleFont() { return ui::interfaceFont(12.5, QFont::DemiBold); }
QFont chipFont() { return ui::numberFont(10.5, QFont::Medium); }
constexpr double kChipPadding = 12;  // 6 each side
constexpr double kChipGap = 4;

QString format(const char* pattern, double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, pattern, value);
    return QString::fromUtf8(buffer);
}

// The capsule of buttons at the row's trailing end: a raised fill with a soft shadow.
class ShotHoverBar : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF body = QRectF(rect()).adjusted(4, 3, -4, -5);
        const double radius = body.height() / 2;
        QPainterPath capsule;
        capsule.addRoundedRect(body, radius, radius);
        ui::paintShadow(p, capsule, ui::ShadowStyle{Qt::black, 0.12, 4, QPointF(0, 1)});
        p.fillPath(capsule, ui::tokens::surfaceMuted.resolve(this));
    }
};

}  // namespace

std::string motionShotTitle(double zoom) {
    if (zoom <= 1.05) return "Wide shot";
    return "Close-up \u00B7 " + ui::zoomAmountText(zoom);
}

std::string motionGlideText(double seconds, motion::MotionFeel feel) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.1fs %s", seconds,
                  feel == motion::MotionFeel::snappy ? "snap" : "glide");
    return buffer;
}

// --- Shot row ---------------------------------------------------------------------------------

MotionShotRow::MotionShotRow(Fields fields, QWidget* parent)
    : QWidget(parent), m_fields(std::move(fields)) {
    setFixedHeight(static_cast<int>(kRowHeight));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAttribute(Qt::WA_Hover);
    m_thumbnail = new MotionShotThumbnail(m_fields.image, m_fields.imageSize, m_fields.shot.focus,
                                          m_fields.shot.zoom, m_fields.isSelected, this);
    m_thumbnail->move(static_cast<int>(kThumbnailX), static_cast<int>((kRowHeight - 42) / 2));

    m_bar = new ShotHoverBar(this);
    auto* buttons = new QHBoxLayout(m_bar);
    buttons->setContentsMargins(6, 5, 6, 7);
    buttons->setSpacing(0);
    m_earlier = new MotionRowIcon("arrow.up", "Earlier", m_bar);
    m_later = new MotionRowIcon("arrow.down", "Later", m_bar);
    m_duplicate = new MotionRowIcon("plus.square.on.square", "Duplicate this shot  Ctrl+D", m_bar);
    m_remove = new MotionRowIcon("xmark", "Remove this shot  \u232B", m_bar);
    for (MotionRowIcon* icon : {m_earlier, m_later, m_duplicate, m_remove}) buttons->addWidget(icon);
    connect(m_earlier, &QAbstractButton::clicked, this, [this] {
        if (onMove) onMove(-1);
    });
    connect(m_later, &QAbstractButton::clicked, this, [this] {
        if (onMove) onMove(1);
    });
    connect(m_duplicate, &QAbstractButton::clicked, this, [this] {
        if (onDuplicate) onDuplicate();
    });
    connect(m_remove, &QAbstractButton::clicked, this, [this] {
        if (onRemove) onRemove();
    });
    // The bar grows from 0.95 about its centre as it fades in, and shrinks back as it goes;
    // under reduce motion it only fades.
    m_barFade = new ui::AppearTransition(m_bar, {.hiddenScale = 0.95,
                                                 .reduced = ui::AppearTransition::Reduced::fadeOnly,
                                                 .start = ui::AppearTransition::Start::afterFirstChange});
    m_barFade->setShown(false);
    m_hoverFill = new ui::MotionAnimation([this](double) { update(); }, 0, this);
    setFields(m_fields);
}

void MotionShotRow::setFields(Fields fields) {
    m_fields = std::move(fields);
    m_thumbnail->setImage(m_fields.image, m_fields.imageSize);
    m_thumbnail->setShot(m_fields.shot.focus, m_fields.shot.zoom, m_fields.isSelected);
    m_earlier->setEnabled(m_fields.canMoveEarlier);
    m_later->setEnabled(m_fields.canMoveLater);
    m_remove->setVisible(m_fields.canRemove);
    placeBar();
    placeText();
    setAccessibleName(titleText());
    update();
}

QString MotionShotRow::titleText() const {
    return QString::fromStdString(motionShotTitle(m_fields.shot.zoom));
}

QString MotionShotRow::angleText() const {
    return QString::fromUtf8(title(m_fields.shot.angle));
}

QString MotionShotRow::holdText() const { return format("%.1fs", m_fields.hold); }

void MotionShotRow::placeBar() {
    const int count = m_fields.canRemove ? 4 : 3;
    const QSize size(count * 22 + 12, 22 + 12);
    m_bar->setFixedSize(size);
    m_bar->move(width() - 8 - size.width() + 4, (height() - size.height()) / 2 + 1);
}

double MotionShotRow::textWidth() const {
    const ui::InterfaceTextMetrics chips(chipFont());
    const double chipsWidth = chips.horizontalAdvance(angleText()) + chips.horizontalAdvance(holdText()) +
                              2 * kChipPadding + kChipGap;
    return std::max(ui::InterfaceTextMetrics(titleFont()).horizontalAdvance(titleText()), chipsWidth);
}

void MotionShotRow::placeText() {
    // The bar's capsule begins 4 points inside its widget.
    const double barLeft = m_bar->geometry().left() + 4;
    const bool covered = m_hovered && kTextX + textWidth() + kChipGap > barLeft;
    m_textX = covered ? kThumbnailX : kTextX;
    m_thumbnail->setVisible(!covered);
}

QRectF MotionShotRow::textBounds() const {
    return QRectF(m_textX, 0, textWidth(), kRowHeight);
}

void MotionShotRow::setHovered(bool hovered) {
    if (m_hovered == hovered) return;
    m_hovered = hovered;
    m_barFade->setShown(hovered);
    if (hovered) m_bar->raise();
    m_hoverFill->animateTo(hovered ? 1 : 0, ui::quickEase);
    placeBar();
    placeText();
    update();
}

void MotionShotRow::enterEvent(QEnterEvent* event) {
    setHovered(true);
    QWidget::enterEvent(event);
}

void MotionShotRow::leaveEvent(QEvent* event) {
    setHovered(false);
    QWidget::leaveEvent(event);
}

void MotionShotRow::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onSelect)
        onSelect();
}

void MotionShotRow::resizeEvent(QResizeEvent* event) {
    placeBar();
    placeText();
    QWidget::resizeEvent(event);
}

void MotionShotRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool selected = m_fields.isSelected;
    const QColor accent = ui::tokens::accent.resolve(this);

    QPainterPath background;
    background.addRoundedRect(QRectF(rect()), 11, 11);
    if (selected)
        p.fillPath(background, ui::alpha(accent, 0.1));
    else if (m_hoverFill->value() > 0)
        p.fillPath(background, ui::alpha(ui::tokens::controlFillHover.resolve(this), m_hoverFill->value()));

    // The number column: the connector's halves and the badge.
    const double lineX = kMotionNumberColumnX + kMotionNumberColumnWidth / 2 - 1;
    const QColor line = ui::tokens::divider.resolve(this);
    if (!m_fields.isFirst) p.fillRect(QRectF(lineX, 0, 2, kRowHeight / 2), line);
    if (!m_fields.isLast) p.fillRect(QRectF(lineX, kRowHeight / 2, 2, kRowHeight / 2), line);
    const QRectF badge(kMotionNumberColumnX, kRowHeight / 2 - 10, 20, 20);
    p.setPen(Qt::NoPen);
    p.setBrush(selected ? accent : ui::tokens::controlFill.resolve(this));
    p.drawEllipse(badge);
    if (!selected) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(ui::tokens::hairline.resolve(this), 1));
        p.drawEllipse(badge.adjusted(0.5, 0.5, -0.5, -0.5));
    }
    p.setPen(selected ? QColor(Qt::white) : ui::tokens::textSecondary.resolve(this));
    ui::drawInterfaceText(p, badge, Qt::AlignCenter, QString::number(m_fields.index + 1),
                          ui::interfaceFont(10.5, QFont::Bold));

    // The title and the two chips.
    const double textRight = m_hovered ? m_bar->geometry().left() + 4 - kChipGap : width() - 8;
    const QFont title = titleFont();
    p.setPen(ui::tokens::textPrimary.resolve(this));
    const ui::InterfaceTextMetrics titleMetrics(title);
    const QRectF titleRect(m_textX, kRowHeight / 2 - 5 / 2.0 - titleMetrics.height(),
                           textRight - m_textX, titleMetrics.height());
    ui::drawInterfaceText(p, titleRect, Qt::AlignLeft | Qt::AlignVCenter,
                          titleMetrics.elidedText(titleText(), Qt::ElideRight, titleRect.width()), title);

    const QFont chips = chipFont();
    const ui::InterfaceTextMetrics chipMetrics(chips);
    double x = m_textX;
    for (const QString& chip : {angleText(), holdText()}) {
        const QRectF box(x, kRowHeight / 2 + 5 / 2.0, chipMetrics.horizontalAdvance(chip) + kChipPadding, 18);
        QPainterPath capsule;
        capsule.addRoundedRect(box, 9, 9);
        p.fillPath(capsule, selected ? ui::alpha(accent, 0.12) : ui::tokens::controlFill.resolve(this));
        p.setPen(selected ? accent : ui::tokens::textSecondary.resolve(this));
        ui::drawInterfaceText(p, box, Qt::AlignCenter, chip, chips);
        x = box.right() + kChipGap;
    }
}

// --- Glide row --------------------------------------------------------------------------------

MotionGlideRow::MotionGlideRow(double seconds, motion::MotionFeel feel, QWidget* parent)
    : QWidget(parent), m_seconds(seconds), m_feel(feel) {
    setFixedHeight(20);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void MotionGlideRow::setGlide(double seconds, motion::MotionFeel feel) {
    if (m_seconds == seconds && m_feel == feel) return;
    m_seconds = seconds;
    m_feel = feel;
    update();
}

QString MotionGlideRow::text() const {
    return QString::fromStdString(motionGlideText(m_seconds, m_feel));
}

void MotionGlideRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(QRectF(kMotionNumberColumnX + kMotionNumberColumnWidth / 2 - 1, 0, 2, 20),
               ui::tokens::divider.resolve(this));
    const QColor muted = ui::tokens::textTertiary.resolve(this);
    const double x = kMotionNumberColumnX + kMotionNumberColumnWidth + 10;
    // The arrow is drawn at the size of its 8.5-point glyph.
    ui::paintSymbol(p, "arrow.down", QRectF(x, 5.75, 8.5, 8.5), muted, ui::kSymbolBold);
    p.setPen(muted);
    ui::drawInterfaceText(p, QRectF(x + 8.5 + 4, 0, width() - x - 12.5, 20), Qt::AlignLeft | Qt::AlignVCenter, text(),
                          ui::numberFont(10.5, QFont::Medium));
}

}  // namespace annotation
