#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QImage>

#include "studio/inspector/StudioModelView.h"
#include "studio/zoom/ZoomCue.h"

class QLabel;
class QMenu;

namespace ui {
class EditorSoftButton;
class EditorSwitch;
class InspectorMenuRow;
class InspectorSwitch;
}  // namespace ui

namespace studio {

class RecordingTimelineThumbnailStore;
class StudioAngleTile;
class TimelineListRow;
class ZoomAimPad;
class ZoomMotionTile;

// What the zoom section is handed besides the model; either may be empty.
struct StudioZoomServices {
    // The filmstrip's stills: a row shows one only when it is already made.
    const RecordingTimelineThumbnailStore* thumbnails = nullptr;
    // The side panel's still of the screen recording, for the aim pad.
    std::function<std::optional<QImage>()> screenStill;
};

// The side panel's zoom section. Group "Zoom": the switch for every zoom, "Add at Playhead",
// "From Clicks" (for a recording with clicks), the list of zooms on the edited timeline (or a
// hint) and "Fill the frame". Group "This Zoom", while a zoom is selected: its depth, what it
// follows, where a Spot zoom aims (the aim pad), its motion and its angle. Each change of the
// selected zoom is one named undo step; a whole aim-pad drag is one "Aim Zoom". Everything
// but the switch is disabled while zooms are off.
class StudioZoomSection : public StudioModelView {
    Q_OBJECT
public:
    StudioZoomSection(RecordingStudioModel& model, StudioZoomServices services, const ui::InspectorContext& context,
                      QWidget* parent = nullptr);

    // The operations its controls call.
    void addAtPlayhead();
    void makeZoomsFromClicks();
    void setUsesZoom(bool on);
    void setDepth(double depth);
    void setFollow(zoom::ZoomAnchorMode mode);
    void aimAtPointer();
    void setMotion(zoom::ZoomStyle style);
    void setAngle(zoom::TiltPreset preset);
    // The side panel's screen still arrived or went.
    void screenStillChanged();

    // The controls, for tests and screenshots; null where the section shows none.
    ui::EditorSwitch* zoomSwitch() const { return m_zoomSwitch; }
    QWidget* zoomContent() const { return m_zoomContent; }
    ui::EditorSoftButton* addButton() const { return m_add; }
    ui::EditorSoftButton* fromClicksButton() const { return m_fromClicks; }
    const std::vector<TimelineListRow*>& rows() const { return m_rows; }
    QLabel* hint() const { return m_hint; }
    ui::InspectorSwitch* fillFrame() const { return m_fillFrame; }
    QWidget* thisZoom() const { return m_thisZoom; }
    ui::EditorSwitch* useSwitch() const { return m_use; }
    QMenu* rowMenu() const { return m_menu; }
    ui::InspectorMenuRow* depthRow() const { return m_depth; }
    ui::InspectorMenuRow* followRow() const { return m_follow; }
    ZoomAimPad* aimPad() const { return m_pad; }
    QLabel* nearEdgeNote() const { return m_nearEdge; }
    ui::EditorSoftButton* aimAtPointerButton() const { return m_aimAtPointer; }
    const std::vector<ZoomMotionTile*>& motionTiles() const { return m_motionTiles; }
    const std::vector<StudioAngleTile*>& angleTiles() const { return m_angleTiles; }

protected:
    void build(QWidget* body, QVBoxLayout* column) override;
    bool isStale() override;

private:
    void buildZoomGroup(QWidget* body, QVBoxLayout* column);
    void buildThisZoom(QWidget* body, QVBoxLayout* column, const zoom::ZoomCue& cue);
    QWidget* makeRowAccessory(const zoom::ZoomCue& cue, QWidget* parent);
    // One undoable change of the selected zoom; nothing without one.
    void editSelectedZoom(const std::function<void(zoom::ZoomCue&)>& change, const std::string& actionName);

    StudioZoomServices m_services;
    ui::InspectorContext m_context;
    ui::EditorSwitch* m_zoomSwitch = nullptr;
    QWidget* m_zoomContent = nullptr;
    ui::EditorSoftButton* m_add = nullptr;
    ui::EditorSoftButton* m_fromClicks = nullptr;
    std::vector<TimelineListRow*> m_rows;
    QLabel* m_hint = nullptr;
    ui::InspectorSwitch* m_fillFrame = nullptr;
    QWidget* m_thisZoom = nullptr;
    ui::EditorSwitch* m_use = nullptr;
    QMenu* m_menu = nullptr;
    ui::InspectorMenuRow* m_depth = nullptr;
    ui::InspectorMenuRow* m_follow = nullptr;
    ZoomAimPad* m_pad = nullptr;
    QLabel* m_nearEdge = nullptr;
    ui::EditorSoftButton* m_aimAtPointer = nullptr;
    std::vector<ZoomMotionTile*> m_motionTiles;
    std::vector<StudioAngleTile*> m_angleTiles;
};

}  // namespace studio
