#include "annotation/editor/view/TiltPresetTile.h"

#include <QPainter>
#include <QPainterPath>

#include "annotation/editor/look/LookThumbnail.h"
#include "annotation/editor/view/LookThumbnailView.h"
#include "ui/DesignTokens.h"

namespace annotation {

namespace {

constexpr double kInset = 6;
constexpr double kPictureHeight = 50;
constexpr double kTiltFrameSeconds = 1.0 / 60.0;

// `from` moved `amount` (0 … 1) of the way to `to`, alpha included.
QColor blended(const QColor& from, const QColor& to, double amount) {
    const auto mix = [amount](double a, double b) { return a + (b - a) * amount; };
    return QColor::fromRgbF(float(mix(from.redF(), to.redF())), float(mix(from.greenF(), to.greenF())),
                            float(mix(from.blueF(), to.blueF())), float(mix(from.alphaF(), to.alphaF())));
}

AnnotationBackgroundStyle shownBackdrop(const AnnotationBackgroundStyle& backdrop) {
    return backdrop.isNone() ? defaultBackdrop() : backdrop;
}

}  // namespace

TiltPresetTile::TiltPresetTile(TiltPreset preset, AnnotationBackgroundStyle backdrop,
                               bool isSelected, QWidget* parent)
    : QAbstractButton(parent),
      m_preset(preset),
      m_backdrop(std::move(backdrop)),
      m_selected(isSelected),
      m_emphasis(isSelected),
      m_backdropPicture(new LookBackdropPicture(this)) {
    const QString name = QString::fromUtf8(title(preset).data(), qsizetype(title(preset).size()));
    setText(name);
    setToolTip(name);
    setAccessibleName(name);
    if (isSelected) setAccessibleDescription(QStringLiteral("selected"));
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    m_press.follow(this);
    m_backdropPicture->setStyle(shownBackdrop(m_backdrop));
    m_tick.setInterval(int(kTiltFrameSeconds * 1000));
    connect(&m_tick, &QTimer::timeout, this, [this] { stepMotion(kTiltFrameSeconds); });
}

void TiltPresetTile::stepMotion(double seconds) {
    if (!m_emphasis.step(seconds)) m_tick.stop();
    update();
}

void TiltPresetTile::setBackdrop(AnnotationBackgroundStyle backdrop) {
    if (backdrop == m_backdrop) return;
    m_backdrop = std::move(backdrop);
    m_backdropPicture->setStyle(shownBackdrop(m_backdrop));
    update();
}

void TiltPresetTile::setSelected(bool selected) {
    if (selected == m_selected) return;
    m_selected = selected;
    setAccessibleDescription(selected ? QStringLiteral("selected") : QString());
    m_emphasis.setSelected(selected, ui::editorReduceMotion() || !isVisible());
    if (m_emphasis.isMoving()) m_tick.start();
    update();
}

void TiltPresetTile::setLookPicture(std::optional<QImage> picture) {
    m_picture = std::move(picture);
    update();
}

AnnotationBackgroundSettings TiltPresetTile::thumbnailSettings() const {
    AnnotationBackgroundSettings settings;
    settings.style = shownBackdrop(m_backdrop);
    settings.padding = 0.14;
    settings.cornerRadius = 0.03;
    settings.shadow = 0.5;
    settings.camera = camera(m_preset);
    return settings;
}

QPainterPath TiltPresetTile::tileShape() const {
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 11, 11);
    return shape;
}

bool TiltPresetTile::hitButton(const QPoint& position) const { return tileShape().contains(QPointF(position)); }

QColor TiltPresetTile::fillColor() const {
    const QColor resting = blended(ui::tokens::controlFill.resolve(this), ui::tokens::controlFillHover.resolve(this),
                                   m_emphasis.hover());
    return blended(resting, ui::tokens::accentSoft.resolve(this), m_emphasis.selection());
}

void TiltPresetTile::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    m_press.applyTo(p, QRectF(rect()).center());
    const QRectF bounds = QRectF(rect());
    const QPainterPath shape = tileShape();
    p.fillPath(shape, fillColor());

    LookThumbnail thumbnail;
    thumbnail.settings = thumbnailSettings();
    thumbnail.inheritedPicture = m_picture;
    thumbnail.displayScale = devicePixelRatioF();
    const QRectF picture(kInset, kInset, bounds.width() - 2 * kInset, kPictureHeight);
    paintLookThumbnail(p, picture, 7, thumbnail, *m_backdropPicture, this);

    QFont font = ui::interfaceFont(11, m_selected ? QFont::DemiBold : QFont::Medium);
    const QRectF titleRect(kInset, picture.bottom() + 6, picture.width(),
                           bounds.height() - picture.bottom() - 6 - kInset);
    // One line: shrink down to 0.8 of the size, then cut.
    for (double scale = 1; scale >= 0.8; scale -= 0.05) {
        font.setPixelSize(std::max(1, int(std::lround(11 * scale))));
        if (QFontMetricsF(font).horizontalAdvance(text()) <= titleRect.width()) break;
    }
    p.setFont(font);
    p.setPen(m_selected ? ui::tokens::accent.resolve(this)
                        : ui::tokens::textSecondary.resolve(this));
    p.drawText(titleRect, Qt::AlignHCenter | Qt::AlignVCenter,
               QFontMetricsF(font).elidedText(text(), Qt::ElideRight, titleRect.width()));

    const double selection = m_emphasis.selection();
    if (selection > 0) {
        QColor accent = ui::tokens::accent.resolve(this);
        accent.setAlphaF(float(accent.alphaF() * selection));
        p.setPen(QPen(accent, 1.5));
        QPainterPath edge;
        edge.addRoundedRect(bounds.adjusted(0.75, 0.75, -0.75, -0.75), 11, 11);
        p.drawPath(edge);
    }
    if (const double hover = m_emphasis.hover() * (1 - selection); hover > 0) {
        p.setPen(QPen(ui::alpha(ui::tokens::textPrimary.resolve(this), 0.08 * hover), 0.5));
        p.drawPath(shape);
    }
}

void TiltPresetTile::enterEvent(QEnterEvent* event) {
    m_emphasis.setHovered(true);
    m_tick.start();
    update();
    QAbstractButton::enterEvent(event);
}

void TiltPresetTile::leaveEvent(QEvent* event) {
    m_emphasis.setHovered(false);
    m_tick.start();
    update();
    QAbstractButton::leaveEvent(event);
}

}  // namespace annotation
