#pragma once

#include <vector>

#include <QWidget>

#include "studio/view/StudioInspectorViews.h"
#include "studio/view/StudioSidebarRules.h"
#include "ui/widgets/InspectorContext.h"

class QVBoxLayout;

namespace ui {
class EditorSwitch;
}

namespace studio {

class RecordingStudioModel;
class StudioEmptyState;
class StudioSidebar;

// The side panel's keystroke captions: off, at the top or at the bottom of the video, and the
// typing sound; for a recording without keystrokes, why there are none (and, while input
// monitoring is not allowed, a way to ask for it). Settings only: no undo step.
class StudioKeysSection : public StudioModelView {
    Q_OBJECT

public:
    StudioKeysSection(StudioSidebar& sidebar, const ui::InspectorContext& context, QWidget* parent = nullptr);

    const std::vector<KeysChoiceTile*>& tiles() const { return m_tiles; }
    ui::EditorSwitch* typingSound() const { return m_typing; }
    StudioEmptyState* emptyState() const { return m_empty; }

    // A tile's action.
    void chooseKeys(StudioKeys keys);
    // The empty state's button.
    void requestInputMonitoring();

protected:
    void build(QWidget* body, QVBoxLayout* column) override;

private:
    StudioSidebar& m_sidebar;
    ui::InspectorContext m_context;
    std::vector<KeysChoiceTile*> m_tiles;
    ui::EditorSwitch* m_typing = nullptr;
    StudioEmptyState* m_empty = nullptr;
};

// The user default that says input monitoring was asked for once.
inline constexpr const char* kInputMonitoringAskedKey = "recordingInputMonitoringAsked";

struct StudioSidebarServices;
// Asks for input monitoring once it is missing (remembering that it asked); when asking does
// not grant it, shows where the system settings grant it.
void askForInputMonitoring(const StudioSidebarServices& services);

}  // namespace studio
