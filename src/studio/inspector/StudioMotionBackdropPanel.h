#pragma once

#include <QWidget>
#include <vector>

#include "ui/widgets/InspectorContext.h"

namespace ui {
class RichSlider;
}

namespace studio {

class MotionPaletteSwatch;
class MotionStyleTile;
class RecordingStudioModel;
struct StudioBackgroundSidebarState;

// The Motion tab's content of the Studio's backdrop picker: the six motion styles as live
// tiles, the "Colours" row of palette swatches and the "Speed" slider, all on the recording's
// motion backdrop. Empty while the recording has none. Main thread only.
class StudioMotionBackdropPanel : public QWidget {
    Q_OBJECT

public:
    StudioMotionBackdropPanel(RecordingStudioModel& model, StudioBackgroundSidebarState& state,
                              const ui::InspectorContext& context, QWidget* parent = nullptr);

    // Shows the model's motion backdrop again.
    void refresh();

    QWidget* body() const { return m_body; }
    const std::vector<MotionStyleTile*>& styleTiles() const { return m_tiles; }
    const std::vector<MotionPaletteSwatch*>& swatches() const { return m_swatches; }
    ui::RichSlider* speedSlider() const { return m_speed; }

private:
    RecordingStudioModel& m_model;
    StudioBackgroundSidebarState& m_state;
    QWidget* m_body = nullptr;
    std::vector<MotionStyleTile*> m_tiles;
    std::vector<MotionPaletteSwatch*> m_swatches;
    ui::RichSlider* m_speed = nullptr;
};

}  // namespace studio
