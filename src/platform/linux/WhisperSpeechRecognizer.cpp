#include "platform/linux/WhisperSpeechRecognizer.h"

#include <whisper.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <exception>
#include <fstream>
#include <limits>
#include <span>
#include <vector>
#include <memory>
#include <mutex>

#include "foundation/Parallel.h"
#include "foundation/FileOps.h"
#include "foundation/Paths.h"

namespace platform {

namespace {

constexpr std::uint32_t kModelMagic = 0x67676d6c;  // "ggml", little-endian
// A model's vocabulary holds 51765 text and marker tokens, one token per language, and one more
// when it is multilingual.
constexpr std::int32_t kMultilingualVocabulary = 51865;
constexpr std::int32_t kFixedTokens = 51765 + 1;

struct ContextFreer {
    void operator()(whisper_context* context) const { whisper_free(context); }
};

// whisper.cpp writes its progress to stderr by default.
void quietLogs() {
    static std::once_flag once;
    std::call_once(once, [] { whisper_log_set([](ggml_log_level, const char*, void*) {}, nullptr); });
}

// The vocabulary size in the model's header, when the file starts like a ggml model.
std::optional<std::int32_t> vocabularySize(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::array<char, 8> header{};
    if (!in.read(header.data(), header.size())) return std::nullopt;
    std::uint32_t magic = 0;
    std::int32_t vocabulary = 0;
    std::memcpy(&magic, header.data(), sizeof magic);
    std::memcpy(&vocabulary, header.data() + sizeof magic, sizeof vocabulary);
    if (magic != kModelMagic || vocabulary <= 0) return std::nullopt;
    return vocabulary;
}

std::string languageOf(const std::string& locale) {
    const auto dash = locale.find_first_of("-_");
    return dash == std::string::npos ? locale : locale.substr(0, dash);
}

}  // namespace

WhisperSpeechRecognizer::WhisperSpeechRecognizer(std::filesystem::path modelFile, double pieceSeconds)
    : m_model(std::move(modelFile)), m_pieceSeconds(std::max(pieceSeconds, 30.0)) {}

std::filesystem::path WhisperSpeechRecognizer::standardModelFolder() { return standardSpeechModelFolder(); }

std::optional<std::filesystem::path> WhisperSpeechRecognizer::findModel(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> models;
    for (const auto& entry : foundation::folderEntries(folder)) {
        std::error_code error;
        if (entry.is_regular_file(error) && vocabularySize(entry.path())) models.push_back(entry.path());
    }
    if (models.empty()) return std::nullopt;
    return *std::min_element(models.begin(), models.end());
}

std::vector<std::string> WhisperSpeechRecognizer::supportedLocales() const {
    const auto vocabulary = vocabularySize(m_model);
    if (!vocabulary) return {};
    if (*vocabulary < kMultilingualVocabulary) return {"en"};
    const int languages = std::min(*vocabulary - kFixedTokens, whisper_lang_max_id() + 1);
    std::vector<std::string> locales;
    for (int id = 0; id < languages; ++id) locales.emplace_back(whisper_lang_str(id));
    std::sort(locales.begin(), locales.end());
    return locales;
}

namespace {

// Where a piece of narration ends: at the start of its quietest 10 ms in its last 10 seconds,
// so a word is seldom cut in two.
std::size_t quietCut(std::span<const float> samples) {
    constexpr std::size_t kWindow = SpeechRecognizer::sampleRate / 100;
    constexpr std::size_t kReach = 10 * SpeechRecognizer::sampleRate;
    const std::size_t end = samples.size() / kWindow * kWindow;
    std::size_t best = end;
    double quietest = std::numeric_limits<double>::infinity();
    for (std::size_t at = end > kReach ? end - kReach : kWindow; at + kWindow <= end; at += kWindow) {
        double sum = 0;
        for (std::size_t i = at; i < at + kWindow; ++i) sum += double(samples[i]) * samples[i];
        if (sum < quietest) {
            quietest = sum;
            best = at;
        }
    }
    return best > 0 ? best : samples.size();
}

}  // namespace

std::expected<SpeechTranscript, SpeechError> WhisperSpeechRecognizer::recognize(const SpeechAudio& audio,
                                                                               const std::string& locale,
                                                                               const CancelCheck& isCancelled) {
    const auto locales = supportedLocales();
    const std::string language = languageOf(locale);
    if (std::find(locales.begin(), locales.end(), language) == locales.end()) {
        return std::unexpected(SpeechError::unsupportedLocale);
    }
    if (isCancelled && isCancelled()) return std::unexpected(SpeechError::cancelled);
    quietLogs();
    whisper_context_params contextParams = whisper_context_default_params();
    contextParams.use_gpu = false;
    // whisper.cpp throws from inside its C functions on some malformed models (a vocabulary
    // without the tokens it looks up by text): such a model fails like one that does not load.
    std::unique_ptr<whisper_context, ContextFreer> context;
    try {
        context.reset(whisper_init_from_file_with_params(m_model.c_str(), contextParams));
    } catch (const std::exception&) {
        return std::unexpected(SpeechError::recognitionFailed);
    }
    if (!context) return std::unexpected(SpeechError::recognitionFailed);

    whisper_full_params params = whisper_full_default_params(WHISPER_SAMPLING_GREEDY);
    // Its threads wait for each other by spinning: more of them than the cores this process may
    // use only burn time.
    params.n_threads = std::clamp(foundation::usableCores(), 1, 4);
    params.language = language.c_str();
    params.translate = false;
    params.print_progress = false;
    params.print_realtime = false;
    params.print_timestamps = false;
    params.print_special = false;
    // One segment per word, timed from its tokens.
    params.token_timestamps = true;
    params.max_len = 1;
    params.split_on_word = true;
    params.abort_callback = [](void* data) {
        const auto* check = static_cast<const CancelCheck*>(data);
        return *check && (*check)();
    };
    params.abort_callback_user_data = const_cast<CancelCheck*>(&isCancelled);

    // The narration is heard a piece at a time, each cut where it is quiet; the context keeps
    // what was said before, as between whisper's own 30 s windows.
    SpeechTranscript transcript;
    transcript.form = SpeechTranscript::Form::timedRuns;
    double earliest = 0;
    double offset = 0;
    bool failed = false;
    const auto hear = [&](std::span<const float> piece) {
        int status = -1;
        try {
            status = whisper_full(context.get(), params, piece.data(), int(piece.size()));
        } catch (const std::exception&) {
            status = -1;
        }
        if (status != 0) {
            failed = true;
            return;
        }
        // Segment times are in hundredths of a second; they are kept inside the piece and in order.
        const double end = offset + double(piece.size()) / sampleRate;
        const int segments = whisper_full_n_segments(context.get());
        for (int i = 0; i < segments; ++i) {
            const char* text = whisper_full_get_segment_text(context.get(), i);
            if (!text || !*text) continue;
            const double t0 = offset + double(whisper_full_get_segment_t0(context.get(), i)) / 100.0;
            const double t1 = offset + double(whisper_full_get_segment_t1(context.get(), i)) / 100.0;
            const double start = std::clamp(t0, earliest, std::max(earliest, end));
            transcript.runs.push_back(SpeechRun{text, start, std::clamp(t1, start, std::max(start, end))});
            earliest = start;
        }
        offset = end;
    };
    const std::size_t pieceLength = std::size_t(m_pieceSeconds * sampleRate);
    std::vector<float> pending;
    const auto read = audio.read([&](std::span<const float> samples) {
        pending.insert(pending.end(), samples.begin(), samples.end());
        while (pending.size() >= pieceLength && !failed) {
            const std::size_t cut = quietCut(std::span<const float>(pending.data(), pieceLength));
            hear(std::span<const float>(pending.data(), cut));
            pending.erase(pending.begin(), pending.begin() + std::ptrdiff_t(cut));
        }
        // A cancellation reaches the model's own checks, which end the piece at once.
        return !failed;
    });
    if (!read) return std::unexpected(read.error());
    if (!failed && !pending.empty()) hear(pending);
    if (isCancelled && isCancelled()) return std::unexpected(SpeechError::cancelled);
    if (failed) return std::unexpected(SpeechError::recognitionFailed);
    return transcript;
}

}  // namespace platform
