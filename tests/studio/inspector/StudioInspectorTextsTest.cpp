// The side panel's short number labels.

#include <gtest/gtest.h>

#include <limits>

#include "studio/inspector/StudioInspectorTexts.h"

namespace studio {
namespace {

TEST(StudioInspectorTextsTest, SignedPercentsAndMinutes) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const std::pair<double, const char*> percents[] = {
        {0.25, "+25%"}, {0.004, "0%"}, {0.005, "+1%"}, {-0.005, "-1%"}, {0, "0%"}, {-0.1, "-10%"}, {nan, "0%"}};
    for (const auto& [value, text] : percents) EXPECT_EQ(signedPercentText(value), text) << value;
    const std::pair<double, const char*> minutes[] = {{0, "0:00"},       {59.5, "1:00"},  {61.4, "1:01"},
                                                      {61.5, "1:02"},    {3600, "60:00"}, {-3, "0:00"},
                                                      {nan, "0:00"}};
    for (const auto& [value, text] : minutes) EXPECT_EQ(minutesSecondsText(value), text) << value;
    EXPECT_FALSE(minutesSecondsText(inf).empty());  // any text, never a failure
}

}  // namespace
}  // namespace studio
