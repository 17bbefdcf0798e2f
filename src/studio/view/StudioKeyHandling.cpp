#include "studio/view/StudioKeyHandling.h"

#include <algorithm>
#include <cctype>

#include "platform/KeyCodes.h"

namespace studio {

namespace {

constexpr int kLeftArrow = 123;
constexpr int kRightArrow = 124;
constexpr int kHome = 115;
constexpr int kEnd = 119;
constexpr int kDelete = 51;
constexpr int kForwardDelete = 117;
constexpr int kEscape = 53;

using Command = StudioKeyAction::Command;

StudioKeyAction moveTo(const StudioKeyContext& context, double time) {
    if (!context.isLoaded) return {};
    return {Command::moveTo, time};
}

}  // namespace

StudioKeyAction studioKeyAction(const ui::EditorKeyPress& press, const StudioKeyContext& context) {
    const std::int64_t flags = press.modifiers & (platform::kModifierCommand | platform::kModifierOption |
                                                  platform::kModifierControl | platform::kModifierShift);
    std::string characters = press.characters;
    std::transform(characters.begin(), characters.end(), characters.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });

    if (flags == platform::kModifierCommand) {
        if (characters == "/") return {Command::showShortcuts};
        if (characters == "d") return context.hasSelectedCue ? StudioKeyAction{Command::duplicateZoom} : StudioKeyAction{};
        if (characters == "e") return context.canOpenExport ? StudioKeyAction{Command::openExport} : StudioKeyAction{};
        if (press.keyCode == kLeftArrow) return moveTo(context, 0);
        if (press.keyCode == kRightArrow) return moveTo(context, context.duration);
        return {};
    }

    if (!context.isLoaded) return {};
    if (flags & (platform::kModifierControl | platform::kModifierOption | platform::kModifierCommand)) return {};
    const bool shift = flags & platform::kModifierShift;

    if (press.keyCode == kEscape && context.isSplitMode) return {Command::leaveSplitMode};
    if (!shift && (press.keyCode == kDelete || press.keyCode == kForwardDelete)) {
        return context.canDeleteSelection ? StudioKeyAction{Command::deleteSelection} : StudioKeyAction{};
    }
    if (press.keyCode == kLeftArrow || press.keyCode == kRightArrow) {
        const double step = shift ? 1.0 : 1.0 / 30.0;
        double time = press.keyCode == kLeftArrow ? context.currentTime - step : context.currentTime + step;
        if (time <= 0) time = 0;
        return {Command::moveTo, std::min(time, context.duration)};
    }
    if (press.keyCode == kHome) return {Command::moveTo, 0};
    if (press.keyCode == kEnd) return {Command::moveTo, context.duration};
    if (shift) return {};

    if (characters == "z") return context.zoomEnabled ? StudioKeyAction{Command::addZoom} : StudioKeyAction{};
    if (characters == "s") return {Command::split};
    if (characters == "b") return {Command::enterSplitMode};
    if (characters == "v") return context.isSplitMode ? StudioKeyAction{Command::leaveSplitMode} : StudioKeyAction{};
    if (characters == "j") return context.canJoinSelectedClip ? StudioKeyAction{Command::joinClip} : StudioKeyAction{};
    if (characters == "i") return {Command::startPart};
    if (characters == "o") return {Command::endPart};
    if (characters == "r") return context.hasSelectedZoom ? StudioKeyAction{Command::shuffleZoomAngle} : StudioKeyAction{};
    return {};
}

const std::vector<ui::EditorShortcutGroup>& studioShortcutGroups() {
    static const std::vector<ui::EditorShortcutGroup> groups{
        {"Playback",
         {{"Space", "Play or pause"},
          {"\u2190 \u2192", "Step a frame"},
          {"Shift \u2190 \u2192", "Step a second"},
          {"Ctrl \u2190", "Back to start"},
          {"Ctrl \u2192", "Skip to end"}}},
        {"Zooms",
         {{"Z", "Add a zoom at the playhead"},
          {"Ctrl D", "Duplicate the zoom"},
          {"R", "Shuffle the zoom's angle"},
          {"\u232B", "Delete the selection"}}},
        {"Clips",
         {{"S", "Split at the playhead"},
          {"C", "Split where the pointer is on a clip"},
          {"B", "The Split tool: click a clip to cut it"},
          {"V", "The Select tool"},
          {"C", "Split where the pointer is"},
          {"J", "Join a piece with the one it was split from"}}},
        {"Export a part", {{"I", "Start the part at the playhead"}, {"O", "End the part at the playhead"}}},
        {"Timeline", {{"Ctrl =", "Zoom in"}, {"Ctrl \u2212", "Zoom out"}, {"Ctrl 0", "Fit the timeline"}}},
        {"Project",
         {{"Ctrl Z", "Undo"},
          {"Shift Ctrl Z", "Redo"},
          {"Ctrl S", "Save"},
          {"Ctrl E", "Export"},
          {"Ctrl /", "Show these shortcuts"}}},
    };
    return groups;
}

}  // namespace studio
