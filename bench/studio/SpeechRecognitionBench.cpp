// PocketSphinx on a minute of flite speech (voice slt), one core. The figure that matters is
// the real-time factor: seconds of work per second of speech.
// TranscribeNarration/N: the whole transcription of an N-minute narration (a short tone every
// 30 s in quiet, so the engine has little to decode) from its file, a minute's first, then an
// hour's; "peakGrowthMB" is how far the process's peak resident memory rose in each, so the
// hour's figure is what the hour costs beyond the minute's (an hour of narration held as samples
// would be 230 MB). Run them alone, so nothing before them raised the peak:
//   build/bench/kc_zoom_captions_bench --benchmark_filter=TranscribeNarration
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/SpeechRecognizer.h"
#include "platform/linux/PocketsphinxSpeechRecognizer.h"
#include "studio/captions/RecordingTranscriptionService.h"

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
        std::vector<float> samples;
        const auto read = platform::readSpeechSamples(
            wav,
            [&](std::span<const float> piece) {
                samples.insert(samples.end(), piece.begin(), piece.end());
                return true;
            },
            {});
        fs::remove(wav);
        if (!read) return std::vector<float>{};
        samples.resize(std::min<std::size_t>(samples.size(), 60 * platform::SpeechRecognizer::sampleRate));
        return samples;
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
        auto transcript = sphinx.recognize(platform::SpeechSamples(samples), "en-US", {});
        benchmark::DoNotOptimize(transcript);
    }
    state.counters["speechSeconds"] = seconds;
    state.counters["realTimeFactor"] =
        benchmark::Counter(double(state.iterations()) * seconds, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PocketsphinxMinuteOfSpeech)->Unit(benchmark::kSecond)->Iterations(2);

double peakResidentMB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024;
}

void BM_TranscribeNarration(benchmark::State& state) {
    const fs::path movie = fs::temp_directory_path() / "kc-bench-narration.m4a";
    if (std::system(("ffmpeg -nostdin -y -v error -f lavfi -i \"aevalsrc=0.3*sin(2*PI*300*t)*lt(mod(t\\,30)\\,0.5)"
                     ":s=48000:d=" + std::to_string(state.range(0) * 60) + "\" -ac 1 -c:a aac '" + movie.string() + "'")
                        .c_str()) != 0) {
        state.SkipWithError("ffmpeg could not make the narration");
        return;
    }
    platform::PocketsphinxSpeechRecognizer sphinx;
    std::vector<platform::SpeechRecognizer*> engines{&sphinx};
    for (auto _ : state) {
        const double before = peakResidentMB();
        auto result = studio::RecordingTranscriptionService::transcribe(movie, "en-US", engines, {});
        benchmark::DoNotOptimize(result);
        state.counters["peakGrowthMB"] = peakResidentMB() - before;
    }
    fs::remove(movie);
}
BENCHMARK(BM_TranscribeNarration)->Arg(1)->Arg(60)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
