#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <optional>

#include <QImage>
#include <QPointer>
#include <QWidget>

#include "foundation/BackgroundTask.h"
#include "studio/document/StudioColorGrade.h"
#include "studio/inspector/StudioBackgroundEdits.h"
#include "studio/inspector/StudioCameraSidebarState.h"
#include "studio/inspector/StudioCaptionsSidebarState.h"
#include "studio/model/StudioProperty.h"
#include "studio/render/StudioColorGrading.h"
#include "studio/view/StudioSidebarRules.h"
#include "ui/widgets/ChangeFade.h"
#include "ui/widgets/InspectorContext.h"



namespace annotation {
class AnnotationWallpaperStore;
}
namespace platform {
class Defaults;
}
namespace ui {
class EditorSidebar;
}

namespace studio {

class RecordingStudioModel;
class RecordingTimelineThumbnailStore;

// The view state the side panel keeps for its sections: what several of them share or what
// must outlive a switch between them. It starts afresh each time the panel is made.
struct StudioSidebarState {
    std::optional<QImage> cameraScreenFrame;  // the screen still the zoom aim pad shows
    StudioCameraSidebarState camera;  // the camera tiles' pictures, the look's "Adjust" disclosure
    StudioCaptionsSidebarState captions;  // the Edit group's mode and the still the looks draw on
    StudioBackgroundSidebarState background;  // the advanced shadow's disclosure, the last motion
    bool isConfirmingUndoAllCuts = false;
    bool isAnnotationTextFocused = false;
};

// Whether keystrokes may be recorded, and the ways to ask for it. On X11 every client gets the
// input events, so access is always there and nothing is ever asked.
struct InputMonitoringAccess {
    std::function<bool()> isGranted = [] { return true; };
    // Asks; true when access was granted.
    std::function<bool()> request = [] { return true; };
    // Shows the place in the system settings where the user grants it.
    std::function<void()> openSettings = [] {};
};

// What the panel is handed besides the model: the shared stores (either may be absent).
struct StudioSidebarServices {
    RecordingTimelineThumbnailStore* thumbnails = nullptr;
    annotation::AnnotationWallpaperStore* wallpapers = nullptr;
    InputMonitoringAccess inputMonitoring;
    // Keeps "recordingInputMonitoringAsked"; none in views that never ask.
    platform::Defaults* defaults = nullptr;
    // Makes the card that edits the transition out of a clip; none: the clip list shows no card.
    std::function<QWidget*(RecordingStudioModel& model, const foundation::Uuid& clip)> transitionCard;
};

// The Studio's side panel at the window's leading edge: a rail of section tabs beside the
// content of one section. It holds no recording data: every section reads the model and
// writes to it. The window keeps the selected section (`section`); the panel changes it when
// a tab is clicked and when the model's selection moves to a zoom, a piece of music, an
// annotation or another clip. A section whose content is not plugged in shows its frame: the
// clip banner where the section has one, and its groups, empty.
class StudioSidebar : public QWidget {
    Q_OBJECT

public:
    // Makes the content of one section below the frame the panel draws itself (the clip banner
    // of the background and camera sections). `context` places the groups inside the panel.
    using SectionContent = std::function<QWidget*(StudioSidebar& sidebar, const ui::InspectorContext& context)>;

    StudioSidebar(RecordingStudioModel& model, StudioSection& section, StudioSidebarServices services,
                  QWidget* parent = nullptr);
    ~StudioSidebar() override;

    RecordingStudioModel& model() const { return m_model; }
    const StudioSidebarServices& services() const { return m_services; }
    StudioSidebarState& state() { return m_state; }
    const StudioSidebarState& state() const { return m_state; }

    // Plugs in (or, with an empty function, takes out) the content of a section; the section
    // is built anew when it is the one shown.
    void setSectionContent(StudioSection section, SectionContent content);
    // The same for the content of a page of the sound section ("sound.effects", "sound.music",
    // "sound.soundtrack"); `context` is the page's, inside the panel.
    void setPageContent(const std::string& pageID, SectionContent content);

    std::vector<StudioSection> visibleSections() const;
    StudioSection shownSection() const;
    // Shows `section` (a tab click, a selection rule): nothing when it is already the bound
    // one; else the binding changes and the content comes in with a short spring, at once with
    // reduce motion on.
    void select(StudioSection section);
    // The window wrote the binding itself.
    void followBinding();
    // Builds the shown section again (after the plugged-in contents changed their mind).
    void rebuildContent();

    ui::EditorSidebar* editorSidebar() const { return m_editor; }
    // Section switches that animated, for tests.
    int animatedSwitches() const { return m_animatedSwitches; }
    // The crossfade of the panel after a switch, for tests.
    ui::ChangeFade* switchFade() const { return m_switch; }
    // Still loads started, for tests.
    int stillLoads() const { return m_stillLoads; }

signals:
    // The shown section changed (after its content was built).
    void sectionShown(studio::StudioSection section);
    // The screen still arrived (or was found missing).
    void screenStillChanged();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void modelChanged(StudioProperty property);
    void rebuildEditor();
    QWidget* sectionContent(StudioSection section, const ui::InspectorContext& context);
    QWidget* openSoundPage(const ui::InspectorContext& context);
    void startStillTask();

    RecordingStudioModel& m_model;
    StudioSection& m_section;
    StudioSidebarServices m_services;
    StudioSidebarState m_state;
    std::map<StudioSection, SectionContent> m_contents;
    std::map<std::string, SectionContent> m_pageContents;
    ui::EditorSidebar* m_editor = nullptr;
    bool m_builtWithCamera = false;
    // The selections last seen, for the rules that follow them.
    std::optional<foundation::Uuid> m_seenCue;
    bool m_seenMusic = false;
    std::optional<foundation::Uuid> m_seenAnnotation;
    std::optional<foundation::Uuid> m_seenClip;
    // The still task, keyed by the screen movie.
    std::optional<std::filesystem::path> m_stillMovie;
    foundation::CancellationSeries m_stillTask;
    bool m_onScreen = false;
    int m_animatedSwitches = 0;
    int m_stillLoads = 0;
    // The panel's crossfade after a switch, on a spring; made on the panel it covers.
    QPointer<ui::ChangeFade> m_switch;
};

}  // namespace studio
