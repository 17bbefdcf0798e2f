#pragma once

#include "foundation/Uuid.h"
#include "studio/document/RecordingCameraScene.h"
#include "studio/document/RecordingEditDocument.h"
#include "studio/render/StudioAnnotation.h"
#include "studio/zoom/ZoomCue.h"

namespace studio {

// One item of a timeline lane with its place in editor time; its id is its item's id. Equal
// when the items and both times are equal.
struct RecordingZoomTimelineBlock {
    zoom::ZoomCue cue;
    double editorStart = 0;
    double editorEnd = 0;
    const foundation::Uuid& id() const { return cue.id; }
    bool operator==(const RecordingZoomTimelineBlock&) const = default;
};

struct RecordingCameraSceneTimelineBlock {
    RecordingCameraScene scene;
    double editorStart = 0;
    double editorEnd = 0;
    const foundation::Uuid& id() const { return scene.id; }
    bool operator==(const RecordingCameraSceneTimelineBlock&) const = default;
};

struct RecordingAnnotationTimelineBlock {
    render::StudioAnnotation annotation;
    double editorStart = 0;
    double editorEnd = 0;
    const foundation::Uuid& id() const { return annotation.id; }
    bool operator==(const RecordingAnnotationTimelineBlock&) const = default;
};

// What the preview shows at a moment: the magnification of the recorded frame and the centre
// it looks at, in unit coordinates of the frame.
struct PreviewViewport {
    double magnification = 1;
    UnitPoint center{0.5, 0.5};
    bool operator==(const PreviewViewport&) const = default;
};

}  // namespace studio
