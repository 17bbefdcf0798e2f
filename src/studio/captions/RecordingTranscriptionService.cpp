#include "studio/captions/RecordingTranscriptionService.h"

#include <cmath>

#include "foundation/TempFolder.h"
#include "foundation/Uuid.h"
#include "studio/captions/CaptionLanguage.h"
#include "studio/captions/SubtitleCueBuilder.h"

namespace studio {

namespace {

TranscriptionError fromSpeech(platform::SpeechError error) {
    switch (error) {
        case platform::SpeechError::unsupportedLocale: return TranscriptionError::unsupportedLocale;
        case platform::SpeechError::unreadable: return TranscriptionError::narrationUnreadable;
        case platform::SpeechError::recognitionFailed: return TranscriptionError::recognitionFailed;
        case platform::SpeechError::cancelled: return TranscriptionError::cancelled;
    }
    return TranscriptionError::recognitionFailed;
}

TranscriptionError fromNarration(platform::NarrationError error) {
    switch (error) {
        case platform::NarrationError::noNarrationTrack: return TranscriptionError::noNarrationTrack;
        case platform::NarrationError::unreadable: return TranscriptionError::narrationUnreadable;
        case platform::NarrationError::cancelled: return TranscriptionError::cancelled;
    }
    return TranscriptionError::narrationUnreadable;
}

// Removes the narration file however the transcription ends.
class NarrationFileGuard {
public:
    explicit NarrationFileGuard(std::filesystem::path path) : m_path(std::move(path)) {}
    ~NarrationFileGuard() {
        std::error_code ignored;
        std::filesystem::remove(m_path, ignored);
    }
    NarrationFileGuard(const NarrationFileGuard&) = delete;
    NarrationFileGuard& operator=(const NarrationFileGuard&) = delete;

private:
    std::filesystem::path m_path;
};

}  // namespace

std::string_view describe(TranscriptionError error) {
    switch (error) {
        case TranscriptionError::noNarrationTrack: return "This recording has no microphone audio to transcribe.";
        case TranscriptionError::unsupportedLocale:
            return "This computer has no speech model for your language. Pick another language under Language, or "
                   "add a speech model to the Speech Models folder.";
        case TranscriptionError::narrationUnreadable: return "The narration audio could not be read.";
        case TranscriptionError::noSpeechDetected: return "No speech was detected in the narration.";
        case TranscriptionError::recognitionFailed: return "Speech recognition failed.";
        case TranscriptionError::cancelled: return "The transcription was cancelled.";
    }
    return {};
}

std::vector<RecordingTranscriptWord> RecordingTranscriptionService::words(const platform::SpeechTranscript& transcript,
                                                                         double offset) {
    std::vector<RecordingTranscriptWord> words;
    const auto& runs = transcript.runs;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const auto& run = runs[i];
        const bool timed = run.start && run.end;
        if (transcript.form == platform::SpeechTranscript::Form::segments) {
            if (!timed || !std::isfinite(*run.start) || !std::isfinite(*run.end)) continue;
            const double start = *run.start + offset;
            const double end = *run.end + offset;
            words.push_back(RecordingTranscriptWord{i + 1 < runs.size() ? run.text + " " : run.text, start,
                                                    std::max(start, end)});
        } else if (timed) {
            if (!std::isfinite(*run.start) || !std::isfinite(*run.end)) continue;
            const double start = *run.start + offset;
            words.push_back(RecordingTranscriptWord{run.text, start, std::max(start, *run.end + offset)});
        } else if (!words.empty()) {
            words.back().text += run.text;
        }
    }
    return words;
}

std::expected<std::vector<RecordingTranscriptWord>, TranscriptionError> RecordingTranscriptionService::recognizeWords(
    const platform::SpeechAudio& audio, const std::optional<std::string>& language,
    std::span<platform::SpeechRecognizer* const> engines, const platform::SpeechRecognizer::CancelCheck& isCancelled) {
    std::optional<TranscriptionError> firstFailure;
    for (std::size_t i = 0; i < engines.size(); ++i) {
        const bool last = i + 1 == engines.size();
        auto locales = engines[i]->supportedLocales();
        std::sort(locales.begin(), locales.end());  // the pick of a language pass is then the same every time
        const auto locale = CaptionLanguage::matchingLocale(locales, language);
        if (!locale) {
            if (last) return std::unexpected(firstFailure.value_or(TranscriptionError::unsupportedLocale));
            continue;
        }
        auto transcript = engines[i]->recognize(audio, *locale, isCancelled);
        if (transcript) return words(*transcript, 0);
        if (transcript.error() == platform::SpeechError::cancelled) return std::unexpected(TranscriptionError::cancelled);
        if (!firstFailure) firstFailure = fromSpeech(transcript.error());
        if (last) return std::unexpected(*firstFailure);
    }
    return std::unexpected(firstFailure.value_or(TranscriptionError::unsupportedLocale));
}

std::expected<Transcription, TranscriptionError> RecordingTranscriptionService::transcribe(
    const std::filesystem::path& recording, const std::optional<std::string>& language,
    std::span<platform::SpeechRecognizer* const> engines, const platform::SpeechRecognizer::CancelCheck& isCancelled) {
    const auto folder = foundation::privateTempFolder();
    if (!folder) return std::unexpected(TranscriptionError::narrationUnreadable);
    const auto path = *folder / ("kestrelcapture-narration-" + foundation::Uuid::make().toString() + ".m4a");
    NarrationFileGuard guard(path);

    const auto narration = platform::extractNarration(recording, path);
    if (!narration) return std::unexpected(fromNarration(narration.error()));
    // The engines read the narration file as they go: it is never held in memory whole.
    const platform::NarrationAudio audio(narration->file, isCancelled);
    auto words = recognizeWords(audio, language, engines, isCancelled);
    if (!words) return std::unexpected(words.error());
    for (auto& word : *words) {
        word.start += narration->offset;
        word.end += narration->offset;
    }
    auto cues = makeCues(*words);
    if (cues.empty()) return std::unexpected(TranscriptionError::noSpeechDetected);
    return Transcription{std::move(*words), std::move(cues)};
}

void RecordingTranscriptionService::transcribeInBackground(const foundation::BackgroundTask& task,
                                                           std::filesystem::path recording,
                                                           std::optional<std::string> language,
                                                           std::vector<platform::SpeechRecognizer*> engines,
                                                           std::function<void(Outcome)> done) {
    foundation::runOffMain(
        task,
        [recording = std::move(recording), language = std::move(language),
         engines = std::move(engines)](const foundation::CancellationToken& token) {
            return transcribe(recording, language, engines, [token] { return token.isCancelled(); });
        },
        std::move(done));
}

}  // namespace studio
