#include "studio/timeline/view/StudioTimelinePlayhead.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "ui/DesignTokens.h"

namespace studio {

namespace {

constexpr double kRingWidth = 2;
constexpr double kHoverLineOpacity = 0.45;
constexpr double kPillInset = 5;

}  // namespace

// Catches the knob's drag. A sibling of the playhead, because the playhead itself lets every
// press through to the timeline below.
class StudioTimelinePlayhead::Grip final : public QWidget {
public:
    Grip(StudioTimelinePlayhead& playhead, QWidget* parent) : QWidget(parent), m_playhead(playhead) {
        setObjectName("studioPlayheadKnob");
        setCursor(Qt::SplitHCursor);
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
        m_dragging = true;
        scrub(event);
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        if (m_dragging) scrub(event);
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton) m_dragging = false;
    }

private:
    // The pointer's x in the playhead's own space, which is the timeline's viewport.
    void scrub(QMouseEvent* event) {
        const double x = mapTo(parentWidget(), event->position()).x() - m_playhead.x();
        const StudioTimelineScale& scale = m_playhead.m_scale;
        const double time = StudioTimelinePlayheadLayout::scrubTime(scale.duration, scale.pointsPerSecond(),
                                                                    m_playhead.m_scrollX, x);
        if (m_playhead.onScrub) m_playhead.onScrub(time);
    }

    StudioTimelinePlayhead& m_playhead;
    bool m_dragging = false;
};

StudioTimelinePlayhead::StudioTimelinePlayhead(QWidget* parent) : QWidget(parent) {
    setObjectName("studioTimelinePlayhead");
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    if (parent) m_grip = new Grip(*this, parent);
}

StudioTimelinePlayhead::~StudioTimelinePlayhead() { delete m_grip.data(); }

QWidget* StudioTimelinePlayhead::knob() const { return m_grip.data(); }

void StudioTimelinePlayhead::setState(const StudioTimelineScale& scale, double scrollX, double currentTime,
                                      std::optional<double> hoverTime) {
    m_scale = scale;
    m_scrollX = scrollX;
    m_currentTime = currentTime;
    m_hoverTime = hoverTime;
    relayout();
}

void StudioTimelinePlayhead::placeOver(const QRect& timeline) {
    setGeometry(timeline.adjusted(0, -overflowTop, 0, 0));
    raise();
    relayout();
}

void StudioTimelinePlayhead::relayout() {
    const QSizeF timeline(width(), std::max(0, height() - overflowTop));
    m_layout = StudioTimelinePlayheadLayout::make(m_scale, m_scrollX, timeline, m_currentTime, m_hoverTime);
    if (m_grip) {
        const QRectF knob = m_layout.knob.translated(pos() + QPoint(0, overflowTop));
        m_grip->setGeometry(knob.toAlignedRect());
        m_grip->setVisible(!isHidden() && m_layout.isOnScreen);
        m_grip->raise();
    }
    update();
}

void StudioTimelinePlayhead::resizeEvent(QResizeEvent*) { relayout(); }

void StudioTimelinePlayhead::moveEvent(QMoveEvent*) { relayout(); }

void StudioTimelinePlayhead::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::EnabledChange && m_grip) m_grip->setEnabled(isEnabled());
}

void StudioTimelinePlayhead::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(0, overflowTop);
    painter.setPen(Qt::NoPen);

    if (m_layout.hoverLine) {
        painter.setBrush(ui::alpha(ui::tokens::textSecondary.resolve(this), kHoverLineOpacity));
        painter.drawRect(*m_layout.hoverLine);
    }
    if (m_layout.hoverPill && m_hoverTime) {
        const QRectF pill = *m_layout.hoverPill;
        const double radius = pill.height() / 2;
        painter.setBrush(ui::tokens::chipBackground.resolve(this));
        painter.drawRoundedRect(pill, radius, radius);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(ui::tokens::hairline.resolve(this), 0.5));
        painter.drawRoundedRect(pill.adjusted(0.25, 0.25, -0.25, -0.25), radius - 0.25, radius - 0.25);
        painter.setPen(ui::tokens::textPrimary.resolve(this));
        painter.setFont(ui::numberFont(10, QFont::DemiBold));
        painter.drawText(pill.adjusted(kPillInset, 0, -kPillInset, 0), Qt::AlignCenter, studioTimeLabel(*m_hoverTime));
        painter.setPen(Qt::NoPen);
    }
    if (!m_layout.isOnScreen) return;
    const QColor accent = ui::tokens::accent.resolve(this);
    painter.setBrush(accent);
    painter.drawRect(m_layout.line);
    const QRectF box = m_layout.knob;
    const double d = StudioTimelinePlayheadLayout::knobDiameter;
    const QRectF knob(box.center().x() - d / 2, box.bottom() - d, d, d);
    painter.setBrush(ui::tokens::cardBackground.resolve(this));
    painter.drawEllipse(knob);
    painter.setBrush(accent);
    painter.drawEllipse(knob.adjusted(kRingWidth, kRingWidth, -kRingWidth, -kRingWidth));
}

}  // namespace studio
