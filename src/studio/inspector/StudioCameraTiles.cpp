#include "studio/inspector/StudioCameraTiles.h"

#include <algorithm>
#include <cmath>

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include "ui/ColorMix.h"
#include "ui/DesignTokens.h"
#include "ui/InterfaceText.h"
#include "ui/Motion.h"
#include "ui/Shadow.h"
#include "ui/SymbolIcons.h"
#include "ui/widgets/AccessibleCells.h"
#include "ui/widgets/AccessibleSelection.h"

namespace studio {

namespace {

// The interface font at a size between two whole pixels, for the device it is drawn on.
QFont interfaceFontAt(double pixels, QFont::Weight weight, const QPaintDevice& device) {
    return ui::interfaceFont(pixels, weight, device);
}

QColor rgb(double r, double g, double b) { return QColor::fromRgbF(float(r), float(g), float(b)); }
QColor white(double level) { return rgb(level, level, level); }
QString qText(std::string_view view) { return QString::fromUtf8(view.data(), qsizetype(view.size())); }

QPainterPath rounded(const QRectF& rect, double radius) {
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

// The camera comes before the screen (left of it or above it).
bool cameraFirst(StudioCameraSide side) { return side == StudioCameraSide::left || side == StudioCameraSide::top; }

void paintWallpaper(QPainter& p, const QRectF& frame) {
    QLinearGradient gradient(frame.topLeft(), frame.bottomRight());
    gradient.setColorAt(0, rgb(0.62, 0.74, 1.0));
    gradient.setColorAt(1, rgb(0.78, 0.66, 0.98));
    p.fillRect(frame, gradient);
}

void capsule(QPainter& p, const QRectF& rect, const QColor& color) {
    p.fillPath(rounded(rect, rect.height() / 2), color);
}

void paintScreenMock(QPainter& p, const QRectF& f) {
    p.save();
    p.setClipRect(f, Qt::IntersectClip);
    const double w = f.width(), h = f.height(), m = std::min(w, h);
    const double b = std::max(0.12 * h, 4.0);
    p.fillRect(f, white(0.985));
    p.fillRect(QRectF(f.left(), f.top(), w, b), white(0.92));
    const double d = 0.42 * b;
    double x = f.left() + 0.45 * b;
    for (const QColor& c : {rgb(1.0, 0.37, 0.34), rgb(1.0, 0.74, 0.18), rgb(0.16, 0.79, 0.27)}) {
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawEllipse(QRectF(x, f.top() + (b - d) / 2, d, d));
        x += d + 0.035 * m;
    }
    p.fillRect(QRectF(f.left(), f.top() + b, 0.24 * w, h - b), white(0.95));
    const double item = std::max(0.035 * h, 1.5);
    double y = f.top() + b + 0.08 * h;
    for (int i = 0; i < 4; ++i) {
        capsule(p, QRectF(f.left() + 0.04 * w, y, (i == 0 ? 0.13 : 0.16) * w, item), white(0.82));
        y += item + 0.045 * h;
    }
    const double cx = f.left() + 0.3 * w;
    y = f.top() + b + 0.09 * h;
    const double titleHeight = std::max(0.05 * h, 2.0);
    capsule(p, QRectF(cx, y, 0.3 * w, titleHeight), white(0.72));
    y += titleHeight + 0.05 * h;
    QLinearGradient card(cx, 0, cx + 0.62 * w, 0);
    QColor from = rgb(0.55, 0.7, 1.0), to = rgb(0.7, 0.6, 1.0);
    from.setAlphaF(0.55);
    to.setAlphaF(0.55);
    card.setColorAt(0, from);
    card.setColorAt(1, to);
    p.fillPath(rounded(QRectF(cx, y, 0.62 * w, 0.26 * h), 0.03 * m), card);
    y += 0.26 * h + 0.05 * h;
    for (double line : {0.6, 0.5, 0.56}) {
        capsule(p, QRectF(cx, y, line * w, item), white(0.86));
        y += item + 0.05 * h;
    }
    p.restore();
}

void paintBubble(QPainter& p, const QPainterPath& shape, const std::optional<QImage>& face, double border,
                 bool shadow, const QObject* colors) {
    if (shadow) ui::paintShadow(p, shape, {Qt::black, 0.25, 2, QPointF(0, 1)});
    p.save();
    p.setClipPath(shape);
    paintCameraFaceFill(p, shape.boundingRect(), face, colors);
    p.restore();
    p.save();
    p.setClipPath(shape);
    p.strokePath(shape, QPen(Qt::white, border * 2));
    p.restore();
}

// The shadow under the cut-out person, picture or symbol alike.
const ui::ShadowStyle kPersonShadow{Qt::black, 0.25, 2, QPointF(0, 1)};

void paintCutout(QPainter& p, const QRectF& f, StudioCameraSide side, const std::optional<QImage>& cutFace) {
    const QSizeF size(0.62 * f.width(), 0.78 * f.height());
    const double x = cameraFirst(side) ? f.left() - 0.06 * f.width() : f.right() - size.width() + 0.06 * f.width();
    const QRectF box(QPointF(x, f.bottom() - size.height()), size);
    if (cutFace && !cutFace->isNull()) {
        QSizeF fitted = QSizeF(cutFace->size()).scaled(box.size(), Qt::KeepAspectRatio);
        const QRectF target(box.center().x() - fitted.width() / 2, box.bottom() - fitted.height(), fitted.width(),
                            fitted.height());
        QImage faded = cutFace->convertToFormat(QImage::Format_ARGB32_Premultiplied);
        {
            QPainter mask(&faded);
            mask.setCompositionMode(QPainter::CompositionMode_DestinationIn);
            QLinearGradient fade(0, 0, 0, faded.height());
            fade.setColorAt(0, Qt::black);
            fade.setColorAt(0.75, Qt::black);
            fade.setColorAt(1, Qt::transparent);
            mask.fillRect(faded.rect(), fade);
        }
        ui::paintShadow(p, faded, target, kPersonShadow);
        p.save();
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(target, faded);
        p.restore();
        return;
    }
    const QRectF symbol(box.left(), box.top() + 0.1 * f.height(), box.width(), box.height() - 0.1 * f.height());
    ui::paintSymbolWithShadow(p, "person.fill", symbol, rgb(0.36, 0.42, 0.62), ui::kSymbolRegular, kPersonShadow);
}

}  // namespace

void paintCameraFaceFill(QPainter& p, const QRectF& frame, const std::optional<QImage>& face, const QObject* colors) {
    p.save();
    p.setClipRect(frame, Qt::IntersectClip);
    if (face && !face->isNull()) {
        const QSizeF filled = QSizeF(face->size()).scaled(frame.size(), Qt::KeepAspectRatioByExpanding);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(QRectF(frame.center().x() - filled.width() / 2, frame.center().y() - filled.height() / 2,
                           filled.width(), filled.height()),
                    *face);
    } else {
        QLinearGradient ground(frame.topLeft(), frame.bottomLeft());
        ground.setColorAt(0, ui::alpha(ui::tokens::accent.resolve(colors), 0.85));
        ground.setColorAt(1, ui::tokens::accentDeep.resolve(colors));
        p.fillRect(frame, ground);
        const double w = frame.width(), h = frame.height();
        const double side = 0.55 * w;
        const QRectF person(frame.center().x() - side / 2, frame.bottom() - side + 0.08 * h, side, side);
        ui::paintSymbol(p, "person.fill", person, QColor(255, 255, 255, 230));
    }
    p.restore();
}

void paintCameraLayoutPicture(QPainter& p, const QRectF& f, StudioCameraChoice choice, StudioCameraSide side,
                              const std::optional<QImage>& face, const std::optional<QImage>& cutFace,
                              const QObject* colors) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    paintWallpaper(p, f);
    const double w = f.width(), h = f.height();
    const auto corner = [&](QSizeF size) {
        return QRectF(QPointF(f.right() - 0.08 * h - size.width(), f.bottom() - 0.08 * h - size.height()), size);
    };
    switch (choice) {
    case StudioCameraChoice::screen: paintScreenMock(p, f); break;
    case StudioCameraChoice::camera: paintCameraFaceFill(p, f, face, colors); break;
    case StudioCameraChoice::circle: {
        paintScreenMock(p, f);
        QPainterPath circle;
        circle.addEllipse(corner({0.42 * h, 0.42 * h}));
        paintBubble(p, circle, face, 1.2, true, colors);
        break;
    }
    case StudioCameraChoice::portrait:
        paintScreenMock(p, f);
        paintBubble(p, rounded(corner({0.36 * h, 0.52 * h}), 3), face, 1, false, colors);
        break;
    case StudioCameraChoice::wide:
        paintScreenMock(p, f);
        paintBubble(p, rounded(corner({0.62 * h, 0.46 * h}), 4), face, 1, false, colors);
        break;
    case StudioCameraChoice::cutout:
        paintScreenMock(p, f);
        paintCutout(p, f, side, cutFace);
        break;
    case StudioCameraChoice::beside: {
        const double gap = 0.04 * w, screenW = 0.6 * w, circle = 0.26 * w;
        const double left = f.center().x() - (screenW + gap + circle) / 2;
        const bool first = cameraFirst(side);
        const QRectF circleRect(first ? left : left + screenW + gap, f.center().y() - circle / 2, circle, circle);
        const QRectF screenRect(first ? left + circle + gap : left, f.center().y() - 0.3 * h, screenW, 0.6 * h);
        p.save();
        p.setClipPath(rounded(screenRect, 3));
        paintScreenMock(p, screenRect);
        p.restore();
        QPainterPath round;
        round.addEllipse(circleRect);
        p.save();
        p.setClipPath(round);
        paintCameraFaceFill(p, circleRect, face, colors);
        p.restore();
        break;
    }
    case StudioCameraChoice::split: {
        const double gap = 1.5;
        const bool stacked = side == StudioCameraSide::top || side == StudioCameraSide::bottom;
        QRectF firstPart = stacked ? QRectF(f.left(), f.top(), w, (h - gap) / 2) : QRectF(f.left(), f.top(), (w - gap) / 2, h);
        QRectF secondPart = stacked ? QRectF(f.left(), f.top() + (h + gap) / 2, w, (h - gap) / 2)
                                    : QRectF(f.left() + (w + gap) / 2, f.top(), (w - gap) / 2, h);
        if (!cameraFirst(side)) std::swap(firstPart, secondPart);
        paintCameraFaceFill(p, firstPart, face, colors);
        paintScreenMock(p, secondPart);
        break;
    }
    }
    p.restore();
}

// --- Tiles --------------------------------------------------------------------------------

namespace {
constexpr int kTitleHeight = 14;
constexpr ui::SpringCurve kTileSelectionSpring{0.18, 0.85, 0};
constexpr ui::SpringCurve kPadSelectionSpring{0.22, 0.85, 0};
}  // namespace

CameraTileButton::CameraTileButton(const QString& title, Frame frame, QWidget* parent)
    : QAbstractButton(parent),
      m_title(title),
      m_frame(frame),
      m_press(0.95, this),
      m_hover(new ui::MotionAnimation([this](double) { update(); }, 0, this)),
      m_selection(new ui::MotionAnimation([this](double) { update(); }, 0, this)) {
    m_press.follow(this);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(title);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    ui::setAccessibleChoice(*this, [this] { return m_selected; }, m_frame.ringRadius);
}

void CameraTileButton::setSelected(bool selected) {
    if (selected == m_selected) return;
    m_selected = selected;
    ui::announceSelectedChanged(this);
    // A tile that is not on screen yet takes its state at once.
    if (m_frame.springsSelection && isVisible())
        m_selection->animateTo(selected ? 1 : 0, kTileSelectionSpring);
    else
        m_selection->jumpTo(selected ? 1 : 0);
    update();
}

int CameraTileButton::heightForWidth(int width) const {
    return int(std::ceil((width - 6) / m_frame.aspect)) + 6 + m_frame.titleGap + kTitleHeight;
}

QRectF CameraTileButton::ringRect() const {
    return {0, 0, double(width()), double(heightForWidth(width()) - m_frame.titleGap - kTitleHeight)};
}

void CameraTileButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor primary = ui::tokens::textPrimary.resolve(this);
    const QRectF ring = ringRect();
    // How far the hover and the selection have come: the hover look shows on a tile that is
    // not selected, the selection ring takes over as the selection comes in.
    const double chosen = std::clamp(m_selection->value(), 0.0, 1.0);
    const double hover = std::clamp(m_hover->value(), 0.0, 1.0) * (1 - chosen);
    p.save();
    m_press.applyTo(p, ring.center());
    if (m_frame.hoverScale != 1 && hover > 0) {
        const double scale = 1 + (m_frame.hoverScale - 1) * hover;
        p.translate(ring.center());
        p.scale(scale, scale);
        p.translate(-ring.center());
    }
    const QRectF picture = ring.adjusted(3, 3, -3, -3);
    p.save();
    p.setClipPath(rounded(picture, m_frame.pictureRadius));
    paintPicture(p, picture);
    p.restore();
    const double border = m_frame.pictureBorder / 2;
    p.strokePath(rounded(picture.adjusted(border, border, -border, -border), m_frame.pictureRadius),
                 QPen(ui::alpha(primary, 0.1), m_frame.pictureBorder));
    const auto strokeRing = [&](double width, const QColor& ink) {
        const double inset = width / 2;
        p.strokePath(rounded(ring.adjusted(inset, inset, -inset, -inset), m_frame.ringRadius - inset), QPen(ink, width));
    };
    if (hover > 0) strokeRing(m_frame.hoverRingWidth, ui::alpha(primary, m_frame.hoverRingOpacity * hover));
    if (chosen > 0) {
        QColor accent = ui::tokens::accent.resolve(this);
        accent.setAlphaF(accent.alphaF() * chosen);
        strokeRing(2, accent);
    }
    p.restore();
    p.setFont(titleFont());
    p.setPen(m_selected ? ui::tokens::textPrimary.resolve(this) : ui::tokens::textSecondary.resolve(this));
    ui::drawInterfaceText(p, QRectF(0, ring.bottom() + m_frame.titleGap, width(), kTitleHeight), Qt::AlignHCenter | Qt::AlignVCenter,
               m_title, p.font());
}

QFont CameraTileButton::titleFont() const {
    return interfaceFontAt(m_frame.titleSize, m_selected ? QFont::DemiBold : QFont::Normal, *this);
}

void CameraTileButton::resizeEvent(QResizeEvent* event) {
    QAbstractButton::resizeEvent(event);
    if (height() != heightForWidth(width())) setFixedHeight(heightForWidth(width()));
}

void CameraTileButton::enterEvent(QEnterEvent* event) {
    QAbstractButton::enterEvent(event);
    m_hovered = true;
    m_hover->animateTo(1, ui::quickEase);
}

void CameraTileButton::leaveEvent(QEvent* event) {
    QAbstractButton::leaveEvent(event);
    m_hovered = false;
    m_hover->animateTo(0, ui::quickEase);
}

CameraLayoutTile::CameraLayoutTile(StudioCameraChoice choice, QWidget* parent)
    : CameraTileButton(qText(cameraChoiceTitle(choice)),
                       {.aspect = 1.6, .titleGap = 5, .titleSize = 10.5, .pictureRadius = 10, .pictureBorder = 0.5,
                        .ringRadius = 13, .hoverRingWidth = 1, .hoverRingOpacity = 0.18, .hoverScale = 1.025,
                        .springsSelection = true},
                       parent), m_choice(choice) {}

void CameraLayoutTile::setSide(StudioCameraSide side) {
    if (side == m_side) return;
    m_side = side;
    update();
}

void CameraLayoutTile::setPictures(std::optional<QImage> face, std::optional<QImage> cutFace) {
    m_face = std::move(face);
    m_cutFace = std::move(cutFace);
    update();
}

void CameraLayoutTile::paintPicture(QPainter& painter, const QRectF& picture) {
    paintCameraLayoutPicture(painter, picture, m_choice, m_side, m_face, m_cutFace, this);
}

CameraLookTile::CameraLookTile(render::StudioCameraLook look, QWidget* parent)
    : CameraTileButton(qText(cameraLookTitle(look)),
                       {.aspect = 4.0 / 3.0, .titleGap = 6, .titleSize = 11, .pictureRadius = 8, .pictureBorder = 1,
                        .ringRadius = 10, .hoverRingWidth = 2, .hoverRingOpacity = 0.15, .hoverScale = 1},
                       parent), m_look(look) {}

void CameraLookTile::setFrame(std::optional<QImage> frame) {
    m_frame = std::move(frame);
    update();
}

void CameraLookTile::paintPicture(QPainter& painter, const QRectF& picture) {
    paintCameraFaceFill(painter, picture, m_frame, this);
}

// --- Corner pad ----------------------------------------------------------------------------

CameraCornerPad::CameraCornerPad(QWidget* parent) : QWidget(parent) {
    for (auto* motions : {&m_chosen, &m_hovers})
        for (ui::MotionAnimation*& motion : *motions)
            motion = new ui::MotionAnimation([this](double) { update(); }, 0, this);
    setFixedHeight(92);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setMouseTracking(true);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName("Camera corner");
    // The four quarters, two to a row, in the order of the corners; the ring goes round a disc.
    const auto corner = [](int i) { return kCameraCorners[std::size_t(i)]; };
    ui::setAccessibleCells(this, {.count = [] { return int(kCameraCorners.size()); },
                                  .title = [corner](int i) { return qText(cameraCornerName(corner(i))); },
                                  .rect = [this, corner](int i) { return quarter(corner(i)).toAlignedRect(); },
                                  .isSelected = [this, corner](int i) { return m_selected == corner(i); },
                                  .press = [this, corner](int i) {
                                      if (onSelect) onSelect(corner(i));
                                  },
                                  .columns = 2,
                                  .ringArea = [this, corner](int i) {
                                      const QPointF centre = discCenter(corner(i));
                                      return QRectF(centre - QPointF(15, 15), QSizeF(30, 30));
                                  },
                                  .ringRadius = 15});
}

QRectF CameraCornerPad::quarter(StudioCameraCorner corner) const {
    const QPointF centre = discCenter(corner);
    const double w = width() / 2.0, h = height() / 2.0;
    return {centre.x() < w ? 0 : w, centre.y() < h ? 0 : h, w, h};
}

void CameraCornerPad::setSelected(std::optional<StudioCameraCorner> corner) {
    if (corner == m_selected) return;
    const auto index = [](std::optional<StudioCameraCorner> c) -> std::optional<int> {
        if (!c) return std::nullopt;
        return int(std::find(kCameraCorners.begin(), kCameraCorners.end(), *c) - kCameraCorners.begin());
    };
    const std::optional<int> before = index(m_selected);
    m_selected = corner;
    ui::announceCellSelection(this, before, index(corner));
    const bool moves = isVisible() && !ui::editorReduceMotion();
    for (StudioCameraCorner each : kCameraCorners) {
        const double target = m_selected == each ? 1 : 0;
        if (moves)
            chosenMotion(each)->animateTo(target, kPadSelectionSpring);
        else
            chosenMotion(each)->jumpTo(target);
    }
    update();
}

ui::MotionAnimation* CameraCornerPad::chosenMotion(StudioCameraCorner corner) const {
    return m_chosen[static_cast<std::size_t>(corner)];
}

ui::MotionAnimation* CameraCornerPad::hoverMotion(StudioCameraCorner corner) const {
    return m_hovers[static_cast<std::size_t>(corner)];
}

double CameraCornerPad::chosenAmount(StudioCameraCorner corner) const {
    return std::clamp(chosenMotion(corner)->value(), 0.0, 1.0);
}

double CameraCornerPad::hoverAmount(StudioCameraCorner corner) const {
    return std::clamp(hoverMotion(corner)->value(), 0.0, 1.0);
}

void CameraCornerPad::setHovered(std::optional<StudioCameraCorner> corner) {
    if (corner == m_hovered) return;
    m_hovered = corner;
    const bool moves = !ui::editorReduceMotion();
    for (StudioCameraCorner each : kCameraCorners) {
        const double target = m_hovered == each ? 1 : 0;
        if (moves)
            hoverMotion(each)->animateTo(target, ui::quickEase);
        else
            hoverMotion(each)->jumpTo(target);
    }
    update();
}

StudioCameraCorner CameraCornerPad::cornerAt(const QPointF& point) const {
    const bool top = point.y() < height() / 2.0;
    const bool left = point.x() < width() / 2.0;
    if (top) return left ? StudioCameraCorner::topLeft : StudioCameraCorner::topRight;
    return left ? StudioCameraCorner::bottomLeft : StudioCameraCorner::bottomRight;
}

QPointF CameraCornerPad::discCenter(StudioCameraCorner corner) const {
    const bool left = corner == StudioCameraCorner::topLeft || corner == StudioCameraCorner::bottomLeft;
    const bool top = corner == StudioCameraCorner::topLeft || corner == StudioCameraCorner::topRight;
    return {left ? 22.0 : width() - 22.0, top ? 22.0 : height() - 22.0};
}

void CameraCornerPad::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor primary = ui::tokens::textPrimary.resolve(this);
    p.fillPath(rounded(QRectF(rect()), 12), ui::alpha(primary, 0.06));
    const QColor accent = ui::tokens::accent.resolve(this);
    const QColor secondary = ui::tokens::textSecondary.resolve(this);
    for (StudioCameraCorner corner : kCameraCorners) {
        const double chosen = chosenAmount(corner);
        // A corner grows and darkens with the hover only while it is not the chosen one.
        const double hovered = hoverAmount(corner) * (1 - chosen);
        const double scale = 1 + 0.08 * hovered;
        const QPointF centre = discCenter(corner);
        p.setPen(Qt::NoPen);
        p.setBrush(ui::mixPerceptual(ui::alpha(primary, 0.1 + 0.1 * hovered), accent, chosen));
        p.drawEllipse(centre, 12 * scale, 12 * scale);
        p.setBrush(ui::mixPerceptual(secondary, QColor(Qt::white), chosen));
        p.drawEllipse(centre, 3 * scale, 3 * scale);
    }
}

void CameraCornerPad::mouseMoveEvent(QMouseEvent* event) {
    setHovered(cornerAt(event->position()));
    QWidget::mouseMoveEvent(event);
}

void CameraCornerPad::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onSelect)
        onSelect(cornerAt(event->position()));
    QWidget::mouseReleaseEvent(event);
}

void CameraCornerPad::leaveEvent(QEvent* event) {
    setHovered(std::nullopt);
    QWidget::leaveEvent(event);
}

bool CameraCornerPad::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        QToolTip::showText(help->globalPos(), qText(cameraCornerName(cornerAt(help->pos()))), this);
        return true;
    }
    return QWidget::event(event);
}

}  // namespace studio
