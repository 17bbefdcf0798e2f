#include "studio/timeline/view/StudioZoomLane.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "studio/model/RecordingStudioModel.h"
#include "studio/timeline/StudioLaneBlockGeometry.h"
#include "ui/DesignTokens.h"

namespace studio {

namespace {

constexpr double kSeekTolerance = 4;  // points of travel that still only move the playhead
constexpr double kShortestSpan = 0.001;
constexpr double kDotSize = 4;
constexpr double kDotTop = 18;

}  // namespace

StudioZoomLane::StudioZoomLane(RecordingStudioModel& model, QWidget* parent)
    : StudioTimelineLane(parent), m_model(model) {
    setMinimumHeight(kHeight);
    connect(&m_model, &RecordingStudioModel::propertyChanged, this, &StudioZoomLane::modelChanged);
    syncBlocks();
}

StudioZoomLane::~StudioZoomLane() = default;

std::vector<StudioZoomCueBlock*> StudioZoomLane::blocks() const { return m_blocks.blocks(); }

StudioZoomCueBlock* StudioZoomLane::block(const foundation::Uuid& id) const { return m_blocks.find(id); }

void StudioZoomLane::timelineGeometryChanged() { syncBlocks(); }

void StudioZoomLane::modelChanged(StudioProperty property) {
    switch (property) {
    case StudioProperty::zoomCues:
    case StudioProperty::clipTimeline:
    case StudioProperty::selectedCueID:
    case StudioProperty::zoomEnabled:
    case StudioProperty::recordedPressTimes:
    case StudioProperty::duration:
    case StudioProperty::sourceDuration:
        syncBlocks();
        update();
        break;
    default:
        break;
    }
}

void StudioZoomLane::syncBlocks() {
    const StudioTimelineGeometry& geometry = timelineGeometry();
    std::vector<RecordingZoomTimelineBlock> inView;
    for (const auto& item : m_model.zoomBlocks()) {
        if (item.editorEnd >= geometry.visibleStart && item.editorStart <= geometry.visibleEnd) inView.push_back(item);
    }
    const bool muted = !m_model.zoomEnabled();
    m_blocks.sync(
        inView, [this] { return new StudioZoomCueBlock(m_model, this); },
        [&](StudioZoomCueBlock& block, const RecordingZoomTimelineBlock& item) {
            block.setBlock(item, geometry.scale);
            block.setMuted(muted);
        });
    // Blocks packed closer than their width lie over each other from left to right; each label
    // keeps to what its block shows.
    std::vector<StudioZoomCueBlock*> placed = m_blocks.blocks();
    std::ranges::sort(placed, {}, [](const StudioZoomCueBlock* b) { return b->frame().x; });
    for (std::size_t i = 0; i < placed.size(); ++i) {
        placed[i]->raise();
        placed[i]->setLabelRoom(i + 1 < placed.size() ? placed[i + 1]->frame().x - placed[i]->frame().x
                                                      : std::numeric_limits<double>::infinity());
    }
    m_clickTimes.clear();
    for (const double t : m_model.recordedPressEditorTimes()) {
        if (t >= geometry.visibleStart && t <= geometry.visibleEnd) m_clickTimes.push_back(t);
    }
}

void StudioZoomLane::paintEvent(QPaintEvent*) {
    const StudioTimelineScale& scale = timelineGeometry().scale;
    const double p = scale.pointsPerSecond();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor accent = ui::tokens::accent.resolve(this);
    if (m_pendingZoomRange) {
        const double width = std::max(2.0, (m_pendingZoomRange->upper - m_pendingZoomRange->lower) * p);
        const QRectF span(scale.x(m_pendingZoomRange->lower), StudioLaneBlockFrame::kTop, width,
                          StudioLaneBlockFrame::kHeight);
        const double radius = std::min({StudioLaneBlockFrame::kCornerRadius, width / 2, span.height() / 2});
        QPainterPath path;
        path.addRoundedRect(span, radius, radius);
        painter.fillPath(path, ui::alpha(accent, 0.18));
        constexpr double kLine = 1.25;
        QPen dashed(ui::alpha(accent, 0.8), kLine, Qt::CustomDashLine, Qt::FlatCap);
        dashed.setDashPattern({4 / kLine, 3 / kLine});
        painter.setPen(dashed);
        painter.setBrush(Qt::NoBrush);
        const double inner = std::max(0.0, radius - kLine / 2);
        painter.drawRoundedRect(span.adjusted(kLine / 2, kLine / 2, -kLine / 2, -kLine / 2), inner, inner);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(ui::alpha(accent, 0.5));
    for (const double t : m_clickTimes) {
        const double x = scale.duration > 0 ? scale.x(t) - kDotSize / 2 : -kDotSize / 2;
        painter.drawEllipse(QRectF(x, kDotTop, kDotSize, kDotSize));
    }
}

void StudioZoomLane::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    dragTo(event->position().x());
}

void StudioZoomLane::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton) || !m_dragStartTime) return;
    dragTo(event->position().x());
}

void StudioZoomLane::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const std::optional<TimeRange> span = m_pendingZoomRange;
    m_dragStartTime.reset();
    m_pendingZoomRange.reset();
    update();
    if (span && span->upper - span->lower > kShortestSpan) m_model.addZoom(span->lower, span->upper);
}

void StudioZoomLane::dragTo(double x) {
    const StudioTimelineScale& scale = timelineGeometry().scale;
    const double p = scale.pointsPerSecond();
    if (!(scale.duration > 0) || !(p > 0)) return;
    const double t = std::clamp(x / p, 0.0, scale.duration);
    if (!m_dragStartTime) {
        m_model.pause();
        m_dragStartTime = t;
    }
    if (!m_pendingZoomRange && std::abs(x - scale.x(*m_dragStartTime)) < kSeekTolerance) {
        m_model.seek(t);
        return;
    }
    std::vector<TimeRange> spans;
    for (const auto& item : m_model.zoomBlocks()) spans.push_back({item.editorStart, item.editorEnd});
    m_pendingZoomRange = fittedZoomSpan(*m_dragStartTime, t, spans, scale.duration);
    update();
}

void StudioZoomLane::contextMenuEvent(QContextMenuEvent* event) {
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    RecordingStudioModel* studio = &m_model;
    QAction* here = menu->addAction(QStringLiteral("Zoom Here"));
    connect(here, &QAction::triggered, studio, [studio] { studio->addZoom(studio->currentTime()); });
    m_menu = menu;
    menu->popup(event->globalPos());
}

}  // namespace studio
