#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <QVariantAnimation>

#include "annotation/editor/AnnotationEditorServices.h"
#include "annotation/editor/view/AnnotationEditorCommands.h"
#include "annotation/editor/view/ScreenshotInspector.h"
#include "library/CaptureLibraryEditorRegistration.h"
#include "ui/widgets/EditorShortcutsSheet.h"

class QLabel;
class QToolButton;

namespace ui {
class ChangeFade;
class EditorCloseGuard;
class EditorKeyMonitor;
class EditorModeSwitch;
class EditorProgressRing;
class EditorWindowTitle;
}  // namespace ui

namespace motion {
class ScreenshotMotionSession;
}

namespace foundation {
class SystemClock;
}
namespace platform {
class QtScheduler;
}

namespace annotation {

class AnnotationBackgroundPresetStore;
class AnnotationCanvas;
class AnnotationEditorModel;
class AnnotationKeyCommandLayer;
class LookMemoryWriter;
class ScreenshotEditorLayout;
struct AnnotationEditorEnvironment;

enum class ScreenshotEditorMode { still, motion };

// "800 × 600" for a picture size (fractions dropped); nothing for 0 × 0.
std::optional<std::string> imageSizeDetail(double width, double height);
// The stem of the edited file; "Screenshot" without one. A name given in the Library labels
// the Library's card and names the copies the editor exports, not the window.
std::string editorWindowTitle(const std::optional<std::filesystem::path>& sourceURL);

// One screenshot in its own window: the toolbar (Library, title with size and mode switch,
// Undo, Redo, Save, Link when an endpoint is set, Copy), the editor layout (canvas column and
// inspector), the edited mark, the close
// guard, the two keyboard layers and the shortcuts sheet. While on screen it counts among the
// open editor windows (the preview cards fold away) and tells the Library its file is open.
// Closing it resets the model. Main thread only.
class AnnotationEditorWindow : public QMainWindow {
    Q_OBJECT

public:
    AnnotationEditorWindow(AnnotationEditorEnvironment& environment,
                           std::optional<std::filesystem::path> url, QWidget* parent = nullptr);
    ~AnnotationEditorWindow() override;

    // Loads another file; none closes the window.
    void setUrl(std::optional<std::filesystem::path> url);
    const std::optional<std::filesystem::path>& url() const { return m_url; }

    AnnotationEditorModel& model() { return *m_model; }
    AnnotationEditorCommands& commands() { return *m_commands; }
    ui::EditorCloseGuard& closeGuard() { return *m_closeGuard; }
    AnnotationCanvas& canvas() { return *m_canvas; }
    ScreenshotEditorMode mode() const { return m_mode; }
    bool canSwitchMode() const;
    void setMode(ScreenshotEditorMode mode);
    // Shows the shortcuts sheet (window-modal); the one up, if any.
    void showShortcuts();
    ui::EditorShortcutsSheet* shortcutsSheet() const { return m_sheet; }
    // Asks for a picture and makes it the backdrop.
    void chooseBackdropImage();
    // The inspector's tab: every window opens on Look.
    ScreenshotInspectorTab inspectorTab() const { return m_tab; }
    void setInspectorTab(ScreenshotInspectorTab tab);
    ScreenshotEditorLayout& editorLayout() { return *m_layout; }

    QString windowTitleText() const;
    std::optional<std::string> detailText() const;
    QToolButton* button(const QString& name) const;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;
    // Escape that the key layers and the focused control left alone closes the window.
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The environment's saved-look store, else this window's own.
    AnnotationBackgroundPresetStore* lookPresets();
    // The model's services; a screenshot opened without a document takes the remembered look,
    // else the active saved look, unless the program gave other sources for them.
    AnnotationEditorServices modelServices();
    void buildToolbar();
    void applyPalette();
    void onModelChanged(int property);
    void refreshChrome();
    // Motion shows Export Video in place of Save, Link and Copy (the progress ring while a film
    // exports) and "Saved" once its Motion is stored.
    void refreshMotionChrome();
    void refreshEdited();
    void refreshSpinner();
    void appear();
    void disappear();
    void clearFocusedField();

    AnnotationEditorEnvironment& m_environment;
    std::optional<std::filesystem::path> m_url;
    std::unique_ptr<AnnotationEditorModel> m_model;
    std::unique_ptr<AnnotationBackgroundPresetStore> m_ownLookPresets;
    // Every look the screenshot takes becomes the remembered look, written at most twice a second
    // during a drag and always in the end.
    std::unique_ptr<foundation::SystemClock> m_clock;
    std::unique_ptr<platform::QtScheduler> m_scheduler;
    std::unique_ptr<LookMemoryWriter> m_lookMemory;
    AnnotationEditorCommands* m_commands = nullptr;
    ui::EditorCloseGuard* m_closeGuard = nullptr;
    ScreenshotEditorLayout* m_layout = nullptr;
    AnnotationCanvas* m_canvas = nullptr;
    ScreenshotInspectorTab m_tab = ScreenshotInspectorTab::look;
    ui::EditorWindowTitle* m_title = nullptr;
    ui::EditorModeSwitch* m_modeSwitch = nullptr;
    // The export's progress on the toolbar while a film exports.
    ui::EditorProgressRing* m_exportRing = nullptr;
    ui::EditorKeyMonitor* m_windowKeys = nullptr;
    AnnotationKeyCommandLayer* m_commandKeys = nullptr;
    QPointer<ui::EditorShortcutsSheet> m_sheet;
    library::CaptureLibraryEditorRegistration m_registration;
    ScreenshotEditorMode m_mode = ScreenshotEditorMode::still;
    // Made on the first turn to Motion; attached while the window shows Motion.
    std::unique_ptr<::motion::ScreenshotMotionSession> m_motion;
    // The toolbar's items by button name, to show and hide them with the mode.
    QHash<QString, QAction*> m_toolbarItems;
    bool m_onScreen = false;
    bool m_placed = false;  // given its first size and place on the screen
    // The canvas (or a widget on it) held the keys when a save disabled it; they go back to
    // the holder once it is done.
    bool m_canvasKeysWait = false;
    QPointer<QWidget> m_canvasKeysHolder;
    // Turns the spinner drawn on Copy while a Save or Copy runs, and on Link while uploading.
    QVariantAnimation m_spinner;
    // The Link button's change to and from "Link copied" crossfades.
    ui::ChangeFade* m_linkFade = nullptr;
    bool m_shownLinkCopied = false;
};

}  // namespace annotation
