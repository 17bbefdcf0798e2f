#include "studio/inspector/StudioCameraPreviews.h"

#include "recorder/CameraCutout.h"
#include "studio/model/RecordingStudioModel.h"

namespace studio {

std::optional<QImage> cameraCutoutPicture(const QImage& still, platform::ImageAnalysis* analysis) {
    if (!analysis || still.isNull()) return std::nullopt;
    // A still on its own: no earlier mask to blend in.
    recorder::CameraCutout cutout(*analysis, false);
    const auto mask = cutout.refinedPersonMask(still, true);
    if (!mask) return std::nullopt;
    return cutout.cutoutImage(still, *mask);
}

StudioCameraSidebarState::LookFrames cameraLookPictures(const QImage& still) {
    StudioCameraSidebarState::LookFrames frames;
    if (still.isNull()) return frames;
    for (const render::StudioCameraLook look : kStudioCameraLooks) {
        const StudioColorGrade grade = render::grade(look);
        if (render::isNeutral(grade)) {
            frames.emplace(look, still);
            continue;
        }
        QImage graded;
        render::StudioColorGradeChain(grade).apply(still, graded);
        if (!graded.isNull()) frames.emplace(look, std::move(graded));
    }
    return frames;
}

StudioCameraPreviews::StudioCameraPreviews(RecordingStudioModel& model, StudioCameraSidebarState& state,
                                           QObject* parent)
    : QObject(parent), m_model(model), m_state(&state) {}

void StudioCameraPreviews::loadCameraPreviews() {
    const auto& session = m_model.session();
    if (!session || !m_model.hasCameraVideo()) return;
    ++m_runs;
    RecordingStudioModel* model = &m_model;
    QPointer<StudioCameraSidebarState> state = m_state;
    // Once the still is in, the rest of the run goes on whatever happens to this object.
    m_model.loadPosterFrame(session->fileURL("camera.mov"), m_run.next(), [model, state](std::optional<QImage> still) {
        if (!state) return;
        state->setCameraFaceFrame(still);
        platform::ImageAnalysis* analysis = model->imageAnalysis();
        const auto grade = [model, state](QImage still) {
            foundation::runOffMain(
                model->mediaTask(), [still] { return cameraLookPictures(still); },
                [state](StudioCameraSidebarState::LookFrames frames) {
                    if (state) state->setCameraLookFrames(std::move(frames));
                });
        };
        if (!still || still->isNull()) {
            state->setCameraLookFrames({});
            return;
        }
        foundation::runOffMain(
            model->mediaTask(), [analysis, picture = *still] { return cameraCutoutPicture(picture, analysis); },
            [state, grade, picture = *still](std::optional<QImage> cut) {
                if (!state) return;
                state->setCameraCutFrame(std::move(cut));
                grade(picture);
            });
    });
}

}  // namespace studio
