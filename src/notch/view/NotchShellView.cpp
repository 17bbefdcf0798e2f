#include "notch/view/NotchShellView.h"

#include <algorithm>

#include <QEvent>
#include <QLinearGradient>
#include <QPainter>

#include "ui/DesignTokens.h"
#include "notch/view/NotchInteractiveRectsKey.h"
#include "notch/view/NotchHomeView.h"
#include "notch/view/NotchNoticeView.h"
#include "notch/view/NotchPeekView.h"
#include "notch/view/NotchRecordingIndicator.h"
#include "notch/view/NotchScrollingIndicator.h"
#include "notch/view/NotchSheetFrame.h"
#include "notch/NotchShape.h"
#include "notch/NotchShellStyle.h"
#include "notch/NotchState.h"
#include "notch/NotchSurface.h"
#include "platform/QtScheduler.h"

namespace notch {

namespace {

constexpr int kFrameMilliseconds = 16;

double lerp(double from, double to, double t) { return from + (to - from) * t; }

// A soft shadow: the outline filled a few times, offset and spread, at falling opacity.
void paintShadow(QPainter& painter, const QPainterPath& outline, const shell_style::Shadow& shadow,
                 double opacity) {
    if (shadow.alpha <= 0 || opacity <= 0) return;
    constexpr int kLayers = 6;
    painter.save();
    painter.setBrush(Qt::NoBrush);
    for (int i = kLayers; i >= 1; --i) {
        const double spread = shadow.radius * i / kLayers;
        QPen pen(QColor::fromRgbF(0, 0, 0, float(shadow.alpha * opacity / kLayers)), 2 * spread);
        pen.setJoinStyle(Qt::RoundJoin);
        painter.setPen(pen);
        painter.drawPath(outline.translated(0, shadow.dy));
    }
    painter.fillPath(outline.translated(0, shadow.dy),
                     QColor::fromRgbF(0, 0, 0, float(shadow.alpha * opacity / kLayers)));
    painter.restore();
}

}  // namespace

NotchShellView::NotchShellView(NotchState& state, Actions actions, const foundation::Clock& clock,
                               QWidget* parent)
    : QWidget(parent), m_state(state), m_actions(std::move(actions)), m_clock(clock) {
    if (!m_actions.scheduler) {
        m_ownScheduler = std::make_unique<platform::QtScheduler>();
        m_actions.scheduler = m_ownScheduler.get();
    }
    ui::forceAppearance(this, ui::Appearance::dark);
    NotchInteractiveRectsKey::markCollector(this);
    setAttribute(Qt::WA_TranslucentBackground);
    m_motion.setInterval(kFrameMilliseconds);
    connect(&m_motion, &QTimer::timeout, this, &NotchShellView::tick);
    if (m_state.surface() && m_state.isPresented()) {
        m_presence.jumpTo(1);
        m_presenceEased.jumpTo(1);
    }
    connect(&m_state, &NotchState::surfaceChanged, this, &NotchShellView::syncContent);
    connect(&m_state, &NotchState::geometryChanged, this, [this] {
        m_contentSurfaceID.clear();  // content laid out for the old screen
        syncContent();
    });
    connect(&m_state, &NotchState::isPresentedChanged, this, &NotchShellView::syncContent);
    connect(&m_state, &NotchState::isRecordingPillExpandedChanged, this, &NotchShellView::relayout);
    connect(&m_state, &NotchState::isLibraryExpandedChanged, this, &NotchShellView::relayout);
    syncContent();
}

QRectF NotchShellView::containerRect() const {
    const auto& surface = m_state.surface();
    if (!surface)
        return {};
    const QSizeF size = surface->contentSize(m_state.geometry(), m_state);
    return {(width() - size.width()) / 2.0, 0, size.width(), size.height()};
}

QPainterPath NotchShellView::outlinePath() const {
    const auto& surface = m_state.surface();
    if (!surface) return {};
    const double p = presence();
    if (!m_state.isPresented() && p <= 0) return {};
    const auto radii = surface->cornerRadii(m_state.geometry(), m_state);
    const QRectF rect = containerRect();
    const QPointF scale = containerScale();
    QTransform transform;
    transform.translate(rect.center().x(), rect.top());
    transform.scale(scale.x(), scale.y());
    transform.translate(-rect.center().x(), -rect.top());
    return transform.map(NotchShape{radii.top, radii.bottom}.path(rect));
}

bool NotchShellView::reduceMotion() const {
    return m_actions.reduceMotion && m_actions.reduceMotion();
}

double NotchShellView::presence() const {
    return m_presenceReduced ? m_presenceEased.value() : m_presence.value();
}

QPointF NotchShellView::containerScale() const {
    const auto& surface = m_state.surface();
    if (!surface) return {1, 1};
    const QPointF hidden = shell_style::collapseScale(
        surface->contentSize(m_state.geometry(), m_state), m_state.geometry(), false,
        reduceMotion());
    const double p = std::clamp(presence(), 0.0, 1.0);
    return {lerp(hidden.x(), 1, p), lerp(hidden.y(), 1, p)};
}

double NotchShellView::containerOpacity() const {
    const auto& surface = m_state.surface();
    if (!surface) return 0;
    const double hidden =
        shell_style::containerOpacity(*surface, m_state.geometry(), false, reduceMotion());
    if (!m_translucent) return m_state.isPresented() || presence() > 0 ? 1.0 : hidden;
    return lerp(hidden, 1, std::clamp(presence(), 0.0, 1.0));
}

void NotchShellView::setTranslucent(bool translucent) {
    m_translucent = translucent;
    update();
}

void NotchShellView::presentationChanged() {
    const double target = m_state.surface() && m_state.isPresented() ? 1.0 : 0.0;
    if (target == m_presence.target() && target == m_presenceEased.target()) return;
    const double from = presence();
    m_presenceReduced = reduceMotion();
    m_presence.jumpTo(from);
    m_presenceEased.jumpTo(from);
    m_presence.setTarget(target);
    m_presenceEased.setTarget(target);
    m_lastStep = m_clock.uptime();
    if (!m_motion.isActive()) m_motion.start();
}

void NotchShellView::tick() {
    const double now = m_clock.uptime();
    const double elapsed = std::max(now - m_lastStep, 0.0);
    m_lastStep = now;
    const bool showing = m_presence.target() > 0;
    bool moving;
    if (m_presenceReduced) {
        moving = m_presenceEased.step(
            elapsed, ui::EaseCurve{ui::EaseCurve::Kind::easeInOut,
                                   showing ? shell_style::kReducedDropIn : shell_style::kReducedLiftOut});
    } else {
        moving = m_presence.step(
            elapsed, showing ? ui::SpringCurve{shell_style::kDropInResponse, shell_style::kDropInDamping, 0}
                             : ui::SpringCurve{shell_style::kLiftOutResponse, shell_style::kLiftOutDamping, 0});
    }
    if (!moving) m_motion.stop();
    relayout();
}

void NotchShellView::syncContent() {
    const auto& surface = m_state.surface();
    const std::string id = surface ? surface->id() : std::string();
    if (id != m_contentSurfaceID || !m_content) {
        if (m_content) {
            // Later: a button of the old content may be the caller.
            m_content->hide();
            m_content->deleteLater();
            m_content = nullptr;
        }
        m_contentSurfaceID = id;
        if (surface) {
            if (const NotchNotice* notice = surface->asNotice()) {
                m_content = new NotchNoticeView(*notice, m_state.geometry(), m_actions.dismissNotice,
                                                m_clock, this);
            } else if (surface->kind() == NotchSurface::Case::scrolling) {
                m_content =
                    new NotchScrollingIndicator(m_state.geometry(), m_actions.scrolling, this,
                                                &m_clock);
            } else if (surface->isSheet()) {
                QWidget* inner = nullptr;
                switch (surface->kind()) {
                    case NotchSurface::Case::home:
                        inner = new NotchHomeView(m_state, m_actions, m_clock);
                        break;
                    case NotchSurface::Case::library:
                        if (m_actions.makeLibraryView) inner = m_actions.makeLibraryView(nullptr);
                        break;
                    default:
                        if (m_actions.makeSettingsView) inner = m_actions.makeSettingsView(nullptr);
                        break;
                }
                m_content = new NotchSheetFrame(*surface, m_state.geometry(), m_state, m_actions,
                                                inner, this);
            } else if (surface->kind() == NotchSurface::Case::peek) {
                m_content = new NotchPeekView(m_state.geometry(), m_actions, *m_actions.scheduler,
                                              this);
            } else if (surface->kind() == NotchSurface::Case::recording) {
                m_content = new NotchRecordingIndicator(
                    m_state.geometry(), m_state,
                    {.recording = m_actions.recording,
                     .meter = m_actions.microphoneMeter,
                     .defaults = m_actions.defaults,
                     .microphoneName = m_actions.microphoneName,
                     .reduceMotion = m_actions.reduceMotion && m_actions.reduceMotion()},
                    m_clock, *m_actions.scheduler, this);
            }
        }
    }
    presentationChanged();
    relayout();
}

void NotchShellView::relayout() {
    const bool presented = m_state.surface() && m_state.isPresented();
    if (m_content) {
        m_content->setGeometry(containerRect().toAlignedRect());
        m_content->setVisible(presented);
    }
    const QPainterPath outline = outlinePath();
    if (outline != m_lastOutline) {
        m_lastOutline = outline;
        emit outlineChanged();
    }
    update();
    gatherInteractiveRects();
}

void NotchShellView::gatherInteractiveRects() {
    const QWidget* space = parentWidget() ? parentWidget() : this;
    std::vector<QRectF> rects;
    const auto& surface = m_state.surface();
    if (surface && surface->isSheet() && m_state.isPresented())
        rects.push_back(QRectF(mapTo(space, containerRect().topLeft()), containerRect().size()));
    if (m_content && m_state.isPresented()) {
        for (const QRectF& rect : NotchInteractiveRectsKey::collect(m_content, space))
            rects.push_back(rect);
    }
    m_state.setInteractiveRects(std::move(rects));
}

bool NotchShellView::event(QEvent* event) {
    if (event->type() == NotchInteractiveRectsKey::rectsChangedEvent()) {
        gatherInteractiveRects();
        return true;
    }
    return QWidget::event(event);
}

void NotchShellView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    relayout();
}

void NotchShellView::paintEvent(QPaintEvent*) {
    const QPainterPath outline = outlinePath();
    if (outline.isEmpty()) return;
    const double opacity = containerOpacity();
    if (opacity <= 0) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const NotchSurface& surface = *m_state.surface();
    const bool isSheet = surface.isSheet();
    if (m_translucent) {
        for (const auto& shadow : shell_style::shadows(isSheet, m_state.isPresented()))
            paintShadow(painter, outline, shadow, opacity * std::clamp(presence(), 0.0, 1.0));
    }
    painter.setOpacity(opacity);
    const QRectF rect = outline.boundingRect();
    QLinearGradient gradient(rect.topLeft(), rect.bottomLeft());
    for (const auto& stop : shell_style::background(surface, m_state.geometry(),
                                                    m_state.expansion(), containerRect().height()))
        gradient.setColorAt(stop.position, stop.color);
    painter.fillPath(outline, gradient);
    if (isSheet) {
        // A faint rim along the lower edge.
        QLinearGradient rim(rect.topLeft(), rect.bottomLeft());
        rim.setColorAt(0.0, Qt::transparent);
        rim.setColorAt(0.25, Qt::transparent);
        rim.setColorAt(1.0, QColor::fromRgbF(1, 1, 1, 0.14f));
        QPen pen(QBrush(rim), 1);
        pen.setCapStyle(Qt::FlatCap);
        pen.setJoinStyle(Qt::MiterJoin);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(outline);
    }
}

}  // namespace notch
