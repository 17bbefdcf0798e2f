#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cloud/CloudTranscriptPayload.h"
#include "recorder/RecordingSession.h"
#include "studio/document/RecordingEditDocument.h"
#include "support/TempStorage.h"

namespace {

using cloud::CloudTranscriptPayload;
using Cues = std::vector<CloudTranscriptPayload::Cue>;
using Words = std::vector<CloudTranscriptPayload::Word>;

studio::RecordingSubtitleCue cue(double start, double end, std::string text) {
    studio::RecordingSubtitleCue c;
    c.start = start;
    c.end = end;
    c.text = std::move(text);
    return c;
}

class CloudTranscript : public testing_support::TempStorage {
protected:
    void SetUp() override {
        TempStorage::SetUp();
        folder = root() / "Rec 1.zephyrsnaprec";
        writeFile(folder / "screen.mov", "movie");
    }
    void save(const char* name, const studio::RecordingEditDocument& document) {
        writeFile(folder / name, recorder::RecordingSession::encode(document).value());
    }
    // Keeps recording seconds 10… (the first 10 s cut away), at speed 1.
    static studio::RecordingEditDocument cutDocument() {
        studio::RecordingEditDocument document;
        document.clips = std::vector{studio::RecordingClipSegment::make(10, 60)};
        document.subtitleCues = std::vector{cue(3, 5, "gone"), cue(12, 14, "kept")};
        document.subtitleWords = std::vector<studio::RecordingTranscriptWord>{{"gone", 3, 4}, {"kept", 12, 13}};
        return document;
    }
    std::optional<CloudTranscriptPayload> transcriptOf(const std::filesystem::path& movie) {
        return cloud::transcript(recorder::RecordingSession(folder), movie);
    }

    std::filesystem::path folder;
};

TEST_F(CloudTranscript, TheDraftWinsWhenItDecodesElseEditJson) {
    studio::RecordingEditDocument saved;
    saved.subtitleCues = std::vector{cue(1, 2, "saved")};
    studio::RecordingEditDocument draft;
    draft.subtitleCues = std::vector{cue(1, 2, "draft")};
    const auto raw = folder / "screen.mov";

    save("edit.json", saved);
    EXPECT_EQ(transcriptOf(raw)->cues, (Cues{{1, 2, "saved"}}));
    writeFile(folder / "edit.draft.json", "{not json");
    EXPECT_EQ(transcriptOf(raw)->cues, (Cues{{1, 2, "saved"}}));
    save("edit.draft.json", draft);
    EXPECT_EQ(transcriptOf(raw)->cues, (Cues{{1, 2, "draft"}}));

    draft.subtitleCues = std::vector<studio::RecordingSubtitleCue>{};
    save("edit.draft.json", draft);
    EXPECT_FALSE(transcriptOf(raw).has_value());
}

TEST_F(CloudTranscript, ARawMovieGetsTheStoredTimesAndTheWordsKeyOnlyWithAWordList) {
    auto document = cutDocument();
    document.subtitleWords.reset();
    save("edit.json", document);
    auto payload = transcriptOf(folder / "screen.mov");
    ASSERT_TRUE(payload.has_value());
    EXPECT_EQ(payload->encoded(), R"({"cues":[{"start":3,"end":5,"text":"gone"},{"start":12,"end":14,"text":"kept"}]})");

    document.subtitleWords = std::vector<studio::RecordingTranscriptWord>{};
    save("edit.json", document);
    EXPECT_EQ(transcriptOf(folder / "screen.mov")->encoded(),
              R"({"cues":[{"start":3,"end":5,"text":"gone"},{"start":12,"end":14,"text":"kept"}],"words":[]})");
}

TEST_F(CloudTranscript, TheExportGetsTimesOnTheEditedTimeline) {
    save("edit.json", cutDocument());
    for (const char* movie : {"Rec 1.mov", "Rec 1.mp4", "./Rec 1.mov"}) {
        SCOPED_TRACE(movie);
        const auto payload = transcriptOf(folder / movie);
        ASSERT_TRUE(payload.has_value());
        EXPECT_EQ(payload->cues, (Cues{{2, 4, "kept"}}));
        EXPECT_EQ(payload->words, (Words{{"kept", 2, 3}}));
    }

    // A cue across a cut covers the edited stretch from its first piece to its last.
    auto document = cutDocument();
    document.clips = std::vector{studio::RecordingClipSegment::make(0, 5), studio::RecordingClipSegment::make(8, 20)};
    document.subtitleCues = std::vector{cue(4, 10, "across")};
    save("edit.json", document);
    EXPECT_EQ(transcriptOf(folder / "Rec 1.mov")->cues, (Cues{{4, 7, "across"}}));

    // Every cue cut away, or no clip list: nothing to send.
    document = cutDocument();
    document.subtitleCues = std::vector{cue(3, 5, "gone")};
    save("edit.json", document);
    EXPECT_FALSE(transcriptOf(folder / "Rec 1.mov").has_value());
    document = cutDocument();
    document.clips.reset();
    save("edit.json", document);
    EXPECT_FALSE(transcriptOf(folder / "Rec 1.mov").has_value());
    EXPECT_TRUE(transcriptOf(folder / "screen.mov").has_value());
}

}  // namespace
