#pragma once

#include <array>

#include <QAbstractButton>
#include <QWidget>

#include "studio/model/StudioTimelineBlocks.h"

namespace ui {
class EditorIconButton;
class LookChips;
}  // namespace ui

namespace studio {

class RecordingStudioModel;

// "Full", "Side", "Small", in chip order.
inline constexpr std::array<RecordingCameraSceneLook, 3> kCameraSceneLooks{
    RecordingCameraSceneLook::full, RecordingCameraSceneLook::side, RecordingCameraSceneLook::small};

// The text of a moment's place in the edited video: "0:12.5 - 0:16.5".
QString cameraSceneTimeText(const RecordingCameraSceneTimelineBlock& block);

// One camera moment in the camera section's list: when it plays (a click selects it and moves
// the playhead to its start), a trash button that removes it, and chips that pick its look. It
// is filled with the accent while the moment is the selected one. Every action is one model
// operation; removing and changing the look are undo steps of the model. Main thread only.
class StudioCameraSceneRow : public QWidget {
    Q_OBJECT
public:
    StudioCameraSceneRow(RecordingStudioModel& model, RecordingCameraSceneTimelineBlock block,
                         QWidget* parent = nullptr);

    const RecordingCameraSceneTimelineBlock& block() const { return m_block; }
    bool isSelected() const;
    QAbstractButton* timeButton() const { return m_time; }
    QAbstractButton* removeButton() const { return m_remove; }
    ui::LookChips* lookChips() const { return m_looks; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    RecordingStudioModel& m_model;
    RecordingCameraSceneTimelineBlock m_block;
    QAbstractButton* m_time = nullptr;
    QAbstractButton* m_remove = nullptr;
    ui::LookChips* m_looks = nullptr;
};

}  // namespace studio
