#pragma once

#include <memory>
#include <string>

#include "FakeTextMeasurer.h"
#include "annotation/engine/AnnoShape.h"
#include "annotation/engine/AnnoTextMetrics.h"
#include "annotation/engine/ArrowBinding.h"

namespace annotation {

// Text metrics on the fake font, one per test; `measurer` receives the fake when asked for.
inline std::unique_ptr<AnnoTextMetrics> fakeMetrics(FakeTextMeasurer** measurer = nullptr) {
    auto fake = std::make_unique<FakeTextMeasurer>();
    if (measurer) *measurer = fake.get();
    return std::make_unique<AnnoTextMetrics>(std::move(fake));
}

inline AnnoShape shapeAt(const std::string& id, double x, double y, AnnoShapeKind kind,
                         double rotation = 0) {
    return AnnoShape{
        .id = {id}, .x = x, .y = y, .rotation = rotation, .opacity = 1, .kind = std::move(kind)};
}

inline AnnoShape rectangleAt(const std::string& id, double x, double y, double w, double h,
                             double strokeWidth = 2) {
    return shapeAt(id, x, y, GeoProps{.w = w, .h = h, .strokeWidth = strokeWidth});
}

inline AnnoShape arrowAt(const std::string& id, Vec start, Vec end, ArrowProps props = {}) {
    props.start = start;
    props.end = end;
    return shapeAt(id, 0, 0, props);
}

inline ArrowBinding bindingOf(const std::string& arrow, const std::string& target,
                              ArrowTerminal terminal, Vec anchor = {0.5, 0.5, 1},
                              bool isPrecise = false) {
    return ArrowBinding{.arrowId = {arrow},
                        .toId = {target},
                        .terminal = terminal,
                        .normalizedAnchor = anchor,
                        .isPrecise = isPrecise};
}

}  // namespace annotation
