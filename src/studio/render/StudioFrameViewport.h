#pragma once

#include "studio/document/AnnotationBackgroundStyle.h"

namespace studio::render {

// The zoom viewport at one editor time: how far the recording is magnified on the card and
// which point of it (unit coordinates, y down) sits at the card's centre.
struct StudioViewportFrame {
    double magnification = 1;
    UnitPoint anchor{0.5, 0.5};
    bool operator==(const StudioViewportFrame&) const = default;
};

// What the frame renderer reads of a zoom timeline or a reframe track. The Studio's zoom
// timeline and reframe track answer it; immutable once made, so every compositor's thread
// may read one shared instance.
class StudioFrameViewport {
public:
    virtual ~StudioFrameViewport() = default;
    virtual StudioViewportFrame frame(double editorTime) const = 0;
    // How zoomed in the view is, 0 (at rest) … 1; the card grows toward the canvas with it.
    virtual double zoomAmount(double editorTime) const = 0;
};

}  // namespace studio::render
