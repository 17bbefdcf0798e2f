#include "studio/timeline/view/StudioMusicLane.h"

#include "studio/audio/RecordingMusicLevel.h"
#include "studio/model/RecordingStudioModel.h"

namespace studio {

StudioMusicLane::StudioMusicLane(RecordingStudioModel& model, QWidget* parent)
    : StudioTimelineLane(parent), m_model(model), m_block(new StudioMusicLaneBlock(model, this)) {
    setMinimumHeight(kHeight);
    connect(&m_model, &RecordingStudioModel::propertyChanged, this, &StudioMusicLane::modelChanged);
    syncBlock();
}

StudioMusicLaneBlock* StudioMusicLane::block() const { return m_block->isHidden() ? nullptr : m_block; }

void StudioMusicLane::timelineGeometryChanged() { syncBlock(); }

void StudioMusicLane::modelChanged(StudioProperty property) {
    switch (property) {
    case StudioProperty::music:
    case StudioProperty::replacementAudio:
    case StudioProperty::isMusicSelected:
    case StudioProperty::duration:
        syncBlock();
        break;
    default:
        break;
    }
}

void StudioMusicLane::syncBlock() {
    const auto& music = m_model.music();
    const std::optional<TimeRange> span =
        music && !m_model.replacementAudio() ? musicVideoRange(music->settings, m_model.duration(), music->duration)
                                             : std::nullopt;
    if (!span) {
        m_block->hide();
        return;
    }
    m_block->setMusic(QString::fromStdString(music->settings.displayName), music->settings.fades, *span,
                      music->duration, timelineGeometry().scale.pointsPerSecond());
    m_block->show();
}

}  // namespace studio
