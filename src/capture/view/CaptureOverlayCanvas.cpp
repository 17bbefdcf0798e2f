#include "capture/view/CaptureOverlayCanvas.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "ui/CameraBubble.h"
#include "ui/DesignTokens.h"
#include "ui/Shadow.h"
#include "capture/view/CaptureChromeHostingView.h"
#include "capture/view/CaptureOverlayChrome.h"
#include "capture/view/CaptureOverlayController.h"
#include "capture/Loupe.h"
#include "capture/SelectionGeometry.h"

namespace capture {

namespace {

constexpr double kDimAlpha = 0.45;
constexpr double kHandleDiameter = 9;
constexpr double kLoupeRadius = 14;
// Black at 50 %, blurred by 14, 4 pt lower (the design's y-up offset of -4).
const ui::ShadowStyle kLoupeShadow{Qt::black, 0.5, 14, {0, 4}};
constexpr double kLoupeOffset = 28;
constexpr double kEdgeInset = 4;
// The camera's rate: the bubble looks for a new picture this often.
constexpr int kCameraRefreshMilliseconds = 33;

// The marks follow the application's appearance; only the capture bar above is always dark.
QColor accentColor(const QWidget* canvas) { return ui::tokens::accent.resolve(canvas); }
QColor recordColor(const QWidget* canvas) { return ui::tokens::recordingRed.resolve(canvas); }

QColor white(double alpha) { return QColor::fromRgbF(1, 1, 1, static_cast<float>(alpha)); }
QColor black(double alpha) { return QColor::fromRgbF(0, 0, 0, static_cast<float>(alpha)); }

QFont readoutFont() {
    QFont font = ui::fontCounter();
    font.setPixelSize(12);
    font.setWeight(QFont::DemiBold);
    return font;
}

// A soft dark halo under a stroke, standing in for a layer shadow. The marks' shadows are
// 1.5 to 3 points of blur, which a stroke a point wider on each side matches closely, and they
// move with every pointer event of a drag: a blurred picture as large as the selection, made
// anew each frame, would slow the drag on a large display.
void strokeWithHalo(QPainter& painter, const QPainterPath& path, QPen pen, double haloAlpha) {
    QPen halo = pen;
    halo.setColor(black(haloAlpha));
    halo.setWidthF(pen.widthF() + 2);
    painter.strokePath(path, halo);
    painter.strokePath(path, pen);
}

const char* aspectSuffix(AspectLock lock) {
    switch (lock) {
        case AspectLock::free:
            return "";
        case AspectLock::widescreen:
            return "  16:9";
        case AspectLock::standard:
            return "  4:3";
        case AspectLock::square:
            return "  1:1";
        case AspectLock::portrait:
            return "  4:5";
        case AspectLock::vertical:
            return "  9:16";
    }
    return "";
}

}  // namespace

// Geometry --------------------------------------------------------------------------------------

BracketGeometry bracketGeometry(const QRectF& selection) {
    const QRectF frame = selection.adjusted(-3, -3, 3, 3);
    const double arm = std::min({22.0, frame.width() / 3, frame.height() / 3});
    return {frame, arm, std::min(arm / 2, 7.0)};
}

QPainterPath bracketPath(const QRectF& selection) {
    const auto [frame, a, r] = bracketGeometry(selection);
    const double x = frame.left();
    const double y = frame.top();
    const double right = frame.right();
    const double bottom = frame.bottom();
    QPainterPath path;
    // Each bracket runs from its vertical arm round the corner into its horizontal arm.
    path.moveTo(x, y + a);
    path.arcTo(QRectF(x, y, 2 * r, 2 * r), 180, -90);
    path.lineTo(x + a, y);
    path.moveTo(right, y + a);
    path.arcTo(QRectF(right - 2 * r, y, 2 * r, 2 * r), 0, 90);
    path.lineTo(right - a, y);
    path.moveTo(right, bottom - a);
    path.arcTo(QRectF(right - 2 * r, bottom - 2 * r, 2 * r, 2 * r), 0, -90);
    path.lineTo(right - a, bottom);
    path.moveTo(x, bottom - a);
    path.arcTo(QRectF(x, bottom - 2 * r, 2 * r, 2 * r), 180, 90);
    path.lineTo(x + a, bottom);
    return path;
}

QString sizeText(QSize pixels) {
    return QString::number(pixels.width()) + QStringLiteral(" \u00D7 ") +
           QString::number(pixels.height());
}

QString hoverReadoutText(QSize pixels, const std::string& ownerName) {
    const QString size = sizeText(pixels);
    if (ownerName.empty()) return size;
    return QString::fromStdString(ownerName) + QStringLiteral("  ") + size;
}

QString readoutText(QSize pixels, const Picked& picked, AspectLock lock) {
    const QString size = sizeText(pixels);
    if (picked.kind == Picked::Kind::display) return QStringLiteral("Full screen  ") + size;
    if (picked.kind == Picked::Kind::window && !picked.window.ownerName.empty()) {
        return hoverReadoutText(pixels, picked.window.ownerName);
    }
    return size + QString::fromLatin1(aspectSuffix(lock));
}

QRectF readoutFrame(const QRectF& described, double pillWidth, QSizeF bounds,
                    std::span<const QRectF> bars) {
    const auto pill = [&](double x, double y) {
        x = std::max(kEdgeInset, x);
        x = std::min(bounds.width() - pillWidth - kEdgeInset, x);
        return QRectF(x, y, pillWidth, kReadoutHeight);
    };
    const QRectF inside = pill(described.left() + 6, described.top() + 6);
    const double above = described.top() - kReadoutHeight - 10;
    // No room above: inside the rectangle's top-left corner.
    const QRectF first = above < kEdgeInset ? inside : pill(described.left(), above);
    const auto covered = [bars](const QRectF& frame) {
        return std::ranges::any_of(bars, [&frame](const QRectF& bar) { return bar.intersects(frame); });
    };
    for (const QRectF& place : {first, inside, pill(described.left(), described.bottom() + 10)}) {
        if (!covered(place)) return place;
    }
    return first;
}

QRectF loupeFrame(QPointF pointer, QSizeF bounds) {
    const auto place = [](double p, double extent) {
        const double origin = p + kLoupeOffset;
        return origin + kLoupeSide > extent - kEdgeInset ? p - kLoupeOffset - kLoupeSide : origin;
    };
    return {place(pointer.x(), bounds.width()), place(pointer.y(), bounds.height()), kLoupeSide,
            kLoupeSide};
}

// Canvas ----------------------------------------------------------------------------------------

CaptureOverlayCanvas::CaptureOverlayCanvas(CaptureOverlayController& controller,
                                           std::uint32_t displayID, QWidget* parent)
    : QWidget(parent), m_controller(controller), m_displayID(displayID) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    setCursor(Qt::CrossCursor);
    m_cameraRefresh.setInterval(kCameraRefreshMilliseconds);
    connect(&m_cameraRefresh, &QTimer::timeout, this, &CaptureOverlayCanvas::takeCameraPicture);
}

void CaptureOverlayCanvas::refresh() {
    if (!m_controller.isActive()) return;
    bool everything = false;
    if (!m_hasBackground) {
        if (const auto* shot = m_controller.snapshot(m_displayID)) {
            m_background = shot->backdrop;
            m_hasBackground = true;
            everything = true;
        }
    }
    updateCursor();
    const QRectF area = changingArea();
    if (everything) update();
    else update((m_changingArea | area).toAlignedRect());
    m_changingArea = area;
    updateCameraBubble();
}

void CaptureOverlayCanvas::updateCameraBubble() {
    const std::optional<QRectF> square =
        m_controller.isActive() ? m_controller.cameraBubble(m_displayID) : std::nullopt;
    if (square != m_cameraSquare) {
        if (m_cameraSquare) update(m_cameraSquare->toAlignedRect().adjusted(-1, -1, 1, 1));
        m_cameraSquare = square;
        m_cameraPictureKey = 0;
        m_cameraPicture = QImage();
    }
    if (!m_cameraSquare) {
        m_cameraRefresh.stop();
        return;
    }
    if (!m_cameraRefresh.isActive()) m_cameraRefresh.start();
    takeCameraPicture();
}

void CaptureOverlayCanvas::takeCameraPicture() {
    if (!m_cameraSquare || !m_controller.isActive()) {
        m_cameraRefresh.stop();
        return;
    }
    const QImage latest = m_controller.latestCameraFrame();
    if (latest.isNull() == m_cameraPicture.isNull() && latest.cacheKey() == m_cameraPictureKey) return;
    m_cameraPictureKey = latest.cacheKey();
    m_cameraPicture = ui::cameraBubblePicture(
        latest, static_cast<int>(std::lround(m_cameraSquare->width() * devicePixelRatioF())));
    update(m_cameraSquare->toAlignedRect().adjusted(-1, -1, 1, 1));
}

QRectF CaptureOverlayCanvas::changingArea() const {
    // Brackets and handles reach 6 pt outside the marked rectangle with their halos; the
    // rest is antialiasing.
    constexpr double kMarksReach = 10;
    // The loupe's blurred shadow: three deviations of its blur around it, and its drop.
    const double kLoupeShadowReach = std::ceil(1.5 * kLoupeShadow.radius + kLoupeShadow.offset.y()) + 1;
    const QRectF whole(QPointF(0, 0), QSizeF(size()));
    if (m_controller.phase() == Phase::idle) return whole;
    QRectF area;
    if (const auto shown = shownRect()) {
        area = shown->normalized().adjusted(-kMarksReach, -kMarksReach, kMarksReach, kMarksReach);
    }
    if (const auto pill = readout()) area |= pill->frame.adjusted(-2, -2, 2, 2);
    if (m_controller.showsLoupe() && m_controller.pointerDisplayID() == m_displayID) {
        area |= loupeFrame(m_controller.pointer(), size())
                    .adjusted(-kLoupeShadowReach, -kLoupeShadowReach, kLoupeShadowReach,
                              kLoupeShadowReach);
    }
    return area & whole;
}

void CaptureOverlayCanvas::clearBackground() {
    m_background = QImage();
    m_hasBackground = false;
}

std::optional<QRectF> CaptureOverlayCanvas::shownRect() const {
    if (m_controller.phase() != Phase::idle) {
        if (m_controller.selectionDisplayID() == m_displayID) return m_controller.shownSelection();
        return std::nullopt;
    }
    const auto& hover = m_controller.hover();
    if (hover && hover->displayID == m_displayID) return hover->frame;
    return std::nullopt;
}

void CaptureOverlayCanvas::updateCursor() {
    Qt::CursorShape shape = Qt::CrossCursor;
    if (m_controller.phase() == Phase::adjusting &&
        m_controller.selectionDisplayID() == m_displayID) {
        const QRectF selection = m_controller.selection();
        const QPointF pointer = m_controller.pointer();
        if (const auto handle = handleAt(selection, pointer)) {
            switch (*handle) {
                case Handle::topLeft:
                case Handle::bottomRight:
                    shape = Qt::SizeFDiagCursor;
                    break;
                case Handle::topRight:
                case Handle::bottomLeft:
                    shape = Qt::SizeBDiagCursor;
                    break;
                case Handle::top:
                case Handle::bottom:
                    shape = Qt::SizeVerCursor;
                    break;
                case Handle::left:
                case Handle::right:
                    shape = Qt::SizeHorCursor;
                    break;
            }
        } else if (containsPoint(moveZone(selection), pointer)) {
            shape = Qt::OpenHandCursor;
        }
    }
    if (cursor().shape() != shape) setCursor(shape);
}

void CaptureOverlayCanvas::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (m_hasBackground) {
        painter.drawImage(QPointF(0, 0), m_background);
    } else {
        painter.fillRect(rect(), Qt::black);
    }
    if (!m_controller.isActive()) return;
    painter.setRenderHint(QPainter::Antialiasing);

    const auto shown = shownRect();
    const bool hasHole = shown && shown->width() > 0 && shown->height() > 0;
    paintDimming(painter, hasHole ? shown : std::nullopt);
    if (m_cameraSquare && !m_cameraPicture.isNull()) {
        ui::paintCameraBubble(painter, *m_cameraSquare, m_cameraPicture);
    }

    paintMarks(painter, hasHole ? shown : std::nullopt);
    paintReadout(painter);
    paintLoupe(painter);
}

void CaptureOverlayCanvas::paintDimming(QPainter& painter,
                                        const std::optional<QRectF>& hole) const {
    const QRectF whole(rect());
    const QColor dim = black(kDimAlpha);
    // A hole whose edges fall on device pixels dims the same pixels, by the same amount, as
    // whole-pixel rectangles around it, which the raster engine fills without rasterising a
    // path. Only a hole between device pixels needs its edges antialiased by the path.
    const double ratio = painter.device()->devicePixelRatioF();
    const auto onPixel = [ratio](double v) { return std::trunc(v * ratio) == v * ratio; };
    if (!hole) {
        painter.fillRect(whole, dim);
        return;
    }
    const QRectF cut = hole->intersected(whole);
    if (onPixel(hole->left()) && onPixel(hole->top()) && onPixel(hole->right()) &&
        onPixel(hole->bottom())) {
        if (cut.isEmpty()) {
            painter.fillRect(whole, dim);
            return;
        }
        painter.fillRect(QRectF(whole.left(), whole.top(), whole.width(), cut.top()), dim);
        painter.fillRect(
            QRectF(whole.left(), cut.bottom(), whole.width(), whole.bottom() - cut.bottom()), dim);
        painter.fillRect(QRectF(whole.left(), cut.top(), cut.left(), cut.height()), dim);
        painter.fillRect(QRectF(cut.right(), cut.top(), whole.right() - cut.right(), cut.height()),
                         dim);
        return;
    }
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    path.addRect(whole);
    path.addRect(*hole);
    painter.fillPath(path, dim);
}

void CaptureOverlayCanvas::paintMarks(QPainter& painter, const std::optional<QRectF>& shown) const {
    const Phase phase = m_controller.phase();
    const bool recordSetup = m_controller.barStep() == BarStep::recordSetup;
    const bool selectionHere = m_controller.selectionDisplayID() == m_displayID;
    const bool pointerHere = m_controller.pointerDisplayID() == m_displayID;
    const QSizeF bounds = size();

    if (phase == Phase::idle) {
        const auto& remembered = m_controller.rememberedAreas();
        if (const auto found = remembered.find(m_displayID); found != remembered.end()) {
            QPen pen(white(0.7), 1);
            pen.setDashPattern({6, 4});
            QPainterPath ghost;
            ghost.addRect(found->second);
            painter.strokePath(ghost, pen);
        }
        if (pointerHere) {
            const QPointF p = m_controller.pointer();
            const auto* shot = m_controller.snapshot(m_displayID);
            // One device pixel wide.
            QPen pen(white(0.28), 1.0 / (shot ? shot->scale : devicePixelRatioF()));
            painter.setPen(pen);
            painter.drawLine(QPointF(0, p.y()), QPointF(bounds.width(), p.y()));
            painter.drawLine(QPointF(p.x(), 0), QPointF(p.x(), bounds.height()));
        }
    }

    if (shown) {
        QPainterPath border;
        border.addRect(shown->adjusted(-0.5, -0.5, 0.5, 0.5));
        const QColor colour = recordSetup             ? recordColor(this)
                              : phase == Phase::idle ? accentColor(this)
                                                     : QColor(Qt::white);
        strokeWithHalo(painter, border, QPen(colour, phase == Phase::idle ? 2 : 1.5), 0.3);
    }

    if (phase == Phase::idle || !selectionHere) return;
    const QRectF selection = m_controller.shownSelection();
    if (selection.width() >= kBracketMinimumSide && selection.height() >= kBracketMinimumSide) {
        QPen pen(recordSetup ? recordColor(this) : accentColor(this), 4, Qt::SolidLine, Qt::RoundCap,
                 Qt::RoundJoin);
        strokeWithHalo(painter, bracketPath(selection), pen, 0.25);
    }
    if (phase == Phase::adjusting) {
        for (const Handle handle : {Handle::top, Handle::right, Handle::bottom, Handle::left}) {
            const QPointF centre = handlePoint(selection, handle);
            const double radius = kHandleDiameter / 2;
            painter.setPen(Qt::NoPen);
            painter.setBrush(black(0.2));
            painter.drawEllipse(centre, radius + 1.5, radius + 1.5);
            painter.setPen(QPen(black(0.35), 1));
            painter.setBrush(Qt::white);
            painter.drawEllipse(centre, radius, radius);
        }
    }
}

std::optional<CaptureOverlayCanvas::Readout> CaptureOverlayCanvas::readout() const {
    QString text;
    QRectF described;
    if (m_controller.phase() == Phase::idle) {
        const auto& hover = m_controller.hover();
        if (!hover || hover->displayID != m_displayID) return std::nullopt;
        described = hover->frame;
        text = hoverReadoutText(m_controller.pixelSize(m_displayID, described),
                                hover->window.ownerName);
    } else {
        if (m_controller.selectionDisplayID() != m_displayID) return std::nullopt;
        described = m_controller.selection();
        if (described.width() <= 0) return std::nullopt;
        text = readoutText(m_controller.pixelSize(m_displayID, described), m_controller.picked(),
                           m_controller.aspectLock());
    }
    const QFontMetricsF metrics(readoutFont());
    const double pillWidth = std::ceil(metrics.horizontalAdvance(text)) + kReadoutPadding;
    const auto bars = m_controller.chromeRects.find(m_displayID);
    return Readout{readoutFrame(described, pillWidth, size(),
                                bars == m_controller.chromeRects.end()
                                    ? std::span<const QRectF>()
                                    : std::span<const QRectF>(bars->second)),
                   text};
}

void CaptureOverlayCanvas::paintReadout(QPainter& painter) const {
    const auto shown = readout();
    if (!shown) return;
    const QRectF& pill = shown->frame;
    const QString& text = shown->text;
    const QFont font = readoutFont();

    painter.setPen(QPen(white(0.14), 1));
    painter.setBrush(QColor::fromRgbF(0.07f, 0.07f, 0.07f, 0.9f));
    painter.drawRoundedRect(pill.adjusted(0.5, 0.5, -0.5, -0.5), 7, 7);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(pill, Qt::AlignCenter, text);
}

void CaptureOverlayCanvas::paintLoupe(QPainter& painter) const {
    if (!m_controller.showsLoupe() || m_controller.pointerDisplayID() != m_displayID) return;
    const auto* shot = m_controller.snapshot(m_displayID);
    if (!shot) return;
    const QPointF pointer = m_controller.pointer();
    const QImage cells = loupeImage(shot->image, shot->scale, pointer);
    if (cells.isNull()) return;

    const QRectF frame = loupeFrame(pointer, size());
    ui::paintShadow(painter, frame, kLoupeRadius, kLoupeShadow);

    QPainterPath clip;
    clip.addRoundedRect(frame, kLoupeRadius, kLoupeRadius);
    painter.save();
    painter.setClipPath(clip);
    painter.fillRect(frame, Qt::black);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(frame, cells);
    QPainterPath grid;
    for (double k = kLoupeCell; k < kLoupeSide; k += kLoupeCell) {
        grid.moveTo(frame.left() + k, frame.top());
        grid.lineTo(frame.left() + k, frame.bottom());
        grid.moveTo(frame.left(), frame.top() + k);
        grid.lineTo(frame.right(), frame.top() + k);
    }
    painter.strokePath(grid, QPen(black(0.18), 0.5));
    const double centre = (kLoupeCells / 2) * kLoupeCell;
    painter.strokePath(
        [&] {
            QPainterPath outline;
            outline.addRect(frame.left() + centre, frame.top() + centre, kLoupeCell, kLoupeCell);
            return outline;
        }(),
        QPen(Qt::white, 1.5));
    painter.restore();
    painter.strokePath(clip, QPen(white(0.9), 2));
}

bool CaptureOverlayCanvas::routedToChrome(QMouseEvent* event) {
    if (!m_chromeHost) return false;
    const bool routed = m_chromeHost->routeGrabbedMouse(event);
    if (m_chromeHost->isPointerOverChrome()) {
        setCursor(Qt::ArrowCursor);
    } else if (routed || event->type() == QEvent::MouseMove) {
        updateCursor();
    }
    return routed;
}

void CaptureOverlayCanvas::mouseMoveEvent(QMouseEvent* event) {
    if (routedToChrome(event)) {
        // The controller follows the pointer over the bars too, so the guides and the window
        // under the pointer never stay behind on a place it has left.
        if (event->buttons() == Qt::NoButton) m_controller.pointerMoved(event->globalPosition());
        return;
    }
    if (event->buttons().testFlag(Qt::LeftButton)) {
        m_controller.pointerDragged(event->globalPosition());
    } else {
        m_controller.pointerMoved(event->globalPosition());
    }
}

void CaptureOverlayCanvas::mousePressEvent(QMouseEvent* event) {
    if (routedToChrome(event)) return;
    if (event->button() == Qt::RightButton) {
        // A right click anywhere cancels the overlay.
        m_controller.finish(std::nullopt);
        return;
    }
    if (event->button() == Qt::LeftButton) m_controller.pointerPressed(event->globalPosition(), 1);
}

void CaptureOverlayCanvas::mouseDoubleClickEvent(QMouseEvent* event) {
    if (routedToChrome(event)) return;
    if (event->button() == Qt::RightButton) {
        m_controller.finish(std::nullopt);
        return;
    }
    if (event->button() == Qt::LeftButton) m_controller.pointerPressed(event->globalPosition(), 2);
}

void CaptureOverlayCanvas::mouseReleaseEvent(QMouseEvent* event) {
    if (routedToChrome(event)) return;
    if (event->button() == Qt::LeftButton) m_controller.pointerReleased(event->globalPosition());
}

}  // namespace capture
