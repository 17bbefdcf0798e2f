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

class RoundedScrollBox;

class RecordingTimelineThumbnailStore;
class StudioAngleTile;
class ZoomAimPad;
class ZoomListRow;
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
    ui::EditorSwitch* zoomSwitch() const { return m_c.zoomSwitch; }
    QWidget* zoomContent() const { return m_c.zoomContent; }
    ui::EditorSoftButton* addButton() const { return m_c.add; }
    ui::EditorSoftButton* fromClicksButton() const { return m_c.fromClicks; }
    const std::vector<ZoomListRow*>& rows() const { return m_c.rows; }
    QLabel* hint() const { return m_c.hint; }
    ui::InspectorSwitch* fillFrame() const { return m_c.fillFrame; }
    QWidget* thisZoom() const { return m_c.thisZoom; }
    ui::EditorSwitch* useSwitch() const { return m_c.use; }
    QMenu* rowMenu() const { return m_c.menu; }
    ui::InspectorMenuRow* depthRow() const { return m_c.depth; }
    ui::InspectorMenuRow* followRow() const { return m_c.follow; }
    ZoomAimPad* aimPad() const { return m_c.pad; }
    QLabel* nearEdgeNote() const { return m_c.nearEdge; }
    ui::EditorSoftButton* aimAtPointerButton() const { return m_c.aimAtPointer; }
    const std::vector<ZoomMotionTile*>& motionTiles() const { return m_c.motionTiles; }
    const std::vector<StudioAngleTile*>& angleTiles() const { return m_c.angleTiles; }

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
    // The controls of the content shown now; all null again when it is built anew.
    struct Controls {
        ui::EditorSwitch* zoomSwitch = nullptr;
        QWidget* zoomContent = nullptr;
        ui::EditorSoftButton* add = nullptr;
        ui::EditorSoftButton* fromClicks = nullptr;
        std::vector<ZoomListRow*> rows;
        RoundedScrollBox* list = nullptr;  // the rows, scrolling past a few
        QLabel* hint = nullptr;
        ui::InspectorSwitch* fillFrame = nullptr;
        QWidget* thisZoom = nullptr;
        ui::EditorSwitch* use = nullptr;
        QMenu* menu = nullptr;
        ui::InspectorMenuRow* depth = nullptr;
        ui::InspectorMenuRow* follow = nullptr;
        ZoomAimPad* pad = nullptr;
        QLabel* nearEdge = nullptr;
        ui::EditorSoftButton* aimAtPointer = nullptr;
        std::vector<ZoomMotionTile*> motionTiles;
        std::vector<StudioAngleTile*> angleTiles;
    };
    Controls m_c;
    int m_listScroll = 0;  // kept across rebuilds, so a click on a row leaves the list in place
};

}  // namespace studio
