#pragma once

#include <functional>
#include <memory>

#include "annotation/editor/AnnotationEditorServices.h"
#include "annotation/editor/SmartRedactionDetector.h"
#include "foundation/SerialQueue.h"
#include "notch/NotchNotice.h"

namespace app {

struct PlatformServices;

// What the screenshot editor reads from its pictures, on this computer: the private details
// that smart redaction covers and the lines of Live Text, with Live Text's clipboard, copied
// notice and link opener. Outlives every editor model it is given to.
class EditorRecognition {
public:
    EditorRecognition(PlatformServices& platform, std::function<void(notch::NotchNotice)> showNotice);

    // Fills the editor models' detector and Live Text services.
    void addTo(annotation::AnnotationEditorServices& services) const;

private:
    PlatformServices& m_platform;
    std::function<void(notch::NotchNotice)> m_showNotice;
    annotation::SmartRedactionDetector m_detector;
    // Live Text reads of every window; a window that closes leaves its read here to stop.
    // Last: it finishes before the services the reads use can go.
    std::unique_ptr<foundation::SerialQueue> m_liveTextQueue;
};

}  // namespace app
