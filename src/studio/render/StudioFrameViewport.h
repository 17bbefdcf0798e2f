#pragma once

#include <memory>
#include <optional>

#include "studio/zoom/CardAngle.h"
#include "studio/zoom/ViewportTimeline.h"

namespace studio::render {

// What the frame renderer reads of the zoom camera over editor time: the zoom timeline's
// viewport, zoom amount and card angle. A reframing track can stand in for the viewport by
// answering `frame` from its own samples. Immutable once made, so all compositors of an
// export read one shared instance from their threads.
class StudioFrameViewport {
public:
    virtual ~StudioFrameViewport() = default;
    virtual zoom::ViewportFrame frame(double editorTime) const = 0;
    // 0 (at rest) … 1 (fully into a zoom): the card grows toward the canvas and the bubble shrinks.
    virtual double zoomAmount(double editorTime) const = 0;
    virtual zoom::CardAngle angle(double editorTime) const = 0;
    // Some moment tilts the card.
    virtual bool hasAngles() const = 0;
    // The width ÷ height of the picture the frames are measured on, when the viewport frames it
    // into another shape (the layout fills the card with the picture at this aspect); none when
    // the layout decides.
    virtual std::optional<double> contentAspect() const { return std::nullopt; }
};

// An angle whose three rotations are all below 0.02 degrees.
bool isFlat(const zoom::CardAngle& angle);

// The viewport of an edited recording's zoom timeline.
class ViewportTimelineSource final : public StudioFrameViewport {
public:
    explicit ViewportTimelineSource(std::shared_ptr<const zoom::ViewportTimeline> timeline);
    zoom::ViewportFrame frame(double editorTime) const override { return m_timeline->frame(editorTime); }
    double zoomAmount(double editorTime) const override { return m_timeline->zoomAmount(editorTime); }
    zoom::CardAngle angle(double editorTime) const override { return m_timeline->angle(editorTime); }
    bool hasAngles() const override { return m_hasAngles; }

private:
    std::shared_ptr<const zoom::ViewportTimeline> m_timeline;
    bool m_hasAngles = false;
};

}  // namespace studio::render
