#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The numbers and rules behind the editor control kit's views, apart from any widget, so the
// shared editors (screenshot editor, Studio, Motion) and their tests read them the same way.

namespace ui {

// The scale a kit button's label takes: 1 while up or with reduce motion on, else the larger
// of the requested scale and 0.965 (a deep press never shrinks a label below that).
double editorPressScale(double requestedScale, bool pressed, bool reduceMotion);
// Dimmed while pressed, with or without reduce motion.
inline constexpr double kEditorPressedOpacity = 0.78;
// Drawn opacity of a disabled kit control.
inline constexpr double kEditorDisabledOpacity = 0.45;

// The soft shadow radius of a raised surface, held to 6…14.
double editorSurfaceShadowRadius(double requested);

// The drawn end of a progress ring's arc: at most a full turn, at least a 0.03 stub (also for
// a value that is not a number).
double progressRingFraction(double progress);

// Whether an inspector group's title merely repeats the sidebar section it stands in: only in
// card form, and only for the exact title or the title followed by "s".
bool headingRepeatsSection(bool asCard, const std::optional<std::string>& sectionTitle,
                           std::string_view title);

// The first number in typed text: an optional minus, digits, and optionally a point or comma
// with more digits; a comma reads as a point. Nothing when there is none.
std::optional<double> firstNumber(std::string_view text);
// Minutes and seconds typed as "m:ss" (seconds may carry a fraction: "1:05.5"), in seconds;
// nothing for text of any other form.
std::optional<double> parseClockText(std::string_view text);
// What a typable value's field starts with: a minutes-and-seconds text as it is; the first number of the shown text, written as a
// whole number when it has no fraction and in the shortest general notation otherwise; the
// text itself when it holds no number.
std::string draftText(std::string_view shownText);

// A fraction as a whole percent, halves away from zero ("13%" for 0.125, "-1%" for -0.005).
// A value that is not a number reads "0%"; one beyond what a whole number holds is clamped.
std::string percentText(double fraction);

// The symbol before a slider's title in the panel form; exact titles only.
std::optional<std::string> sliderSymbolName(std::string_view title);

// A rich slider's range, reading-out and mapping rules.
struct SliderRange {
    double lo = 0;
    double hi = 1;
};
using SliderFormatter = std::function<std::string(double)>;
inline constexpr double kSliderDefaultTolerance = 0.0005;
// The value as a whole percent of the range (half a percent rounds up), or the formatter's
// text when one is given.
std::string sliderDisplayText(double value, SliderRange range, const SliderFormatter& format);
bool sliderIsAtDefault(double value, double defaultValue);
// What a screen reader says for the value: the formatter's text, or the whole percent followed
// by " percent" ("35 percent").
std::string sliderAccessibleValue(double value, SliderRange range, const SliderFormatter& format);
// The value one step up (`direction` +1) or down (−1): a twentieth of the range, held to it.
double sliderStepped(double value, SliderRange range, int direction);
// A typed number read on the display scale of the bounds (a typed 50 with the percent
// display is the middle), clamped to the range; nothing when the text holds no number.
std::optional<double> sliderTypedValue(std::string_view typed, SliderRange range,
                                       const SliderFormatter& format);
// The knob centre on a card track `width` wide with a knob `knob` across.
double sliderKnobCenter(double value, SliderRange range, double width, double knob);
// The value a drag at `x` on such a track sets (the raw offset when the track is at most one
// point wider than the knob).
double sliderValueAt(double x, SliderRange range, double width, double knob);

// Pill pickers of more than four options draw compact chips.
bool pillPickerIsCompact(std::size_t optionCount);

// One shortcut row of a shortcuts sheet: key caps separated by spaces, and what they do.
struct EditorShortcut {
    std::string keys;
    std::string action;
};
struct EditorShortcutGroup {
    std::string title;
    std::vector<EditorShortcut> shortcuts;
};
// The groups in up to `count` columns (two unless a screen is short of room): each group
// (weighing its rows plus its title) goes to the shortest column, the first of the shortest
// when they tie; columns left empty are dropped.
std::vector<std::vector<EditorShortcutGroup>> shortcutColumns(
    const std::vector<EditorShortcutGroup>& groups, std::size_t count = 2);
// How a shortcuts sheet's columns fit the room a screen leaves them (width and height):
// `columnsSize(n)` is their size in n columns. Two columns where they fit; on a screen too
// short for two, the fewest of up to `most` that fit, as long as they are no wider than the
// room; when none fits, as many as the width takes, and they scroll.
struct ShortcutColumnsSize {
    int width = 0;
    int height = 0;
};
struct ShortcutColumnsFit {
    std::size_t columns = 2;
    bool scrolls = false;
};
ShortcutColumnsFit fitShortcutColumns(const std::function<ShortcutColumnsSize(std::size_t columns)>& columnsSize,
                                      ShortcutColumnsSize room, std::size_t most = 4);
// The caps of a keys string; repeated spaces make no empty cap.
std::vector<std::string> keyCaps(std::string_view keys);

}  // namespace ui
