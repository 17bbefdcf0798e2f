// The zoom aim pad: where it puts the box and the dot, the points it reports for clicks and
// drags (always within 0...1), and one begin and one end per drag.

#include <gtest/gtest.h>

#include <QMouseEvent>

#include "studio/inspector/ZoomAimPad.h"
#include "support/QtTestApplication.h"

namespace studio::testing {
namespace {

TEST(ZoomAimGeometryTest, TheBoxStaysInsideThePadWhileTheDotGoesOn) {
    struct Case {
        const char* name;
        zoom::Point point;
        double depth;
        QPointF dot;
        QPointF centre;
        QSizeF box;
        bool held;
    };
    const Case cases[] = {
        {"held at the left edge", {0.1, 0.5}, 2, {20, 50}, {50, 50}, {100, 50}, true},
        {"in the middle", {0.5, 0.5}, 2, {100, 50}, {100, 50}, {100, 50}, false},
        {"in a corner", {1, 0}, 4, {200, 0}, {175, 12.5}, {50, 25}, true},
        {"a depth of 1 shows the whole pad", {0.3, 0.5}, 1, {60, 50}, {100, 50}, {200, 100}, true},
        {"below 1 counts as 1", {0.51, 0.5}, 0.5, {102, 50}, {100, 50}, {200, 100}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ZoomAimGeometry g = zoomAimGeometry({200, 100}, c.point, c.depth);
        EXPECT_EQ(g.dot, c.dot);
        EXPECT_EQ(g.boxCentre, c.centre);
        EXPECT_EQ(g.box, c.box);
        EXPECT_EQ(g.showsHeldCentre, c.held);
    }
}

TEST(ZoomAimGeometryTest, LocationsBecomePointsWithinTheUnitSquare) {
    struct Case {
        QPointF location;
        QSizeF size;
        zoom::Point point;
    };
    const Case cases[] = {
        {{50, 25}, {200, 100}, {0.25, 0.25}},
        {{-30, 140}, {200, 100}, {0, 1}},
        {{260, -1}, {200, 100}, {1, 0}},
        {{0.4, 0.6}, {1, 0}, {0.4, 0.6}},  // no extent to divide by
    };
    for (const Case& c : cases) EXPECT_EQ(zoomAimPoint(c.location, c.size), c.point);
    EXPECT_DOUBLE_EQ(zoomAimPadHeight(300, 16.0 / 9.0), 168.75);
    EXPECT_DOUBLE_EQ(zoomAimPadHeight(300, 0.1), 1000) << "a very tall picture shows at 0.3";
}

TEST(ZoomAimPadTest, AClickAndADragEachBeginAndEndOnce) {
    testing_support::ensureApplication();
    ZoomAimPad pad({.point = {0.5, 0.5}, .zoom = 2, .screen = std::nullopt, .aspect = 2});
    pad.resize(200, 100);
    std::vector<std::string> calls;
    pad.onBegan = [&] { calls.push_back("began"); };
    pad.onChange = [&](zoom::Point p) {
        calls.push_back("change " + QString::number(p.x).toStdString() + " " + QString::number(p.y).toStdString());
    };
    pad.onEnded = [&] { calls.push_back("ended"); };
    const auto send = [&](QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
        QMouseEvent event(type, at, pad.mapToGlobal(at), Qt::LeftButton, buttons, {});
        QApplication::sendEvent(&pad, &event);
    };
    send(QEvent::MouseButtonPress, {50, 25}, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, {50, 25}, Qt::NoButton);
    EXPECT_EQ(calls, (std::vector<std::string>{"began", "change 0.25 0.25", "ended"}));
    EXPECT_EQ(pad.fields().point, (zoom::Point{0.5, 0.5})) << "the dot moves only when the caller says";

    calls.clear();
    send(QEvent::MouseButtonPress, {100, 50}, Qt::LeftButton);
    send(QEvent::MouseMove, {150, 75}, Qt::LeftButton);
    send(QEvent::MouseMove, {400, -20}, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, {400, -20}, Qt::NoButton);
    EXPECT_EQ(calls, (std::vector<std::string>{"began", "change 0.5 0.5", "change 0.75 0.75", "change 1 0", "ended"}));
    EXPECT_FALSE(pad.isDragging());
}

}  // namespace
}  // namespace studio::testing
