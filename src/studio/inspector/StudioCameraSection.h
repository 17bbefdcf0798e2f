#pragma once

#include <array>
#include <filesystem>
#include <functional>
#include <optional>
#include <map>
#include <vector>

#include <QWidget>

#include "studio/inspector/StudioCameraEdits.h"
#include "ui/widgets/InspectorContext.h"

class QLabel;
class QVBoxLayout;

namespace ui {
class EditorSoftButton;
class EditorSwitch;
class InspectorCard;
class InspectorGroup;
class InspectorMenuRow;
class InspectorSwitch;
class RichSlider;
}  // namespace ui

namespace studio {

class CameraCornerPad;
class CameraLayoutTile;
class CameraLookTile;
class InspectorDisclosure;
class RecordingStudioModel;
class StudioCameraPreviews;
class StudioCameraSceneRow;
class StudioCameraSidebarState;

// The sidebar's camera section: the groups "Camera" (show or hide the camera, its layout tiles,
// the corner it sits in, the controls of its layout, background blur and mirroring), "Look"
// (six graded looks and the four grade sliders, while the camera is shown) and "Camera
// Moments". The first two edit the camera in scope: the clip's own camera when the clip in
// scope has one, else the recording's; each write is a grouped "Change Look" step. The
// moments belong to the whole recording. It makes its tiles' pictures while it is on screen.
// Main thread only.
class StudioCameraSection : public QWidget {
    Q_OBJECT
public:
    // The sliders of the layouts (the sizes come in two ranges) and of the grade.
    enum class Slider { width, besideSize, spacing, size, cutoutSize, roundness, brightness, contrast, saturation, warmth };
    // The switches and menu rows below the layout grid.
    enum class Row { sideAcross, sideUpDown, screen, besideTilt, shrinksDuringZoom, backgroundBlur, mirror };

    StudioCameraSection(RecordingStudioModel& model, StudioCameraSidebarState& state,
                        const ui::InspectorContext& context, QWidget* parent = nullptr);
    ~StudioCameraSection() override;

    ui::EditorSwitch* showCamera() const { return m_show; }
    CameraLayoutTile* layoutTile(StudioCameraChoice choice) const;
    CameraCornerPad* cornerPad() const { return m_pad; }
    QWidget* positionBlock() const { return m_position; }
    ui::RichSlider* slider(Slider which) const { return m_sliders.at(which); }
    QWidget* row(Row which) const { return m_rows.at(which); }
    // Whether a slider or row is on show (its holder is not hidden by the layout's rules).
    bool isShown(QWidget* control) const;
    ui::InspectorGroup* lookGroup() const { return m_lookGroup; }
    CameraLookTile* lookTile(render::StudioCameraLook look) const;
    QLabel* customLabel() const { return m_custom; }
    InspectorDisclosure* adjust() const { return m_adjust; }
    const std::vector<StudioCameraSceneRow*>& momentRows() const { return m_momentRows; }
    ui::EditorSoftButton* addMomentButton() const { return m_addMoment; }
    StudioCameraPreviews* previews() const { return m_previews; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void buildCameraGroup(const ui::InspectorContext& context, QVBoxLayout* column);
    void buildLookGroup(const ui::InspectorContext& context, QVBoxLayout* column);
    void buildMomentsGroup(const ui::InspectorContext& context, QVBoxLayout* column);
    ui::RichSlider* addSlider(Slider which, ui::InspectorCard* card, const std::string& title, double lo, double hi,
                              double defaultValue, std::function<std::string(double)> text,
                              std::optional<double> fillOrigin, std::function<void(double)> write);
    void change(const std::function<void(RecordingCameraBubbleSettings&)>& edit);
    void refresh();
    void refreshPictures();
    void rebuildMoments();
    void startPreviews();

    RecordingStudioModel& m_model;
    StudioCameraSidebarState& m_state;
    ui::EditorSwitch* m_show = nullptr;
    std::vector<CameraLayoutTile*> m_layoutTiles;
    QWidget* m_details = nullptr;
    QWidget* m_position = nullptr;
    CameraCornerPad* m_pad = nullptr;
    ui::InspectorCard* m_layoutCard = nullptr;
    std::map<Slider, ui::RichSlider*> m_sliders;
    std::map<Row, QWidget*> m_rows;
    ui::InspectorGroup* m_lookGroup = nullptr;
    std::vector<CameraLookTile*> m_lookTiles;
    QLabel* m_custom = nullptr;
    InspectorDisclosure* m_adjust = nullptr;
    QWidget* m_momentList = nullptr;
    QVBoxLayout* m_momentColumn = nullptr;
    std::vector<StudioCameraSceneRow*> m_momentRows;
    ui::EditorSoftButton* m_addMoment = nullptr;
    StudioCameraPreviews* m_previews = nullptr;
    bool m_onScreen = false;
    std::filesystem::path m_previewMovie;
};

}  // namespace studio
