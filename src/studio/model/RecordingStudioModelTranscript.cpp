// Transcript commands: making and removing the captions, editing and finding caption lines and
// words, and cutting the recording by its words, filler words and pauses. Each cut is one undo
// step that holds both the clips and the caption texts it rewrote.

#include <algorithm>
#include <cmath>

#include "foundation/BackgroundTask.h"
#include "studio/captions/CaptionLanguage.h"
#include "studio/captions/TranscriptCuts.h"
#include "studio/model/RecordingStudioModel.h"

namespace studio {

namespace {

// A cut piece inherits the look of the old clip it lies in, within this much source time.
constexpr double kLookContainment = 1e-4;

}  // namespace

// --- Making and removing the captions ----------------------------------------------------------

void RecordingStudioModel::startTranscription() {
    if (m_transcriptionState.kind == RecordingTranscriptionState::Kind::transcribing) return;
    if (!m_isLoaded || !m_services.transcribe || !m_services.speechQueue) return;
    write(StudioProperty::transcriptionState, m_transcriptionState,
          RecordingTranscriptionState{RecordingTranscriptionState::Kind::transcribing, {}});

    // A transcription left running by "Remove" would otherwise deliver after this one, or
    // before it and end `transcribing` while this one still runs.
    const foundation::CancellationToken token = m_transcriptionTask.next();
    notify(StudioProperty::transcriptionTask);
    const foundation::BackgroundTask task{*m_services.speechQueue, m_services.poster, m_lifetime.handle(), token};
    foundation::runOffMain(
        task,
        [transcribe = m_services.transcribe, movie = screenMovieURL(),
         language = CaptionLanguage::stored(m_services.defaults)](const foundation::CancellationToken& job) {
            return transcribe(movie, language, [job] { return job.isCancelled(); });
        },
        [this](std::expected<Transcription, TranscriptionError> outcome) {
            if (outcome) {
                applyTranscription(std::move(outcome->words), std::move(outcome->cues));
            } else {
                write(StudioProperty::transcriptionState, m_transcriptionState,
                      RecordingTranscriptionState{RecordingTranscriptionState::Kind::failed,
                                                  std::string(describe(outcome.error()))});
            }
        });
}

void RecordingStudioModel::applyTranscription(std::vector<RecordingTranscriptWord> words,
                                              std::vector<RecordingSubtitleCue> cues) {
    ++m_captionsGeneration;
    write(StudioProperty::subtitleCues, m_subtitleCues, std::move(cues));
    write(StudioProperty::subtitleTimeline, m_subtitleTimeline, SubtitleTimeline(m_subtitleCues));
    write(StudioProperty::transcriptWords, m_transcriptWords, std::move(words));
    write(StudioProperty::karaokeTimeline, m_karaokeTimeline,
          std::make_shared<const KaraokeTimeline>(m_subtitleCues, m_transcriptWords));
    setShowsSubtitles(true);
    write(StudioProperty::transcriptionState, m_transcriptionState, RecordingTranscriptionState{});
    updateActiveTranscriptWord();
    scheduleProjectSave();
}

void RecordingStudioModel::clearCaptions() {
    ++m_captionsGeneration;
    write(StudioProperty::subtitleCues, m_subtitleCues, std::vector<RecordingSubtitleCue>{});
    write(StudioProperty::subtitleTimeline, m_subtitleTimeline, SubtitleTimeline());
    write(StudioProperty::transcriptWords, m_transcriptWords, std::vector<RecordingTranscriptWord>{});
    write(StudioProperty::karaokeTimeline, m_karaokeTimeline, std::make_shared<const KaraokeTimeline>());
    write(StudioProperty::activeTranscriptWordIndex, m_activeTranscriptWordIndex, std::optional<std::size_t>());
    write(StudioProperty::transcriptionState, m_transcriptionState, RecordingTranscriptionState{});
    scheduleProjectSave();
}

// --- Lines and words ---------------------------------------------------------------------------

void RecordingStudioModel::updateCueText(const foundation::Uuid& id, const std::string& text) {
    const auto found = std::ranges::find(m_subtitleCues, id, &RecordingSubtitleCue::id);
    if (found == m_subtitleCues.end() || found->text == text) return;
    std::vector<RecordingSubtitleCue> cues = m_subtitleCues;
    cues[static_cast<std::size_t>(found - m_subtitleCues.begin())].text = text;
    write(StudioProperty::subtitleCues, m_subtitleCues, std::move(cues));
    write(StudioProperty::subtitleTimeline, m_subtitleTimeline, SubtitleTimeline(m_subtitleCues));
    write(StudioProperty::karaokeTimeline, m_karaokeTimeline,
          std::make_shared<const KaraokeTimeline>(m_subtitleCues, m_transcriptWords));
    scheduleProjectSave();
}

void RecordingStudioModel::seek(const RecordingSubtitleCue& cue) {
    auto t = m_clipTimeline.editorTime(cue.start);
    if (!t) t = m_clipTimeline.editorTime((cue.start + cue.end) / 2);
    if (!t) return;
    pause();
    seek(*t);
}

void RecordingStudioModel::seekToWordAt(std::size_t index) {
    if (index >= m_transcriptWords.size()) return;
    const RecordingTranscriptWord& word = m_transcriptWords[index];
    seek(RecordingSubtitleCue{.start = word.start, .end = word.end});
}

std::optional<RecordingSubtitleCue> RecordingStudioModel::currentCue() const {
    if (m_subtitleTimeline.cues().empty()) return std::nullopt;
    const auto index = m_subtitleTimeline.cueIndex(sourceTime(m_currentTime));
    if (!index) return std::nullopt;
    return m_subtitleTimeline.cues()[*index];
}

bool RecordingStudioModel::isTranscriptWordKept(std::size_t index) const {
    if (index >= m_transcriptWords.size()) return false;
    const RecordingTranscriptWord& word = m_transcriptWords[index];
    return m_clipTimeline.editorTime((word.start + word.end) / 2).has_value();
}

bool RecordingStudioModel::isFillerWord(std::size_t index) const {
    return index < m_transcriptWords.size() && studio::isFillerWord(m_transcriptWords[index].text);
}

// --- Cutting by text ---------------------------------------------------------------------------

void RecordingStudioModel::cutWords(std::size_t first, std::size_t last) {
    const auto range = cutRange(first, last, m_transcriptWords, m_sourceDuration);
    if (!range) return;
    cutSourceRanges(std::span(&*range, 1), first == last ? "Cut Word" : "Cut Words");
}

void RecordingStudioModel::removeFillerWords() {
    cutSourceRanges(fillerCutRanges(m_transcriptWords, m_sourceDuration), "Remove Filler Words");
}

void RecordingStudioModel::trimSilences() {
    cutSourceRanges(silenceCutRanges(m_transcriptWords, m_sourceDuration), "Trim Silences");
}

void RecordingStudioModel::cutSourceRanges(std::span<const TimeRange> ranges, const std::string& actionName) {
    const std::vector<TimeRange> merged = RecordingClipTimeline::mergedSourceRanges(ranges);
    if (merged.empty()) return;
    auto remaining = m_clipTimeline.cutting(merged);
    if (!remaining) return;
    RecordingClipTimeline cut = RecordingClipTimeline{std::move(*remaining)}.sanitized(m_sourceDuration);
    if (cut.segments.empty() || cut.segments == m_clipTimeline.segments) return;

    auto cues = captionCuesAfterCut(m_subtitleCues, m_transcriptWords, merged, cut.segments);
    if (cues != m_subtitleCues) replaceSubtitleCues(std::move(cues), actionName);

    const auto afterFirstCut = cut.editorTime(merged.front().upper);
    const double playhead = afterFirstCut ? *afterFirstCut : std::min(cut.duration(), m_currentTime);

    PieceLookTable looks = m_pieceLooks;
    for (const RecordingClipSegment& piece : cut.segments) {
        if (looks.contains(piece.id)) continue;
        const auto holder = std::ranges::find_if(m_clipTimeline.segments, [&](const RecordingClipSegment& old) {
            return old.sourceStart <= piece.sourceStart + kLookContainment &&
                   piece.sourceEnd <= old.sourceEnd + kLookContainment;
        });
        if (holder == m_clipTimeline.segments.end()) continue;
        if (const auto look = m_pieceLooks.find(holder->id); look != m_pieceLooks.end()) {
            looks.insert_or_assign(piece.id, look->second);
        }
    }
    applyClipTimeline(std::move(cut), m_selectedClipID, actionName, std::nullopt, playhead, std::move(looks));
}

void RecordingStudioModel::replaceSubtitleCues(std::vector<RecordingSubtitleCue> cues, const std::string& actionName) {
    if (cues == m_subtitleCues) return;
    // Captions made again or removed since are not this step's to give back: its undo and redo
    // leave them as they are.
    registerUndo(actionName, [previous = m_subtitleCues, actionName, made = m_captionsGeneration](
                                 RecordingStudioModel& model) {
        if (model.m_captionsGeneration == made) model.replaceSubtitleCues(previous, actionName);
    });
    write(StudioProperty::subtitleCues, m_subtitleCues, std::move(cues));
    write(StudioProperty::subtitleTimeline, m_subtitleTimeline, SubtitleTimeline(m_subtitleCues));
    write(StudioProperty::karaokeTimeline, m_karaokeTimeline,
          std::make_shared<const KaraokeTimeline>(m_subtitleCues, m_transcriptWords));
    scheduleProjectSave();
}

}  // namespace studio
