#include "notch/view/NotchShellView.h"

#include <algorithm>
#include <cmath>

#include <QEvent>
#include <QGraphicsEffect>
#include <QLinearGradient>
#include <QPainter>

#include "ui/DesignTokens.h"
#include "ui/widgets/AppearanceFollower.h"
#include "notch/view/NotchInteractiveRectsKey.h"
#include "notch/view/NotchHomeView.h"
#include "notch/view/NotchNoticeView.h"
#include "notch/view/NotchPeekView.h"
#include "notch/view/NotchRecordingIndicator.h"
#include "notch/view/NotchScrollingIndicator.h"
#include "notch/view/NotchSheetFrame.h"
#include "notch/view/NotchSoftening.h"
#include "notch/view/NotchTopBar.h"
#include "notch/NotchShape.h"
#include "notch/NotchShellStyle.h"
#include "notch/NotchState.h"
#include "notch/NotchSurface.h"
#include "platform/QtScheduler.h"

namespace notch {

namespace {

constexpr int kShellFrameMilliseconds = 16;

double lerp(double from, double to, double t) { return from + (to - from) * t; }

// Draws the content through `paint` while the content moves (which calls back to draw the
// content itself, into whichever painter it likes); at rest it is switched off and the
// content draws straight.
class ContentPoseEffect final : public QGraphicsEffect {
public:
    using DrawContent = std::function<void(QPainter& painter)>;
    using Paint = std::function<void(QPainter& painter, const DrawContent& drawContent)>;
    ContentPoseEffect(Paint paint, QObject* parent) : QGraphicsEffect(parent), m_paint(std::move(paint)) {}

protected:
    void draw(QPainter* painter) override {
        painter->save();
        m_paint(*painter, [this](QPainter& target) { drawSource(&target); });
        painter->restore();
    }

private:
    Paint m_paint;
};

}  // namespace

NotchShellView::NotchShellView(NotchState& state, Actions actions, const foundation::Clock& clock,
                               QWidget* parent)
    : QWidget(parent), m_state(state), m_actions(std::move(actions)), m_clock(clock) {
    if (!m_actions.scheduler) {
        m_ownScheduler = std::make_unique<platform::QtScheduler>();
        m_actions.scheduler = m_ownScheduler.get();
    }
    ui::forceSurfaceAppearance(this, ui::Appearance::dark);
    NotchInteractiveRectsKey::markCollector(this);
    setAttribute(Qt::WA_TranslucentBackground);
    m_motion.setInterval(kShellFrameMilliseconds);
    connect(&m_motion, &QTimer::timeout, this, &NotchShellView::tick);
    if (m_state.surface() && m_state.isPresented()) {
        m_presence.jumpTo(1);
        m_presenceEased.jumpTo(1);
        m_contentShown.jumpTo(1);
    }
    connect(&m_state, &NotchState::surfaceChanged, this, &NotchShellView::syncContent);
    connect(&m_state, &NotchState::noticeReworded, this, [this] {
        auto* view = qobject_cast<NotchNoticeView*>(m_content.data());
        const NotchNotice* notice = m_state.surface() ? m_state.surface()->asNotice() : nullptr;
        if (view && notice && view->notice().id == notice->id) view->reword(*notice);
    });
    connect(&m_state, &NotchState::geometryChanged, this, [this] {
        m_contentSurfaceID.clear();  // content laid out for the old screen
        syncContent();
    });
    connect(&m_state, &NotchState::isPresentedChanged, this, &NotchShellView::syncContent);
    connect(&m_state, &NotchState::isRecordingPillExpandedChanged, this, [this] {
        followSize(false);
        relayout();
    });
    // The Library's expand button resizes the panel on the spring of a change of surface
    // (0.36 s, 0.82), not the snappy one of other changes.
    connect(&m_state, &NotchState::isLibraryExpandedChanged, this, [this] {
        followSize(true);
        relayout();
    });
    syncContent();
}

QRectF NotchShellView::containerRect() const {
    const auto& surface = m_state.surface();
    if (!surface)
        return {};
    const QSizeF size = m_outlineKnown ? QSizeF(m_outline.width.value(), m_outline.height.value())
                                       : surface->contentSize(m_state.geometry(), m_state);
    return {(width() - size.width()) / 2.0, 0, size.width(), size.height()};
}

void NotchShellView::followSize(bool switchedSurface) {
    const auto& surface = m_state.surface();
    if (!surface) {
        m_outlineKnown = false;
        return;
    }
    const QSizeF size = surface->contentSize(m_state.geometry(), m_state);
    const auto radii = surface->cornerRadii(m_state.geometry(), m_state);
    ui::MotionValue* values[] = {&m_outline.width, &m_outline.height, &m_outline.top, &m_outline.bottom};
    const double targets[] = {size.width(), size.height(), radii.top, radii.bottom};
    bool changed = !m_outlineKnown;
    for (int i = 0; i < 4; ++i) changed = changed || values[i]->target() != targets[i];
    if (!changed) return;
    // Only a shown container moves to its new size (the outline morphs with or without a
    // compositor); a hidden one, or the first, takes it at once.
    const bool moves = m_outlineKnown && m_state.isPresented() && presence() > 0;
    m_outlineKnown = true;
    ui::MotionValue::Curve curve = ui::snappySpring;
    if (reduceMotion()) curve = ui::EaseCurve{ui::EaseCurve::Kind::easeInOut, shell_style::kSwitchReduced};
    else if (switchedSurface) curve = ui::SpringCurve{shell_style::kSwitchResponse, shell_style::kSwitchDamping, 0};
    for (int i = 0; i < 4; ++i) {
        if (moves) values[i]->animateTo(targets[i], curve);
        else values[i]->jumpTo(targets[i]);
    }
    if (moves) startMotion();
}

void NotchShellView::startMotion() {
    if (m_motion.isActive()) return;
    m_lastStep = m_clock.uptime();
    m_motion.start();
}

void NotchShellView::retireLeaving() {
    if (!m_leaving) return;
    m_leaving->hide();
    m_leaving->deleteLater();
    m_leaving = nullptr;
}

QPainterPath NotchShellView::outlinePath() const {
    const auto& surface = m_state.surface();
    if (!surface) return {};
    const double p = presence();
    if (!m_state.isPresented() && p <= 0) return {};
    const NotchSurface::CornerRadii radii =
        m_outlineKnown ? NotchSurface::CornerRadii{m_outline.top.value(), m_outline.bottom.value()}
                       : surface->cornerRadii(m_state.geometry(), m_state);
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
    m_contentReduced = m_presenceReduced;
    namespace style = shell_style;
    if (m_contentReduced)
        m_contentShown.animateTo(target, ui::EaseCurve{ui::EaseCurve::Kind::easeInOut,
                                                       style::kContentReduced});
    else if (target > 0)
        m_contentShown.animateTo(target, ui::SpringCurve{style::kContentResponse, style::kContentDamping, 0},
                                 style::kContentDelay);
    else
        m_contentShown.animateTo(target, ui::EaseCurve{ui::EaseCurve::Kind::easeOut, style::kContentExit});
    m_lastStep = m_clock.uptime();
    if (!m_translucent) {
        // An opaque shaped window: its outline comes and goes at once (each step would reshape
        // the window on the server).
        m_presence.jumpTo(target);
        m_presenceEased.jumpTo(target);
        m_contentShown.jumpTo(target);
        m_motion.stop();
        return;
    }
    if (!m_motion.isActive()) m_motion.start();
}

void NotchShellView::tick() {
    const double now = m_clock.uptime();
    const double elapsed = std::max(now - m_lastStep, 0.0);
    m_lastStep = now;
    const bool showing = m_presence.target() > 0;
    bool moving;
    if (m_presenceReduced) {
        // With reduce motion the panel eases out as it drops in and eases in as it lifts out.
        moving = m_presenceEased.step(
            elapsed, showing ? ui::EaseCurve{ui::EaseCurve::Kind::easeOut, shell_style::kReducedDropIn}
                             : ui::EaseCurve{ui::EaseCurve::Kind::easeIn, shell_style::kReducedLiftOut});
    } else {
        moving = m_presence.step(
            elapsed, showing ? ui::SpringCurve{shell_style::kDropInResponse, shell_style::kDropInDamping, 0}
                             : ui::SpringCurve{shell_style::kLiftOutResponse, shell_style::kLiftOutDamping, 0});
    }
    const bool contentMoving = m_contentShown.step(elapsed);
    bool outlineMoving = false;
    for (ui::MotionValue* value : {&m_outline.width, &m_outline.height, &m_outline.top, &m_outline.bottom})
        outlineMoving = value->step(elapsed) || outlineMoving;
    if (m_leaving && !contentMoving) retireLeaving();
    if (!moving && !contentMoving && !outlineMoving) m_motion.stop();
    relayout();
}

bool NotchShellView::contentRests() const {
    return !m_contentShown.isMoving() && m_contentShown.value() == 1;
}

bool NotchShellView::outlineMoves() const {
    for (const ui::MotionValue* value : {&m_outline.width, &m_outline.height, &m_outline.top, &m_outline.bottom})
        if (value->isMoving()) return true;
    return false;
}

void NotchShellView::syncContent() {
    const auto& surface = m_state.surface();
    const std::string id = surface ? surface->id() : std::string();
    if (id != m_contentSurfaceID || !m_content) {
        // A switch between sheets slides the tabs' selection from where it was.
        std::optional<QRectF> previousSelection;
        if (auto* frame = qobject_cast<NotchSheetFrame*>(m_content.data()))
            if (m_state.isPresented()) previousSelection = frame->topBar()->selectionFrame();
        // Whatever replaces what is shown (a sheet another, a notice the pill) fades in over it
        // as the old one fades out: only the opacity, with or without reduce motion. Without a
        // compositor the old content goes at once.
        const bool crossFades = m_content && surface && m_translucent && m_state.isPresented() &&
                                presence() >= 1 && m_contentShown.value() > 0;
        retireLeaving();
        if (m_content && crossFades) {
            m_leaving = m_content;
            m_leaving->setAttribute(Qt::WA_TransparentForMouseEvents);
            m_leaving->setGraphicsEffect(new ContentPoseEffect(
                [this](QPainter& painter, const std::function<void(QPainter&)>& drawContent) {
                    if (!m_leaving) return;
                    painter.translate(-m_leaving->geometry().topLeft());
                    painter.setClipPath(outlinePath(), Qt::IntersectClip);
                    painter.setOpacity(painter.opacity() * (1 - std::clamp(m_contentShown.value(), 0.0, 1.0)));
                    painter.translate(m_leaving->geometry().topLeft());
                    painter.drawImage(QRectF(QPointF(0, 0), QSizeF(m_leaving->size())),
                                      softenedDrawing(m_leaving->size(), devicePixelRatioF(), 0, drawContent));
                },
                m_leaving));
            m_content = nullptr;
        } else if (m_content) {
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
                auto* frame = new NotchSheetFrame(*surface, m_state.geometry(), m_state,
                                                  m_actions, inner, this);
                if (previousSelection && m_translucent && !reduceMotion())
                    frame->topBar()->slideSelectionFrom(*previousSelection, m_clock);
                m_content = frame;
            } else if (surface->kind() == NotchSurface::Case::peek) {
                m_content = new NotchPeekView(m_state.geometry(), m_actions, *m_actions.scheduler, m_clock,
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
    if (m_content && !m_content->graphicsEffect()) {
        m_contentPose = new ContentPoseEffect(
            [this](QPainter& painter, const std::function<void(QPainter&)>& drawContent) {
                paintContentPose(painter, drawContent);
            },
            m_content);
        m_contentPose->setEnabled(false);
        m_content->setGraphicsEffect(m_contentPose);
    }
    const bool switched = id != m_followedSurfaceID;
    m_followedSurfaceID = id;
    if (m_leaving) {
        // The new content fades in over it on the presenter's switch.
        m_contentReduced = true;
        m_lastStep = m_clock.uptime();
        m_contentShown.jumpTo(0);
        if (reduceMotion())
            m_contentShown.animateTo(1, ui::EaseCurve{ui::EaseCurve::Kind::easeInOut, shell_style::kSwitchReduced});
        else
            m_contentShown.animateTo(1, ui::SpringCurve{shell_style::kSwitchResponse, shell_style::kSwitchDamping, 0});
        m_leaving->stackUnder(m_content);
        startMotion();
    }
    presentationChanged();
    followSize(switched);
    relayout();
}

void NotchShellView::relayout() {
    const bool presented = m_state.surface() && m_state.isPresented();
    if (m_content) {
        m_content->setGeometry(containerRect().toAlignedRect());
        // It stays while it fades out; while it moves it draws through its pose.
        m_content->setVisible(presented || m_contentShown.value() > 0);
        if (m_contentPose) {
            m_contentPose->setEnabled(!contentRests());
            if (!contentRests()) m_content->update();
        }
    }
    if (m_content) {
        // While the container changes size the content is cut to its outline (at rest the
        // content fits inside it).
        if (outlineMoves() && contentRests()) {
            const QPolygonF outline = outlinePath().translated(-m_content->pos()).toFillPolygon();
            m_content->setMask(QRegion(outline.toPolygon(), Qt::WindingFill));
        } else if (!m_content->mask().isEmpty()) {
            m_content->clearMask();
        }
    }
    if (m_leaving) {
        m_leaving->move(int(std::lround((width() - m_leaving->width()) / 2.0)), 0);
        m_leaving->update();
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
    if (isAnimating()) {
        paintContainer(painter, outline, opacity);
        return;
    }
    // At rest the container is drawn once and reused: a live pill repaints its meter and ring
    // 30 times a second, and the shadows cost far more than those.
    const qreal ratio = devicePixelRatioF();
    const QRectF bounds = outline.boundingRect();
    const QString key = QStringLiteral("%1|%2,%3,%4,%5|%6|%7|%8|%9")
                            .arg(QString::fromStdString(m_state.surface()->id()))
                            .arg(bounds.x()).arg(bounds.y()).arg(bounds.width()).arg(bounds.height())
                            .arg(opacity).arg(ratio).arg(m_state.isPresented())
                            .arg(m_translucent);
    if (key != m_cacheKey || m_cache.size() != size() * ratio) {
        m_cache = QPixmap(size() * ratio);
        m_cache.setDevicePixelRatio(ratio);
        m_cache.fill(Qt::transparent);
        QPainter cache(&m_cache);
        paintContainer(cache, outline, opacity);
        m_cacheKey = key;
    }
    painter.drawPixmap(0, 0, m_cache);
}

void NotchShellView::paintContentPose(QPainter& painter,
                                      const std::function<void(QPainter&)>& drawContent) const {
    // Fades in while sharpening, growing about the top centre and sliding down; leaves the
    // same way, faster. With reduce motion it only fades. Everything inside the container's
    // outline, which itself grows out of the housing.
    const double p = m_contentShown.value();
    const double shown = std::clamp(p, 0.0, 1.0);
    if (shown <= 0) return;
    const shell_style::Pose hidden = shell_style::contentPose(false, m_contentReduced);
    const QRectF rect = containerRect();
    const QPointF anchor(rect.center().x(), rect.top());
    const QPointF container = containerScale();
    const double scale = lerp(hidden.scale, 1, p);
    const double blur = hidden.blur * (1 - shown);
    painter.translate(-rect.topLeft());  // the content's coordinates are the shell's, moved
    painter.setClipPath(outlinePath(), Qt::IntersectClip);
    painter.setOpacity(painter.opacity() * containerOpacity() * shown);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.translate(anchor);
    painter.scale(container.x(), container.y());
    painter.translate(0, lerp(hidden.offset, 0, p));
    painter.scale(scale, scale);
    painter.translate(-anchor);
    painter.translate(rect.topLeft());
    // Drawn aside (only as sharp as the blur leaves it), then through the pose: the effect's
    // own painter would put the content back where it rests.
    painter.drawImage(QRectF(QPointF(0, 0), QSizeF(m_content->size())),
                      softenedDrawing(m_content->size(), devicePixelRatioF(), blur < 0.25 ? 0 : blur, drawContent));
}

void NotchShellView::paintContainer(QPainter& painter, const QPainterPath& outline,
                                    double opacity) const {
    painter.setRenderHint(QPainter::Antialiasing);
    const NotchSurface& surface = *m_state.surface();
    const bool isSheet = surface.isSheet();
    if (m_translucent) {
        for (const auto& shadow : shell_style::shadows(isSheet, m_state.isPresented()))
            paintSoftShadow(painter, outline,
                            shadow.alpha * opacity * std::clamp(presence(), 0.0, 1.0),
                            shadow.radius, shadow.dy);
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
