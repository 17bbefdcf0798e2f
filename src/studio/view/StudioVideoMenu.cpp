#include "studio/view/StudioVideoMenu.h"

#include <QKeyEvent>

#include "studio/model/RecordingStudioModel.h"

namespace studio {

StudioVideoMenu::StudioVideoMenu(RecordingStudioModel& model, std::function<void()> showExport,
                                 std::function<void()> showShortcuts, QWidget* parent)
    : QMenu(QStringLiteral("Video"), parent), m_model(model) {
    const auto item = [this](const char* title, std::function<void()> action) {
        QAction* added = addAction(QString::fromUtf8(title));
        connect(added, &QAction::triggered, this, [action = std::move(action)] { action(); });
        return added;
    };
    // A key equivalent with the menu's own focus as its context: it never fires while the
    // window's key handler has the key, and `performKeyEquivalent` serves it otherwise.
    const auto showKey = [](QAction* action, const QKeySequence& keys) {
        action->setShortcut(keys);
        action->setShortcutContext(Qt::WidgetShortcut);
    };

    m_playPause = item("Play", [this] {
        if (m_model.isPlaying())
            m_model.pause();
        else
            m_model.play();  // from the start when the playhead is at the end
    });
    addSeparator();
    m_addZoom = item("Add Zoom at Playhead", [this] { m_model.addZoom(m_model.currentTime()); });
    m_duplicateZoom = item("Duplicate Zoom", [this] {
        if (const auto id = m_model.selectedCueID()) m_model.duplicateZoom(*id);
    });
    showKey(m_duplicateZoom, QKeySequence(Qt::CTRL | Qt::Key_D));
    m_addCameraMoment = item("Add Camera Moment at Playhead", [this] { m_model.addCameraSceneAtPlayhead(); });
    addSeparator();
    m_split = item("Split Clip at Playhead", [this] { m_model.splitClip(m_model.currentTime()); });
    m_join = item("Join Clips", [this] { m_model.joinSelectedClip(); });
    m_delete = item("Delete Selection", [this] { m_model.deleteSelection(); });
    addSeparator();
    m_startPart = item("Start Part at Playhead", [this] { m_model.startPartAtPlayhead(); });
    m_endPart = item("End Part at Playhead", [this] { m_model.endPartAtPlayhead(); });
    addSeparator();
    m_export = item("Export\u2026", [showExport = std::move(showExport)] {
        if (showExport) showExport();
    });
    showKey(m_export, QKeySequence(Qt::CTRL | Qt::Key_E));
    QAction* shortcuts = item("Keyboard Shortcuts", [showShortcuts = std::move(showShortcuts)] {
        if (showShortcuts) showShortcuts();
    });
    showKey(shortcuts, QKeySequence(Qt::CTRL | Qt::Key_Slash));

    setToolTipsVisible(true);
    connect(&m_model, &RecordingStudioModel::propertyChanged, this, [this] { refresh(); });
    refresh();
}

void StudioVideoMenu::refresh() {
    const bool loaded = m_model.isLoaded();
    m_playPause->setText(m_model.isPlaying() ? QStringLiteral("Pause") : QStringLiteral("Play"));
    m_playPause->setEnabled(loaded);
    // A window still loading reads nothing more of its model.
    m_addZoom->setEnabled(loaded && m_model.zoomEnabled());
    m_duplicateZoom->setEnabled(loaded && m_model.selectedCueID().has_value());
    m_addCameraMoment->setEnabled(loaded && m_model.hasCameraVideo());
    // A greyed item says why when the reason is the recording itself.
    m_addCameraMoment->setToolTip(loaded && !m_model.hasCameraVideo()
                                      ? QStringLiteral("This recording has no camera video")
                                      : QString());
    m_split->setEnabled(loaded);
    m_join->setEnabled(loaded && m_model.canJoinSelectedClip());
    m_delete->setEnabled(loaded && m_model.canDeleteSelection());
    m_startPart->setEnabled(loaded);
    m_endPart->setEnabled(loaded);
    m_export->setEnabled(loaded && m_model.exportState().kind != RecordingStudioExportState::Kind::exporting);
}

bool StudioVideoMenu::performKeyEquivalent(const QKeyEvent& event) {
    if (!menuAction()->isEnabled()) return false;
    const QKeySequence keys(event.keyCombination());
    for (QAction* action : actions()) {
        if (action->isSeparator() || action->shortcut().isEmpty() || action->shortcut() != keys) continue;
        if (!action->isEnabled()) return false;
        action->trigger();
        return true;
    }
    return false;
}

}  // namespace studio
