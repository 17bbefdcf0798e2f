#include "platform/fake/FakeTextRecognizer.h"

#include <utility>

#include "foundation/BackgroundTask.h"
#include "platform/QtMainThreadPoster.h"

namespace platform {

void FakeTextRecognizer::setLines(std::vector<RecognizedLine> lines) {
    std::scoped_lock lock(m_mutex);
    m_lines = std::move(lines);
}

void FakeTextRecognizer::failNextCallWith(TextRecognitionError error) {
    std::scoped_lock lock(m_mutex);
    m_failNext = error;
}

std::vector<FakeTextRecognizer::Call> FakeTextRecognizer::calls() const {
    std::scoped_lock lock(m_mutex);
    return m_calls;
}

TextRecognizer::Result FakeTextRecognizer::recognize(const QImage& image, const QRect& region) {
    std::scoped_lock lock(m_mutex);
    m_calls.push_back({image.size(), region});
    if (auto failure = std::exchange(m_failNext, std::nullopt)) return std::unexpected(*failure);
    if (image.isNull()) return std::unexpected(TextRecognitionError::InvalidImage);
    const QRect area = region.isNull() ? image.rect() : region.intersected(image.rect());
    if (area.isEmpty()) return std::unexpected(TextRecognitionError::InvalidImage);
    RecognizedText text;
    for (const RecognizedLine& line : m_lines) {
        if (QRectF(area).contains(line.box)) text.lines.push_back(line);
    }
    return text;
}

void FakeTextRecognizer::recognizeAsync(QImage image, QRect region, QObject* context,
                                        Completion done) {
    foundation::deliverOnMain(mainThreadPoster(), lifetimeOf(context), {}, std::move(done),
                              recognize(image, region));
}

}  // namespace platform
