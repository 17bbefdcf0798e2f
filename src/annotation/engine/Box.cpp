#include "annotation/engine/Box.h"

#include <limits>

namespace annotation {

namespace {

// Lowers `low` and raises `high` with one coordinate; NaN never wins either comparison.
void widen(double value, double& low, double& high) {
    if (value < low) low = value;
    if (high <= value) high = value;
}

}  // namespace

Box Box::fromPoints(const std::vector<Vec>& points) {
    if (points.empty()) return {};
    constexpr double kInf = std::numeric_limits<double>::infinity();
    double minX = kInf, minY = kInf, maxX = -kInf, maxY = -kInf;
    for (const Vec& p : points) {
        widen(p.x, minX, maxX);
        widen(p.y, minY, maxY);
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

Box Box::unite(const std::vector<Box>& boxes) {
    if (boxes.empty()) return {};
    double minX = boxes[0].x, minY = boxes[0].y;
    double maxX = boxes[0].x + boxes[0].w, maxY = boxes[0].y + boxes[0].h;
    for (size_t i = 1; i < boxes.size(); ++i) {
        const Box& b = boxes[i];
        if (b.x < minX) minX = b.x;
        if (b.y < minY) minY = b.y;
        if (maxX <= b.x + b.w) maxX = b.x + b.w;
        if (maxY <= b.y + b.h) maxY = b.y + b.h;
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

}  // namespace annotation
