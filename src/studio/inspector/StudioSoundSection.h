#pragma once

#include <QWidget>
#include <vector>

#include "ui/widgets/InspectorContext.h"

class QLabel;

namespace ui {
class InspectorCard;
class InspectorGroup;
class InspectorSwitch;
class RichSlider;
}  // namespace ui

namespace studio {

class RecordingStudioModel;

// The Studio sidebar's group "Sound": the levels of the recorded sound ("Volume", and "Voice"
// and "System sound" when both were recorded) and "Clean up voice", or a note for a recording
// without sound. The controls come and go with the recording's tracks and its soundtrack. No
// control makes an undo step. Main thread only.
class StudioSoundSection : public QWidget {
    Q_OBJECT

public:
    StudioSoundSection(RecordingStudioModel& model, const ui::InspectorContext& context,
                       QWidget* parent = nullptr);

    ui::InspectorGroup* group() const { return m_group; }
    ui::InspectorCard* levelsCard() const { return m_card; }
    QLabel* note() const { return m_note; }
    // "Volume", "Voice", "System sound".
    ui::RichSlider* slider(const std::string& title) const;
    ui::InspectorSwitch* cleanUpVoice() const { return m_cleanUp; }

private:
    void refresh();

    RecordingStudioModel& m_model;
    ui::InspectorGroup* m_group = nullptr;
    ui::InspectorCard* m_card = nullptr;
    QLabel* m_note = nullptr;
    std::vector<ui::RichSlider*> m_sliders;  // in the order of levelSliders()
    ui::InspectorSwitch* m_cleanUp = nullptr;
};

// The content of the sidebar's "Sound Effects" page: the group "Sound Effects" with the
// "Clicks", "Typing" and "Zooms" switches and, while one is on, their "Volume". A switch makes
// the model render the effects again; the volume only changes their level. Main thread only.
class StudioSoundEffectsPage : public QWidget {
    Q_OBJECT

public:
    StudioSoundEffectsPage(RecordingStudioModel& model, const ui::InspectorContext& context,
                           QWidget* parent = nullptr);

    ui::InspectorGroup* group() const { return m_group; }
    // "Clicks", "Typing", "Zooms".
    ui::InspectorSwitch* effectSwitch(const std::string& title) const;
    ui::RichSlider* volume() const { return m_volume; }

private:
    void refresh();

    RecordingStudioModel& m_model;
    ui::InspectorGroup* m_group = nullptr;
    std::vector<ui::InspectorSwitch*> m_switches;  // in the order of effectSwitches()
    ui::RichSlider* m_volume = nullptr;
};

}  // namespace studio
