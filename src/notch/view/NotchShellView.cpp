#include "notch/view/NotchShellView.h"

#include <QEvent>
#include <QLinearGradient>
#include <QPainter>

#include "ui/DesignTokens.h"
#include "notch/view/NotchInteractiveRectsKey.h"
#include "notch/view/NotchHomeView.h"
#include "notch/view/NotchNoticeView.h"
#include "notch/view/NotchRecordingIndicator.h"
#include "notch/view/NotchScrollingIndicator.h"
#include "notch/view/NotchSheetFrame.h"
#include "notch/NotchShape.h"
#include "notch/NotchState.h"
#include "notch/NotchSurface.h"
#include "platform/QtScheduler.h"

namespace notch {

namespace {

// Sheets: one colour. Other surfaces: black, black, then a faint blue-grey at the bottom.
void fillBackground(QPainter& painter, const QPainterPath& outline, const QRectF& rect,
                    bool isSheet) {
    if (isSheet) {
        painter.fillPath(outline, ui::tokens::notchBackground.resolve(ui::Appearance::dark));
        return;
    }
    QLinearGradient gradient(rect.topLeft(), rect.bottomLeft());
    gradient.setColorAt(0.0, Qt::black);
    gradient.setColorAt(0.5, Qt::black);
    gradient.setColorAt(1.0, QColor::fromRgbF(0.05f, 0.055f, 0.075f, 1.0f));
    painter.fillPath(outline, gradient);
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
    if (!surface || !m_state.isPresented())
        return {};
    const auto radii = surface->cornerRadii(m_state.geometry(), m_state);
    return NotchShape{radii.top, radii.bottom}.path(containerRect());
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
                    new NotchScrollingIndicator(m_state.geometry(), m_actions.scrolling, this);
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
    if (outline.isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool isSheet = m_state.surface()->isSheet();
    fillBackground(painter, outline, containerRect(), isSheet);
    if (isSheet) {
        // A faint rim along the lower edge.
        const QRectF rect = containerRect();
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
