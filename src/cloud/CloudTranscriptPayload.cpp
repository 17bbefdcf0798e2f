#include "cloud/CloudTranscriptPayload.h"

#include "foundation/Json.h"
#include "recorder/RecordingSession.h"
#include "studio/document/RecordingClipTimeline.h"
#include "studio/document/RecordingEditDocument.h"

namespace cloud {

namespace fs = std::filesystem;

namespace {

fs::path standardized(const fs::path& path) {
    std::error_code error;
    const fs::path absolute = fs::absolute(path, error);
    return (error ? path : absolute).lexically_normal();
}

// The edited stretch from the first to the last surviving piece of a recording-time range.
std::optional<std::pair<double, double>> mapped(const studio::RecordingClipTimeline& timeline, double start,
                                                double end) {
    const auto slices = timeline.slices(start, end);
    if (slices.empty()) return std::nullopt;
    const double from = slices.front().editorStart;
    const double to = slices.back().editorEnd;
    if (!(to > from)) return std::nullopt;
    return std::pair(from, to);
}

}  // namespace

std::string CloudTranscriptPayload::encoded() const {
    using foundation::json::Value;
    Value root = Value::object();
    Value cueList = Value::array();
    for (const Cue& cue : cues) {
        Value item = Value::object();
        item["start"] = cue.start;
        item["end"] = cue.end;
        item["text"] = cue.text;
        cueList.push_back(std::move(item));
    }
    root["cues"] = std::move(cueList);
    if (words) {
        Value wordList = Value::array();
        for (const Word& word : *words) {
            Value item = Value::object();
            item["text"] = word.text;
            item["start"] = word.start;
            item["end"] = word.end;
            wordList.push_back(std::move(item));
        }
        root["words"] = std::move(wordList);
    }
    return foundation::json::serialize(root, foundation::json::Coding::History).value_or("");
}

std::optional<CloudTranscriptPayload> transcript(const recorder::RecordingSession& session,
                                                 const fs::path& movieURL) {
    auto document = session.readRecord<studio::RecordingEditDocument>(recorder::RecordingSession::kEditDraft);
    if (!document) document = session.readRecord<studio::RecordingEditDocument>(recorder::RecordingSession::kEdit);
    if (!document || !document->subtitleCues || document->subtitleCues->empty()) return std::nullopt;

    // Either container of the session's export shows the edited timeline.
    const fs::path movie = standardized(movieURL);
    const bool isExport = movie == standardized(session.exportURL(studio::VideoExportContainer::mov)) ||
                          movie == standardized(session.exportURL(studio::VideoExportContainer::mp4));

    CloudTranscriptPayload payload;
    if (!isExport) {
        for (const auto& cue : *document->subtitleCues) payload.cues.push_back({cue.start, cue.end, cue.text});
        if (document->subtitleWords) {
            payload.words.emplace();
            for (const auto& word : *document->subtitleWords) payload.words->push_back({word.text, word.start, word.end});
        }
        return payload;
    }

    if (!document->clips || document->clips->empty()) return std::nullopt;
    const studio::RecordingClipTimeline timeline{*document->clips};
    for (const auto& cue : *document->subtitleCues) {
        if (const auto range = mapped(timeline, cue.start, cue.end)) {
            payload.cues.push_back({range->first, range->second, cue.text});
        }
    }
    if (payload.cues.empty()) return std::nullopt;
    if (document->subtitleWords) {
        payload.words.emplace();
        for (const auto& word : *document->subtitleWords) {
            if (const auto range = mapped(timeline, word.start, word.end)) {
                payload.words->push_back({word.text, range->first, range->second});
            }
        }
    }
    return payload;
}

}  // namespace cloud
