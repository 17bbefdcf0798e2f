#include "capture/AspectLock.h"

#include <gtest/gtest.h>

#include "platform/Defaults.h"
#include "settings/Settings.h"

namespace capture {
namespace {

TEST(AspectLockTest, StoredAsItsCaseNameAndReadLeniently) {
    platform::Defaults defaults;
    EXPECT_EQ(loadAspectLock(defaults), AspectLock::free);
    saveAspectLock(defaults, AspectLock::portrait);
    EXPECT_EQ(defaults.string(settings::captureAspectLock.key), "portrait");
    EXPECT_EQ(loadAspectLock(defaults), AspectLock::portrait);
    defaults.setString(settings::captureAspectLock.key, "Widescreen");
    EXPECT_EQ(loadAspectLock(defaults), AspectLock::free);
    defaults.setInteger(settings::captureAspectLock.key, 3);
    EXPECT_EQ(loadAspectLock(defaults), AspectLock::free);
}

TEST(AspectLockTest, RatiosAndTheShiftTapCycle) {
    EXPECT_EQ(ratio(AspectLock::free), std::nullopt);
    EXPECT_DOUBLE_EQ(*ratio(AspectLock::widescreen), 16.0 / 9.0);
    EXPECT_DOUBLE_EQ(*ratio(AspectLock::vertical), 9.0 / 16.0);
    EXPECT_DOUBLE_EQ(*ratio(AspectLock::portrait), 4.0 / 5.0);
    EXPECT_EQ(nextInCycle(AspectLock::vertical), AspectLock::free);
    EXPECT_EQ(nextInCycle(AspectLock::free), AspectLock::widescreen);
}

}  // namespace
}  // namespace capture
