#include "studio/timeline/view/RecordingClipTimelineControl.h"

#include <algorithm>
#include <cmath>

#include <QContextMenuEvent>
#include <QEnterEvent>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMenu>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>

#include "studio/timeline/RecordingTimelineThumbnailStore.h"
#include "studio/timeline/RecordingTimelineWaveformStore.h"
#include "ui/DesignTokens.h"
#include "ui/Shadow.h"
#include "ui/SymbolIcons.h"

namespace studio {

namespace {

using Model = RecordingClipTimelineControlModel;

QPainterPath rounded(const QRectF& r, double radius)
{
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    return path;
}

QColor withAlpha(QColor color, double alpha)
{
    color.setAlphaF(float(alpha));
    return color;
}

QColor grey(double level) { return QColor::fromRgbF(float(level), float(level), float(level), 1.0f); }

// The amber of the dark appearance in both: the border reads the same on either face.
QColor clipBorderColor() { return ui::tokens::warning.resolve(ui::Appearance::dark); }

double seconds(const QInputEvent* event) { return double(event->timestamp()) / 1000.0; }

Qt::CursorShape shape(Model::Cursor cursor)
{
    switch (cursor) {
    case Model::Cursor::pointingHand:
        return Qt::PointingHandCursor;
    case Model::Cursor::resizeHorizontal:
        return Qt::SizeHorCursor;
    case Model::Cursor::crosshair:
        return Qt::CrossCursor;
    }
    return Qt::CrossCursor;
}

// Each callback wrapped so that it does nothing once the host is gone. A callback runs on a
// copy of itself: what it changes in the host may hand the strip new callbacks at once, which
// ends the one still running.
RecordingClipTimelineCallbacks guarded(RecordingClipTimelineCallbacks callbacks, QObject* host)
{
    const QPointer<QObject> alive(host);
    const auto wrap = [alive](auto function) -> decltype(function) {
        if (!function) return {};
        return [alive, function](auto&&... arguments) {
            if (!alive) return;
            const auto running = function;
            running(std::forward<decltype(arguments)>(arguments)...);
        };
    };
    return {
        wrap(std::move(callbacks.selectionDidChange)), wrap(std::move(callbacks.playheadDidChange)),
        wrap(std::move(callbacks.hoverTimeDidChange)), wrap(std::move(callbacks.splitRequested)),
        wrap(std::move(callbacks.joinRequested)),      wrap(std::move(callbacks.endSplitModeRequested)),
        wrap(std::move(callbacks.deleteRequested)),    wrap(std::move(callbacks.trimDidCommit)),
        wrap(std::move(callbacks.zoomRequested)),
    };
}

}  // namespace

RecordingClipTimelineControl::RecordingClipTimelineControl(QWidget* parent) : QWidget(parent)
{
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
    setCursor(Qt::CrossCursor);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

// The stores' redraw hooks hold the strip by a QPointer, so they go quiet on their own and the
// stores may be gone first.
RecordingClipTimelineControl::~RecordingClipTimelineControl() = default;

void RecordingClipTimelineControl::updateFromHost(const RecordingClipTimelineHostState& state, QObject* host,
                                                  RecordingClipTimelineCallbacks callbacks,
                                                  RecordingTimelineThumbnailStore* thumbnails,
                                                  RecordingTimelineWaveformStore* waveform)
{
    m_model.callbacks = guarded(std::move(callbacks), host);
    m_model.update(state);
    const QPointer<RecordingClipTimelineControl> self(this);
    const auto redraw = [self] {
        if (self) self->update();
    };
    if (thumbnails != m_thumbnails) {
        m_thumbnails = thumbnails;
        if (m_thumbnails) m_thumbnails->onChange = redraw;
    }
    if (waveform != m_waveform) {
        m_waveform = waveform;
        if (m_waveform) m_waveform->onChange = redraw;
    }
    update();
}

bool RecordingClipTimelineControl::isDark() const { return ui::appearanceFor(this) == ui::Appearance::dark; }

void RecordingClipTimelineControl::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_model.setSize(QSizeF(size()));
}

void RecordingClipTimelineControl::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) update();
}

void RecordingClipTimelineControl::applyHover(const Model::HoverOutcome& outcome)
{
    setCursor(shape(outcome.cursor));
    if (outcome.redrawAll) {
        update();
        return;
    }
    for (const QRectF& area : outcome.redrawAreas) update(area.toAlignedRect());
}

void RecordingClipTimelineControl::enterEvent(QEnterEvent* event)
{
    setFocus(Qt::MouseFocusReason);
    applyHover(m_model.updateHover(event->position(), seconds(event), true));
}

void RecordingClipTimelineControl::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    if (m_model.dragTarget()) return;
    if (m_model.clearHover()) update();
}

void RecordingClipTimelineControl::mouseMoveEvent(QMouseEvent* event)
{
    if (event->buttons() & Qt::LeftButton) {
        if (!m_model.dragTarget()) return;
        m_model.drag(event->position());
        update();
        return;
    }
    applyHover(m_model.updateHover(event->position(), seconds(event), false));
}

void RecordingClipTimelineControl::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    if (m_model.press(event->position())) setFocus(Qt::MouseFocusReason);
    update();
}

void RecordingClipTimelineControl::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return;
    applyHover(m_model.release(event->position(), seconds(event)));
}

void RecordingClipTimelineControl::wheelEvent(QWheelEvent* event)
{
    // Precise deltas in points; a wheel's lines (120 per notch) count 16 points each.
    const double dy = !event->pixelDelta().isNull() ? event->pixelDelta().y()
                                                     : event->angleDelta().y() / 120.0 * 16.0;
    if (m_model.zoomScroll(dy, event->position().x(), event->modifiers() & Qt::ControlModifier)) {
        event->accept();
        return;
    }
    event->ignore();  // the scrolling container scrolls the strip
}

bool RecordingClipTimelineControl::event(QEvent* event)
{
    // A hidden widget hears of its size only when shown; its events always use the current one.
    m_model.setSize(QSizeF(size()));
    if (event->type() == QEvent::NativeGesture) {
        auto* gesture = static_cast<QNativeGestureEvent*>(event);
        if (gesture->gestureType() == Qt::ZoomNativeGesture) m_model.pinch(gesture->value(), gesture->position().x());
        return true;
    }
    return QWidget::event(event);
}

void RecordingClipTimelineControl::keyPressEvent(QKeyEvent* event)
{
    using Key = Model::Key;
    Key key = Key::other;
    switch (event->key()) {
    case Qt::Key_Escape:
        key = Key::escape;
        break;
    case Qt::Key_C:
        key = Key::c;
        break;
    case Qt::Key_Backspace:
        key = Key::backspace;
        break;
    case Qt::Key_Delete:
        key = Key::forwardDelete;
        break;
    default:
        break;
    }
    // The keypad flag and Caps Lock are not the user's modifiers.
    const bool modifiers = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier |
                                                 Qt::MetaModifier);
    if (m_model.key(key, modifiers)) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void RecordingClipTimelineControl::contextMenuEvent(QContextMenuEvent* event)
{
    const auto offer = m_model.contextMenu(event->pos());
    if (!offer) return;
    update();
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction* split = menu->addAction(ui::symbolPixmap("scissors", QSize(16, 16), palette().text().color()),
                                     QStringLiteral("Split Here"));
    connect(split, &QAction::triggered, this, [this] { m_model.splitFromContextMenu(); });
    menu->addSeparator();
    QAction* remove = menu->addAction(ui::symbolPixmap("trash", QSize(16, 16), palette().text().color()),
                                      QStringLiteral("Delete"));
    remove->setEnabled(offer->deleteEnabled);
    connect(remove, &QAction::triggered, this, [this] { m_model.deleteFromContextMenu(); });
    m_menu = menu;
    menu->popup(event->globalPos());
}

void RecordingClipTimelineControl::paintEvent(QPaintEvent* event)
{
    const QRectF r = m_model.contentRect();
    if (r.width() <= 2 || r.height() <= 2) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF dirty = QRectF(event->rect());
    painter.fillPath(rounded(r, 14), withAlpha(palette().windowText().color(), 0.055));
    drawClips(painter, dirty);
    drawHoverOutline(painter);
    drawSelection(painter);
    drawSelectionGrips(painter);
    drawTransitionBadges(painter);
    drawJoinButtons(painter);
    drawSplitHint(painter);
}

void RecordingClipTimelineControl::drawClips(QPainter& painter, const QRectF& dirty)
{
    drawTrimGhost(painter, dirty);
    const auto trim = m_model.activeTrim();
    const auto& segments = m_model.timeline().segments;
    std::vector<const RecordingClipSegment*> order;
    for (const auto& s : segments)
        if (!trim || s.id != trim->clipID) order.push_back(&s);
    for (const auto& s : segments)
        if (trim && s.id == trim->clipID) order.push_back(&s);
    const bool dark = isDark();
    const auto& selected = m_model.selectedClipID();
    for (const RecordingClipSegment* s : order) {
        const auto r = m_model.clipRect(s->id);
        if (!r || !r->intersects(dirty)) continue;
        const double k = Model::clipCornerRadius(*r);
        painter.save();
        painter.setClipPath(rounded(*r, k));
        drawFilmstrip(painter, *s, *r, dirty);
        painter.fillRect(*r, QColor::fromRgbF(0, 0, 0, dark ? 0.3f : 0.08f));
        drawWaveform(painter, *s, *r, dirty);
        if (selected && *selected != s->id && segments.size() >= 2)
            painter.fillRect(*r, QColor::fromRgbF(0, 0, 0, dark ? 0.38f : 0.28f));
        painter.restore();
        drawClipLabel(painter, *s, *r);
        painter.setPen(QPen(withAlpha(clipBorderColor(), 0.9), 1.5));
        painter.setBrush(Qt::NoBrush);
        const QRectF inset = r->adjusted(0.5, 0.5, -0.5, -0.5);
        const double radius = std::max(k - 0.5, 0.0);
        painter.drawRoundedRect(inset, radius, radius);
        if ((!selected || *selected != s->id) && r->width() > 48) {
            const QColor grip = QColor::fromRgbF(1, 1, 1, 0.55f);
            painter.fillPath(rounded(QRectF(r->left() + 7, r->center().y() - 8, 2.5, 16), 1.25), grip);
            painter.fillPath(rounded(QRectF(r->right() - 9.5, r->center().y() - 8, 2.5, 16), 1.25), grip);
        }
    }
}

void RecordingClipTimelineControl::drawTrimGhost(QPainter& painter, const QRectF& dirty)
{
    const auto trim = m_model.activeTrim();
    if (!trim) return;
    const auto g = m_model.baseClipRect(trim->clipID);
    if (!g || !g->intersects(dirty)) return;
    // The part given up stays visible at 35 % under the live clip, drawn as one layer.
    QImage layer(size() * devicePixelRatioF(), QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(devicePixelRatioF());
    layer.fill(Qt::transparent);
    {
        QPainter ghost(&layer);
        ghost.setRenderHint(QPainter::Antialiasing);
        ghost.setClipPath(rounded(*g, Model::clipCornerRadius(*g)));
        drawFilmstrip(ghost, *trim->startClip, *g, dirty);
        drawWaveform(ghost, *trim->startClip, *g, dirty);
    }
    painter.save();
    painter.setOpacity(0.35);
    painter.drawImage(QPointF(0, 0), layer);
    painter.restore();
}

void RecordingClipTimelineControl::drawFilmstrip(QPainter& painter, const RecordingClipSegment& s, const QRectF& r,
                                                 const QRectF& dirty)
{
    painter.fillRect(r, grey(isDark() ? 0.16 : 0.22));
    const double length = s.sourceEnd - s.sourceStart;
    if (!m_thumbnails || length <= 0 || r.width() <= 0) return;
    const double p = r.width() / length;
    if (!(p > 0)) return;
    const auto layout = m_thumbnails->tileLayout(r.height() * 16 / 10 / p);
    const double tile = layout.spacing;
    if (tile <= 0) return;
    const QRectF visible = r.intersected(dirty);
    if (visible.isEmpty()) return;
    const auto first = static_cast<long>(std::floor(((visible.left() - r.left()) / p + s.sourceStart) / tile));
    const auto last = static_cast<long>(
        std::floor(std::min(s.sourceEnd, (visible.right() - r.left()) / p + s.sourceStart) / tile));
    const double duration = m_thumbnails->duration();
    for (long i = std::max(first, 0L); i <= std::max(last, std::max(first, 0L)); ++i) {
        const double a = std::max(double(i) * tile, s.sourceStart);
        const double b = std::min(s.sourceEnd, double(i + 1) * tile);
        if (b <= a || duration <= 0) continue;
        const int index = m_thumbnails->index(layout.level, (double(i) + 0.5) * tile);
        const RecordingTimelineThumbnailStore::Key key{layout.level, index};
        if (!m_thumbnails->images().contains(key) && !m_thumbnails->frozenLevel())
            m_thumbnails->request(key.level, key.index);
        const QImage* image = m_thumbnails->imageOrAncestor(key);
        if (!image || image->isNull()) continue;
        const double x0 = r.left() + (a - s.sourceStart) * p;
        const double x1 = r.left() + (b - s.sourceStart) * p;
        const QRectF target(x0, r.top(), std::ceil(x1 - x0), r.height());
        // Aspect fill: the middle of the frame, cropped to the tile.
        const double w = image->width();
        const double h = image->height();
        const double q = target.width() / target.height();
        const QRectF source = w / h > q ? QRectF((w - h * q) / 2, 0, h * q, h) : QRectF(0, (h - w / q) / 2, w, w / q);
        painter.save();
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, *image, source);
        painter.restore();
        painter.fillRect(QRectF(std::floor(x1) - 0.5, r.top(), 1, r.height()), QColor::fromRgbF(0, 0, 0, 0.35f));
    }
}

void RecordingClipTimelineControl::drawWaveform(QPainter& painter, const RecordingClipSegment& s, const QRectF& r,
                                                const QRectF& dirty)
{
    const double length = s.sourceEnd - s.sourceStart;
    if (!m_waveform || m_waveform->peaks().empty() || length <= 0 || r.width() <= 8) return;
    const QRectF band = r.adjusted(0, 0.14 * r.height(), 0, -0.14 * r.height());
    if (!band.intersects(dirty)) return;
    const QRectF visible = band.intersected(dirty).adjusted(-6, 0, 6, 0);
    const double x0 = std::max(r.left(), visible.left());
    const double x1 = std::min(r.right(), visible.right());
    if (x1 <= x0) return;
    const double half = band.height() / 2;
    const double perPoint = length / r.width();
    const double window = 3 * perPoint;
    const auto& peaks = m_waveform->peaks();
    const double rate = RecordingTimelineWaveformStore::peaksPerSecond;
    std::vector<QPointF> points;  // x and extent
    for (double x = x0; x <= x1; x += 3) {
        const double t = (x - r.left()) * perPoint + s.sourceStart;
        const long i0 = std::max(0L, long(t * rate));
        const long i1 = std::min(long(peaks.size()) - 1, long((t + window) * rate));
        float level = 0;
        for (long i = i0; i <= i1; ++i) level = std::max(level, peaks[std::size_t(i)]);
        points.emplace_back(x, std::max(double(level) * half, 0.75));
    }
    if (points.size() < 2) return;
    const double mid = band.center().y();
    QPainterPath path(QPointF(points[0].x(), mid - points[0].y()));
    for (std::size_t j = 1; j < points.size(); ++j) {
        const double m = (points[j - 1].x() + points[j].x()) / 2;
        path.cubicTo(m, mid - points[j - 1].y(), m, mid - points[j].y(), points[j].x(), mid - points[j].y());
    }
    path.lineTo(points.back().x(), mid + points.back().y());
    for (std::size_t j = points.size() - 1; j > 0; --j) {
        const double m = (points[j - 1].x() + points[j].x()) / 2;
        path.cubicTo(m, mid + points[j].y(), m, mid + points[j - 1].y(), points[j - 1].x(), mid + points[j - 1].y());
    }
    path.closeSubpath();
    painter.fillPath(path, QColor::fromRgbF(1, 1, 1, 0.34f));
}

void RecordingClipTimelineControl::drawClipLabel(QPainter& painter, const RecordingClipSegment& s, const QRectF& r)
{
    const auto range = m_model.timeline().editorRange(s.id);
    if (!range) return;
    const auto camera = m_model.cameraLabels().find(s.id);
    const std::string text = Model::clipLabel(range->upper - range->lower, s.speed,
                                              camera == m_model.cameraLabels().end() ? nullptr : &camera->second);
    const QString label = QString::fromStdString(text);
    const QFont font = ui::numberFont(11, QFont::DemiBold);
    const QFontMetricsF metrics(font);
    const double tw = metrics.horizontalAdvance(label);
    const double th = metrics.height();
    const auto& segments = m_model.timeline().segments;
    const bool isSelected = m_model.selectedClipID() == s.id;
    const bool isFirst = !segments.empty() && segments.front().id == s.id;
    const double inset = isSelected ? (isFirst ? 17 : 25) : (isFirst ? 16 : 22);
    const QRectF pill(r.left() + inset, r.center().y() - (std::ceil(th) + 4) / 2, std::ceil(tw) + 14, std::ceil(th) + 4);
    if (pill.right() > r.right() - 16) return;
    const QColor fill = isSelected && segments.size() >= 2 ? ui::tokens::accent.resolve(this) : QColor::fromRgbF(0, 0, 0, 0.5f);
    painter.fillPath(rounded(pill, pill.height() / 2), fill);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRectF(pill.left() + 7, pill.top() + 2, tw + 1, th), Qt::AlignLeft | Qt::AlignTop, label);
}

void RecordingClipTimelineControl::drawHoverOutline(QPainter& painter)
{
    const auto& hovered = m_model.hoveredClipID();
    if (!hovered || hovered == m_model.selectedClipID() || m_model.dragTarget()) return;
    const auto r = m_model.clipRect(*hovered);
    if (!r) return;
    const double radius = Model::clipCornerRadius(*r) + 1;
    painter.setPen(QPen(withAlpha(palette().windowText().color(), 0.28), 1.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(r->adjusted(-1, -1, 1, 1), radius, radius);
}

void RecordingClipTimelineControl::drawSelection(QPainter& painter)
{
    const auto geometry = m_model.selectionGeometry();
    if (!geometry) return;
    const QColor color = ui::tokens::accent.resolve(this);
    const double radius = std::max(geometry->outlineRadius - 0.75, 0.0);
    painter.setPen(QPen(color, 1.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(geometry->outline.adjusted(0.75, 0.75, -0.75, -0.75), radius, radius);
    if (m_model.isSplitMode() || geometry->clip.width() <= 28) return;
    const QRectF& o = geometry->outline;
    painter.save();
    painter.setClipPath(rounded(o, geometry->outlineRadius));
    painter.fillRect(QRectF(o.left(), o.top(), 9.5, o.height()), color);
    painter.fillRect(QRectF(o.right() - 9.5, o.top(), 9.5, o.height()), color);
    painter.restore();
}

void RecordingClipTimelineControl::drawSelectionGrips(QPainter& painter)
{
    const auto geometry = m_model.selectionGeometry();
    const auto& selected = m_model.selectedClipID();
    if (!geometry || !selected || m_model.isSplitMode() || geometry->clip.width() <= 28) return;
    const QRectF& o = geometry->outline;
    for (const auto edge : {Model::Edge::leading, Model::Edge::trailing}) {
        const QRectF band = edge == Model::Edge::leading ? QRectF(o.left(), o.top(), 9.5, o.height())
                                                         : QRectF(o.right() - 9.5, o.top(), 9.5, o.height());
        const double height = m_model.isEdgeEmphasized(edge, *selected) ? 22 : 16;
        painter.fillPath(rounded(QRectF(band.center().x() - 1.25, band.center().y() - height / 2, 2.5, height), 1.25),
                         QColor::fromRgbF(1, 1, 1, 0.92f));
    }
}

void RecordingClipTimelineControl::drawTransitionBadges(QPainter& painter)
{
    const QColor blue = QColor::fromRgbF(0.42f, 0.62f, 0.98f);
    for (const auto& badge : m_model.transitionBadges()) {
        const QPainterPath path = rounded(badge.rect, 4.5);
        // A soft shadow one point below, then the white face.
        ui::paintShadow(painter, path, {Qt::black, 0.45, 3, QPointF(0, 1)});
        painter.fillPath(path, Qt::white);
        const QRectF inner = badge.rect.adjusted(2.5, 2.5, -2.5, -2.5);
        QLinearGradient gradient(inner.topLeft(), inner.topRight());
        gradient.setColorAt(0, clipBorderColor());
        if (badge.kind == RecordingClipTransition::Kind::fadeToBlack) {
            gradient.setColorAt(0.42, Qt::black);
            gradient.setColorAt(0.58, Qt::black);
        }
        gradient.setColorAt(1, blue);
        painter.fillPath(rounded(inner, 2.5), gradient);
        painter.setPen(QPen(QColor::fromRgbF(0, 0, 0, 0.25f), 0.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(path);
    }
}

void RecordingClipTimelineControl::drawJoinButtons(QPainter& painter)
{
    for (const auto& button : m_model.joinButtonRects()) {
        const bool hovered = m_model.hoveredJoinClipID() == button.clipID;
        if (!hovered && !m_model.nearJoinClipIDs().contains(button.clipID)) continue;
        painter.setPen(Qt::NoPen);
        painter.setBrush(ui::tokens::cardBackground.resolve(this));
        painter.drawEllipse(button.rect.adjusted(-2, -2, 2, 2));
        painter.setBrush(hovered ? ui::tokens::accent.resolve(this) : grey(0.16));
        painter.drawEllipse(button.rect);
        // Two arrows meeting at a bar: join.
        const QPointF c = button.rect.center();
        painter.setPen(QPen(Qt::white, 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawLine(QPointF(c.x(), c.y() - 4), QPointF(c.x(), c.y() + 4));
        for (const double side : {-1.0, 1.0}) {
            painter.drawLine(QPointF(c.x() + side * 5, c.y()), QPointF(c.x() + side * 2, c.y()));
            painter.drawLine(QPointF(c.x() + side * 3.5, c.y() - 1.5), QPointF(c.x() + side * 2, c.y()));
            painter.drawLine(QPointF(c.x() + side * 3.5, c.y() + 1.5), QPointF(c.x() + side * 2, c.y()));
        }
    }
}

void RecordingClipTimelineControl::drawSplitHint(QPainter& painter)
{
    const auto hint = m_model.splitHint();
    if (!hint) return;
    QPen dashed(QColor::fromRgbF(1, 1, 1, 0.9f), 1.5);
    dashed.setDashPattern({4 / 1.5, 3 / 1.5});
    painter.setPen(dashed);
    painter.drawLine(QPointF(hint->x, hint->pill.bottom()), QPointF(hint->x, hint->clip.bottom() - 2));
    const QPainterPath pill = rounded(hint->pill, hint->pill.height() / 2);
    painter.fillPath(pill, m_model.isOverSplitButton() ? ui::tokens::accent.resolve(this) : QColor::fromRgbF(0, 0, 0, 0.72f));
    painter.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.25f), 0.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(pill);
    const QFont font = ui::interfaceFont(11, QFont::DemiBold);
    const QString text = QStringLiteral("Cut here");
    const QFontMetricsF metrics(font);
    const double tw = metrics.horizontalAdvance(text);
    const double th = metrics.height();
    const double x0 = hint->pill.center().x() - (tw + 15) / 2;
    if (ui::hasSymbol("scissors"))
        ui::paintSymbol(painter, "scissors", QRectF(x0, hint->pill.center().y() - 5.5, 11, 11), Qt::white);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRectF(x0 + 15, hint->pill.center().y() - th / 2, tw + 1, th), Qt::AlignLeft | Qt::AlignTop, text);
}

}  // namespace studio
