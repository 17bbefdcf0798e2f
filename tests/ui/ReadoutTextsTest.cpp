// The zoom and clock read-outs that the Studio and the screenshot editor share.
#include <gtest/gtest.h>

#include <limits>

#include "ui/ReadoutTexts.h"

namespace ui {
namespace {

TEST(ReadoutTextsTest, ZoomAmountsKeepTwoDecimalsWithoutTrailingZeros) {
    const std::pair<double, const char*> kCases[] = {
        {2.0, "2×"}, {1.5, "1.5×"}, {1.15, "1.15×"}, {1.06, "1.06×"}, {2.499, "2.5×"}};
    for (const auto& [zoom, text] : kCases) EXPECT_EQ(zoomAmountText(zoom), text) << zoom;
}

TEST(ReadoutTextsTest, ClockRoundsToTenthsBeforeTakingMinutes) {
    const std::pair<double, const char*> kCases[] = {
        {0, "0:00.0"},         {3.5, "0:03.5"},  {65.27, "1:05.3"},
        {59.96, "1:00.0"},     {-2, "0:00.0"},   {std::numeric_limits<double>::quiet_NaN(), "0:00.0"},
        {3599.96, "60:00.0"}};
    for (const auto& [seconds, text] : kCases) EXPECT_EQ(clockTenthsText(seconds), text) << seconds;
}

TEST(ReadoutTextsTest, ClockRoundsToTheNearestSecond) {
    const std::pair<double, const char*> kCases[] = {
        {0, "0:00"},          {59.5, "1:00"},       {59.4, "0:59"},   {39.97, "0:40"},  // the tenths read 0:40.0
        {600.3, "10:00"},     {3599.4, "59:59"},    {3600, "1:00:00"}, {3725.4, "1:02:05"},
        {-3, "0:00"},         {std::numeric_limits<double>::infinity(), "0:00"},
        {std::numeric_limits<double>::quiet_NaN(), "0:00"}};
    for (const auto& [seconds, text] : kCases) EXPECT_EQ(clockText(seconds), text) << seconds;
    EXPECT_FALSE(clockText(1e300).empty());
}

TEST(ReadoutTextsTest, PaddedClockRoundsDownAndMinutesSecondsCountOnPastTheHour) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::pair<double, const char*> kPadded[] = {
        {59.9, "00:59"}, {65.9, "01:05"}, {0, "00:00"},       {-3, "00:00"},
        {nan, "00:00"},  {3599, "59:59"}, {3600, "1:00:00"}, {3661.5, "1:01:01"}};
    for (const auto& [seconds, text] : kPadded) EXPECT_EQ(paddedClockText(seconds), text) << seconds;
    const std::pair<double, const char*> kMinutes[] = {
        {0, "0:00"}, {59.5, "1:00"}, {3600, "60:00"}, {3700, "61:40"}, {-1, "0:00"}, {nan, "0:00"}};
    for (const auto& [seconds, text] : kMinutes) EXPECT_EQ(minutesSecondsText(seconds), text) << seconds;
}

}  // namespace
}  // namespace ui
