// The transcript commands on fakes: a scripted transcriber on its own queue, and cuts by text
// whose one undo step gives back both the clips and the caption texts.

#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <mutex>

#include "StudioModelHarness.h"
#include "studio/captions/CaptionLanguage.h"

namespace studio::testing {
namespace {

using Outcome = std::expected<Transcription, TranscriptionError>;

// "So um this works." … a long pause … "Next part", on a 10 s recording.
const std::vector<RecordingTranscriptWord> kWords{
    {"So ", 0.5, 0.9}, {"um ", 1.0, 1.3}, {"this ", 1.4, 1.8}, {"works.", 1.9, 2.4}, {"Next ", 5.0, 5.4}, {"part", 5.5, 6.0},
};

class StudioTranscriptTest : public StudioModelTest {
protected:
    void TearDown() override {
        model.reset();
        m_speech.drain();
        StudioModelTest::TearDown();
    }

    // A loaded model whose transcriber answers with `answer` on the speech queue.
    RecordingStudioModel& openWithSpeech(const fs::path& url) {
        StudioModelServices made = services();
        made.speechQueue = &m_speech;
        made.transcribe = [this](const fs::path& movie, const std::optional<std::string>& language,
                                 const std::function<bool()>&) {
            const std::lock_guard lock(m_mutex);
            requests.push_back({movie, language});
            return answer(requests.size());
        };
        auto screenPlayer = std::make_unique<platform::FakeMoviePlayer>();
        auto cameraPlayer = std::make_unique<platform::FakeMoviePlayer>();
        screen = screenPlayer.get();
        camera = cameraPlayer.get();
        screen->setFileDuration(url / "screen.mov", 10);
        model = std::make_unique<RecordingStudioModel>(url, std::move(made), std::move(screenPlayer),
                                                       std::move(cameraPlayer));
        model->load();
        settleSpeech();
        EXPECT_TRUE(model->isLoaded());
        return *model;
    }

    void drainSpeechQueue() { m_speech.drain(); }
    void settleSpeech() {
        m_speech.drain();
        settle();
    }

    RecordingStudioModel& withTranscript() {
        RecordingStudioModel& studio = openWithSpeech(makeSession());
        studio.applyTranscription(kWords, cues);
        settle();
        return studio;
    }

    static Transcription transcription(std::string text) {
        return {{{text, 1, 2}}, {RecordingSubtitleCue{.start = 1, .end = 2, .text = text}}};
    }

    std::function<Outcome(std::size_t call)> answer = [](std::size_t) { return transcription("heard"); };
    struct Request {
        fs::path movie;
        std::optional<std::string> language;
    };
    std::vector<Request> requests;  // read after settleSpeech()
    std::vector<RecordingSubtitleCue> cues{{.start = 0.5, .end = 2.4, .text = "So um this works."},
                                           {.start = 5.0, .end = 6.0, .text = "Next part"}};

private:
    std::mutex m_mutex;
    foundation::SerialQueue m_speech{"studio-speech-test"};
};

using TranscriptKind = RecordingTranscriptionState::Kind;

// --- Making and removing captions ------------------------------------------------------------

TEST_F(StudioTranscriptTest, ListenAgainTranscribesOnceInTheChosenLanguageAndShowsTheCaptions) {
    defaults().setString(CaptionLanguage::defaultsKey, "de-DE");
    RecordingStudioModel& studio = openWithSpeech(makeSession());
    studio.setShowsSubtitles(false);
    studio.startTranscription();
    studio.startTranscription();  // finds `transcribing`: nothing
    EXPECT_EQ(studio.transcriptionState().kind, TranscriptKind::transcribing);
    settleSpeech();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].movie, studio.screenMovieURL());
    EXPECT_EQ(requests[0].language, "de-DE");
    EXPECT_EQ(studio.transcriptionState().kind, TranscriptKind::idle);
    ASSERT_EQ(studio.subtitleCues().size(), 1u);
    EXPECT_EQ(studio.subtitleCues()[0].text, "heard");
    EXPECT_EQ(studio.transcriptWords().size(), 1u);
    EXPECT_EQ(studio.subtitleTimeline().cues().size(), 1u);
    EXPECT_TRUE(studio.showsSubtitles());
    EXPECT_FALSE(studio.editUndoManager().canUndo());
}

TEST_F(StudioTranscriptTest, AFailureKeepsTheCaptionsAndALaterTryMaySucceed) {
    RecordingStudioModel& studio = withTranscript();
    answer = [](std::size_t call) -> Outcome {
        if (call == 1) return std::unexpected(TranscriptionError::noSpeechDetected);
        return transcription("second try");
    };
    studio.startTranscription();
    settleSpeech();
    EXPECT_EQ(studio.transcriptionState(),
              (RecordingTranscriptionState{TranscriptKind::failed, std::string(describe(TranscriptionError::noSpeechDetected))}));
    EXPECT_EQ(studio.subtitleCues(), cues);
    studio.startTranscription();
    settleSpeech();
    EXPECT_EQ(studio.transcriptionState().kind, TranscriptKind::idle);
    EXPECT_EQ(studio.subtitleCues()[0].text, "second try");
}

TEST_F(StudioTranscriptTest, RemoveDuringATranscriptionLetsItFillTheCaptionsAgain) {
    RecordingStudioModel& studio = withTranscript();
    studio.startTranscription();
    studio.clearCaptions();
    EXPECT_EQ(studio.transcriptionState().kind, TranscriptKind::idle);
    EXPECT_TRUE(studio.subtitleCues().empty());
    EXPECT_TRUE(studio.transcriptWords().empty());
    EXPECT_EQ(studio.activeTranscriptWordIndex(), std::nullopt);
    settleSpeech();
    EXPECT_EQ(studio.subtitleCues()[0].text, "heard");
}

TEST_F(StudioTranscriptTest, ListenAgainAfterRemoveDropsTheEarlierTranscription) {
    RecordingStudioModel& studio = withTranscript();
    std::promise<void> release;
    answer = [gate = release.get_future().share()](std::size_t call) {
        if (call == 2) gate.wait();
        return transcription(call == 1 ? "first" : "second");
    };
    studio.startTranscription();
    drainSpeechQueue();  // the first has its words; they are on their way to the model
    studio.clearCaptions();
    studio.startTranscription();
    settle();
    // The first neither ends `transcribing` while the second runs nor brings its words back.
    EXPECT_EQ(studio.transcriptionState().kind, TranscriptKind::transcribing);
    EXPECT_TRUE(studio.subtitleCues().empty());
    release.set_value();
    settleSpeech();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(studio.transcriptionState().kind, TranscriptKind::idle);
    ASSERT_EQ(studio.subtitleCues().size(), 1u);
    EXPECT_EQ(studio.subtitleCues()[0].text, "second");
}

TEST_F(StudioTranscriptTest, ClosingTheStudioDropsARunningTranscription) {
    RecordingStudioModel& studio = withTranscript();
    studio.startTranscription();
    studio.tearDown();
    settleSpeech();
    EXPECT_TRUE(studio.subtitleCues().empty());
}

// --- Lines and words -------------------------------------------------------------------------

TEST_F(StudioTranscriptTest, EditingALineIsNotUndoableAndTheSameTextChangesNothing) {
    RecordingStudioModel& studio = withTranscript();
    int changes = 0;
    QObject::connect(&studio, &RecordingStudioModel::propertyChanged, [&](StudioProperty property) {
        if (property == StudioProperty::subtitleCues) ++changes;
    });
    studio.updateCueText(cues[1].id, "Next part");
    EXPECT_EQ(changes, 0);
    studio.updateCueText(cues[1].id, "The next part");
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(studio.subtitleTimeline().cues()[1].text, "The next part");
    EXPECT_FALSE(studio.editUndoManager().canUndo());
    EXPECT_TRUE(studio.hasPendingProjectSave());
}

TEST_F(StudioTranscriptTest, SeeksGoToLinesAndWordsStillInTheVideo) {
    RecordingStudioModel& studio = withTranscript();
    studio.seekToWordAt(4);
    EXPECT_DOUBLE_EQ(studio.currentTime(), 5.0);
    ASSERT_TRUE(studio.currentCue());
    EXPECT_EQ(studio.currentCue()->id, cues[1].id);
    studio.seekToWordAt(99);
    EXPECT_DOUBLE_EQ(studio.currentTime(), 5.0);
    studio.cutWords(2, 2);
    settle();
    const double before = studio.currentTime();
    studio.seekToWordAt(2);  // cut away: the playhead stays
    EXPECT_DOUBLE_EQ(studio.currentTime(), before);
    studio.seek(cues[0]);
    EXPECT_DOUBLE_EQ(studio.currentTime(), 0.5);
    EXPECT_FALSE(studio.isPlaying());
}

TEST_F(StudioTranscriptTest, FillerWordsAreMarked) {
    RecordingStudioModel& studio = withTranscript();
    EXPECT_TRUE(studio.isFillerWord(1));
    EXPECT_FALSE(studio.isFillerWord(0));
    EXPECT_FALSE(studio.isFillerWord(kWords.size()));
    EXPECT_FALSE(studio.isTranscriptWordKept(kWords.size()));
}

// --- Cutting by text -------------------------------------------------------------------------

TEST_F(StudioTranscriptTest, CuttingWordsIsOneStepForClipsAndCaptions) {
    struct Case {
        const char* name;
        std::size_t first, last;
        std::string text;
    };
    const std::vector<Case> cases{
        {"Cut Word", 2, 2, "So um works."},
        {"Cut Words", 2, 3, "So um"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingStudioModel& studio = withTranscript();
        const RecordingClipTimeline whole = studio.clipTimeline();
        studio.cutWords(c.first, c.last);
        settle();
        EXPECT_EQ(studio.editUndoManager().undoCount(), 1u);
        EXPECT_EQ(studio.editUndoManager().undoActionName(), c.name);
        EXPECT_EQ(studio.subtitleCues()[0].text, c.text);
        EXPECT_EQ(studio.subtitleCues()[1].text, "Next part");
        for (std::size_t i = 0; i < kWords.size(); ++i) {
            EXPECT_EQ(studio.isTranscriptWordKept(i), i < c.first || i > c.last) << i;
        }
        // The playhead waits where the cut closed up: 1.35 s, where the pause before "this" was halved.
        EXPECT_NEAR(studio.currentTime(), 1.35, 1e-9);
        const auto cutClips = studio.clipTimeline();
        studio.undo();
        EXPECT_EQ(studio.clipTimeline(), whole);
        EXPECT_EQ(studio.subtitleCues(), cues);
        studio.redo();
        EXPECT_EQ(studio.clipTimeline(), cutClips);
        EXPECT_EQ(studio.subtitleCues()[0].text, c.text);
        model.reset();
    }
}

// Captions made again after a cut (Listen Again) or removed are no longer the cut's: its undo
// and redo give back the clips and leave those captions as they are.
TEST_F(StudioTranscriptTest, UndoingACutLeavesCaptionsMadeAgainOrRemovedSince) {
    const std::vector<std::pair<const char*, std::function<void(RecordingStudioModel&)>>> since{
        {"Listen Again", [this](RecordingStudioModel& studio) {
             studio.startTranscription();
             settleSpeech();
         }},
        {"Remove", [](RecordingStudioModel& studio) { studio.clearCaptions(); }},
    };
    for (const auto& [name, change] : since) {
        SCOPED_TRACE(name);
        RecordingStudioModel& studio = withTranscript();
        const RecordingClipTimeline whole = studio.clipTimeline();
        studio.cutWords(2, 2);
        settle();
        const RecordingClipTimeline cutClips = studio.clipTimeline();
        change(studio);
        const std::vector<RecordingSubtitleCue> made = studio.subtitleCues();
        ASSERT_NE(made, cues);
        studio.undo();
        EXPECT_EQ(studio.clipTimeline(), whole);
        EXPECT_EQ(studio.subtitleCues(), made) << "the undo brought back the captions of before";
        studio.redo();
        EXPECT_EQ(studio.clipTimeline(), cutClips);
        EXPECT_EQ(studio.subtitleCues(), made) << "the redo brought back the captions of before";
        model.reset();
    }
}

TEST_F(StudioTranscriptTest, FillersAndPausesAreCutUnderTheirOwnNames) {
    RecordingStudioModel& studio = withTranscript();
    studio.removeFillerWords();
    settle();
    EXPECT_EQ(studio.editUndoManager().undoActionName(), "Remove Filler Words");
    EXPECT_FALSE(studio.isTranscriptWordKept(1));
    EXPECT_EQ(studio.subtitleCues()[0].text, "So this works.");
    // No filler left: nothing changes and no step is added.
    studio.removeFillerWords();
    settle();
    EXPECT_EQ(studio.editUndoManager().undoCount(), 1u);

    const double before = studio.duration();
    studio.trimSilences();
    settle();
    EXPECT_EQ(studio.editUndoManager().undoActionName(), "Trim Silences");
    EXPECT_EQ(studio.editUndoManager().undoCount(), 2u);
    // 2.4 … 5.0 keeps 0.35 s at each side, and so does the end after 6.0.
    EXPECT_NEAR(before - studio.duration(), (2.6 - 0.7) + (4.0 - 0.7), 1e-9);
    for (std::size_t i : {0, 2, 3, 4, 5}) EXPECT_TRUE(studio.isTranscriptWordKept(i)) << i;
}

TEST_F(StudioTranscriptTest, APieceCutFromAClipWithItsOwnLookKeepsThatLook) {
    RecordingStudioModel& studio = withTranscript();
    studio.setClipTimeline(RecordingClipTimeline{{RecordingClipSegment::make(0, 4), RecordingClipSegment::make(4, 10)}});
    const foundation::Uuid first = studio.clipTimeline().segments[0].id;
    studio.setCustomLook(true, first);
    studio.setLook([](RecordingStudioStyle& look) { look.padding = 0.2; }, first);
    settle();
    studio.cutWords(2, 2);
    settle();
    ASSERT_EQ(studio.clipTimeline().segments.size(), 3u);
    const foundation::Uuid piece = studio.clipTimeline().segments[1].id;
    EXPECT_NE(piece, first);
    ASSERT_TRUE(studio.pieceLooks().contains(piece));
    EXPECT_EQ(studio.pieceLooks().at(piece), studio.pieceLooks().at(first));
    EXPECT_FALSE(studio.pieceLooks().contains(studio.clipTimeline().segments[2].id));
}

TEST_F(StudioTranscriptTest, CutsThatChangeNothingAreNoSteps) {
    RecordingStudioModel& studio = withTranscript();
    studio.cutWords(3, 2);
    studio.cutWords(0, kWords.size());
    const std::vector<TimeRange> nothing{{3, 3}, {std::nan(""), 4}};
    studio.cutSourceRanges(nothing, "Cut Words");
    const std::vector<TimeRange> everything{{0, 10}};
    studio.cutSourceRanges(everything, "Cut Words");
    settle();
    EXPECT_FALSE(studio.editUndoManager().canUndo());
    EXPECT_EQ(studio.clipTimeline().segments.size(), 1u);
}

}  // namespace
}  // namespace studio::testing
