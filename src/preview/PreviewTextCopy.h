#pragma once

#include <filesystem>
#include <functional>

#include <QObject>

#include "foundation/Uuid.h"

namespace preview {

namespace fs = std::filesystem;

class ScreenshotPreviewStack;
struct PreviewServices;

// A picture card's "copy its text": recognition in reading order off the main thread, then the
// text on the clipboard with "Copied N lines", or "No text here" and the clipboard untouched.
// The card does not change. Main thread.
class PreviewTextCopy : public QObject {
    Q_OBJECT

public:
    // Both must outlive this object.
    PreviewTextCopy(ScreenshotPreviewStack& stack, PreviewServices& services,
                    QObject* parent = nullptr);

    // Nothing for a recording card or an unknown card.
    void copyText(const foundation::Uuid& id);
    // Recognises, copies and reports; `done` (optional) runs once it has.
    void recognizeText(const fs::path& picture, std::function<void()> done = {});

private:
    ScreenshotPreviewStack& m_stack;
    PreviewServices& m_services;
};

}  // namespace preview
