#pragma once

#include <array>
#include <optional>

#include <QImage>
#include <QObject>
#include <QPointer>

#include "foundation/BackgroundTask.h"
#include "studio/inspector/StudioCameraSidebarState.h"

namespace platform {
class ImageAnalysis;
}

namespace studio {

class RecordingStudioModel;

// The camera looks in tile order.
inline constexpr std::array kStudioCameraLooks{render::StudioCameraLook::natural, render::StudioCameraLook::bright,
                                               render::StudioCameraLook::warm,    render::StudioCameraLook::cool,
                                               render::StudioCameraLook::punchy,  render::StudioCameraLook::mono};

// The person of `still` on a clear background, slightly sharpened; none when no person is
// found, the still is null or there is no `analysis`. Blocks: for worker threads.
std::optional<QImage> cameraCutoutPicture(const QImage& still, platform::ImageAnalysis* analysis);

// `still` graded by each camera look; the natural look's picture is the still itself. Empty
// for a null still. Blocks: for worker threads.
StudioCameraSidebarState::LookFrames cameraLookPictures(const QImage& still);

// Makes the pictures the camera section's tiles draw, from the recording's "camera.mov", and
// stores each in the sidebar state as it arrives: first the still (a third of the way in, at
// most 480 × 480), then the person cut out of it, then the still graded by each look. The
// cut-out and the grading run on the model's media queue, never on the main thread.
//
// Cancelling stops a run that is still waiting for its still; a cut-out or grading already
// under way is still stored (the pictures are of the same recording). Main thread only.
class StudioCameraPreviews : public QObject {
    Q_OBJECT
public:
    StudioCameraPreviews(RecordingStudioModel& model, StudioCameraSidebarState& state, QObject* parent = nullptr);

    // Starts a run, cancelling the one before. Without a session or camera video nothing
    // changes.
    void loadCameraPreviews();
    void cancel() { m_run.cancel(); }
    // Runs started, for tests.
    int runs() const { return m_runs; }

private:
    RecordingStudioModel& m_model;
    QPointer<StudioCameraSidebarState> m_state;
    foundation::CancellationSeries m_run;
    int m_runs = 0;
};

}  // namespace studio
