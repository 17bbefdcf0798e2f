#include "platform/TextRecognizer.h"

#include <algorithm>

#include <QString>

#include "foundation/BackgroundTask.h"

namespace platform {

std::string_view describe(TextRecognitionError error) {
    switch (error) {
    case TextRecognitionError::EngineUnavailable:
        return "The text recognition engine couldn’t be loaded.";
    case TextRecognitionError::InvalidImage:
        return "There is no picture to read text from.";
    case TextRecognitionError::Cancelled:
        return "The text recognition was cancelled.";
    case TextRecognitionError::RecognitionFailed:
        break;
    }
    return "The text in the picture couldn’t be read.";
}

std::optional<QRectF> boxOfRange(const RecognizedLine& line, int offset, int length) {
    std::optional<QRectF> box;
    for (const RecognizedCharacter& character : line.characters) {
        if (character.offset + character.length <= offset) continue;
        if (character.offset >= offset + length) break;
        box = box ? box->united(character.box) : character.box;
    }
    return box;
}

std::optional<RecognizedLine> withoutGuesses(const RecognizedLine& line) {
    if (line.guesses.empty()) return line;
    const QString text = QString::fromStdString(line.text);
    std::vector<bool> guessed(static_cast<std::size_t>(text.size()), false);
    for (const TextRange& range : line.guesses) {
        const auto from = std::clamp<qsizetype>(range.offset, 0, text.size());
        const auto to =
            std::clamp<qsizetype>(qsizetype{range.offset} + range.length, from, text.size());
        for (auto i = from; i < to; ++i) guessed[static_cast<std::size_t>(i)] = true;
    }
    // The stretches between guesses, without the white space that only parted them from a
    // guess, joined by one space; `from` maps each kept place back to the line's text.
    QString kept;
    std::vector<qsizetype> from;
    qsizetype i = 0;
    while (i < text.size()) {
        if (guessed[static_cast<std::size_t>(i)]) {
            ++i;
            continue;
        }
        qsizetype end = i;
        while (end < text.size() && !guessed[static_cast<std::size_t>(end)]) ++end;
        qsizetype first = i;
        qsizetype last = end;
        if (first > 0) {
            while (first < last && text[first].isSpace()) ++first;
        }
        if (last < text.size()) {
            while (last > first && text[last - 1].isSpace()) --last;
        }
        if (first < last) {
            if (!kept.isEmpty()) {
                kept += QLatin1Char(' ');
                from.push_back(-1);
            }
            for (qsizetype k = first; k < last; ++k) {
                kept += text[k];
                from.push_back(k);
            }
        }
        i = end;
    }
    if (kept.trimmed().isEmpty()) return std::nullopt;

    RecognizedLine out{.text = kept.toStdString(), .box = line.box, .confidence = line.confidence};
    std::optional<QRectF> box;
    for (const RecognizedCharacter& character : line.characters) {
        const auto at = std::ranges::find(from, qsizetype{character.offset});
        if (at == from.end()) continue;  // a guessed character, or one of the parting spaces
        out.characters.push_back({.offset = static_cast<int>(at - from.begin()),
                                  .length = character.length,
                                  .box = character.box});
        box = box ? box->united(character.box) : character.box;
    }
    if (box) out.box = *box;
    return out;
}

TextRecognizer::Result TextRecognizer::recognize(const QImage& image, const QRect& region) {
    return recognize(image, region, foundation::CancellationToken());
}

}  // namespace platform
