#include "preview/PreviewTextCopy.h"

#include <chrono>
#include <string>

#include <QPointer>

#include "capture/CaptureTextFeedbackPresenter.h"
#include "capture/TextRecognition.h"
#include "platform/Pasteboard.h"
#include "preview/PreviewServices.h"
#include "preview/ScreenshotPreviewStack.h"

namespace preview {

PreviewTextCopy::PreviewTextCopy(ScreenshotPreviewStack& stack, PreviewServices& services, QObject* parent)
    : QObject(parent), m_stack(stack), m_services(services) {}

void PreviewTextCopy::copyText(const foundation::Uuid& id) {
    const auto* card = m_stack.item(id);
    if (!card || card->kind == PreviewMediaKind::video) return;
    recognizeText(card->url);
}

void PreviewTextCopy::recognizeText(const fs::path& picture, std::function<void()> done) {
    m_services.textRecognition.recognizeText(
        picture, this, [this, done = std::move(done)](std::string text) {
            if (!capture::isBlankText(text)) {
                m_services.pasteboard.writeText(text);  // as recognised, line breaks and all
                if (m_services.showNotice) {
                    capture::CaptureTextFeedbackPresenter(m_services.showNotice).showCopied(text);
                }
            } else if (m_services.showNotice) {
                m_services.showNotice(capture::CaptureTextFeedbackPresenter::noTextNotice());
            }
            if (done) done();
        });
}

}  // namespace preview
