#include "annotation/editor/view/SavedLookTiles.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>

#include "annotation/editor/LookPanelLogic.h"
#include "annotation/editor/look/LookThumbnail.h"
#include "annotation/editor/view/LookThumbnailView.h"
#include "ui/widgets/AppearTransition.h"
#include "ui/ColorMix.h"
#include "ui/DesignTokens.h"
#include "ui/InterfaceText.h"
#include "ui/Motion.h"
#include "ui/Shadow.h"
#include "ui/SymbolIcons.h"

namespace annotation {

namespace {

constexpr double kAspect = 1.25;
constexpr ui::EaseCurve kFirstLookHover{ui::EaseCurve::Kind::easeOut, 0.14};
constexpr double kRing = 2.5;
const QString kFirstLookDetail =
    QStringLiteral("Background, frame and tilt - one click away on the next screenshot.");

// The thumbnail's place in a tile of `width`: aspect 1.25 inside the 2.5-point ring padding.
QRectF tilePictureRect(double width) {
    const double w = width - 2 * kRing;
    return {kRing, kRing, w, w / kAspect};
}

// The badge that deletes a saved look: a white cross on a dark disc.
class DeleteBadge : public QAbstractButton {
public:
    explicit DeleteBadge(QWidget* parent) : QAbstractButton(parent) {
        setFixedSize(16, 16);
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgbF(0, 0, 0, isDown() ? 0.7 : 0.55));
        p.drawEllipse(QRectF(1, 1, 14, 14));
        p.setPen(QPen(Qt::white, 1.6, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(5.5, 5.5), QPointF(10.5, 10.5));
        p.drawLine(QPointF(10.5, 5.5), QPointF(5.5, 10.5));
    }
};

}  // namespace

SavedLookTile::SavedLookTile(AnnotationBackgroundPreset preset, bool isSelected, QWidget* parent)
    : QAbstractButton(parent),
      m_preset(std::move(preset)),
      m_settings(savedLookSettings(m_preset)),
      m_selected(isSelected),
      m_missing(m_preset.isWallpaperMissing()),
      m_backdrop(new LookBackdropPicture(this)),
      m_badge(new DeleteBadge(this)) {
    const QString name = QString::fromStdString(m_preset.name);
    setText(name);
    setAccessibleName(name);
    if (isSelected) setAccessibleDescription(QStringLiteral("selected"));
    setToolTip(m_missing ? name + QStringLiteral(": its image is missing") : name);
    setFocusPolicy(Qt::NoFocus);
    setCursor(m_missing ? Qt::ArrowCursor : Qt::PointingHandCursor);
    m_badge->setToolTip(QStringLiteral("Delete ") + name);
    m_badge->hide();
    // Fades in and out with the hover, on its 0.14 s spring.
    m_badgeTransition = new ui::AppearTransition(m_badge, 1, QPointF(0.5, 0.5), ui::SpringCurve{0.14, 0.85, 0});
    connect(m_badge, &QAbstractButton::clicked, this, [this] {
        if (onDelete) onDelete();
    });
    m_backdrop->setStyle(m_settings.style);
}

void SavedLookTile::setSelected(bool selected) {
    if (selected == m_selected) return;
    m_selected = selected;
    setAccessibleDescription(selected ? QStringLiteral("selected") : QString());
    update();
}

void SavedLookTile::setLookPicture(std::optional<QImage> picture) {
    m_picture = std::move(picture);
    update();
}

bool SavedLookTile::hitButton(const QPoint& pos) const {
    return !m_missing && rect().contains(pos);
}

QMenu* SavedLookTile::makeContextMenu() {
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction* remove = menu->addAction(QStringLiteral("Delete Look"));
    connect(remove, &QAction::triggered, this, [this] {
        if (onDelete) onDelete();
    });
    return menu;
}

void SavedLookTile::contextMenuEvent(QContextMenuEvent* event) {
    makeContextMenu()->popup(event->globalPos());
}

void SavedLookTile::resizeEvent(QResizeEvent* event) {
    // In the tile's top-right corner rather than 3 past it: the grid's tiles fill its width and
    // its first row starts at its top edge, so the grid itself would cut a badge moved out there.
    m_badge->move(width() - m_badge->width(), 0);
    QAbstractButton::resizeEvent(event);
}

void SavedLookTile::enterEvent(QEnterEvent* event) {
    m_badgeTransition->setShown(true);
    QAbstractButton::enterEvent(event);
}

void SavedLookTile::leaveEvent(QEvent* event) {
    m_badgeTransition->setShown(false);
    QAbstractButton::leaveEvent(event);
}

void SavedLookTile::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(labelOpacity());
    const QRectF picture = tilePictureRect(width());
    LookThumbnail thumbnail;
    thumbnail.settings = m_settings;
    thumbnail.inheritedPicture = m_picture;
    thumbnail.displayScale = devicePixelRatioF();
    paintLookThumbnail(p, picture, 8, thumbnail, *m_backdrop, this);
    QPainterPath edge;
    edge.addRoundedRect(picture.adjusted(0.25, 0.25, -0.25, -0.25), 8, 8);
    p.setPen(QPen(QColor::fromRgbF(0, 0, 0, 0.1), 0.5));
    p.drawPath(edge);
    if (m_selected) {
        QPainterPath ring;
        ring.addRoundedRect(picture.adjusted(-kRing + 1, -kRing + 1, kRing - 1, kRing - 1), 10, 10);
        p.setPen(QPen(ui::tokens::accent.resolve(this), 2));
        p.drawPath(ring);
    }
    const QFont font = ui::interfaceFont(10.5, m_selected ? QFont::DemiBold : QFont::Medium);
    p.setPen(m_selected ? ui::tokens::accent.resolve(this)
                        : ui::tokens::textSecondary.resolve(this));
    const QRectF name(0, picture.bottom() + kRing + 5, width(), 14);
    ui::drawInterfaceText(p, name, Qt::AlignHCenter | Qt::AlignTop,
                          ui::InterfaceTextMetrics(font).elidedText(text(), Qt::ElideRight, name.width()), font);
}

AddLookTile::AddLookTile(QWidget* parent) : QAbstractButton(parent) {
    setText(QStringLiteral("Save look"));
    setToolTip(QStringLiteral("Save this look to use it again"));
    setAccessibleName(text());
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    m_press.follow(this);
    m_hover = new ui::MotionAnimation([this](double) { update(); }, 0, this);
}

double AddLookTile::hoverAmount() const { return m_hover->value(); }

void AddLookTile::enterEvent(QEnterEvent* event) {
    m_hover->animateTo(1, ui::quickEase);
    QAbstractButton::enterEvent(event);
}

void AddLookTile::leaveEvent(QEvent* event) {
    m_hover->animateTo(0, ui::quickEase);
    QAbstractButton::leaveEvent(event);
}

void AddLookTile::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    m_press.applyTo(p, QRectF(rect()).center());
    const QRectF picture = tilePictureRect(width());
    QPainterPath box;
    box.addRoundedRect(picture, 8, 8);
    p.fillPath(box, ui::mixPerceptual(ui::tokens::controlFill.resolve(this),
                                      ui::tokens::controlFillHover.resolve(this), m_hover->value()));
    const QColor secondary = ui::tokens::textSecondary.resolve(this);
    ui::paintSymbol(p, "plus", QRectF(picture.center() - QPointF(7.5, 7.5), QSizeF(15, 15)),
                    secondary, ui::kSymbolSemibold);
    p.setPen(secondary);
    ui::drawInterfaceText(p, QRectF(0, picture.bottom() + kRing + 5, width(), 14), Qt::AlignHCenter | Qt::AlignTop,
                          text(), ui::interfaceFont(10.5, QFont::Medium));
}

FirstLookCard::FirstLookCard(const AnnotationBackgroundSettings& settings, QWidget* parent)
    : QAbstractButton(parent), m_settings(settings), m_backdrop(new LookBackdropPicture(this)) {
    setText(QStringLiteral("Save this look"));
    setToolTip(QStringLiteral("Save this look to use it again"));
    setAccessibleName(text());
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    // As high as its wrapped detail needs at the width it gets, never lower.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    m_press.follow(this);
    m_hover = new ui::MotionAnimation([this](double) { update(); }, 0, this);
    m_backdrop->setStyle(m_settings.style);
}

double FirstLookCard::hoverAmount() const { return m_hover->value(); }

void FirstLookCard::setSettings(const AnnotationBackgroundSettings& settings) {
    if (settings == m_settings) return;
    m_settings = settings;
    m_backdrop->setStyle(m_settings.style);
    update();
}

void FirstLookCard::setLookPicture(std::optional<QImage> picture) {
    m_picture = std::move(picture);
    update();
}

QRectF FirstLookCard::detailRect(double width) const {
    const double left = 10 + 64 + 12;
    const double textWidth = std::max(40.0, width - left - 10);
    const QRectF bound =
        QFontMetricsF(ui::interfaceFont(11, QFont::Normal))
            .boundingRect(QRectF(0, 0, textWidth, 1000), Qt::TextWordWrap, kFirstLookDetail);
    return {left, 0, textWidth, bound.height()};
}

int FirstLookCard::heightForWidth(int width) const {
    const double textColumn = 17 + 2 + detailRect(width).height();
    return int(std::ceil(std::max(46.0, textColumn) + 20));
}

void FirstLookCard::enterEvent(QEnterEvent* event) {
    m_hover->animateTo(1, kFirstLookHover, ui::editorReduceMotion());
    QAbstractButton::enterEvent(event);
}

void FirstLookCard::leaveEvent(QEvent* event) {
    m_hover->animateTo(0, kFirstLookHover, ui::editorReduceMotion());
    QAbstractButton::leaveEvent(event);
}

void FirstLookCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    m_press.applyTo(p, QRectF(rect()).center());
    const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath card;
    card.addRoundedRect(bounds, 12, 12);
    const double hover = m_hover->value();
    p.fillPath(card, ui::mixPerceptual(ui::alpha(ui::tokens::controlFill.resolve(this), 0.6),
                                       ui::tokens::accentSoft.resolve(this), hover));
    p.setPen(QPen(ui::alpha(ui::tokens::accent.resolve(this), 0.25 + 0.25 * hover), 1));
    p.drawPath(card);

    const QRectF picture(10, (height() - 46) / 2.0, 64, 46);
    p.setPen(Qt::NoPen);
    ui::paintShadow(p, picture, 7, ui::ShadowStyle{Qt::black, 0.12, 3, QPointF(0, 1)});
    LookThumbnail thumbnail;
    thumbnail.settings = m_settings;
    thumbnail.inheritedPicture = m_picture;
    thumbnail.displayScale = devicePixelRatioF();
    paintLookThumbnail(p, picture, 7, thumbnail, *m_backdrop, this);
    QPainterPath edge;
    edge.addRoundedRect(picture.adjusted(0.25, 0.25, -0.25, -0.25), 7, 7);
    p.setPen(QPen(QColor::fromRgbF(0, 0, 0, 0.1), 0.5));
    p.drawPath(edge);

    const QColor accent = ui::tokens::accent.resolve(this);
    const QRectF detail = detailRect(width());
    const double top = (height() - (17 + 2 + detail.height())) / 2;
    // A filled accent disc with a white plus.
    const QRectF disc(detail.left(), top + 2.5, 12, 12);
    p.setPen(Qt::NoPen);
    p.setBrush(accent);
    p.drawEllipse(disc);
    p.setPen(QPen(Qt::white, 1.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(disc.center().x() - 3, disc.center().y()),
               QPointF(disc.center().x() + 3, disc.center().y()));
    p.drawLine(QPointF(disc.center().x(), disc.center().y() - 3),
               QPointF(disc.center().x(), disc.center().y() + 3));
    p.setPen(accent);
    ui::drawInterfaceText(p, QRectF(detail.left() + 17, top, detail.width() - 17, 17), Qt::AlignLeft | Qt::AlignVCenter,
                          text(), ui::interfaceFont(12.5, QFont::DemiBold));
    p.setFont(ui::interfaceFont(11, QFont::Normal));
    p.setPen(ui::tokens::textSecondary.resolve(this));
    p.drawText(detail.translated(0, top + 19), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop,
               kFirstLookDetail);
}

}  // namespace annotation
