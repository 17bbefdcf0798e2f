#include "preview/PreviewCards.h"

namespace preview {

PreviewCards::PreviewCards(foundation::Scheduler& scheduler, PreviewServices services)
    : m_services(std::move(services)),
      m_stack(scheduler),
      m_actions(m_stack, m_services),
      m_shareLink(m_stack, m_services),
      m_textCopy(m_stack, m_services),
      m_trash(m_stack, m_services),
      m_afterCapture(m_stack, m_services, m_actions, m_shareLink) {
    m_stack.setUploader(&m_services.uploader);
}

PreviewCards::~PreviewCards() = default;

}  // namespace preview
