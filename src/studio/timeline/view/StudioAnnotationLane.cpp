#include "studio/timeline/view/StudioAnnotationLane.h"

#include <algorithm>

#include <QContextMenuEvent>
#include <QMouseEvent>

#include "studio/model/RecordingStudioModel.h"
#include "studio/render/StudioAnnotationPresentation.h"

namespace studio {

StudioAnnotationLane::StudioAnnotationLane(RecordingStudioModel& model, std::function<void()> chooseImage,
                                           QWidget* parent)
    : StudioTimelineLane(parent), m_model(model), m_chooseImage(std::move(chooseImage)) {
    connect(&m_model, &RecordingStudioModel::propertyChanged, this, &StudioAnnotationLane::modelChanged);
}

void StudioAnnotationLane::setLaneLayout(StudioAnnotationLaneLayout layout) {
    m_layout = std::move(layout);
    syncBlocks();
}

void StudioAnnotationLane::timelineGeometryChanged() { syncBlocks(); }

void StudioAnnotationLane::modelChanged(StudioProperty property) {
    if (property != StudioProperty::selectedAnnotationID) return;
    raiseSelected();
    for (StudioAnnotationBlock* block : m_blocks.blocks()) block->update();
}

// Only the marks that reach into the view get a block (both ends of the view count).
void StudioAnnotationLane::syncBlocks() {
    const StudioTimelineGeometry& geometry = timelineGeometry();
    std::vector<RecordingAnnotationTimelineBlock> inView;
    for (const auto& item : m_layout.blocks) {
        if (item.editorEnd >= geometry.visibleStart && item.editorStart <= geometry.visibleEnd) inView.push_back(item);
    }
    m_blocks.sync(
        inView, [this] { return new StudioAnnotationBlock(m_model, this); },
        [&](StudioAnnotationBlock& block, const RecordingAnnotationTimelineBlock& item) {
            const auto row = m_layout.rows.find(item.id());
            block.setBlock(item, row == m_layout.rows.end() ? 0 : row->second, geometry.scale);
        });
    raiseSelected();
}

void StudioAnnotationLane::raiseSelected() {
    if (const auto& id = m_model.selectedAnnotationID()) {
        if (StudioAnnotationBlock* selected = m_blocks.find(*id)) selected->raise();
    }
}

void StudioAnnotationLane::scrub(double x) {
    const StudioTimelineScale& scale = timelineGeometry().scale;
    const double p = scale.pointsPerSecond();
    if (!(scale.duration > 0) || !(p > 0)) return;
    m_model.pause();
    m_model.seek(std::clamp(x / p, 0.0, scale.duration));
}

void StudioAnnotationLane::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    m_isScrubbing = true;
    scrub(event->position().x());
}

void StudioAnnotationLane::mouseMoveEvent(QMouseEvent* event) {
    if (!m_isScrubbing || !(event->buttons() & Qt::LeftButton)) return;
    scrub(event->position().x());
}

void StudioAnnotationLane::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) m_isScrubbing = false;
}

void StudioAnnotationLane::contextMenuEvent(QContextMenuEvent* event) {
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    RecordingStudioModel* studio = &m_model;
    for (const render::StudioAnnotationKind kind : render::kAnnotationKinds) {
        QAction* add = menu->addAction(QString::fromStdString("Add " + render::title(kind) + " at Playhead"));
        if (kind == render::StudioAnnotationKind::image) {
            connect(add, &QAction::triggered, this, [this] {
                if (m_chooseImage) m_chooseImage();
            });
        } else {
            connect(add, &QAction::triggered, studio, [studio, kind] { studio->addAnnotation(kind); });
        }
    }
    m_menu = menu;
    menu->popup(event->globalPos());
}

}  // namespace studio
