#pragma once

#include <functional>

#include <QMenu>

class QKeyEvent;

namespace studio {

class RecordingStudioModel;

// The "Video" menu of a Studio window's menu bar: play and pause, zooms, camera moments, clips,
// the part to export, and the two sheets. It keeps nothing of its own: each item calls one
// operation of the window's model, and the titles and enabled states follow the model as it
// changes. The window's key handler serves its key equivalents first; a key that handler
// passes over (a text field has the focus) and the focused control leaves unused comes here.
// Main thread only.
class StudioVideoMenu final : public QMenu {
    Q_OBJECT

public:
    // `model` outlives the menu.
    StudioVideoMenu(RecordingStudioModel& model, std::function<void()> showExport, std::function<void()> showShortcuts,
                    QWidget* parent = nullptr);

    // Reads the model again into the titles and enabled states.
    void refresh();
    // Triggers the enabled item whose key equivalent `event` is; false when there is none.
    bool performKeyEquivalent(const QKeyEvent& event);

private:
    RecordingStudioModel& m_model;
    QAction* m_playPause = nullptr;
    QAction* m_addZoom = nullptr;
    QAction* m_duplicateZoom = nullptr;
    QAction* m_addCameraMoment = nullptr;
    QAction* m_split = nullptr;
    QAction* m_join = nullptr;
    QAction* m_delete = nullptr;
    QAction* m_startPart = nullptr;
    QAction* m_endPart = nullptr;
    QAction* m_export = nullptr;
};

}  // namespace studio
