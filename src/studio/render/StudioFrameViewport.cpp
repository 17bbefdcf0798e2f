#include "studio/render/StudioFrameViewport.h"

#include <cmath>

namespace studio::render {

bool isFlat(const zoom::CardAngle& angle) {
    return std::abs(angle.rotationX) < 0.02 && std::abs(angle.rotationY) < 0.02 && std::abs(angle.roll) < 0.02;
}

ViewportTimelineSource::ViewportTimelineSource(std::shared_ptr<const zoom::ViewportTimeline> timeline)
    : m_timeline(timeline ? std::move(timeline)
                          : std::shared_ptr<const zoom::ViewportTimeline>(std::shared_ptr<void>(),
                                                                          &zoom::ViewportTimeline::empty())),
      m_hasAngles(m_timeline->angles().any([](const zoom::CardAngle& angle) { return !isFlat(angle); })) {}

}  // namespace studio::render
