#pragma once

#include <functional>
#include <vector>

#include <QMessageBox>
#include <QPointer>
#include <QWidget>

#include "foundation/Uuid.h"
#include "studio/view/StudioInspectorViews.h"
#include "ui/widgets/InspectorContext.h"

class QLabel;
class QMenu;
class QToolButton;
class QVBoxLayout;

namespace ui {
class LookChips;
}

namespace studio {

class RecordingStudioModel;
class StudioHeaderButton;
class StudioSidebar;
class TimelineListRow;

// The question before every cut goes: "Undo all cuts?" with "Undo All Cuts" and "Cancel",
// window-modal and not blocking. `confirmed` runs on "Undo All Cuts"; `closed` runs however it
// closes (after `confirmed`).
QMessageBox* openUndoAllCutsDialog(QWidget* parent, std::function<void()> confirmed, std::function<void()> closed = {});

// The side panel's list of clips: Split at the playhead, one row per clip (a click selects it
// and moves the playhead to its start), the hint while the recording is one clip, and for the
// selected clip its speed and the transition after it. Each row's menu joins, deletes or gives
// its clip its own background, and undoes all cuts. Rebuilt whenever the clips, the selection
// or the clips' own looks change.
class StudioClipSection : public StudioModelView {
    Q_OBJECT

public:
    StudioClipSection(StudioSidebar& sidebar, const ui::InspectorContext& context, QWidget* parent = nullptr);

    StudioHeaderButton* splitButton() const { return m_split; }
    const std::vector<TimelineListRow*>& rows() const { return m_rows; }
    // Each row's menu, in row order.
    const std::vector<QMenu*>& menus() const { return m_menus; }
    QLabel* hint() const { return m_hint; }
    ui::LookChips* speedChips() const { return m_speedChips; }
    QLabel* speedWord() const { return m_speedWord; }
    QWidget* transitionCard() const { return m_transitionCard; }
    QMessageBox* undoAllCutsDialog() const { return m_dialog; }

protected:
    void build(QWidget* body, QVBoxLayout* column) override;

private:
    QWidget* makeMenuButton(std::size_t index, QWidget* parent);
    void presentUndoAllCuts();

    StudioSidebar& m_sidebar;
    ui::InspectorContext m_context;
    StudioHeaderButton* m_split = nullptr;
    std::vector<TimelineListRow*> m_rows;
    // The clip each row stands for, in row order: a rebuilt list's rows move from how selected
    // their clip was shown to how selected it is now.
    std::vector<foundation::Uuid> m_rowClips;
    std::vector<QMenu*> m_menus;
    QLabel* m_hint = nullptr;
    ui::LookChips* m_speedChips = nullptr;
    QLabel* m_speedWord = nullptr;
    QWidget* m_transitionCard = nullptr;
    QPointer<QMessageBox> m_dialog;
};

}  // namespace studio
