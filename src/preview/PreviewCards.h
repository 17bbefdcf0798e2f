#pragma once

#include <memory>

#include "preview/PreviewAfterCapture.h"
#include "preview/PreviewCardActions.h"
#include "preview/PreviewServices.h"
#include "preview/PreviewShareLink.h"
#include "preview/PreviewTextCopy.h"
#include "preview/PreviewTrash.h"
#include "preview/ScreenshotPreviewStack.h"

namespace preview {

class QuickLookLink;

// The preview cards' model in one place: the stack and every action on it. The application
// makes one; the panel and card views take what they bind to and set their links
// (setPanel, setDialogs, setQuickLook) once they exist. Main thread only.
class PreviewCards {
public:
    // `scheduler` and every reference in `services` must outlive this object.
    PreviewCards(foundation::Scheduler& scheduler, PreviewServices services);
    ~PreviewCards();
    PreviewCards(const PreviewCards&) = delete;
    PreviewCards& operator=(const PreviewCards&) = delete;

    void setPanel(PreviewPanelLink* panel) { m_services.panel = panel; }
    void setDialogs(PreviewDialogs* dialogs) { m_services.dialogs = dialogs; }
    void setQuickLook(QuickLookLink* quickLook) { m_stack.setQuickLook(quickLook); }

    ScreenshotPreviewStack& stack() { return m_stack; }
    PreviewCardActions& actions() { return m_actions; }
    PreviewShareLink& shareLink() { return m_shareLink; }
    PreviewTextCopy& textCopy() { return m_textCopy; }
    PreviewTrash& trash() { return m_trash; }
    PreviewAfterCapture& afterCapture() { return m_afterCapture; }
    PreviewServices& services() { return m_services; }

private:
    PreviewServices m_services;
    ScreenshotPreviewStack m_stack;
    PreviewCardActions m_actions;
    PreviewShareLink m_shareLink;
    PreviewTextCopy m_textCopy;
    PreviewTrash m_trash;
    PreviewAfterCapture m_afterCapture;
};

}  // namespace preview
