#include "ui/WindowScreenFit.h"

#include <gtest/gtest.h>

#include <cstdlib>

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

// A window's first size: its usual one where the framed window fits the work area, otherwise
// the room there is, never below its least size, which itself gives way on a smaller screen;
// centred, framed, inside the work area.
TEST(WindowScreenFitTest, AWindowOpensAtItsUsualSizeWhereItFitsAndInsideTheWorkArea) {
    const QSize editor(1100, 760), editorLeast(800, 560);
    // The Studio's sizes with a menu bar of 22 on top.
    const QSize studio(1360, 882), studioLeast(1000, 742);
    const QRect laptop(0, 0, 1366, 744);
    const QRect desktop(0, 0, 1920, 1050);
    const QMargins titleBar(0, 40, 0, 0);
    struct Case {
        const char* name;
        QRect workArea;
        QMargins frame;
        QSize wanted, least;
        QSize size, minimum;
    };
    const Case cases[] = {
        {"editor on 1920 by 1080", desktop, titleBar, editor, editorLeast, editor, editorLeast},
        {"editor on 1366 by 768: shorter", laptop, titleBar, editor, editorLeast, {1100, 704}, editorLeast},
        {"editor, framed on 1366 by 768", laptop, {5, 19, 5, 5}, editor, editorLeast, {1100, 720}, editorLeast},
        {"Library on 1366 by 768: fits", laptop, kUnknownWindowFrame, {1000, 660}, {760, 520}, {1000, 660},
         {760, 520}},
        {"Studio on 1920 by 1080", desktop, titleBar, studio, studioLeast, studio, studioLeast},
        {"Studio on 1366 by 768", laptop, titleBar, studio, studioLeast, {1360, 704}, {1000, 704}},
        {"Studio on a second screen of 1280 by 720", {1920, 30, 1280, 690}, titleBar, studio, studioLeast,
         {1280, 650}, {1000, 650}},
        {"a very small screen", {0, 0, 800, 600}, titleBar, studio, studioLeast, {800, 560}, {800, 560}},
        {"least size above the usual one", desktop, titleBar, studio, {1400, 742}, {1400, 882}, {1400, 742}},
        {"least size wider than the screen", laptop, titleBar, studio, {1400, 742}, {1366, 704}, {1366, 704}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const OpeningWindowGeometry fit = openingWindowGeometry(c.workArea, c.frame, c.wanted, c.least);
        EXPECT_EQ(fit.geometry.size(), c.size);
        EXPECT_EQ(fit.minimum, c.minimum);
        const QRect framed = fit.geometry.marginsAdded(c.frame);
        EXPECT_TRUE(c.workArea.contains(framed));
        EXPECT_LE(std::abs(framed.center().x() - c.workArea.center().x()), 1);
        EXPECT_LE(std::abs(framed.center().y() - c.workArea.center().y()), 1);
    }
}

// A second and third window of one kind step down and right from the first rather than cover
// it exactly; where the work area has no room for another step, the window stays where it is.
TEST(WindowScreenFitTest, AWindowOpeningWhereAnotherStandsStepsAside) {
    const QRect desktop(0, 0, 1920, 1050);
    const QMargins titleBar(0, 40, 0, 0);
    const QSize editor(1100, 760), least(800, 560);
    const QPoint first = openingWindowGeometry(desktop, titleBar, editor, least).geometry.topLeft();
    const QPoint step(kCascadeStep, kCascadeStep);
    struct Case {
        const char* name;
        QRect workArea;
        std::vector<QPoint> taken;
        QPoint expected;
    };
    const Case cases[] = {
        {"another kind of window elsewhere", desktop, {{0, 40}}, first},
        {"one open", desktop, {first}, first + step},
        {"two open", desktop, {first, first + step}, first + step * 2},
        {"one open a little off", desktop, {first + QPoint(3, -2)}, first + step},
        // 1100 x 704 fills the work area's height: no step down fits.
        {"no room to step", {0, 0, 1366, 744}, {{133, 40}}, {133, 40}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const OpeningWindowGeometry fit = openingWindowGeometry(c.workArea, titleBar, editor, least, c.taken);
        EXPECT_EQ(fit.geometry.topLeft(), c.expected);
        EXPECT_TRUE(c.workArea.contains(fit.geometry.marginsAdded(titleBar)));
    }
}

}  // namespace
}  // namespace ui
