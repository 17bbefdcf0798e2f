#include "annotation/editor/view/MotionShotThumbnail.h"

#include <algorithm>
#include <cmath>

#include <QAbstractScrollArea>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "ui/DesignTokens.h"
#include "ui/SymbolIcons.h"

namespace annotation {

namespace {

constexpr double kThumbnailRatio = 66.0 / 42.0;

// A rounded rectangle stroked along the inside of its edge.
void strokeInside(QPainter& p, const QRectF& rect, double radius, const QColor& color, double width) {
    const double inset = width / 2;
    QPainterPath path;
    path.addRoundedRect(rect.adjusted(inset, inset, -inset, -inset), radius - inset, radius - inset);
    p.strokePath(path, QPen(color, width));
}

}  // namespace

double motionPictureAspect(QSizeF imageSize) {
    return imageSize.height() > 0 ? imageSize.width() / imageSize.height() : 1.6;
}

QRectF motionThumbnailPictureRect(QSizeF imageSize, UnitPoint focus, double zoom) {
    const double aspect = motionPictureAspect(imageSize);
    const double z = std::max(1.0, zoom);
    const double w = kMotionThumbnailSize.width(), h = kMotionThumbnailSize.height();
    const QSizeF drawn = aspect < kThumbnailRatio ? QSizeF(w * z, w * z / aspect)
                                                  : QSizeF(h * z * aspect, h * z);
    const double cx = std::min(drawn.width() - w / 2, std::max(w / 2, focus.x * drawn.width()));
    const double cy = std::min(drawn.height() - h / 2, std::max(h / 2, focus.y * drawn.height()));
    // The picture sits centred in the window, then moves by (W/2 − cx, H/2 − cy).
    return {QPointF(w / 2 - cx, h / 2 - cy), drawn};
}

MotionAimGeometry motionAimGeometry(QSizeF padSize, UnitPoint focus, double zoom) {
    const double w = padSize.width(), h = padSize.height();
    const QSizeF window = zoom > 1 ? QSizeF(w / zoom, h / zoom) : padSize;
    const QPointF handle(focus.x * w, focus.y * h);
    const QPointF centre(std::min(w - window.width() / 2, std::max(window.width() / 2, handle.x())),
                         std::min(h - window.height() / 2, std::max(window.height() / 2, handle.y())));
    return {QRectF(centre - QPointF(window.width() / 2, window.height() / 2), window), handle};
}

UnitPoint motionAimFocus(QPointF location, QSizeF padSize) {
    const auto unit = [](double v, double extent) {
        return extent > 0 ? std::min(1.0, std::max(0.0, v / extent)) : 0.0;
    };
    return {unit(location.x(), padSize.width()), unit(location.y(), padSize.height())};
}

// --- Thumbnail --------------------------------------------------------------------------------

MotionShotThumbnail::MotionShotThumbnail(std::optional<QImage> image, QSizeF imageSize,
                                         UnitPoint focus, double zoom, bool isSelected,
                                         QWidget* parent)
    : QWidget(parent), m_image(std::move(image)), m_imageSize(imageSize), m_focus(focus),
      m_zoom(zoom), m_selected(isSelected) {
    setFixedSize(kMotionThumbnailSize.toSize());
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void MotionShotThumbnail::setShot(UnitPoint focus, double zoom, bool isSelected) {
    if (m_focus == focus && m_zoom == zoom && m_selected == isSelected) return;
    m_focus = focus;
    m_zoom = zoom;
    m_selected = isSelected;
    update();
}

void MotionShotThumbnail::setImage(std::optional<QImage> image, QSizeF imageSize) {
    m_image = std::move(image);
    m_imageSize = imageSize;
    update();
}

void MotionShotThumbnail::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF frame(QPointF(0, 0), kMotionThumbnailSize);
    QPainterPath clip;
    clip.addRoundedRect(frame, 7, 7);
    p.save();
    p.setClipPath(clip);
    if (m_image && !m_image->isNull())
        p.drawImage(motionThumbnailPictureRect(m_imageSize, m_focus, m_zoom), *m_image);
    else
        p.fillRect(frame, ui::tokens::controlFill.resolve(this));
    p.restore();
    if (m_selected)
        strokeInside(p, frame, 7, ui::tokens::accent.resolve(this), 1.5);
    else
        strokeInside(p, frame, 7, ui::tokens::hairline.resolve(this), 1);
}

// --- Aim pad ----------------------------------------------------------------------------------

MotionAimPad::MotionAimPad(std::optional<QImage> image, QSizeF imageSize, UnitPoint focus,
                           double zoom, QWidget* parent)
    : QWidget(parent), m_image(std::move(image)), m_imageSize(imageSize), m_focus(focus),
      m_zoom(zoom) {
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setCursor(Qt::CrossCursor);
}

void MotionAimPad::setAim(UnitPoint focus, double zoom) {
    if (m_focus == focus && m_zoom == zoom) return;
    m_focus = focus;
    m_zoom = zoom;
    update();
}

void MotionAimPad::setImage(std::optional<QImage> image, QSizeF imageSize) {
    m_image = std::move(image);
    m_imageSize = imageSize;
    updateGeometry();
    update();
}

int MotionAimPad::heightForWidth(int width) const {
    const int height = static_cast<int>(std::lround(width / motionPictureAspect(m_imageSize)));
    const QWidget* scrolled = panel();
    return scrolled && scrolled->height() > 0 ? std::min(height, scrolled->height()) : height;
}

QWidget* MotionAimPad::panel() const {
    for (QWidget* up = parentWidget(); up; up = up->parentWidget()) {
        if (auto* area = qobject_cast<QAbstractScrollArea*>(up)) return area->viewport();
    }
    return nullptr;
}

void MotionAimPad::followPanel() {
    QWidget* now = panel();
    if (now == m_panel) return;
    if (m_panel) m_panel->removeEventFilter(this);
    m_panel = now;
    if (m_panel) m_panel->installEventFilter(this);
    updateGeometry();
}

bool MotionAimPad::event(QEvent* event) {
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show) followPanel();
    return QWidget::event(event);
}

bool MotionAimPad::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_panel && event->type() == QEvent::Resize) updateGeometry();
    return QWidget::eventFilter(watched, event);
}

QSize MotionAimPad::sizeHint() const { return {240, heightForWidth(240)}; }

QRectF MotionAimPad::padRect() const {
    const double aspect = motionPictureAspect(m_imageSize);
    double w = width(), h = w / aspect;
    if (h > height()) {
        h = height();
        w = h * aspect;
    }
    return {(width() - w) / 2, 0, w, h};
}

void MotionAimPad::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF pad = padRect();
    p.translate(pad.topLeft());
    const QRectF frame(QPointF(0, 0), pad.size());
    const MotionAimGeometry g = motionAimGeometry(pad.size(), m_focus, m_zoom);
    QPainterPath clip;
    clip.addRoundedRect(frame, 8, 8);
    p.save();
    p.setClipPath(clip);
    if (m_image && !m_image->isNull())
        p.drawImage(frame, *m_image);
    else
        p.fillRect(frame, ui::tokens::controlFill.resolve(this));
    // Dimmed everywhere but inside the window.
    QPainterPath dim;
    dim.addRect(frame);
    QPainterPath window;
    window.addRoundedRect(g.window, 3, 3);
    p.fillPath(dim.subtracted(window), QColor::fromRgbF(0, 0, 0, 0.28));
    strokeInside(p, g.window, 3, ui::tokens::accent.resolve(this), 2);
    p.setPen(Qt::NoPen);
    p.setBrush(ui::tokens::accent.resolve(this));
    p.drawEllipse(g.handle, 6, 6);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Qt::white, 2));
    p.drawEllipse(g.handle, 5, 5);
    p.restore();
    strokeInside(p, frame, 8, ui::tokens::hairline.resolve(this), 1);
}

void MotionAimPad::aimAt(QPointF location) {
    const QRectF pad = padRect();
    if (onChange) onChange(motionAimFocus(location - pad.topLeft(), pad.size()));
}

void MotionAimPad::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    aimAt(event->position());
}

void MotionAimPad::mouseMoveEvent(QMouseEvent* event) {
    if (event->buttons() & Qt::LeftButton) aimAt(event->position());
}

// --- Row icon ---------------------------------------------------------------------------------

MotionRowIcon::MotionRowIcon(std::string systemImage, const std::string& help, QWidget* parent)
    : QAbstractButton(parent), m_symbol(std::move(systemImage)) {
    setFixedSize(22, 22);
    setToolTip(QString::fromStdString(help));
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    m_press.follow(this);
}

void MotionRowIcon::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF frame(0, 0, 22, 22);
    if (showsHoverFill()) {
        QPainterPath fill;
        fill.addRoundedRect(frame, 6, 6);
        p.fillPath(fill, ui::tokens::controlFillHover.resolve(this));
    }
    m_press.applyTo(p, frame.center());
    p.setOpacity(p.opacity() * labelOpacity());
    ui::paintSymbol(p, m_symbol, QRectF(5.5, 5.5, 11, 11), ui::tokens::textSecondary.resolve(this),
                    ui::kSymbolSemibold);
}

void MotionRowIcon::enterEvent(QEnterEvent* event) {
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void MotionRowIcon::leaveEvent(QEvent* event) {
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

}  // namespace annotation
