#pragma once

#include <string>

// Read-outs the Studio sidebar's sliders share.
namespace studio {

// A fraction as a signed whole percent: ×100 rounded half away from zero, "+" before a result
// of 1 or more ("+12%", "0%", "-30%"). A value that is not a number reads "0%".
std::string signedPercentText(double fraction);
// Seconds as "%d:%02d", rounded to whole seconds (halves away from zero) first and never
// below 0: 59.5 reads "1:00", an hour "60:00"; not a number reads "0:00".
std::string minutesSecondsText(double seconds);
// Whole degrees, halves away from zero, then "°" ("30°", "-180°").
std::string degreesText(double degrees);
// A factor with one decimal, then "×" ("1.0×").
std::string factorText(double factor);

}  // namespace studio
