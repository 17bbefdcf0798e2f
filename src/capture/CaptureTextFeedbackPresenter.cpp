#include "capture/CaptureTextFeedbackPresenter.h"

#include <chrono>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace capture {

namespace {

constexpr std::chrono::duration<double> kNoticeDuration{2.2};

// The text's lines at every "\n", without the empty ones; a line of spaces counts.
std::vector<std::string_view> nonEmptyLines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        if (!line.empty()) lines.push_back(line);
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

}  // namespace

CaptureTextFeedbackPresenter::CaptureTextFeedbackPresenter(PostNotice postNotice)
    : m_postNotice(std::move(postNotice)) {}

void CaptureTextFeedbackPresenter::showCopied(std::string_view text) const {
    m_postNotice(copiedNotice(text));
}

notch::NotchNotice CaptureTextFeedbackPresenter::noTextNotice() {
    return {.symbol = "text.viewfinder",
            .title = "No text here",
            .detail = "Try a tighter box around the words.",
            .duration = kNoticeDuration};
}

notch::NotchNotice CaptureTextFeedbackPresenter::copiedNotice(std::string_view text) {
    const std::vector<std::string_view> lines = nonEmptyLines(text);
    const std::size_t count = lines.size();
    return notch::NotchNotice{
        .symbol = "text.viewfinder",
        .title = count == 1 ? std::string("Copied 1 line")
                            : "Copied " + std::to_string(count) + " lines",
        .detail = std::string(count >= 1 ? lines.front() : text),
        .duration = kNoticeDuration,
    };
}

}  // namespace capture
