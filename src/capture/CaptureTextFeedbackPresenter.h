#pragma once

#include <functional>
#include <string_view>

#include "notch/NotchNotice.h"

namespace capture {

// Confirms a copy of text in the notch: how many lines went to the clipboard, with the first
// of them as a preview. Used after text capture and by every other copy-text action. Main
// thread only.
class CaptureTextFeedbackPresenter {
public:
    // Posts a notice (NotchPresenter::showNotice in the program), replacing any on screen.
    using PostNotice = std::function<void(notch::NotchNotice)>;

    explicit CaptureTextFeedbackPresenter(PostNotice postNotice);

    // `text` is what was put on the clipboard, unchanged.
    void showCopied(std::string_view text) const;

    // The notice for `text`: "Copied 1 line", else "Copied N lines" (0 included), counting
    // the non-empty lines; the first of them as the detail, or the whole text when there is
    // none. Shown for 2.2 seconds.
    [[nodiscard]] static notch::NotchNotice copiedNotice(std::string_view text);
    // The notice when the picture held no text: "No text here", shown for 2.2 seconds.
    [[nodiscard]] static notch::NotchNotice noTextNotice();

private:
    PostNotice m_postNotice;
};

}  // namespace capture
