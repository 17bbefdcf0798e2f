#pragma once

#include <string>

#include "ui/ReadoutTexts.h"

// Read-outs the Studio sidebar's sliders share.
namespace studio {

// A fraction as a signed whole percent: ×100 rounded half away from zero, "+" before a result
// of 1 or more ("+12%", "0%", "-30%"). A value that is not a number reads "0%".
std::string signedPercentText(double fraction);
using ui::minutesSecondsText;
// Whole degrees, halves away from zero, then "°" ("30°", "-180°").
std::string degreesText(double degrees);
// A factor with one decimal, then "×" ("1.0×").
std::string factorText(double factor);

}  // namespace studio
