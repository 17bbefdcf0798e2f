#include "annotation/editor/view/AnnotationKeyCommands.h"

#include <cctype>
#include <string>

#include "platform/KeyCodes.h"

namespace annotation {

namespace {

using ui::EditorKeyPress;

constexpr std::int64_t kCommand = platform::kModifierCommand;
constexpr std::int64_t kOption = platform::kModifierOption;
constexpr std::int64_t kControl = platform::kModifierControl;
constexpr std::int64_t kShift = platform::kModifierShift;

constexpr int kReturn = 36;
constexpr int kKeypadEnter = 76;
constexpr int kEscape = 53;
constexpr int kDelete = 51;
constexpr int kForwardDelete = 117;
constexpr int kLeftArrow = 123;
constexpr int kRightArrow = 124;
constexpr int kDownArrow = 125;
constexpr int kUpArrow = 126;

std::int64_t held(const EditorKeyPress& key) { return key.modifiers & platform::kKnownModifiers; }
bool has(const EditorKeyPress& key, std::int64_t bit) { return (key.modifiers & bit) != 0; }

std::string lowered(const EditorKeyPress& key) {
    std::string text = key.characters;
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

bool isSaveKey(const EditorKeyPress& k) {
    return has(k, kCommand) && !has(k, kShift) && !has(k, kOption) && lowered(k) == "s";
}
bool isUndoKey(const EditorKeyPress& k) { return has(k, kCommand) && !has(k, kShift) && lowered(k) == "z"; }
bool isRedoKey(const EditorKeyPress& k) { return has(k, kCommand) && has(k, kShift) && lowered(k) == "z"; }
bool isSelectAllKey(const EditorKeyPress& k) {
    return has(k, kCommand) && !has(k, kShift) && lowered(k) == "a";
}
bool isZoomInKey(const EditorKeyPress& k) {
    return has(k, kCommand) && (k.characters == "+" || k.characters == "=");
}
bool isZoomOutKey(const EditorKeyPress& k) {
    return has(k, kCommand) && (k.characters == "-" || k.characters == "_");
}
bool isFitKey(const EditorKeyPress& k) { return has(k, kCommand) && !has(k, kShift) && k.characters == "1"; }
bool isActualSizeKey(const EditorKeyPress& k) {
    return has(k, kCommand) && !has(k, kShift) && k.characters == "0";
}

bool ask(const std::function<bool()>& query) { return query && query(); }

// Runs a matched key's callback (when set) and swallows the key.
bool run(const std::function<void()>& callback) {
    if (callback) callback();
    return true;
}

}  // namespace

std::optional<AnnotationTool> toolForKey(const EditorKeyPress& key) {
    if (has(key, kControl) || has(key, kOption) || has(key, kCommand)) return std::nullopt;
    const std::string c = lowered(key);
    if (c.size() != 1) return std::nullopt;
    switch (c[0]) {
    case 'v':
    case 'h': return AnnotationTool::select;
    case 'r': return has(key, kShift) ? AnnotationTool::filledRectangle : AnnotationTool::rectangle;
    case 'o': return AnnotationTool::ellipse;
    case 'l': return AnnotationTool::line;
    case 'a': return AnnotationTool::arrow;
    case 'f': return AnnotationTool::freehand;
    case '1': return AnnotationTool::numberedCircle;
    case 't': return AnnotationTool::text;
    case 'd': return AnnotationTool::highlight;
    case 'b': return AnnotationTool::blur;
    case 'p': return AnnotationTool::pixelate;
    case 'm': return AnnotationTool::marker;
    case 'k': return AnnotationTool::callout;
    case 'z': return AnnotationTool::magnifier;
    default: return std::nullopt;
    }
}

bool handleEditorKeyDown(const EditorKeyPress& key, const AnnotationKeyCommandCallbacks& cb) {
    if (!ask(cb.isKeyWindow)) return false;
    if (ask(cb.isSuspended)) return false;
    if (cb.isEnabled && !cb.isEnabled()) return true;
    const bool cropping = ask(cb.isCropping);
    if (isSaveKey(key) && !cropping) return run(cb.onSave);
    if (held(key) == (kShift | kCommand) && lowered(key) == "l" && !cropping) return run(cb.onLink);
    if (ask(cb.isEditingText)) return false;

    const std::int64_t m = held(key);
    const std::string c = lowered(key);
    if (cropping) {
        if (key.keyCode == kReturn || key.keyCode == kKeypadEnter) return run(cb.onApplyCrop);
        if (key.keyCode == kEscape) return run(cb.onCancelCrop);
        if (m == 0 && c == "c") return run(cb.onCancelCrop);
        if (isUndoKey(key) || isRedoKey(key)) return false;
        return true;
    }
    if (ask(cb.isReadingText)) {
        if (key.keyCode == kEscape) return run(cb.onLeaveText);
        if (isSelectAllKey(key)) return run(cb.onSelectAllText);
        const bool copyKey = m == kCommand && c == "c";
        const bool general = copyKey || isUndoKey(key) || isRedoKey(key) || isZoomInKey(key) ||
                             isZoomOutKey(key) || isFitKey(key) || isActualSizeKey(key);
        if (copyKey && cb.onCopyText && cb.onCopyText()) return true;
        if (!general) return !has(key, kCommand);
    }

    if (m == 0 && c == "c") return run(cb.onToggleCrop);
    if (m == kCommand && c == "c") return run(cb.onCopy);
    if (m == 0 && (key.keyCode == kDelete || key.keyCode == kForwardDelete)) return run(cb.onDelete);
    if (isUndoKey(key)) return run(cb.onUndo);
    if (isRedoKey(key)) return run(cb.onRedo);
    if (isSelectAllKey(key)) return run(cb.onSelectAll);
    if (isZoomInKey(key)) return run(cb.onZoomIn);
    if (isZoomOutKey(key)) return run(cb.onZoomOut);
    if (isFitKey(key)) return run(cb.onFitCanvas);
    if (isActualSizeKey(key)) return run(cb.onActualSize);
    if (const auto tool = toolForKey(key)) {
        if (cb.onSelectTool) cb.onSelectTool(*tool);
        return true;
    }
    return false;
}

bool handleWindowKey(const EditorKeyPress& key, const AnnotationWindowKeyCallbacks& cb) {
    const std::int64_t m = held(key);
    const std::string c = lowered(key);
    if (m == kCommand && c == "/") {
        if (cb.showShortcuts) cb.showShortcuts();
        return true;
    }
    if (m == (kShift | kCommand) && c == "m") {
        if (!ask(cb.canSwitchMode)) return false;
        if (cb.switchMode) cb.switchMode();
        return true;
    }
    if (!ask(cb.isMotion) || ask(cb.isExporting)) return false;
    if (m == kCommand) {
        if (c == "d") return ask(cb.hasSelectedShot) && run(cb.duplicateShot);
        if (c == "e") return ask(cb.hasPicture) && run(cb.exportVideo);
        if (key.keyCode == kLeftArrow) return run(cb.seekToStart);
        if (key.keyCode == kRightArrow) return run(cb.seekToEnd);
        return false;
    }
    if (has(key, kControl) || has(key, kOption) || has(key, kCommand)) return false;
    if ((key.keyCode == kLeftArrow || key.keyCode == kRightArrow) && (m == 0 || m == kShift)) {
        const double step = m == kShift ? 1.0 : 0.1;
        if (cb.step) cb.step(key.keyCode == kLeftArrow ? -step : step);
        return true;
    }
    if (m != 0) return false;
    if (key.keyCode == kUpArrow || key.keyCode == kDownArrow) {
        if (cb.selectShot) cb.selectShot(key.keyCode == kUpArrow ? -1 : 1);
        return true;
    }
    if (key.keyCode == kDelete || key.keyCode == kForwardDelete) {
        if (!ask(cb.hasSelectedShot) || !cb.shotCount || cb.shotCount() < 2) return false;
        return run(cb.removeShot);
    }
    if (c == "r") return run(cb.shuffleAngle);
    return false;
}

std::vector<ui::EditorShortcutGroup> editorShortcutGroups() {
    return {
        {"Tools",
         {{"V", "Select"}, {"A", "Arrow"}, {"R", "Rectangle"}, {"Shift R", "Filled rectangle"},
          {"O", "Ellipse"}, {"L", "Line"}, {"F", "Pen"}, {"T", "Text"}, {"1", "Numbered step"},
          {"D", "Highlight"}, {"M", "Marker"}, {"K", "Callout"}, {"Z", "Magnifier"}, {"B", "Blur"},
          {"P", "Pixelate"}}},
        {"Edit",
         {{"Ctrl Z", "Undo"}, {"Ctrl Shift Z", "Redo"}, {"Ctrl A", "Select all marks"},
          {"\u232B", "Delete the selection"}, {"C", "Crop"}}},
        {"Text",
         {{"Ctrl A", "Select every line"}, {"Ctrl C", "Copy the selected lines"},
          {"Esc", "Back to marking up"}}},
        {"Motion",
         {{"Ctrl Shift M", "Switch Still and Motion"}, {"Space", "Play or pause"},
          {"\u2191 \u2193", "Previous or next shot"}, {"\u2190 \u2192", "Step a tenth of a second"},
          // The Shift and Ctrl arrows are keys the Motion editor takes; without rows here no one finds them.
          {"Shift \u2190 \u2192", "Step a second"}, {"Ctrl \u2190", "Back to start"}, {"Ctrl \u2192", "Skip to end"},
          {"Ctrl D", "Duplicate the shot"}, {"R", "Shuffle the shot's angle"},
          {"\u232B", "Remove the shot"}, {"Ctrl E", "Export the video"}}},
        {"View & Output",
         {{"Ctrl =", "Zoom in"}, {"Ctrl \u2212", "Zoom out"}, {"Ctrl 1", "Fit the canvas"},
          {"Ctrl 0", "Actual size"}, {"Ctrl C", "Copy the image"}, {"Ctrl S", "Save"},
          {"Ctrl /", "Show these shortcuts"}}},
    };
}

}  // namespace annotation
