#include "capture/RememberedAreas.h"

#include <gtest/gtest.h>

#include "platform/Defaults.h"
#include "settings/Settings.h"

namespace capture {
namespace {

using Value = platform::Defaults::Value;

const RememberedAreaDisplay kLaptop{1, "AAAA-LAPTOP", QSizeF(1440, 900)};
const RememberedAreaDisplay kMonitor{2, "BBBB-MONITOR", QSizeF(1920, 1080)};

TEST(RememberedAreasTest, RectangleTextRoundTrips) {
    EXPECT_EQ(rectString(QRectF(100, 100, 200, 112.5)), "{{100, 100}, {200, 112.5}}");
    EXPECT_EQ(rectString(QRectF(-0.0, 0.1, 3, 4)), "{{0, 0.1}, {3, 4}}");
    struct Case {
        const char* text;
        std::optional<QRectF> rect;
    };
    const Case cases[] = {
        {"{{100, 100}, {200, 112.5}}", QRectF(100, 100, 200, 112.5)},
        {"{{1,2},{3,4}}", QRectF(1, 2, 3, 4)},
        {" { {1 , 2} , {3, 4} } ", QRectF(1, 2, 3, 4)},
        {"{{1, 2}, {3}}", std::nullopt},
        {"{{1, 2}, {3, 4}} trailing", std::nullopt},
        {"{{nan, 2}, {3, 4}}", std::nullopt},
        {"{{inf, 2}, {3, 4}}", std::nullopt},
        {"1, 2, 3, 4", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto rect = rectFromString(c.text);
        ASSERT_EQ(rect.has_value(), c.rect.has_value());
        if (rect) {
            EXPECT_EQ(*rect, *c.rect);
        }
    }
}

TEST(RememberedAreasTest, SavedAreasLoadBackPerDisplay) {
    platform::Defaults defaults;
    saveRememberedArea(defaults, *kLaptop.uuid, QRectF(100, 100, 200, 112.5));
    saveRememberedArea(defaults, *kMonitor.uuid, QRectF(0, 0, 1920, 1080));
    saveRememberedArea(defaults, *kLaptop.uuid, QRectF(10, 20, 30, 40));  // replaces

    const std::vector displays{kLaptop, kMonitor};
    const auto areas = loadRememberedAreas(defaults, displays);
    ASSERT_EQ(areas.size(), 2u);
    EXPECT_EQ(areas.at(1), QRectF(10, 20, 30, 40));
    EXPECT_EQ(areas.at(2), QRectF(0, 0, 1920, 1080));
    EXPECT_EQ(defaults.object(settings::captureLastAreas.key)->at("AAAA-LAPTOP"), "{{10, 20}, {30, 40}}");
}

TEST(RememberedAreasTest, AnUnusableEntryLosesOnlyItsOwnDisplay) {
    struct Case {
        const char* name;
        Value laptopEntry;
    };
    const Case cases[] = {
        {"not a rectangle", Value("garbage")},
        {"smaller than 4 pt", Value("{{10, 10}, {3.9, 100}}")},
        {"stored at a larger resolution", Value("{{1000, 500}, {600, 500}}")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        platform::Defaults defaults;
        defaults.set(settings::captureLastAreas.key, Value{{"AAAA-LAPTOP", c.laptopEntry},
                                          {"BBBB-MONITOR", "{{5, 6}, {70, 80}}"},
                                          {"CCCC-UNPLUGGED", "{{1, 1}, {9, 9}}"}});
        const std::vector displays{kLaptop, kMonitor};
        const auto areas = loadRememberedAreas(defaults, displays);
        EXPECT_FALSE(areas.contains(1));
        ASSERT_TRUE(areas.contains(2));
        EXPECT_EQ(areas.at(2), QRectF(5, 6, 70, 80));

        // The next save keeps every other entry, those of unplugged displays too.
        saveRememberedArea(defaults, *kLaptop.uuid, QRectF(0, 0, 100, 100));
        const auto stored = *defaults.object(settings::captureLastAreas.key);
        EXPECT_EQ(stored.size(), 3u);
        EXPECT_EQ(stored.at("CCCC-UNPLUGGED"), "{{1, 1}, {9, 9}}");
        EXPECT_EQ(loadRememberedAreas(defaults, displays).size(), 2u);
    }
}

// One value that is no text makes the whole object unusable: no display gets its area, and
// the next save starts over with only its own entry.
TEST(RememberedAreasTest, AValueThatIsNoTextDropsEveryArea) {
    platform::Defaults defaults;
    defaults.set(settings::captureLastAreas.key, Value{{"AAAA-LAPTOP", 42},
                                                       {"BBBB-MONITOR", "{{5, 6}, {70, 80}}"}});
    const std::vector displays{kLaptop, kMonitor};
    EXPECT_TRUE(loadRememberedAreas(defaults, displays).empty());

    saveRememberedArea(defaults, *kLaptop.uuid, QRectF(0, 0, 100, 100));
    EXPECT_EQ(*defaults.object(settings::captureLastAreas.key),
              (Value{{"AAAA-LAPTOP", "{{0, 0}, {100, 100}}"}}));
}

TEST(RememberedAreasTest, NothingUsableStoredGivesNoAreas) {
    platform::Defaults defaults;
    const std::vector displays{kLaptop, RememberedAreaDisplay{3, std::nullopt, QSizeF(800, 600)}};
    EXPECT_TRUE(loadRememberedAreas(defaults, displays).empty());

    defaults.set(settings::captureLastAreas.key, Value("{{1, 1}, {9, 9}}"));  // not a dictionary
    EXPECT_TRUE(loadRememberedAreas(defaults, displays).empty());
    saveRememberedArea(defaults, *kLaptop.uuid, QRectF(1, 2, 30, 40));
    EXPECT_EQ(loadRememberedAreas(defaults, displays).at(1), QRectF(1, 2, 30, 40));
}

}  // namespace
}  // namespace capture
