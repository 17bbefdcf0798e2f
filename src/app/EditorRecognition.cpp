#include "app/EditorRecognition.h"

#include <utility>
#include <vector>

#include <QDesktopServices>
#include <QString>
#include <QUrl>

#include "annotation/editor/LiveTextRecognition.h"
#include "app/PlatformServices.h"
#include "capture/CaptureTextFeedbackPresenter.h"
#include "capture/TextReadingOrder.h"
#include "platform/FaceDetector.h"
#include "platform/ImageCodec.h"
#include "platform/TextRecognizer.h"

namespace app {

EditorRecognition::EditorRecognition(PlatformServices& platform,
                                     std::function<void(notch::NotchNotice)> showNotice)
    : m_platform(platform),
      m_showNotice(std::move(showNotice)),
      m_detector(*platform.textRecognizer, *platform.faceDetector, *platform.imageCodec),
      m_liveTextQueue(std::make_unique<foundation::SerialQueue>("annotation.editor.live-text")) {}

void EditorRecognition::addTo(annotation::AnnotationEditorServices& services) const {
    services.detectSensitiveRegions = m_detector.asService();
    annotation::LiveTextServices& live = services.liveText;
    live.readLines = [&text = *m_platform.textRecognizer,
                      &codec = *m_platform.imageCodec](const std::filesystem::path& file,
                                                       const foundation::CancellationToken& token) {
        return annotation::recognizeLines(file, text, codec, token);
    };
    live.readQueue = m_liveTextQueue.get();
    live.pasteboard = m_platform.pasteboard.get();
    live.readingOrderText = [](const std::vector<std::pair<std::string, QRectF>>& pieces) {
        std::vector<capture::TextReadingOrder::Fragment> fragments;
        fragments.reserve(pieces.size());
        for (const auto& [text, rect] : pieces) fragments.push_back({text, rect});
        return capture::TextReadingOrder::text(fragments);
    };
    live.showCopied = [feedback = capture::CaptureTextFeedbackPresenter(m_showNotice)](
                          const std::string& text) { feedback.showCopied(text); };
    // The model hands over only http, https, mailto and tel URLs; the desktop picks the program.
    live.openURL = [](const std::string& url) {
        QDesktopServices::openUrl(QUrl(QString::fromStdString(url), QUrl::StrictMode));
    };
}

}  // namespace app
