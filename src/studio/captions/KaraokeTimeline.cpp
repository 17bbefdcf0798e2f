#include "studio/captions/KaraokeTimeline.h"

#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cmath>

namespace studio {

std::vector<std::string> captionTokens(const std::string& text) {
    const auto unicode = icu::UnicodeString::fromUTF8(text);
    std::vector<std::string> tokens;
    int32_t begin = -1;
    const auto close = [&](int32_t end) {
        if (begin < 0) return;
        std::string token;
        unicode.tempSubStringBetween(begin, end).toUTF8String(token);
        tokens.push_back(std::move(token));
        begin = -1;
    };
    for (int32_t i = 0; i < unicode.length(); i = unicode.moveIndex32(i, 1)) {
        const UChar32 c = unicode.char32At(i);
        if (u_isUWhiteSpace(c) || c == '\t') close(i);
        else if (begin < 0) begin = i;
    }
    close(unicode.length());
    return tokens;
}

KaraokeTimeline::KaraokeTimeline(const std::vector<RecordingSubtitleCue>& cues,
                                 const std::vector<RecordingTranscriptWord>& words) {
    std::vector<const RecordingSubtitleCue*> kept;
    for (const auto& cue : cues) {
        if (std::isfinite(cue.start) && cue.start < cue.end) kept.push_back(&cue);
    }
    std::stable_sort(kept.begin(), kept.end(), [](auto a, auto b) { return a->start < b->start; });
    std::vector<const RecordingTranscriptWord*> sorted;
    for (const auto& word : words) sorted.push_back(&word);
    std::stable_sort(sorted.begin(), sorted.end(), [](auto a, auto b) { return a->start < b->start; });
    if (kept.empty()) return;

    std::vector<std::vector<const RecordingTranscriptWord*>> assigned(kept.size());
    std::size_t j = 0;
    for (const auto* word : sorted) {
        while (j + 1 < kept.size() && kept[j + 1]->start - 0.001 <= word->start) ++j;
        assigned[j].push_back(word);
    }
    for (std::size_t c = 0; c < kept.size(); ++c) {
        auto tokens = captionTokens(kept[c]->text);
        const auto& heard = assigned[c];
        if (heard.empty() || tokens.empty()) continue;
        CueLine line{kept[c]->start, kept[c]->end, std::move(tokens), {}};
        const std::size_t w = heard.size();
        const std::size_t t = line.words.size();
        for (std::size_t k = 0; k < t; ++k) {
            const std::size_t e = std::min(w * k / t, w - 1);
            line.timings.emplace_back(heard[e]->start, heard[e]->end);
        }
        m_cues.push_back(std::move(line));
    }
}

const KaraokeTimeline& KaraokeTimeline::empty() {
    static const KaraokeTimeline timeline;
    return timeline;
}

std::optional<KaraokeTimeline::Line> KaraokeTimeline::line(double t) const {
    if (!std::isfinite(t) || m_cues.empty()) return std::nullopt;
    const auto after = std::upper_bound(m_cues.begin(), m_cues.end(), t,
                                        [](double time, const CueLine& cue) { return time < cue.start; });
    if (after == m_cues.begin()) return std::nullopt;
    const CueLine& cue = *std::prev(after);
    if (t >= cue.end) return std::nullopt;

    Line line;
    line.words = cue.words;
    const std::size_t count = cue.timings.size();
    for (std::size_t k = count; k-- > 0;) {
        if (cue.timings[k].first <= t) {
            line.spokenCount = k + 1;
            if (!(k == count - 1 && t > cue.timings[k].second + 0.25)) line.activeIndex = k;
            break;
        }
    }
    line.wordAges.reserve(count);
    for (const auto& timing : cue.timings) line.wordAges.push_back(t - timing.first);
    return line;
}

}  // namespace studio
