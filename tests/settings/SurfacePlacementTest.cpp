#include "settings/SurfacePlacement.h"

#include <gtest/gtest.h>

#include "platform/Defaults.h"
#include "settings/Settings.h"

namespace settings {
namespace {

TEST(SurfacePlacementTest, OnlyTheExactTextNotchMeansTheNotch) {
    struct Case {
        const char* name;
        std::optional<platform::Defaults::Value> stored;
        bool isNotch;
    };
    const Case cases[] = {
        {"nothing stored", std::nullopt, false},
        {"notch", platform::Defaults::Value("notch"), true},
        {"window", platform::Defaults::Value("window"), false},
        {"capital N", platform::Defaults::Value("Notch"), false},
        {"unknown text", platform::Defaults::Value("sheet"), false},
        {"not a text", platform::Defaults::Value(1), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::Defaults defaults;
        if (c.stored) defaults.set(surfacePlacement.key, *c.stored);
        EXPECT_EQ(surfacePlacementIsNotch(defaults), c.isNotch);
    }
}

TEST(SurfacePlacementTest, ReadsTheSettingOnEveryCall) {
    platform::Defaults defaults;
    defaults.setString(std::string(surfacePlacement.key), "notch");
    EXPECT_TRUE(surfacePlacementIsNotch(defaults));
    defaults.remove(surfacePlacement.key);
    EXPECT_FALSE(surfacePlacementIsNotch(defaults));
}

TEST(SurfacePlacementTest, RawValuesRoundTripInCaseOrder) {
    EXPECT_EQ(kAllSurfacePlacements[0], SurfacePlacement::window);
    for (SurfacePlacement placement : kAllSurfacePlacements) {
        EXPECT_EQ(surfacePlacementFromRawValue(rawValue(placement)), placement);
    }
    EXPECT_EQ(rawValue(SurfacePlacement::notch), "notch");
    EXPECT_FALSE(surfacePlacementFromRawValue("Window"));
}

}  // namespace
}  // namespace settings
