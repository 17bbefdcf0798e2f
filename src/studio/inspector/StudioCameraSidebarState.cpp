#include "studio/inspector/StudioCameraSidebarState.h"

namespace studio {

void StudioCameraSidebarState::setCameraFaceFrame(std::optional<QImage> frame) {
    m_faceFrame = std::move(frame);
    emit picturesChanged();
}

void StudioCameraSidebarState::setCameraCutFrame(std::optional<QImage> frame) {
    m_cutFrame = std::move(frame);
    emit picturesChanged();
}

void StudioCameraSidebarState::setCameraLookFrames(LookFrames frames) {
    m_lookFrames = std::move(frames);
    emit picturesChanged();
}

std::optional<QImage> StudioCameraSidebarState::lookPicture(render::StudioCameraLook look) const {
    if (const auto found = m_lookFrames.find(look); found != m_lookFrames.end()) return found->second;
    return m_faceFrame;
}

}  // namespace studio
