#include "studio/document/RecordingSubtitleCue.h"

namespace studio {

namespace json = foundation::json;

namespace {

constexpr std::tuple kWordFields{json::Field{"text", &RecordingTranscriptWord::text},
                                 json::Field{"start", &RecordingTranscriptWord::start},
                                 json::Field{"end", &RecordingTranscriptWord::end}};

}  // namespace

void RecordingSubtitleCue::encode(json::ObjectWriter& out) const {
    out.set("id", id).set("start", start).set("end", end).set("text", text);
}

std::expected<RecordingSubtitleCue, json::DecodeError> RecordingSubtitleCue::decode(const json::ObjectReader& in) {
    RecordingSubtitleCue cue;
    cue.id = in.optional<foundation::Uuid>("id").value_or(cue.id);
    cue.start = in.required<double>("start");
    cue.end = in.required<double>("end");
    cue.text = in.required<std::string>("text");
    return in.finish(cue);
}

void RecordingTranscriptWord::encode(json::ObjectWriter& out) const {
    json::encodeFields(out, *this, kWordFields);
}

std::expected<RecordingTranscriptWord, json::DecodeError> RecordingTranscriptWord::decode(
    const json::ObjectReader& in) {
    return json::decodeFields<RecordingTranscriptWord>(in, kWordFields);
}

}  // namespace studio
