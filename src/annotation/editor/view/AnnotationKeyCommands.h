#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "annotation/engine/AnnotationTool.h"
#include "ui/widgets/EditorKeyMonitor.h"
#include "ui/widgets/EditorKitLogic.h"

// The screenshot editor's keyboard, as pure functions of the key press (modifier bits,
// characters, key code) and what the window answers: the key-command layer for Still mode
// (tools, selection, undo, zoom, crop, live text, save, copy, link) and the window layer
// (shortcuts sheet, mode switch). Modifiers read as the desktop has them: command is Ctrl,
// control Super, option Alt.

namespace annotation {

// What the key-command layer asks and calls. A callback left empty is a matched key that
// does nothing (still swallowed); a query left empty answers false.
struct AnnotationKeyCommandCallbacks {
    // The layer's window is the active window, the key was sent to it and no dialog is up.
    std::function<bool()> isKeyWindow;
    std::function<bool()> isEnabled;      // not committing
    std::function<bool()> isSuspended;    // Motion mode
    std::function<bool()> isEditingText;  // a text input has the focus
    std::function<bool()> isCropping;
    std::function<bool()> isReadingText;
    std::function<void()> onDelete;
    std::function<void()> onSave;
    std::function<void()> onCopy;
    std::function<void()> onLink;
    std::function<void()> onUndo;
    std::function<void()> onRedo;
    std::function<void()> onSelectAll;
    std::function<void(AnnotationTool)> onSelectTool;
    std::function<void()> onZoomIn;
    std::function<void()> onZoomOut;
    std::function<void()> onFitCanvas;
    std::function<void()> onActualSize;
    std::function<void()> onToggleCrop;
    std::function<void()> onApplyCrop;
    std::function<void()> onCancelCrop;
    std::function<void()> onLeaveText;
    std::function<void()> onSelectAllText;
    // Copies the selected recognised lines; false when none was selected.
    std::function<bool()> onCopyText;
};

// The tool a plain (or shifted) letter picks; nothing for any other key.
std::optional<AnnotationTool> toolForKey(const ui::EditorKeyPress& key);

// The key-command layer: true swallows the key, false passes it on.
bool handleEditorKeyDown(const ui::EditorKeyPress& key, const AnnotationKeyCommandCallbacks& callbacks);

// What the window layer asks and calls.
struct AnnotationWindowKeyCallbacks {
    std::function<void()> showShortcuts;
    std::function<bool()> canSwitchMode;
    std::function<void()> switchMode;  // to the other mode
    std::function<bool()> isMotion;
    // Motion mode; none of these is asked or run outside it or while the film exports.
    std::function<bool()> isExporting;
    std::function<bool()> hasPicture;
    std::function<bool()> hasSelectedShot;
    std::function<int()> shotCount;
    std::function<void()> duplicateShot;
    std::function<void()> exportVideo;
    // Pauses and moves the playhead: to the start, to the end, or by a step in seconds.
    std::function<void()> seekToStart;
    std::function<void()> seekToEnd;
    std::function<void(double)> step;
    std::function<void(int)> selectShot;  // −1 the previous shot, +1 the next
    std::function<void()> removeShot;
    std::function<void()> shuffleAngle;
};

// The window layer: true when it handled the key.
bool handleWindowKey(const ui::EditorKeyPress& key, const AnnotationWindowKeyCallbacks& callbacks);

// The rows of the editor's shortcuts sheet, "Editor Shortcuts".
std::vector<ui::EditorShortcutGroup> editorShortcutGroups();

}  // namespace annotation
