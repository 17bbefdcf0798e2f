#include "studio/timeline/view/StudioCameraSceneLane.h"

#include <algorithm>

#include <QContextMenuEvent>
#include <QMouseEvent>

#include "studio/model/RecordingStudioModel.h"

namespace studio {

StudioCameraSceneLane::StudioCameraSceneLane(RecordingStudioModel& model, QWidget* parent)
    : StudioTimelineLane(parent), m_model(model) {
    setMinimumHeight(kHeight);
    connect(&m_model, &RecordingStudioModel::propertyChanged, this, &StudioCameraSceneLane::modelChanged);
    syncBlocks();
}

void StudioCameraSceneLane::timelineGeometryChanged() { syncBlocks(); }

void StudioCameraSceneLane::modelChanged(StudioProperty property) {
    switch (property) {
    case StudioProperty::cameraScenes:
    case StudioProperty::clipTimeline:
    case StudioProperty::selectedCameraSceneID:
    case StudioProperty::duration:
    case StudioProperty::sourceDuration:
        syncBlocks();
        break;
    default:
        break;
    }
}

// Every moment gets its block, in view or not: a recording has few.
void StudioCameraSceneLane::syncBlocks() {
    const StudioTimelineScale& scale = timelineGeometry().scale;
    m_blocks.sync(
        m_model.cameraSceneBlocks(), [this] { return new StudioCameraSceneBlock(m_model, this); },
        [&](StudioCameraSceneBlock& block, const RecordingCameraSceneTimelineBlock& item) {
            block.setBlock(item, scale);
        });
}

void StudioCameraSceneLane::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    m_pressedAt = event->position();
    m_click.press(event->globalPosition());
}

void StudioCameraSceneLane::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !m_click.isPressed()) return;
    m_click.move(event->globalPosition());
    if (m_click.release()) return;  // moved away: not a click
    const StudioTimelineScale& scale = timelineGeometry().scale;
    const double p = scale.pointsPerSecond();
    if (!(scale.duration > 0) || !(p > 0)) return;
    m_model.selectCameraScene(std::nullopt);
    m_model.seek(std::min(scale.duration, std::max(0.0, m_pressedAt.x() / p)));
}

void StudioCameraSceneLane::contextMenuEvent(QContextMenuEvent* event) {
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    RecordingStudioModel* studio = &m_model;
    QAction* add = menu->addAction(QStringLiteral("Add Camera Moment at Playhead"));
    connect(add, &QAction::triggered, studio, [studio] { studio->addCameraSceneAtPlayhead(); });
    m_menu = menu;
    menu->popup(event->globalPos());
}

}  // namespace studio
