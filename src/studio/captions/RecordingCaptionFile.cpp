#include "studio/captions/RecordingCaptionFile.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

#include "studio/captions/SubtitleCueBuilder.h"

namespace studio {

namespace {
constexpr double kShortestPiece = 0.2;
}

std::string captionTimestamp(double seconds, RecordingCaptionFile format) {
    const double t = seconds >= 0 ? seconds : 0;
    const auto ms = static_cast<std::int64_t>(std::round(t * 1000));
    char text[64];
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld%c%03lld", static_cast<long long>(ms / 3600000),
                  static_cast<long long>((ms / 60000) % 60), static_cast<long long>((ms / 1000) % 60),
                  format == RecordingCaptionFile::srt ? ',' : '.', static_cast<long long>(ms % 1000));
    return text;
}

std::string captionFileText(const std::vector<RecordingSubtitleCue>& cues, const RecordingClipTimeline& clipTimeline,
                            RecordingCaptionFile format) {
    std::vector<std::string> lines;
    if (format == RecordingCaptionFile::vtt) {
        lines.emplace_back("WEBVTT");
        lines.emplace_back();
    }
    int number = 0;
    for (const auto& cue : cues) {
        if (!(cue.start <= cue.end)) continue;
        const std::string text = trimmed(cue.text, true);
        if (text.empty()) continue;
        const TimeRange range{cue.start, cue.end};
        for (const auto& piece : clipTimeline.editorRanges(std::span(&range, 1)).ranges) {
            if (!(piece.upper - piece.lower >= kShortestPiece - 1e-9)) continue;  // 0.2 s exactly, give or take rounding
            if (format == RecordingCaptionFile::srt) lines.push_back(std::to_string(++number));
            lines.push_back(captionTimestamp(piece.lower, format) + " --> " + captionTimestamp(piece.upper, format));
            lines.push_back(text);
            lines.emplace_back();
        }
    }
    std::string out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) out += '\n';
        out += lines[i];
    }
    return out;
}

}  // namespace studio
