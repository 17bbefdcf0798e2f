#include "platform/fake/FakeTextRecognizer.h"

#include <utility>

#include <QString>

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

namespace {

// Boxes cut evenly from the line's box, one per UTF-16 code unit but the spaces.
std::vector<RecognizedCharacter> evenCharacters(const RecognizedLine& line) {
    const QString text = QString::fromStdString(line.text);
    std::vector<RecognizedCharacter> characters;
    if (text.isEmpty()) return characters;
    const double width = line.box.width() / text.size();
    for (int i = 0; i < text.size(); ++i) {
        if (text[i].isSpace()) continue;
        characters.push_back({.offset = i,
                              .length = 1,
                              .box = QRectF(line.box.x() + i * width, line.box.y(), width,
                                            line.box.height())});
    }
    return characters;
}

}  // namespace

TextRecognizer::Result FakeTextRecognizer::recognize(const QImage& image, const QRect& region,
                                                     const foundation::CancellationToken& cancellation) {
    std::scoped_lock lock(m_mutex);
    m_calls.push_back({image.size(), region});
    if (auto failure = std::exchange(m_failNext, std::nullopt)) return std::unexpected(*failure);
    if (cancellation.isCancelled()) return std::unexpected(TextRecognitionError::Cancelled);
    if (image.isNull()) return std::unexpected(TextRecognitionError::InvalidImage);
    const QRect area = region.isNull() ? image.rect() : region.intersected(image.rect());
    if (area.isEmpty()) return std::unexpected(TextRecognitionError::InvalidImage);
    RecognizedText text;
    for (const RecognizedLine& line : m_lines) {
        if (!QRectF(area).contains(line.box)) continue;
        text.lines.push_back(line);
        if (line.characters.empty()) text.lines.back().characters = evenCharacters(line);
    }
    return text;
}

void FakeTextRecognizer::recognizeAsync(QImage image, QRect region, QObject* context,
                                        Completion done) {
    foundation::deliverOnMain(mainThreadPoster(), lifetimeOf(context), {}, std::move(done),
                              recognize(image, region));
}

}  // namespace platform
