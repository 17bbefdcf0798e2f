#pragma once

#include <optional>
#include <vector>

#include "foundation/Uuid.h"
#include "ui/widgets/InspectorViews.h"

class QVBoxLayout;

namespace ui {
class EditorSoftButton;
class PillPicker;
}  // namespace ui

namespace studio {

class RecordingStudioModel;
class RoundedScrollBox;
class StudioCaptionsSidebarState;
class StudioSubtitleRow;
class StudioTranscriptEditPanel;

// The captions section's "Edit" group: "Lines", a list of the caption lines to jump to and
// correct (following the playhead while playing), or "Cut by Text", the word editor with the
// buttons that cut every filler word and every long pause still in the video. Without timed
// words the cut mode offers "Listen Again" instead.
class StudioCaptionsEditGroup : public ui::InspectorGroup {
    Q_OBJECT
public:
    StudioCaptionsEditGroup(RecordingStudioModel& model, StudioCaptionsSidebarState& state,
                            const ui::InspectorContext& context, QWidget* parent = nullptr);

    ui::PillPicker* modePicker() const { return m_modePicker; }
    RoundedScrollBox* lineList() const { return m_lineList; }
    const std::vector<StudioSubtitleRow*>& rows() const { return m_rows; }
    int dividerCount() const;
    StudioTranscriptEditPanel* transcriptPanel() const { return m_transcript; }
    ui::EditorSoftButton* fillerButton() const { return m_filler; }
    ui::EditorSoftButton* pauseButton() const { return m_pauses; }
    ui::EditorSoftButton* listenAgainButton() const { return m_listenAgain; }

private:
    void rebuildEditor();
    void buildLines(QVBoxLayout* stack);
    void buildCut(QVBoxLayout* stack);
    void syncRows();
    void refreshActiveRow(bool follows);
    void refreshBulkCuts();

    RecordingStudioModel& m_model;
    StudioCaptionsSidebarState& m_state;
    ui::PillPicker* m_modePicker;
    QWidget* m_editor = nullptr;
    bool m_builtWithWords = false;
    // Lines.
    RoundedScrollBox* m_lineList = nullptr;
    QWidget* m_rowsHost = nullptr;
    std::vector<StudioSubtitleRow*> m_rows;
    std::optional<foundation::Uuid> m_activeCue;
    // Cut by text.
    StudioTranscriptEditPanel* m_transcript = nullptr;
    ui::EditorSoftButton* m_filler = nullptr;
    ui::EditorSoftButton* m_pauses = nullptr;
    ui::EditorSoftButton* m_listenAgain = nullptr;
};

}  // namespace studio
