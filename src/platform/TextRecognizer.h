#pragma once

#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QImage>
#include <QRect>
#include <QRectF>

class QObject;

namespace foundation {
class CancellationToken;
}

namespace platform {

enum class TextRecognitionError {
    // The recognition engine or its English model couldn't be loaded.
    EngineUnavailable,
    // The picture is null, or the region holds no pixel of it.
    InvalidImage,
    // The engine ran and gave up on this picture.
    RecognitionFailed,
    // The caller cancelled the read before it ended.
    Cancelled,
};

// A sentence for the user, e.g. "The text recognition engine couldn’t be loaded."
std::string_view describe(TextRecognitionError error);

// One character of a recognised line and where its ink lies.
struct RecognizedCharacter {
    // Where it sits in the line's text, in UTF-16 code units (what text rules count).
    int offset = 0;
    int length = 1;
    QRectF box;  // like the line's box
};

// A stretch of a line's text, in UTF-16 code units.
struct TextRange {
    int offset = 0;
    int length = 0;

    bool operator==(const TextRange&) const = default;
};

// One line of text as the engine read it.
struct RecognizedLine {
    std::string text;  // UTF-8, the words of the line joined by single spaces
    // In pixels of the picture passed in (not of the region), origin at its top-left corner.
    QRectF box;
    double confidence = 0;  // 0 (a guess) to 1 (certain)
    // The characters the engine boxed, in order; the spaces between words have none. May be
    // empty (an engine or a fake that boxes whole lines only).
    std::vector<RecognizedCharacter> characters;
    // The words the engine only guessed at, such as a window button's icon taken for letters,
    // in order. Text for the user leaves them out (withoutGuesses); a search for private
    // details still looks at them.
    std::vector<TextRange> guesses;
};

// `line` without its guessed words: the words left keep the spaces the engine put between
// them, and one space stands where a guess stood between two of them; the characters follow
// their words and the box shrinks to the characters left (it stays when the line has none).
// Nothing when no word is left.
std::optional<RecognizedLine> withoutGuesses(const RecognizedLine& line);

// The box of the characters in [offset, offset + length) of the line's text (UTF-16 code
// units): the union of the boxes of the characters that overlap the range; nothing when none
// of them has a box.
std::optional<QRectF> boxOfRange(const RecognizedLine& line, int offset, int length);

struct RecognizedText {
    // In the engine's own order (roughly top to bottom within each block it found).
    std::vector<RecognizedLine> lines;
    // How much the region was enlarged before recognition: 1, or up to 2 for small screen
    // text. The boxes are in the picture's pixels either way.
    double upscale = 1;
};

// Reads the text in a picture: an on-screen area, so mostly small, sharp interface text.
// Implementations keep one engine loaded and use it from one thread of their own.
class TextRecognizer {
public:
    using Result = std::expected<RecognizedText, TextRecognitionError>;
    // Runs on the main thread.
    using Completion = std::function<void(Result)>;

    virtual ~TextRecognizer() = default;

    // Recognises the text inside `region` of `image` (a null region: the whole picture) and
    // waits for it, which can take seconds for a large area. For worker threads and tests;
    // never call it from the main thread. Thread-safe.
    [[nodiscard]] Result recognize(const QImage& image, const QRect& region = {});
    // The same, giving up with `Cancelled` soon after `cancellation` is cancelled (also while
    // the engine is at work).
    [[nodiscard]] virtual Result recognize(const QImage& image, const QRect& region,
                                           const foundation::CancellationToken& cancellation) = 0;

    // The same off the calling thread: returns at once, and `done` runs later on the main
    // thread unless `context` was destroyed first. Call from the main thread.
    virtual void recognizeAsync(QImage image, QRect region, QObject* context, Completion done) = 0;
};

}  // namespace platform
