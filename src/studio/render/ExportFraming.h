#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QSizeF>

#include "recorder/PointerTimeline.h"
#include "studio/document/RecordingEditDocument.h"
#include "studio/render/StudioFrameViewport.h"
#include "studio/zoom/ViewportTimeline.h"

namespace studio {

// Width ÷ height of a shape; none for `original` (the recording's own shape).
std::optional<double> aspectRatio(ExportAspectPreset preset);

// The output canvas of a shape for a source of `source` pixels: the largest rectangle of the
// shape's ratio inside the source, each side rounded half away from zero and then down to even
// (2 at least). `original`, a side that is not above 0 or not a number leave the size as it is.
QSizeF outputSize(ExportAspectPreset preset, QSizeF source);

// The frame rate and motion blur of one export, as the compositor keeps them (its `timing`).
struct RecordingExportTiming {
    double framesPerSecond = 60;
    bool motionBlurEnabled = true;
    bool operator==(const RecordingExportTiming&) const = default;
};

// Where the crop window of a shape sits over the recording at every moment of an export that
// fills another shape: one frame per 1/120 s of editor time, built once, looked up in constant
// time. A frame's anchor is the window's centre in fractions of the source picture; its
// magnification is the zoom's, at least 1. The window follows the focus (the pointer) with a
// dead zone and smoothing, and hands over to the zoom anchor as a zoom grows.
struct ReframeTrack {
    static constexpr double kFramesPerSecond = 120;

    ExportAspectPreset preset = ExportAspectPreset::wide16x9;
    double sourceAspect = 16.0 / 9.0;
    std::vector<zoom::ViewportFrame> frames;
    double duration = 0;

    // None for `original`, a source side not above 0, or a duration that is not a positive
    // number.
    static std::optional<ReframeTrack> make(ExportAspectPreset preset, const zoom::ViewportTimeline& viewport,
                                            const recorder::PointerTimeline* focus, QSizeF sourceSize,
                                            double duration);
    // The same over any zoom viewport and focus: `focus` answers where the framing aims at a
    // time, or nothing where it has no position.
    using ViewportAt = std::function<zoom::ViewportFrame(double)>;
    using FocusAt = std::function<std::optional<zoom::Point>(double)>;
    static std::optional<ReframeTrack> make(ExportAspectPreset preset, const ViewportAt& viewport,
                                            const FocusAt& focus, QSizeF sourceSize, double duration);

    // Before 0 the first frame, after `duration` the last, linear in between.
    zoom::ViewportFrame frame(double editorTime) const;

    bool operator==(const ReframeTrack&) const = default;
};

namespace render {

// The frame renderer's camera for an export that fills another shape: the reframe track's
// windows in place of the zoom viewport, the zoom timeline's amount and angles kept.
class ReframeViewport final : public StudioFrameViewport {
public:
    ReframeViewport(ReframeTrack track, std::shared_ptr<const zoom::ViewportTimeline> zooms);
    zoom::ViewportFrame frame(double editorTime) const override { return m_track.frame(editorTime); }
    double zoomAmount(double editorTime) const override { return m_zooms.zoomAmount(editorTime); }
    zoom::CardAngle angle(double editorTime) const override { return m_zooms.angle(editorTime); }
    bool hasAngles() const override { return m_zooms.hasAngles(); }
    std::optional<double> contentAspect() const override { return m_track.sourceAspect; }

private:
    ReframeTrack m_track;
    ViewportTimelineSource m_zooms;
};

// The viewport of an export: the reframe track when there is one, else the zoom timeline.
std::shared_ptr<const StudioFrameViewport> makeFrameViewport(std::shared_ptr<const zoom::ViewportTimeline> zooms,
                                                             std::optional<ReframeTrack> reframe);

}  // namespace render

}  // namespace studio
