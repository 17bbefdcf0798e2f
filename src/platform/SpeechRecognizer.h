#pragma once

#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Speech to timed text on this computer, for captions.
namespace platform {

enum class SpeechError { unsupportedLocale, unreadable, recognitionFailed, cancelled };
std::string_view describe(SpeechError error);

// What an engine heard, in order. A run without times belongs to the run before it.
struct SpeechRun {
    std::string text;
    std::optional<double> start;  // seconds from the first sample
    std::optional<double> end;
    bool operator==(const SpeechRun&) const = default;
};

struct SpeechTranscript {
    // `segments`: one word per run, texts without spacing (the caller joins them with spaces).
    // `timedRuns`: texts carry their own spacing and punctuation.
    enum class Form { segments, timedRuns };
    Form form = Form::segments;
    std::vector<SpeechRun> runs;
    bool operator==(const SpeechTranscript&) const = default;
};

// What an engine hears: 16 kHz mono samples in -1 … 1, handed out in order from the first one,
// a piece at a time and as often as the engine reads them, so a long narration never has to
// be held whole (an hour of it is 230 MB of samples).
class SpeechAudio {
public:
    // Takes the next piece, of any length; false ends the reading there.
    using Take = std::function<bool(std::span<const float> samples)>;
    virtual ~SpeechAudio() = default;
    // Reads from the first sample to the last, or until `take` says no.
    [[nodiscard]] virtual std::expected<void, SpeechError> read(const Take& take) const = 0;
};

// Samples already in memory, handed out as one piece.
class SpeechSamples final : public SpeechAudio {
public:
    explicit SpeechSamples(std::span<const float> samples) : m_samples(samples) {}
    [[nodiscard]] std::expected<void, SpeechError> read(const Take& take) const override;

private:
    std::span<const float> m_samples;
};

// One recognition engine. Blocks while it works: call it from a worker thread. The engine
// checks `isCancelled` between pieces of audio.
class SpeechRecognizer {
public:
    using CancelCheck = std::function<bool()>;
    static constexpr int sampleRate = 16000;

    virtual ~SpeechRecognizer() = default;
    // BCP-47 identifiers ("en-US") the engine has a model for, sorted.
    [[nodiscard]] virtual std::vector<std::string> supportedLocales() const = 0;
    [[nodiscard]] virtual std::expected<SpeechTranscript, SpeechError> recognize(const SpeechAudio& audio,
                                                                                 const std::string& locale,
                                                                                 const CancelCheck& isCancelled) = 0;
};

// The folder where the user puts whisper.cpp's ggml models: "Speech Models" in the storage root.
[[nodiscard]] std::filesystem::path standardSpeechModelFolder();

// This computer's engines in the order to ask them: whisper.cpp when a ggml model lies in
// `modelFolder` (empty: "Speech Models" in the storage root), then PocketSphinx.
[[nodiscard]] std::vector<std::unique_ptr<SpeechRecognizer>> localSpeechRecognizers(
    const std::filesystem::path& modelFolder = {});

// The narration of a movie copied into its own audio file.
enum class NarrationError { noNarrationTrack, unreadable, cancelled };
std::string_view describe(NarrationError error);

struct NarrationFile {
    std::filesystem::path file;
    // Where the narration begins on the movie's time line, seconds.
    double offset = 0;
};

// Copies the narration of `movie` into an M4A file at `destination`: the first mono audio
// track, else the last audio track; AAC is copied as it is, anything else re-encoded. Blocks.
[[nodiscard]] std::expected<NarrationFile, NarrationError> extractNarration(const std::filesystem::path& movie,
                                                                          const std::filesystem::path& destination);
// The first audio track of `file` mixed to mono at 16 kHz, from the file's first sample, handed
// to `take` a decoded frame at a time (a few hundred samples) until it ends or `take` says no.
// Blocks.
[[nodiscard]] std::expected<void, NarrationError> readSpeechSamples(const std::filesystem::path& file,
                                                                    const SpeechAudio::Take& take,
                                                                    const SpeechRecognizer::CancelCheck& isCancelled);

// A narration file as an engine hears it: decoded again at each reading, never kept.
class NarrationAudio final : public SpeechAudio {
public:
    NarrationAudio(std::filesystem::path file, SpeechRecognizer::CancelCheck isCancelled)
        : m_file(std::move(file)), m_isCancelled(std::move(isCancelled)) {}
    [[nodiscard]] std::expected<void, SpeechError> read(const Take& take) const override;

private:
    std::filesystem::path m_file;
    SpeechRecognizer::CancelCheck m_isCancelled;
};

}  // namespace platform
