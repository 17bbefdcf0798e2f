#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include <QAbstractButton>
#include <QFileDialog>
#include <QMainWindow>
#include <QPointer>

#include "foundation/Uuid.h"
#include "library/CaptureLibraryEditorRegistration.h"
#include "studio/model/RecordingStudioStates.h"
#include "studio/model/StudioProperty.h"
#include "studio/view/StudioCanvas.h"
#include "studio/view/StudioExportEstimate.h"
#include "studio/view/StudioExportSheet.h"
#include "studio/view/StudioKeyHandling.h"
#include "studio/view/StudioProgressPills.h"
#include "studio/view/StudioSidebar.h"
#include "ui/Motion.h"
#include "ui/widgets/EditorShortcutsSheet.h"

class QHBoxLayout;
class QLabel;
class QStackedWidget;
class QToolButton;

namespace annotation {
class AnnotationWallpaperStore;
}
namespace platform {
class Defaults;
}
namespace ui {
class MotionAnimation;
class ChangeFade;
class EditorCloseGuard;
class EditorKeyMonitor;
}  // namespace ui

namespace studio {

class RecordingStudioModel;
class StudioAddMenu;
class StudioTimelineEditor;
class StudioVideoMenu;
class RecordingTimelineThumbnailStore;
class RecordingTimelineWaveformStore;

// What a Studio window is handed by the program (or a test). The commands of the document
// that the model does not offer itself come in here; one left empty disables its control.
struct RecordingStudioEnvironment {
    std::function<std::unique_ptr<RecordingStudioModel>(const std::filesystem::path&)> makeModel;
    platform::Defaults& defaults;
    std::function<void()> openLibrary;
    std::function<void()> openSettings;
    // Removes the preview cards of a recording once it opened.
    std::function<void(const std::filesystem::path&)> dismissCards;
    // The languages captions can be made in, answered later on the main thread; none: only the
    // system's language is offered.
    std::function<void(std::function<void(std::vector<std::string>)> done)> captionLanguages;
    // Where speech models for more caption languages go; empty: the Studio does not tell.
    std::filesystem::path speechModelFolder;
    // Shows a saved file selected in the file manager.
    std::function<void(const std::filesystem::path&)> revealFile;
    std::function<bool()> isCloudConfigured;
    // How far the upload of a share's item has come (0 … 1); none: no entry for it.
    std::function<std::optional<double>(const foundation::Uuid&)> uploadProgress;
    // Calls `changed` on the main thread, while `context` lives, whenever an upload moves on.
    std::function<void(QObject* context, std::function<void()> changed)> watchUploads;
    // The stored default of a share's social-preview flag; none: on.
    std::function<bool()> defaultSocialEnabled;
    // The wallpapers the side panel's background section offers; refreshed when it shows.
    annotation::AnnotationWallpaperStore* wallpapers = nullptr;
    // Saves the edit; true on success (a failure has told the user).
    std::function<bool(RecordingStudioModel&)> save;
    // Drops the unsaved edits, then calls `done`.
    std::function<void(RecordingStudioModel&, std::function<void()> done)> discardChanges;
    std::function<void(RecordingStudioModel&)> deleteRecording;
    std::function<void(RecordingStudioModel&, const StudioExportChoice&, std::optional<TimeRange>, bool)> exportRecording;
};

// The Studio window of one recording session folder: it makes and loads the model, shows the
// header (the way back to the Library, the breadcrumb with the renamable title, undo and redo,
// the More menu, save, share and export with their progress), the canvas bar and the live
// preview, the clip strip, the keyboard and the two sheets, and asks before closing with
// unsaved edits. Main thread only.
class RecordingStudioWindow : public QMainWindow {
    Q_OBJECT

public:
    RecordingStudioWindow(RecordingStudioEnvironment& environment, std::filesystem::path url,
                          QWidget* parent = nullptr);
    ~RecordingStudioWindow() override;

    const std::filesystem::path& url() const { return m_url; }
    RecordingStudioModel& model() { return *m_model; }
    StudioCanvas* canvas() const { return m_canvas; }
    ui::EditorCloseGuard* closeGuard() const { return m_closeGuard; }
    StudioExportSheet* exportSheet() const { return m_exportSheet; }
    ui::EditorShortcutsSheet* shortcutsSheet() const { return m_shortcutsSheet; }
    StudioVideoMenu* videoMenu() const { return m_videoMenu; }
    StudioAddMenu* addMenu() const;
    StudioTimelineEditor* timelineEditor() const { return m_timelineEditor; }
    // The "Choose an Image" panel while it is open.
    QFileDialog* imagePicker() const { return m_imagePicker; }
    bool isSidebarPresented() const { return m_isSidebarPresented; }
    // "Hide Settings Panel" / "Show Settings Panel": the side panel leaves the window (its view
    // state goes with it) or comes back afresh; the selected section stays.
    void setSidebarPresented(bool presented);
    // The side panel while it is presented.
    StudioSidebar* sidebar() const { return m_sidebar; }
    StudioSection selectedSection() const { return m_section; }
    // The breadcrumb's detail text, empty while there is none.
    QString breadcrumbDetail() const;

    // The Studio's key handler: true when the key was used.
    bool handleKeyDown(const ui::EditorKeyPress& press);
    // Opens the export sheet when the export rule allows.
    void requestExport();
    void showShortcuts();
    // Opens the "Choose an Image" panel without blocking (or raises the open one); a chosen
    // picture becomes an image annotation at the playhead, a cancel changes nothing.
    void presentImagePicker();
    // Space: the transport's play and pause.
    void togglePlayback();
    // The canvas card as it is now fades out over the change that follows, along `curve`.
    void fadePreview(const ui::MotionValue::Curve& curve);
    // Escape when the key handler passed it on: true when it had something to do.
    bool handleExitCommand();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Escape that the key handler and the focused control left alone ends typing, no more.
    void keyPressEvent(QKeyEvent* event) override;

private:
    // On a short window the timeline gives way (its lower lanes scroll) before the preview
    // narrows under half the window's width.
    void fitTimelineHeight();
    // Places the side panel for its presence, 0 (gone) to 1 (all there).
    void placeSidebar(double presence);
    void modelChanged(StudioProperty property);
    void buildContent();
    void rebuildHeader();
    // The header's undo, redo, More, save and share; then its export, with no way to start one
    // when the recording's folder is gone.
    void addEditingControls();
    void addUndoShortcuts();
    void addExportControls(bool folderGone);
    // A running export's or share's new progress, shown in the pill already there; false when
    // the header must be built anew.
    bool moveExportPill();
    bool moveSharePill();
    void rebuildCanvasBar();
    void refreshCropButton();
    void refreshPixelSize();
    void refreshTimeline();
    void refreshTitle();
    // The recording's folder went: the page that says so takes the window, with Close.
    void showFolderGone();
    void applyPalette();
    // The palette and every part built from the tokens, anew in the appearance drawn in now.
    void restyle();
    void wireCloseGuard();
    // Tells the model when its session folder changes on disk, so a folder that went is found.
    void watchSessionFolder();
    // The movie's or else the sound's export while one runs.
    std::optional<RecordingStudioExportState> runningExport() const;
    // The close question about a running export follows its progress and its end (`changed`:
    // the export state that moved).
    void refreshCloseQuestion(const RecordingStudioExportState& changed);
    void makeSidebar();
    void presentRename();
    bool exportRuleHolds() const;
    bool perform(const StudioKeyAction& action);
    // Sizes and places the window within the work area of its screen, on its first showing.
    void fitToScreen();
    void appear();
    void disappear();

    RecordingStudioEnvironment& m_environment;
    std::filesystem::path m_url;
    std::unique_ptr<RecordingStudioModel> m_model;
    // The still the captions section draws its looks on; a newer ask cancels the one before.
    foundation::CancellationSeries m_captionStillTask;
    library::CaptureLibraryEditorRegistration m_registration;
    ui::EditorCloseGuard* m_closeGuard = nullptr;
    ui::EditorKeyMonitor* m_keys = nullptr;
    QStackedWidget* m_pages = nullptr;
    QWidget* m_header = nullptr;
    QHBoxLayout* m_headerRow = nullptr;
    QWidget* m_canvasBar = nullptr;
    QWidget* m_layoutPage = nullptr;
    QHBoxLayout* m_canvasBarRow = nullptr;
    // The pills of a running export and share, kept across rebuilds of the header.
    QPointer<ExportProgressPill> m_exportPill;
    QPointer<SharePill> m_sharePill;
    QPointer<QAbstractButton> m_cropButton;  // the normal face's; none in the crop face
    QPointer<QLabel> m_pixelSize;            // the size an export writes, at the original shape
    StudioCanvas* m_canvas = nullptr;
    ui::ChangeFade* m_previewFade = nullptr;  // over the canvas card
    StudioTimelineEditor* m_timelineEditor = nullptr;
    QLabel* m_failureDetail = nullptr;
    QLabel* m_goneDetail = nullptr;
    QPointer<StudioExportSheet> m_exportSheet;
    QPointer<ui::EditorShortcutsSheet> m_shortcutsSheet;
    bool m_isSidebarPresented = true;
    StudioSection m_section = StudioSection::background;
    QPointer<StudioSidebar> m_sidebar;
    // The panel on its way out after it was hidden, until its move ends.
    QPointer<StudioSidebar> m_leavingSidebar;
    QPointer<QWidget> m_sidebarHolder;
    ui::MotionAnimation* m_sidebarMotion = nullptr;
    static constexpr int kSidebarWidth = 388;
    QHBoxLayout* m_sidebarRow = nullptr;
    bool m_onScreen = false;
    bool m_placed = false;
    bool m_dismissedCards = false;
    StudioVideoMenu* m_videoMenu = nullptr;
    QPointer<QFileDialog> m_imagePicker;
};

}  // namespace studio
