#include "platform/linux/PocketsphinxSpeechRecognizer.h"

#include <pocketsphinx.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "foundation/FileOps.h"

namespace platform {

namespace {

constexpr int kFramesPerSecond = 100;  // the model's frame rate
constexpr std::size_t kWindow = SpeechRecognizer::sampleRate / kFramesPerSecond;
constexpr std::size_t kLongestUtterance = 20 * kFramesPerSecond;
constexpr std::size_t kShortestPause = 30;  // windows of quiet that end an utterance
constexpr std::size_t kPadding = 15;

struct DecoderFreer {
    void operator()(ps_decoder_t* decoder) const { ps_free(decoder); }
};
struct ConfigFreer {
    void operator()(cmd_ln_t* config) const { cmd_ln_free_r(config); }
};

// The loudness (RMS) of each 10 ms window of the narration, taken a piece at a time.
class WindowLoudness {
public:
    void add(std::span<const float> samples) {
        for (const float sample : samples) {
            m_sum += double(sample) * sample;
            if (++m_count == kWindow) flush();
        }
        m_samples += samples.size();
    }
    // The loudness of every window, the last one partial.
    std::vector<float> finish() {
        if (m_count > 0) flush();
        return std::move(m_energy);
    }
    std::size_t sampleCount() const { return m_samples; }

private:
    void flush() {
        m_energy.push_back(float(std::sqrt(m_sum / double(m_count))));
        m_sum = 0;
        m_count = 0;
    }
    std::vector<float> m_energy;
    double m_sum = 0;
    std::size_t m_count = 0;
    std::size_t m_samples = 0;
};

// Utterances as [first, last) windows of 10 ms: the voiced stretches, joined across pauses
// shorter than 0.3 s, padded by 0.15 s, and split at the quietest window when one would run
// past 20 s. Silence is never decoded (the model hears words in it).
std::vector<std::pair<std::size_t, std::size_t>> utterances(const std::vector<float>& energy) {
    const std::size_t windows = energy.size();
    double loudest = 0;
    for (const float e : energy) loudest = std::max(loudest, double(e));
    const double quiet = std::max(0.002, loudest * 0.03);
    std::vector<std::pair<std::size_t, std::size_t>> voiced;
    for (std::size_t w = 0; w < windows; ++w) {
        if (energy[w] < quiet) continue;
        if (!voiced.empty() && w - voiced.back().second < kShortestPause) voiced.back().second = w + 1;
        else voiced.emplace_back(w, w + 1);
    }
    std::vector<std::pair<std::size_t, std::size_t>> cuts;
    for (std::size_t i = 0; i < voiced.size(); ++i) {
        std::size_t begin = voiced[i].first > kPadding ? voiced[i].first - kPadding : 0;
        if (!cuts.empty()) begin = std::max(begin, cuts.back().second);
        const std::size_t end = std::min(windows, voiced[i].second + kPadding);
        while (end - begin > kLongestUtterance) {
            std::size_t cut = begin + kLongestUtterance / 2;
            for (std::size_t k = cut; k < begin + kLongestUtterance; ++k) {
                if (energy[k] < energy[cut]) cut = k;
            }
            cuts.emplace_back(begin, cut + 1);
            begin = cut + 1;
        }
        if (end > begin) cuts.emplace_back(begin, end);
    }
    return cuts;
}

// How much like a voice the 30 ms of `pcm` from `at` sound: the highest normalised correlation
// with themselves a voice's pitch period later (62 to 400 Hz). Vowels come near 1; hiss, rumble
// and clicks stay low.
constexpr std::size_t kVoiceSpan = SpeechRecognizer::sampleRate * 3 / 100;
constexpr std::size_t kShortestPeriod = SpeechRecognizer::sampleRate / 400;
constexpr std::size_t kLongestPeriod = SpeechRecognizer::sampleRate / 62;
double periodicity(std::span<const int16_t> pcm, std::size_t at) {
    if (at + kVoiceSpan + kLongestPeriod > pcm.size()) return 0;
    double mean = 0;
    for (std::size_t i = 0; i < kVoiceSpan + kLongestPeriod; ++i) mean += pcm[at + i];
    mean /= double(kVoiceSpan + kLongestPeriod);
    double best = 0;
    for (std::size_t lag = kShortestPeriod; lag <= kLongestPeriod; ++lag) {
        double xy = 0, xx = 0, yy = 0;
        for (std::size_t i = 0; i < kVoiceSpan; ++i) {
            const double x = pcm[at + i] - mean;
            const double y = pcm[at + i + lag] - mean;
            xy += x * y;
            xx += x * x;
            yy += y * y;
        }
        if (xx > 0 && yy > 0) best = std::max(best, xy / std::sqrt(xx * yy));
    }
    return best;
}

// Whether a word the model heard over the 10 ms windows `first` to `last` of `pcm` was spoken:
// every spoken word has a vowel, a few voiced windows. In noise the model still hears words
// ("thank", "up"), and no confidence of its own tells them from the spoken ones (it is sure of
// such a word, and unsure of many a spoken one): they are voiceless, though.
bool wasVoiced(std::span<const int16_t> pcm, int first, int last) {
    constexpr int kVoicedWindows = 3;
    constexpr double kVoiced = 0.6;
    int voiced = 0;
    for (int w = std::max(0, first); w <= last && voiced < kVoicedWindows; ++w) {
        if (periodicity(pcm, std::size_t(w) * kWindow) >= kVoiced) ++voiced;
    }
    return voiced >= kVoicedWindows;
}

// "<s>", "<sil>", "[NOISE]", "++UH++" are not words; "read(2)" is "read".
std::optional<std::string> spokenWord(const char* raw) {
    if (!raw) return std::nullopt;
    std::string word(raw);
    if (word.empty() || word.front() == '<' || word.front() == '[' || word.front() == '+') return std::nullopt;
    if (const auto paren = word.find('('); paren != std::string::npos && paren > 0) word.erase(paren);
    return word;
}

}  // namespace

PocketsphinxSpeechRecognizer::PocketsphinxSpeechRecognizer(std::filesystem::path modelRoot)
    : m_models(std::move(modelRoot)) {}

std::filesystem::path PocketsphinxSpeechRecognizer::standardModelFolder() { return "/usr/share/pocketsphinx/model"; }

std::vector<PocketsphinxSpeechRecognizer::Model> PocketsphinxSpeechRecognizer::models() const {
    std::vector<Model> found;
    for (const auto& entry : foundation::folderEntries(m_models)) {
        const std::filesystem::path folder = entry.path();
        const std::string name = folder.filename().string();
        std::error_code error;
        // "en-us": a language and a region, the way the model packages name their folders.
        const auto dash = name.find('-');
        if (dash == std::string::npos || dash == 0 || dash + 1 == name.size()) continue;
        Model model{.locale = name.substr(0, dash) + "-", .acoustic = folder / name, .language = folder / (name + ".lm.bin")};
        for (std::size_t i = dash + 1; i < name.size(); ++i)
            model.locale += static_cast<char>(std::toupper(static_cast<unsigned char>(name[i])));
        for (const std::string& dictionary : {"cmudict-" + name + ".dict", name + ".dict"}) {
            if (model.dictionary.empty() && std::filesystem::is_regular_file(folder / dictionary, error)) {
                model.dictionary = folder / dictionary;
            }
        }
        if (model.dictionary.empty() || !std::filesystem::is_directory(model.acoustic, error) ||
            !std::filesystem::is_regular_file(model.language, error)) {
            continue;
        }
        found.push_back(std::move(model));
    }
    std::ranges::sort(found, {}, &Model::locale);
    return found;
}

std::vector<std::string> PocketsphinxSpeechRecognizer::supportedLocales() const {
    std::vector<std::string> locales;
    for (const Model& model : models()) locales.push_back(model.locale);
    return locales;
}

std::expected<SpeechTranscript, SpeechError> PocketsphinxSpeechRecognizer::recognize(
    const SpeechAudio& audio, const std::string& locale, const CancelCheck& isCancelled) {
    // The model of that locale, else one of the same language.
    const std::vector<Model> installed = models();
    const auto languageOf = [](const std::string& identifier) { return identifier.substr(0, identifier.find('-')); };
    auto chosen = std::ranges::find(installed, locale, &Model::locale);
    if (chosen == installed.end()) {
        chosen = std::ranges::find_if(installed, [&](const Model& m) { return languageOf(m.locale) == languageOf(locale); });
    }
    if (chosen == installed.end()) return std::unexpected(SpeechError::unsupportedLocale);
    const auto cancelled = [&] { return isCancelled && isCancelled(); };

    // First reading: where the utterances are. Only their loudness is kept, 100 numbers a second.
    WindowLoudness loudness;
    if (auto read = audio.read([&](std::span<const float> piece) {
            loudness.add(piece);
            return !cancelled();
        }); !read) {
        return std::unexpected(read.error());
    }
    if (cancelled()) return std::unexpected(SpeechError::cancelled);
    const std::size_t total = loudness.sampleCount();
    const auto cuts = utterances(loudness.finish());
    if (cuts.empty()) return SpeechTranscript{SpeechTranscript::Form::segments, {}};

    const std::string hmm = chosen->acoustic.string();
    const std::string lm = chosen->language.string();
    const std::string dict = chosen->dictionary.string();
    std::unique_ptr<cmd_ln_t, ConfigFreer> config(cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", hmm.c_str(), "-lm",
                                                              lm.c_str(), "-dict", dict.c_str(), "-logfn", "/dev/null",
                                                              "-remove_silence", "no", nullptr));
    if (!config) return std::unexpected(SpeechError::recognitionFailed);
    std::unique_ptr<ps_decoder_t, DecoderFreer> decoder(ps_init(config.get()));
    if (!decoder) return std::unexpected(SpeechError::recognitionFailed);

    // Second reading: each utterance is gathered as its samples come by (at most 20.3 s of
    // them) and decoded once whole.
    SpeechTranscript transcript;
    transcript.form = SpeechTranscript::Form::segments;
    std::vector<int16_t> pcm;
    std::size_t next = 0;      // the utterance being gathered
    std::size_t position = 0;  // samples read so far
    std::optional<SpeechError> failure;
    const auto decode = [&](std::size_t from) {
        if (ps_start_utt(decoder.get()) < 0 || ps_process_raw(decoder.get(), pcm.data(), pcm.size(), FALSE, TRUE) < 0) {
            failure = SpeechError::recognitionFailed;
            return;
        }
        ps_end_utt(decoder.get());
        const double offset = double(from) / sampleRate;
        for (ps_seg_t* segment = ps_seg_iter(decoder.get()); segment; segment = ps_seg_next(segment)) {
            const auto word = spokenWord(ps_seg_word(segment));
            if (!word) continue;
            int startFrame = 0, endFrame = 0;
            ps_seg_frames(segment, &startFrame, &endFrame);
            if (!wasVoiced(pcm, startFrame, endFrame)) continue;
            transcript.runs.push_back(SpeechRun{*word, offset + double(startFrame) / kFramesPerSecond,
                                                offset + double(endFrame + 1) / kFramesPerSecond});
        }
        pcm.clear();
    };
    const auto read = audio.read([&](std::span<const float> piece) {
        std::size_t at = 0;
        while (at < piece.size() && next < cuts.size()) {
            const std::size_t from = cuts[next].first * kWindow;
            const std::size_t to = std::min(total, cuts[next].second * kWindow);
            const std::size_t here = position + at;
            if (here < from) {
                at += std::min(piece.size() - at, from - here);
                continue;
            }
            const std::size_t count = std::min(piece.size() - at, to - here);
            for (std::size_t i = 0; i < count; ++i) {
                pcm.push_back(static_cast<int16_t>(std::lround(std::clamp(piece[at + i], -1.0f, 1.0f) * 32767.0f)));
            }
            at += count;
            if (here + count == to) {
                if (cancelled()) return false;
                decode(from);
                if (failure) return false;
                ++next;
            }
        }
        position += piece.size();
        return next < cuts.size() && !cancelled();
    });
    if (!read) return std::unexpected(read.error());
    if (failure) return std::unexpected(*failure);
    if (cancelled()) return std::unexpected(SpeechError::cancelled);
    // A narration shorter the second time ends its last utterance where it ends.
    if (next < cuts.size() && !pcm.empty()) decode(cuts[next].first * kWindow);
    if (failure) return std::unexpected(*failure);
    return transcript;
}

}  // namespace platform
