#pragma once

#include <vector>

#include "ui/widgets/EditorKeyMonitor.h"
#include "ui/widgets/EditorKitLogic.h"

namespace studio {

// What the Studio's key handler reads of the model and the window at the moment of a key.
struct StudioKeyContext {
    bool isLoaded = false;
    bool isSplitMode = false;
    bool zoomEnabled = false;
    double currentTime = 0;
    double duration = 0;
    bool hasSelectedCue = false;     // a zoom id is selected
    bool hasSelectedZoom = false;    // the selected zoom exists
    bool canDeleteSelection = false;
    bool canJoinSelectedClip = false;
    // The export rule: loaded, no export running, no share rendering or uploading.
    bool canOpenExport = false;
};

// What a key asks of the Studio; `none` passes the key on.
struct StudioKeyAction {
    enum class Command {
        none,
        showShortcuts,
        duplicateZoom,
        openExport,
        moveTo,          // pause, then seek to `time`
        leaveSplitMode,
        enterSplitMode,
        deleteSelection,
        addZoom,         // at the playhead
        split,           // at the playhead
        joinClip,
        startPart,
        endPart,
        shuffleZoomAngle,
    };
    Command command = Command::none;
    double time = 0;

    bool isUsed() const { return command != Command::none; }
    bool operator==(const StudioKeyAction&) const = default;
};

// The Studio's keyboard: Ctrl with "/", "d", "e" and the arrows; then, loaded and without
// Ctrl, Alt or Super: Escape out of split mode, Delete, the arrows (a frame, a second with
// Shift), Home and End, and the plain letters Z S B V J I O R.
StudioKeyAction studioKeyAction(const ui::EditorKeyPress& press, const StudioKeyContext& context);

// The rows of the "Studio Shortcuts" sheet.
const std::vector<ui::EditorShortcutGroup>& studioShortcutGroups();

}  // namespace studio
