#include "capture/AspectLock.h"

#include <gtest/gtest.h>

#include "platform/Defaults.h"

namespace capture {
namespace {

TEST(AspectLockTest, StoredAsItsCaseNameAndReadLeniently) {
    platform::Defaults defaults;
    EXPECT_EQ(loadAspectLock(defaults), AspectLock::free);
    saveAspectLock(defaults, AspectLock::portrait);
    EXPECT_EQ(defaults.string(kAspectLockKey), "portrait");
    EXPECT_EQ(loadAspectLock(defaults), AspectLock::portrait);
    defaults.setString(kAspectLockKey, "Widescreen");
    EXPECT_EQ(loadAspectLock(defaults), AspectLock::free);
    defaults.setInteger(kAspectLockKey, 3);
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
