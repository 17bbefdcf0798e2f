#pragma once

#include <map>
#include <optional>

#include <QImage>
#include <QObject>

#include "studio/render/StudioColorGrading.h"

namespace studio {

// What the sidebar keeps for the camera section while it is shown: the pictures its tiles draw
// (a still of the camera, the person cut out of it, and the still graded by each look), none
// until they are made, and whether the "Adjust" disclosure of the look group is open. It
// starts afresh whenever the sidebar is made. Main thread only.
class StudioCameraSidebarState : public QObject {
    Q_OBJECT
public:
    using LookFrames = std::map<render::StudioCameraLook, QImage>;
    using QObject::QObject;

    const std::optional<QImage>& cameraFaceFrame() const { return m_faceFrame; }
    void setCameraFaceFrame(std::optional<QImage> frame);
    const std::optional<QImage>& cameraCutFrame() const { return m_cutFrame; }
    void setCameraCutFrame(std::optional<QImage> frame);
    const LookFrames& cameraLookFrames() const { return m_lookFrames; }
    void setCameraLookFrames(LookFrames frames);
    // The look's own picture, else the plain still, else none.
    std::optional<QImage> lookPicture(render::StudioCameraLook look) const;

    bool showsCameraAdjust() const { return m_showsAdjust; }
    void setShowsCameraAdjust(bool shows) { m_showsAdjust = shows; }

signals:
    // One of the three pictures arrived (or went).
    void picturesChanged();

private:
    std::optional<QImage> m_faceFrame;
    std::optional<QImage> m_cutFrame;
    LookFrames m_lookFrames;
    bool m_showsAdjust = false;
};

}  // namespace studio
