#pragma once

#include <QFont>

namespace ui {

// `font` with digits of one width (tabular figures), so a number that changes in place keeps
// its width: counters, timers, durations, percentages.
//
// The face's own tabular figures are used: the first time a face is asked for, a copy of it
// whose character map points the digits (and whatever else its "tnum" feature replaces) at
// those figures is registered with the process's fonts, as the family "<family> Tabular". A face
// without tabular figures falls back to DejaVu Sans Mono at the same size and weight, whose
// every character has one width. Safe from any thread.
[[nodiscard]] QFont monospacedDigits(const QFont& font);

}  // namespace ui
