#include "platform/SpeechRecognizer.h"

#include "foundation/Paths.h"

namespace platform {

std::string_view describe(SpeechError error) {
    switch (error) {
        case SpeechError::unsupportedLocale:
            return "This computer has no speech model for your language. Pick another language under Language, or "
                   "add a speech model to the Speech Models folder.";
        case SpeechError::unreadable: return "The narration audio could not be read.";
        case SpeechError::recognitionFailed: return "Speech recognition failed.";
        case SpeechError::cancelled: return "The transcription was cancelled.";
    }
    return {};
}

std::filesystem::path standardSpeechModelFolder() { return foundation::storageRoot() / "Speech Models"; }

std::expected<void, SpeechError> SpeechSamples::read(const Take& take) const {
    if (!m_samples.empty()) take(m_samples);
    return {};
}

std::expected<void, SpeechError> NarrationAudio::read(const Take& take) const {
    auto read = readSpeechSamples(m_file, take, m_isCancelled);
    if (read) return {};
    return std::unexpected(read.error() == NarrationError::cancelled ? SpeechError::cancelled : SpeechError::unreadable);
}

std::string_view describe(NarrationError error) {
    switch (error) {
        case NarrationError::noNarrationTrack: return "This recording has no microphone audio to transcribe.";
        case NarrationError::unreadable: return "The narration audio could not be read.";
        case NarrationError::cancelled: return "The transcription was cancelled.";
    }
    return {};
}

}  // namespace platform
