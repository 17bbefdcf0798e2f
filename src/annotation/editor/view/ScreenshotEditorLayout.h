#pragma once

#include <functional>

#include <QWidget>

#include "annotation/editor/view/AnnotationCanvas.h"
#include "annotation/editor/view/ScreenshotInspector.h"

class QLabel;
class QStackedLayout;

namespace ui {
class ChangeFade;
class AppearTransition;
}

namespace motion {
class ScreenshotMotionSession;
}

namespace annotation {

class AnnotationEditorModel;
class AnnotationLoadFailureView;
class AnnotationZoomControl;
class CropResolutionBadge;
class EditorShortcutsButton;
class LiveTextBar;
class MotionCanvasBar;
class MotionExportCard;
class MotionInspector;
class ScreenshotCanvasBar;

// What the canvas column shows in place of the canvas.
enum class EditorCanvasContent { canvas, failure, loading };
// The canvas for a picture of some size; the failure card for a message without one; the
// loading card until either arrives.
EditorCanvasContent editorCanvasContent(const AnnotationEditorModel& model);
// A picture is shown: a preview with a size other than zero by zero.
bool editorHasImage(const AnnotationEditorModel& model);

// The whole content of a screenshot editor window on its floor: the canvas column (the canvas
// bar over the canvas on a rounded card with dots, at least 540 × 560; zoom, shortcuts, crop
// size, Live Text bar and error notice along the canvas's bottom edge; the loading and failure
// cards in the canvas's place) beside the inspector, which takes no input while cropping or
// committing and is dimmed to 0.55 while cropping. It keeps no state: it shows the model.
class ScreenshotEditorLayout : public QWidget {
    Q_OBJECT

public:
    struct Hooks {
        std::function<void()> onEditorAction;
        std::function<void()> onPickImage;
        std::function<void()> onCloseAfterLoadFailure;
        std::function<void()> onShowShortcuts;
        std::function<void(notch::NotchNotice)> showNotice;
        // The Look tab's stores (ScreenshotInspector::Hooks).
        platform::Defaults* defaults = nullptr;
        AnnotationBackgroundPresetStore* lookPresets = nullptr;
        AnnotationWallpaperStore* wallpapers = nullptr;
    };
    ScreenshotEditorLayout(AnnotationEditorModel& model, AnnotationCanvasServices canvasServices,
                           ScreenshotInspectorTab tab, Hooks hooks, QWidget* parent = nullptr);

    // The editor changes between Still and Motion (called before the panels change): Live Text
    // goes off, in Motion the canvas takes no pointer input, and the change crossfades on the
    // mode's spring.
    void modeChanged(bool isMotion);
    ui::ChangeFade* modeFade() const { return m_modeFade; }
    // Motion mode on `session`: its canvas bar and inspector in place of the still ones, and
    // its export card over the canvas while it exports. None: back to the still editor.
    void showMotion(motion::ScreenshotMotionSession* session);
    MotionCanvasBar* motionBar() const { return m_motionBar; }
    MotionInspector* motionInspector() const { return m_motionInspector; }
    // The dimming layer with the export card; shown only while the session exports.
    QWidget* exportOverlay() const { return m_exportOverlay; }
    MotionExportCard* exportCard() const { return m_exportCard; }

    AnnotationCanvas* canvas() const { return m_canvas; }
    ScreenshotCanvasBar* canvasBar() const { return m_bar; }
    ScreenshotInspector* inspector() const { return m_inspector; }
    QWidget* canvasColumn() const { return m_column; }
    EditorCanvasContent shownContent() const { return m_shown; }
    AnnotationLoadFailureView* failureCard() const { return m_failure; }
    QWidget* loadingCard() const { return m_loading; }
    ui::ChangeFade* contentFade() const { return m_contentFade; }
    QWidget* zoomRow() const { return m_zoomRow; }
    AnnotationZoomControl* zoomControl() const { return m_zoom; }
    EditorShortcutsButton* shortcutsButton() const { return m_shortcuts; }
    CropResolutionBadge* cropBadge() const { return m_badge; }
    LiveTextBar* liveTextBar() const { return m_liveTextBar; }
    ui::AppearTransition* cropBadgeTransition() const { return m_badgeTransition; }
    ui::AppearTransition* liveTextBarTransition() const { return m_liveTextBarTransition; }
    QWidget* errorNotice() const { return m_notice; }
    QLabel* errorNoticeText() const { return m_noticeText; }
    // The inspector's opacity now (0.55 while cropping).
    double inspectorOpacity() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();
    void placeOverlays();

    AnnotationEditorModel& m_model;
    Hooks m_hooks;
    QWidget* m_column;
    QWidget* m_barSlot;
    ScreenshotCanvasBar* m_bar;
    QWidget* m_area;
    QStackedLayout* m_contents;
    AnnotationCanvas* m_canvas;
    QWidget* m_failureHolder;
    AnnotationLoadFailureView* m_failure = nullptr;
    QWidget* m_loading;
    QWidget* m_zoomRow;
    AnnotationZoomControl* m_zoom;
    EditorShortcutsButton* m_shortcuts;
    CropResolutionBadge* m_badge;
    LiveTextBar* m_liveTextBar;
    ui::AppearTransition* m_badgeTransition = nullptr;
    ui::AppearTransition* m_liveTextBarTransition = nullptr;
    QWidget* m_notice;
    QLabel* m_noticeText;
    ScreenshotInspector* m_inspector;
    QWidget* m_inspectorDim;
    ui::ChangeFade* m_modeFade;
    // Fades the loading card out as the picture (or the failure) takes its place.
    ui::ChangeFade* m_contentFade;
    QWidget* m_corners = nullptr;
    EditorCanvasContent m_shown = EditorCanvasContent::loading;
    motion::ScreenshotMotionSession* m_session = nullptr;
    MotionCanvasBar* m_motionBar = nullptr;
    MotionInspector* m_motionInspector = nullptr;
    QWidget* m_exportOverlay = nullptr;
    MotionExportCard* m_exportCard = nullptr;
};

}  // namespace annotation
