#include "studio/captions/SubtitleCueBuilder.h"

#include <unicode/brkiter.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <memory>
#include <optional>

namespace studio {

namespace {

bool isSpace(UChar32 c) { return c == '\t' || u_charType(c) == U_SPACE_SEPARATOR; }

bool isLineBreak(UChar32 c) {
    return c == '\n' || c == '\r' || c == 0x0B || c == 0x0C || c == 0x85 || c == 0x2028 || c == 0x2029;
}

class CharacterCounter {
public:
    CharacterCounter() {
        UErrorCode status = U_ZERO_ERROR;
        m_iterator.reset(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        if (U_FAILURE(status)) m_iterator.reset();
    }
    std::size_t count(std::string_view text) {
        const auto unicode = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
        if (!m_iterator) return static_cast<std::size_t>(unicode.countChar32());
        m_iterator->setText(unicode);
        std::size_t n = 0;
        m_iterator->first();
        while (m_iterator->next() != icu::BreakIterator::DONE) ++n;
        return n;
    }

private:
    std::unique_ptr<icu::BreakIterator> m_iterator;
};

}  // namespace

std::size_t characterCount(std::string_view text) {
    thread_local CharacterCounter counter;
    return counter.count(text);
}

std::string trimmed(std::string_view text, bool lineBreaksToo) {
    const auto unicode = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    const auto strip = [&](UChar32 c) { return isSpace(c) || (lineBreaksToo && isLineBreak(c)); };
    int32_t begin = 0;
    int32_t end = unicode.length();
    while (begin < end && strip(unicode.char32At(begin))) begin = unicode.moveIndex32(begin, 1);
    while (end > begin) {
        const int32_t previous = unicode.moveIndex32(end, -1);
        if (!strip(unicode.char32At(previous))) break;
        end = previous;
    }
    std::string out;
    unicode.tempSubStringBetween(begin, end).toUTF8String(out);
    return out;
}

std::vector<RecordingSubtitleCue> makeCues(std::span<const RecordingTranscriptWord> words) {
    std::vector<RecordingSubtitleCue> cues;
    std::string pending;
    double start = 0;
    double end = 0;
    const auto flush = [&] {
        std::string text = trimmed(pending, true);
        pending.clear();
        if (text.empty()) return;
        RecordingSubtitleCue cue;
        cue.start = start;
        cue.end = std::max(end, start + 0.8);
        cue.text = std::move(text);
        cues.push_back(std::move(cue));
    };
    for (const auto& word : words) {
        const std::size_t n = characterCount(trimmed(word.text, false));
        if (!pending.empty()) {
            const std::size_t pendingCount = characterCount(pending);
            const double gap = word.start - end;
            const double span = word.end - start;
            bool close = pendingCount + n > 42 || gap > 0.9 || span > 4.0;
            const std::string sentence = trimmed(pending, false);
            if (!sentence.empty()) {
                const char last = sentence.back();
                if ((last == '.' || last == '?' || last == '!') && pendingCount > 11) close = true;
            }
            if (close) flush();
        }
        if (pending.empty()) {
            start = word.start;
            end = word.end;
        } else {
            end = std::max(end, word.end);
        }
        pending += word.text;
    }
    flush();
    return cues;
}

}  // namespace studio
