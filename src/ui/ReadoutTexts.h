#pragma once

#include <optional>
#include <string>

// Read-outs of amounts that the Studio and the screenshot editor write the same way.

namespace ui {

// A magnification: at most two decimals, trailing zeros dropped, then "×" ("2×", "1.5×",
// "1.15×").
std::string zoomAmountText(double amount);
// A short time to the tenth: "1:05.3". Rounded to tenths before the minutes are taken, so
// 59.96 s reads "1:00.0", never "0:60.0"; a negative or non-finite time reads "0:00.0".
std::string clockTenthsText(double seconds);
// A time or a length in whole seconds, as every clock of the program writes it: "0:40", and
// "1:02:05" from an hour on. Rounded to the nearest second (halves away from zero, so 59.5 s
// reads "1:00", as the tenths beside it read "0:59.5"); a negative or non-finite time reads
// "0:00".
std::string clockText(double seconds);
// Seconds as "%d:%02d", rounded to whole seconds (halves away from zero) first and never
// below 0, the minutes not wrapped at an hour: 59.5 reads "1:00", an hour "60:00"; not a
// number reads "0:00".
std::string minutesSecondsText(double seconds);
// A clock of whole seconds rounded down, minutes and seconds of two digits each: 65.9 s reads
// "01:05", and "1:00:00" from an hour on; a negative or non-finite time reads "00:00".
std::string paddedClockText(double seconds);
// How far a transfer has got, as every upload shows it: "0%" before the first report (none)
// and below 0, else the whole percent with halves away from zero, at most "100%".
std::string transferPercentText(std::optional<double> fraction);
// The title of an upload's notice and pill: "Uploading…" until a figure comes, then with it,
// "Uploading… 42%".
std::string uploadingText(std::optional<double> fraction);

}  // namespace ui
