#pragma once

#include <QImage>
#include <QObject>

#include "studio/inspector/StudioCaptionsRules.h"

namespace studio {

// What the sidebar keeps for the captions section while it is shown, and hands to the section
// each time it builds it: the chosen editor of the "Edit" group (lines at first) and the still
// of the recording the style tiles and look cards draw on (none at first). It starts afresh
// whenever the sidebar is made.
class StudioCaptionsSidebarState : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    StudioCaptionsMode captionsMode() const { return m_captionsMode; }
    void setCaptionsMode(StudioCaptionsMode mode);
    const QImage& captionPreviewFrame() const { return m_captionPreviewFrame; }
    void setCaptionPreviewFrame(QImage frame);

signals:
    void captionsModeChanged();
    void captionPreviewFrameChanged();

private:
    StudioCaptionsMode m_captionsMode = StudioCaptionsMode::lines;
    QImage m_captionPreviewFrame;
};

}  // namespace studio
