#pragma once

#include <string>
#include <vector>

#include <QDialog>

#include "ui/widgets/EditorKitLogic.h"

namespace ui {

// The sheet that lists an editor's shortcuts in titled groups, in one or two 270-wide columns
// (more on a screen too short for two, and scrolling on one too small even for those), each key
// drawn as a small cap; "Done" (also Return) closes it. Shown window-modal on the editor window
// with `open()`, so the editor's key layers stay quiet while it is up; its frame stays on the
// screen.
class EditorShortcutsSheet : public QDialog {
    Q_OBJECT

public:
    EditorShortcutsSheet(std::string title, std::vector<EditorShortcutGroup> groups,
                         QWidget* parent = nullptr);

    const std::string& title() const { return m_title; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::string m_title;
};

}  // namespace ui
