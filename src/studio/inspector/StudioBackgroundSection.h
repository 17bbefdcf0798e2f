#pragma once

#include <QWidget>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "foundation/Uuid.h"
#include "ui/widgets/InspectorContext.h"

namespace annotation {
class AnnotationWallpaperStore;
class BackdropPicker;
}  // namespace annotation
namespace platform {
class Defaults;
}
namespace ui {
class InspectorCard;
class InspectorGroup;
class InspectorSwitch;
class RichSlider;
}  // namespace ui

class QVBoxLayout;

namespace studio {

class InspectorDisclosure;
class RecordingStudioModel;
class StudioMotionBackdropPanel;
struct StudioBackgroundSidebarState;
struct StudioLookSlider;

// What the background section is handed by the sidebar besides the model. References outlive
// the section.
struct StudioBackgroundSectionHost {
    StudioBackgroundSidebarState& state;
    platform::Defaults& defaults;  // the picker's favourite wallpapers
    // The pictures chosen before, offered again; a chosen picture is remembered in it.
    annotation::AnnotationWallpaperStore* wallpaperStore = nullptr;
    // Asks for one picture file without blocking the window and answers once: the file, or
    // nothing when the user cancelled. Empty: the image open panel.
    using ImageAnswer = std::function<void(std::optional<std::filesystem::path>)>;
    std::function<void(QWidget* window, ImageAnswer answer)> chooseImage;
};

// The Studio sidebar's background section: the groups "Background" (the backdrop picker with
// its Motion tab), "Frame" (padding, corners, shadow, blur and the advanced directional shadow)
// and "Screen" (brightness and contrast). The backdrop and frame edit the clip in scope when it
// has a look of its own, else the recording; motion and the screen grade always the recording.
// It keeps no copy of the look and follows the model. Main thread only.
class StudioBackgroundSection : public QWidget {
    Q_OBJECT

public:
    StudioBackgroundSection(RecordingStudioModel& model, StudioBackgroundSectionHost host,
                            const ui::InspectorContext& context, QWidget* parent = nullptr);

    // The image open panel ("Choose a Background Image"); its answer sets the backdrop of the
    // look edited when it answers.
    void chooseBackgroundImage();

    annotation::BackdropPicker* backdropPicker() const { return m_picker; }
    StudioMotionBackdropPanel* motionPanel() const { return m_motion; }
    // Any slider of the section by its title ("Padding" … "Softness", "Brightness", "Contrast").
    ui::RichSlider* slider(const std::string& title) const;
    InspectorDisclosure* advancedShadow() const { return m_advanced; }
    ui::InspectorSwitch* directionalSwitch() const { return m_directional; }
    ui::InspectorGroup* group(const std::string& title) const;

private:
    void refresh();
    void buildPicker();
    ui::RichSlider* addLookSlider(ui::InspectorCard* card, const StudioLookSlider& bound);

    RecordingStudioModel& m_model;
    StudioBackgroundSectionHost m_host;
    std::vector<ui::InspectorGroup*> m_groups;
    ui::InspectorGroup* m_background = nullptr;
    annotation::BackdropPicker* m_picker = nullptr;
    std::optional<foundation::Uuid>
        m_pickerPieceID;  // the picker is made anew for another edit target
    bool m_pickerMotionOn = false;
    StudioMotionBackdropPanel* m_motion = nullptr;
    struct BoundSlider {
        std::string title;
        ui::RichSlider* slider;
        std::function<double()> read;
    };
    std::vector<BoundSlider> m_sliders;
    InspectorDisclosure* m_advanced = nullptr;
    ui::InspectorSwitch* m_directional = nullptr;
    QWidget* m_directionalSliders = nullptr;
};

}  // namespace studio
