#include <gtest/gtest.h>

#include "annotation/engine/PathQt.h"

namespace annotation {
namespace {

TEST(PathQt, ConvertsEveryElementKind) {
    Path path;
    path.moveTo({0, 0});
    path.lineTo({10, 0});
    path.quadTo({20, 0}, {20, 10});
    path.cubicTo({20, 20}, {10, 20}, {0, 20});
    path.close();
    const QPainterPath drawn = toQPainterPath(path);
    EXPECT_EQ(drawn.fillRule(), Qt::WindingFill);
    // Qt stores a quad as a cubic and closes with a line back to the start.
    EXPECT_EQ(drawn.elementCount(), 1 + 1 + 3 + 3 + 1);
    EXPECT_EQ(drawn.currentPosition(), QPointF(0, 0));
    EXPECT_TRUE(drawn.contains(QPointF(5, 10)));
    EXPECT_EQ(toQPainterPath(path, Qt::OddEvenFill).fillRule(), Qt::OddEvenFill);
}

}  // namespace
}  // namespace annotation
