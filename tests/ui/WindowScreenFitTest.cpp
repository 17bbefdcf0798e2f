#include "ui/WindowScreenFit.h"

#include <gtest/gtest.h>

namespace ui {
namespace {

// A 1366 x 768 laptop with a taskbar, and a 1920 x 1080 monitor to its right.
const QRect kLaptop(0, 0, 1366, 738);
const QRect kMonitor(1366, 0, 1920, 1050);
const QMargins kFrame(1, 30, 1, 1);

TEST(WindowScreenFitTest, AWindowOpensWholeOnTheScreenHoldingMostOfIt) {
    struct Case {
        const char* name;
        QRect geometry;
        std::vector<QRect> screens;
        QRect expected;
    };
    const Case cases[] = {
        {"inside one screen: kept", {100, 40, 1000, 600}, {kLaptop, kMonitor}, {100, 40, 1000, 600}},
        {"kept from a larger screen: shrunk and moved in", {200, 50, 1280, 950}, {kLaptop}, {85, 30, 1280, 707}},
        {"right edge off the screen: moved left", {600, 60, 1000, 660}, {kLaptop}, {365, 60, 1000, 660}},
        {"straddling two screens, mostly on the monitor", {1100, 100, 1000, 660}, {kLaptop, kMonitor},
         {1367, 100, 1000, 660}},
        {"straddling two screens, mostly on the laptop", {700, 100, 1000, 600}, {kLaptop, kMonitor},
         {365, 100, 1000, 600}},
        {"on a monitor that is gone: onto the nearest screen", {2000, 200, 1000, 660}, {kLaptop},
         {365, 77, 1000, 660}},
        {"above every screen", {100, -900, 800, 500}, {kLaptop, kMonitor}, {100, 30, 800, 500}},
        {"no screens: left alone", {5000, 5000, 800, 500}, {}, {5000, 5000, 800, 500}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QRect fitted = fittedWindowGeometry(c.geometry, kFrame, c.screens);
        EXPECT_EQ(fitted, c.expected);
        if (!c.screens.empty()) {
            EXPECT_TRUE(workAreaFor(fitted.marginsAdded(kFrame), c.screens).contains(fitted.marginsAdded(kFrame)));
        }
    }
}

}  // namespace
}  // namespace ui
