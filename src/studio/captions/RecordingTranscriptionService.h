#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/BackgroundTask.h"
#include "platform/SpeechRecognizer.h"
#include "studio/document/RecordingSubtitleCue.h"

namespace studio {

enum class TranscriptionError {
    noNarrationTrack,
    unsupportedLocale,
    narrationUnreadable,
    noSpeechDetected,
    recognitionFailed,
    cancelled,
};
std::string_view describe(TranscriptionError error);

struct Transcription {
    std::vector<RecordingTranscriptWord> words;  // as recognised, on the movie's time line
    std::vector<RecordingSubtitleCue> cues;
};

// Turns a recording's narration into timed words and caption lines on this computer. The
// narration is copied into "kestrelcapture-narration-<UUID>.m4a" in the private temporary
// folder and removed on every outcome. Engines are asked in order: an engine without a
// language for the request is passed over, except the last, which then fails; the first
// engine that succeeds ends the search, and when all fail the first failure is reported.
// Blocks: run it with runOffMain and a cancellation token.
struct RecordingTranscriptionService {
    static std::expected<Transcription, TranscriptionError> transcribe(
        const std::filesystem::path& recording, const std::optional<std::string>& language,
        std::span<platform::SpeechRecognizer* const> engines, const platform::SpeechRecognizer::CancelCheck& isCancelled);

    using Outcome = std::expected<Transcription, TranscriptionError>;
    // transcribe() on the task's queue; `done` gets the outcome on the main thread unless the
    // task's token was cancelled first (the work stops at its next check). The engines must
    // outlive the job.
    static void transcribeInBackground(const foundation::BackgroundTask& task, std::filesystem::path recording,
                                       std::optional<std::string> language,
                                       std::vector<platform::SpeechRecognizer*> engines,
                                       std::function<void(Outcome)> done);

    static std::expected<std::vector<RecordingTranscriptWord>, TranscriptionError> recognizeWords(
        const platform::SpeechAudio& audio, const std::optional<std::string>& language,
        std::span<platform::SpeechRecognizer* const> engines, const platform::SpeechRecognizer::CancelCheck& isCancelled);

    // An engine's runs as words, `offset` seconds later: segments get a space after each but
    // the last; untimed runs join the word before them.
    static std::vector<RecordingTranscriptWord> words(const platform::SpeechTranscript& transcript, double offset);
};

}  // namespace studio
