#include "annotation/editor/view/AnnotationKeyCommands.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/KeyCodes.h"

namespace annotation {
namespace {

using ui::EditorKeyPress;

constexpr std::int64_t kCtrl = platform::kModifierCommand;
constexpr std::int64_t kAlt = platform::kModifierOption;
constexpr std::int64_t kSuper = platform::kModifierControl;
constexpr std::int64_t kShift = platform::kModifierShift;

struct State {
    bool editingText = false;
    bool cropping = false;
    bool readingText = false;
    bool enabled = true;
    bool suspended = false;
    bool linesSelected = true;
};

// Runs a key through the layer and names what it did: the callback run, "swallowed" for a
// key taken without a callback, "passed" for a key that goes on.
std::string outcome(const EditorKeyPress& key, const State& state) {
    std::string ran;
    const auto note = [&ran](const char* name) { return [&ran, name] { ran = name; }; };
    AnnotationKeyCommandCallbacks cb{
        .isKeyWindow = [] { return true; },
        .isEnabled = [&] { return state.enabled; },
        .isSuspended = [&] { return state.suspended; },
        .isEditingText = [&] { return state.editingText; },
        .isCropping = [&] { return state.cropping; },
        .isReadingText = [&] { return state.readingText; },
        .onDelete = note("delete"),
        .onSave = note("save"),
        .onCopy = note("copy"),
        .onLink = note("link"),
        .onUndo = note("undo"),
        .onRedo = note("redo"),
        .onSelectAll = note("selectAll"),
        .onSelectTool = [&ran](AnnotationTool tool) { ran = "tool " + std::string(rawValue(tool)); },
        .onZoomIn = note("zoomIn"),
        .onZoomOut = note("zoomOut"),
        .onFitCanvas = note("fit"),
        .onActualSize = note("actualSize"),
        .onToggleCrop = note("toggleCrop"),
        .onApplyCrop = note("applyCrop"),
        .onCancelCrop = note("cancelCrop"),
        .onLeaveText = note("leaveText"),
        .onSelectAllText = note("selectAllText"),
        .onCopyText =
            [&] {
                if (!state.linesSelected) return false;
                ran = "copyText";
                return true;
            },
    };
    const bool swallowed = handleEditorKeyDown(key, cb);
    if (!ran.empty()) return swallowed ? ran : ran + " (passed)";
    return swallowed ? "swallowed" : "passed";
}

EditorKeyPress key(std::int64_t modifiers, std::string characters, int code = -1) {
    return {modifiers, std::move(characters), code};
}

TEST(AnnotationKeyCommandsTest, KeysDoWhatTheirStateAllows) {
    struct Case {
        const char* name;
        EditorKeyPress key;
        State state;
        const char* expected;
    } const kCases[] = {
        {"Ctrl+S saves", key(kCtrl, "s", 1), {}, "save"},
        {"Ctrl+S saves from a text field", key(kCtrl, "s", 1), {.editingText = true}, "save"},
        {"Ctrl+Shift+L links from a text field", key(kCtrl | kShift, "L", 37), {.editingText = true}, "link"},
        {"other keys go to the text field", key(kCtrl, "z", 6), {.editingText = true}, "passed"},
        {"letters go to the text field", key(0, "r", 15), {.editingText = true}, "passed"},
        {"Super+Ctrl+S saves", key(kSuper | kCtrl, "s", 1), {}, "save"},
        {"Alt+Ctrl+S does not", key(kAlt | kCtrl, "s", 1), {}, "passed"},
        {"Shift+Ctrl+S does not", key(kShift | kCtrl, "S", 1), {}, "passed"},
        {"cropping: Return applies", key(0, "\r", 36), {.cropping = true}, "applyCrop"},
        {"cropping: keypad Enter applies", key(0, "\r", 76), {.cropping = true}, "applyCrop"},
        {"cropping: Escape cancels", key(0, "", 53), {.cropping = true}, "cancelCrop"},
        {"cropping: C cancels", key(0, "c", 8), {.cropping = true}, "cancelCrop"},
        {"cropping: Ctrl+Z passes", key(kCtrl, "z", 6), {.cropping = true}, "passed"},
        {"cropping: Ctrl+Shift+Z passes", key(kCtrl | kShift, "Z", 6), {.cropping = true}, "passed"},
        {"cropping: R is swallowed", key(0, "r", 15), {.cropping = true}, "swallowed"},
        {"cropping: Ctrl+S is swallowed", key(kCtrl, "s", 1), {.cropping = true}, "swallowed"},
        {"cropping: Ctrl+C is swallowed", key(kCtrl, "c", 8), {.cropping = true}, "swallowed"},
        {"reading: Escape leaves", key(0, "", 53), {.readingText = true}, "leaveText"},
        {"reading: Ctrl+A selects lines", key(kCtrl, "a", 0), {.readingText = true}, "selectAllText"},
        {"reading: Ctrl+C copies lines", key(kCtrl, "c", 8), {.readingText = true}, "copyText"},
        {"reading: Ctrl+C without lines copies the picture", key(kCtrl, "c", 8),
         {.readingText = true, .linesSelected = false}, "copy"},
        {"reading: Ctrl+Z still undoes", key(kCtrl, "z", 6), {.readingText = true}, "undo"},
        {"reading: letters are swallowed", key(0, "r", 15), {.readingText = true}, "swallowed"},
        {"reading: Ctrl+Q goes on", key(kCtrl, "q", 12), {.readingText = true}, "passed"},
        {"Shift+R: filled rectangle", key(kShift, "R", 15), {}, "tool filledRectangle"},
        {"R: rectangle", key(0, "r", 15), {}, "tool rectangle"},
        {"H: select", key(0, "h", 4), {}, "tool select"},
        {"V: select", key(0, "v", 9), {}, "tool select"},
        {"C toggles crop", key(0, "c", 8), {}, "toggleCrop"},
        {"Ctrl+C copies", key(kCtrl, "c", 8), {}, "copy"},
        {"Backspace deletes", key(0, "", 51), {}, "delete"},
        {"Delete deletes", key(0, "", 117), {}, "delete"},
        {"Ctrl+= zooms in", key(kCtrl, "=", 24), {}, "zoomIn"},
        {"Ctrl++ zooms in", key(kCtrl | kShift, "+", 24), {}, "zoomIn"},
        {"Ctrl+- zooms out", key(kCtrl, "-", 27), {}, "zoomOut"},
        {"Ctrl+_ zooms out", key(kCtrl | kShift, "_", 27), {}, "zoomOut"},
        {"Ctrl+1 fits", key(kCtrl, "1", 18), {}, "fit"},
        {"Ctrl+0 actual size", key(kCtrl, "0", 29), {}, "actualSize"},
        {"Ctrl+A selects all", key(kCtrl, "a", 0), {}, "selectAll"},
        {"Ctrl+Shift+Z redoes", key(kCtrl | kShift, "Z", 6), {}, "redo"},
        {"Alt+R is no tool", key(kAlt, "r", 15), {}, "passed"},
        {"committing swallows every key", key(0, "r", 15), {.enabled = false}, "swallowed"},
        {"committing swallows text-field keys too", key(0, "r", 15), {.editingText = true, .enabled = false}, "swallowed"},
        {"Motion passes every key", key(kCtrl, "s", 1), {.suspended = true}, "passed"},
        {"Q is nothing", key(0, "q", 12), {}, "passed"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(outcome(c.key, c.state), c.expected);
    }
}

TEST(AnnotationKeyCommandsTest, AWindowThatIsNotKeyPassesEverything) {
    AnnotationKeyCommandCallbacks cb;
    bool saved = false;
    cb.isKeyWindow = [] { return false; };
    cb.onSave = [&] { saved = true; };
    EXPECT_FALSE(handleEditorKeyDown(key(kCtrl, "s", 1), cb));
    EXPECT_FALSE(saved);
}

TEST(AnnotationKeyCommandsTest, TheWindowLayerShowsTheSheetAndGuardsTheModeSwitch) {
    int sheets = 0;
    int switches = 0;
    bool canSwitch = false;
    AnnotationWindowKeyCallbacks cb{
        .showShortcuts = [&] { ++sheets; },
        .canSwitchMode = [&] { return canSwitch; },
        .switchMode = [&] { ++switches; },
        .isMotion = [] { return false; },
    };
    EXPECT_TRUE(handleWindowKey(key(kCtrl, "/", 44), cb));
    EXPECT_EQ(sheets, 1);
    EXPECT_FALSE(handleWindowKey(key(kCtrl | kShift, "M", 46), cb));
    EXPECT_EQ(switches, 0);
    canSwitch = true;
    EXPECT_TRUE(handleWindowKey(key(kCtrl | kShift, "M", 46), cb));
    EXPECT_EQ(switches, 1);
    EXPECT_FALSE(handleWindowKey(key(kCtrl | kAlt, "/", 44), cb));
    EXPECT_FALSE(handleWindowKey(key(0, "r", 15), cb));
}

TEST(AnnotationKeyCommandsTest, TheWindowLayerDrivesMotion) {
    struct MotionState {
        bool motion = true;
        bool exporting = false;
        bool selected = true;
        int shots = 3;
    };
    const auto outcomeIn = [](const EditorKeyPress& press, const MotionState& state) {
        std::string ran = "passed";
        const auto note = [&ran](std::string name) { return [&ran, name] { ran = name; }; };
        AnnotationWindowKeyCallbacks cb{
            .isMotion = [&] { return state.motion; },
            .isExporting = [&] { return state.exporting; },
            .hasPicture = [] { return true; },
            .hasSelectedShot = [&] { return state.selected; },
            .shotCount = [&] { return state.shots; },
            .duplicateShot = note("duplicate"),
            .exportVideo = note("export"),
            .seekToStart = note("start"),
            .seekToEnd = note("end"),
            .step = [&ran](double s) { ran = "step " + std::to_string(s).substr(0, std::to_string(s).find('.') + 2); },
            .selectShot = [&ran](int by) { ran = "select " + std::to_string(by); },
            .removeShot = note("remove"),
            .shuffleAngle = note("shuffle"),
        };
        const bool handled = handleWindowKey(press, cb);
        return handled ? ran : (ran == "passed" ? ran : "ran but passed: " + ran);
    };
    struct Case {
        const char* name;
        EditorKeyPress press;
        MotionState state;
        const char* expected;
    } const kCases[] = {
        {"Ctrl+D duplicates", key(kCtrl, "d", 2), {}, "duplicate"},
        {"Ctrl+D without a selection", key(kCtrl, "d", 2), {.selected = false}, "passed"},
        {"Ctrl+E exports", key(kCtrl, "e", 14), {}, "export"},
        {"Ctrl+Left to the start", key(kCtrl, "", 123), {}, "start"},
        {"Ctrl+Right to the end", key(kCtrl, "", 124), {}, "end"},
        {"Left steps back a tenth", key(0, "", 123), {}, "step -0.1"},
        {"Shift+Right steps a second", key(kShift, "", 124), {}, "step 1.0"},
        {"Up selects the previous shot", key(0, "", 126), {}, "select -1"},
        {"Down selects the next shot", key(0, "", 125), {}, "select 1"},
        {"Delete removes the shot", key(0, "", 51), {}, "remove"},
        {"Delete keeps the last shot", key(0, "", 51), {.shots = 1}, "passed"},
        {"R shuffles the angle", key(0, "r", 15), {}, "shuffle"},
        {"Alt+Left is not a Motion key", key(kAlt, "", 123), {}, "passed"},
        {"nothing while exporting", key(0, "r", 15), {.exporting = true}, "passed"},
        {"nothing in Still", key(kCtrl, "e", 14), {.motion = false}, "passed"},
    };
    for (const Case& c : kCases) EXPECT_EQ(outcomeIn(c.press, c.state), c.expected) << c.name;
}

TEST(AnnotationKeyCommandsTest, TheSheetNamesKeysTheDesktopWay) {
    const auto groups = editorShortcutGroups();
    ASSERT_EQ(groups.size(), 5u);
    EXPECT_EQ(groups[0].title, "Tools");
    EXPECT_EQ(groups[0].shortcuts.size(), 15u);
    EXPECT_EQ(groups[1].shortcuts[1].keys, "Ctrl Shift Z");
    EXPECT_EQ(groups[4].shortcuts.back().keys, "Ctrl /");
    for (const auto& group : groups)
        for (const auto& row : group.shortcuts) EXPECT_EQ(row.keys.find("\u2318"), std::string::npos) << row.keys;
}

}  // namespace
}  // namespace annotation
