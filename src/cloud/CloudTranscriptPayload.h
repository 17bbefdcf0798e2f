#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace recorder {
class RecordingSession;
}  // namespace recorder

namespace cloud {

// The captions of an uploaded recording, on the uploaded movie's own timeline: the
// "transcript" field of the side files.
struct CloudTranscriptPayload {
    struct Cue {
        double start = 0;
        double end = 0;
        std::string text;
        bool operator==(const Cue&) const = default;
    };
    struct Word {
        std::string text;
        double start = 0;
        double end = 0;
        bool operator==(const Word&) const = default;
    };

    std::vector<Cue> cues;                  // never empty
    std::optional<std::vector<Word>> words; // none: the document has no word list

    // Compact JSON: {"cues":[{"start","end","text"}…],"words":[{"text","start","end"}…]}.
    [[nodiscard]] std::string encoded() const;
};

// The captions of the session's edit document ("edit.draft.json" when it decodes, else
// "edit.json"). For the session's rendered export (".mov" or ".mp4") the times are moved onto
// the edited timeline through the clip list, dropping what was cut away; for any other movie
// they go as stored. None when there is nothing to send. Reads two small files at most.
std::optional<CloudTranscriptPayload> transcript(const recorder::RecordingSession& session,
                                                 const std::filesystem::path& movieURL);

}  // namespace cloud
