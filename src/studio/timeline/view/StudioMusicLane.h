#pragma once

#include <QPointer>

#include "studio/timeline/view/StudioMusicLaneBlock.h"
#include "studio/timeline/view/StudioTimelineLane.h"

namespace studio {

class RecordingStudioModel;
enum class StudioProperty;

// The timeline row of the background music: its block while the recording has music, its own
// sound is not replaced and the music plays for more than 0.05 s of the video; empty otherwise.
// 40 points high; main thread.
class StudioMusicLane final : public StudioTimelineLane {
    Q_OBJECT

public:
    static constexpr int kHeight = 40;

    explicit StudioMusicLane(RecordingStudioModel& model, QWidget* parent = nullptr);

    // The block while it shows, else null.
    [[nodiscard]] StudioMusicLaneBlock* block() const;

protected:
    void timelineGeometryChanged() override;

private:
    void modelChanged(StudioProperty property);
    void syncBlock();

    RecordingStudioModel& m_model;
    StudioMusicLaneBlock* m_block;
};

}  // namespace studio
