#pragma once

#include <mutex>
#include <optional>
#include <vector>

#include "platform/TextRecognizer.h"

namespace platform {

// A recognizer that "reads" lines the test placed on the picture: each call gives the scripted
// lines whose boxes lie inside the requested region, in the order they were placed, with the
// characters the test gave them (none given: a box per character, cut evenly from the line's
// box, so a part of a line has a plausible box). Knobs: a
// failure for the next call, and a record of every call. Safe to use from a worker thread
// while the test inspects it.
class FakeTextRecognizer final : public TextRecognizer {
public:
    struct Call {
        QSize imageSize;
        QRect region;
    };

    // The lines every following call reads (within its region).
    void setLines(std::vector<RecognizedLine> lines);
    // The next call fails with `error` (once).
    void failNextCallWith(TextRecognitionError error);
    [[nodiscard]] std::vector<Call> calls() const;

    using TextRecognizer::recognize;
    // A cancelled token gives `Cancelled`.
    [[nodiscard]] Result recognize(const QImage& image, const QRect& region,
                                   const foundation::CancellationToken& cancellation) override;
    // Answers on the next turn of the main thread's event loop.
    void recognizeAsync(QImage image, QRect region, QObject* context, Completion done) override;

private:
    mutable std::mutex m_mutex;
    std::vector<RecognizedLine> m_lines;                // guarded by m_mutex
    std::optional<TextRecognitionError> m_failNext;     // guarded by m_mutex
    std::vector<Call> m_calls;                          // guarded by m_mutex
};

}  // namespace platform
