#include "studio/inspector/StudioCaptionsSidebarState.h"

namespace studio {

void StudioCaptionsSidebarState::setCaptionsMode(StudioCaptionsMode mode) {
    if (mode == m_captionsMode) return;
    m_captionsMode = mode;
    emit captionsModeChanged();
}

void StudioCaptionsSidebarState::setCaptionPreviewFrame(QImage frame) {
    if (frame.isNull() && m_captionPreviewFrame.isNull()) return;
    m_captionPreviewFrame = std::move(frame);
    emit captionPreviewFrameChanged();
}

}  // namespace studio
