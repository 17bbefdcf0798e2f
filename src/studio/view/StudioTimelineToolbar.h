#pragma once

#include <functional>

#include <QMessageBox>
#include <QPointer>
#include <QWidget>

#include "studio/document/RecordingClipTimeline.h"

class QAbstractButton;
class QAction;
class QLabel;
class QSlider;

namespace studio {

class RecordingStudioModel;
class StudioAddMenu;
class StudioAppearTransition;
class StudioCapsuleButton;
class StudioFloatingTransport;
class StudioTimelineEditor;
class StudioToolButton;
class StudioToolGroupDivider;

// The row over the timeline: the Select and Split tools, the "Add" menu, Join, Delete and Undo
// All Cuts (each shown only when it applies, coming and going with a scale and a fade) on the
// left; the transport in the middle; "Export
// a Part" and the timeline zoom (out, a logarithmic slider, in, the read-out, Fit) on the
// right. It keeps no state of its own: it reads the model and the editor's zoom, and acts
// through the model's operations and the editor's zoom operations. Its own keys are Ctrl+-,
// Ctrl+= and Ctrl+0 on the zoom buttons; the letters its tips show are the window's. Main
// thread.
class StudioTimelineToolbar final : public QWidget {
    Q_OBJECT

public:
    static constexpr int height = 48;

    // `model` and `editor` outlive the toolbar; `chooseImage` asks for the picture of an
    // image annotation.
    StudioTimelineToolbar(RecordingStudioModel& model, StudioTimelineEditor& editor,
                          std::function<void()> chooseImage, QWidget* parent = nullptr);

    // Follows the model and the editor's zoom as they are now.
    void refresh();
    QSize minimumSizeHint() const override;


    // The "Undo all cuts?" question while it is up.
    [[nodiscard]] QMessageBox* undoAllCutsQuestion() const { return m_question; }
    void askToUndoAllCuts();

    [[nodiscard]] StudioToolButton* selectTool() const { return m_select; }
    [[nodiscard]] StudioToolButton* splitTool() const { return m_split; }
    [[nodiscard]] StudioCapsuleButton* addButton() const { return m_add; }
    [[nodiscard]] StudioAddMenu* addMenu() const { return m_addMenu; }
    [[nodiscard]] QAbstractButton* joinButton() const { return m_join; }
    [[nodiscard]] QAbstractButton* deleteButton() const { return m_delete; }
    [[nodiscard]] QAbstractButton* undoAllCutsButton() const { return m_undoAllCuts; }
    [[nodiscard]] StudioFloatingTransport* transport() const { return m_transport; }
    [[nodiscard]] StudioCapsuleButton* exportPartButton() const { return m_exportPart; }
    [[nodiscard]] QAbstractButton* zoomOutButton() const { return m_zoomOut; }
    [[nodiscard]] QAbstractButton* zoomInButton() const { return m_zoomIn; }
    [[nodiscard]] QSlider* zoomSlider() const { return m_slider; }
    [[nodiscard]] QLabel* zoomReadout() const { return m_readout; }
    [[nodiscard]] QAbstractButton* fitButton() const { return m_fit; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    QWidget* makeTools(std::function<void()> chooseImage);
    // Where the row has less room than its controls ask, the zoom read-out steps aside and
    // then the zoom slider narrows: no control is laid over another, no time is cut.
    void fitZoomControls();
    int exportTextRoom() const;
    QWidget* makeZoomControls();
    void sliderMoved(int position);
    void setSplitMode(bool on);
    void toggle();
    void jumpToCut(bool forward);
    void changeClipSpeed(double speed);

    RecordingStudioModel& m_model;
    StudioTimelineEditor& m_editor;
    QWidget* m_left = nullptr;
    QWidget* m_right = nullptr;
    StudioToolButton* m_select = nullptr;
    StudioToolButton* m_split = nullptr;
    StudioCapsuleButton* m_add = nullptr;
    StudioAddMenu* m_addMenu = nullptr;
    QAbstractButton* m_join = nullptr;
    QAbstractButton* m_delete = nullptr;
    StudioToolGroupDivider* m_undoDivider = nullptr;
    QAbstractButton* m_undoAllCuts = nullptr;
    StudioAppearTransition* m_joinShown = nullptr;
    StudioAppearTransition* m_deleteShown = nullptr;
    StudioAppearTransition* m_undoDividerShown = nullptr;
    StudioAppearTransition* m_undoAllCutsShown = nullptr;
    StudioFloatingTransport* m_transport = nullptr;
    StudioCapsuleButton* m_exportPart = nullptr;
    QString m_exportPartText;  // shown where the row has the room
    QAbstractButton* m_zoomOut = nullptr;
    QSlider* m_slider = nullptr;
    QAbstractButton* m_zoomIn = nullptr;
    QLabel* m_readout = nullptr;
    QAbstractButton* m_fit = nullptr;
    QPointer<QMessageBox> m_question;
    bool m_settingSlider = false;
};

}  // namespace studio
