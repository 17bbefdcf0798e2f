// PocketSphinx on a minute of flite speech (voice slt), one core. The figure that matters is
// the real-time factor: seconds of work per second of speech.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/SpeechRecognizer.h"
#include "platform/linux/PocketsphinxSpeechRecognizer.h"

namespace {

namespace fs = std::filesystem;

const std::vector<float>& minuteOfSpeech() {
    static const std::vector<float> samples = [] {
        std::string text;
        while (text.size() < 1200) {
            text += "today we look at the new settings window and record a short video for the team. "
                    "first open the capture menu, then pick an area of the screen and press the record button. ";
        }
        const fs::path wav = fs::temp_directory_path() / "kc-bench-speech.wav";
        const std::string command = "flite -voice slt -t \"" + text + "\" -o \"" + wav.string() + "\"";
        if (std::system(command.c_str()) != 0) return std::vector<float>{};
        auto read = platform::readSpeechSamples(wav, {});
        fs::remove(wav);
        if (!read) return std::vector<float>{};
        read->resize(std::min<std::size_t>(read->size(), 60 * platform::SpeechRecognizer::sampleRate));
        return *read;
    }();
    return samples;
}

void BM_PocketsphinxMinuteOfSpeech(benchmark::State& state) {
    const auto& samples = minuteOfSpeech();
    if (samples.empty()) {
        state.SkipWithError("flite could not make the speech");
        return;
    }
    platform::PocketsphinxSpeechRecognizer sphinx;
    const double seconds = double(samples.size()) / platform::SpeechRecognizer::sampleRate;
    for (auto _ : state) {
        auto transcript = sphinx.recognize(samples, "en-US", {});
        benchmark::DoNotOptimize(transcript);
    }
    state.counters["speechSeconds"] = seconds;
    state.counters["realTimeFactor"] =
        benchmark::Counter(double(state.iterations()) * seconds, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PocketsphinxMinuteOfSpeech)->Unit(benchmark::kSecond)->Iterations(2);

}  // namespace
