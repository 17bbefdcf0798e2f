#include "studio/captions/RecordingTranscriptionService.h"

#include <cstdlib>
#include <filesystem>
#include <limits>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "foundation/TempFolder.h"
#include "foundation/SerialQueue.h"
#include "platform/fake/FakeMainThreadPoster.h"
#include "platform/fake/FakeSpeechRecognizer.h"

namespace {

namespace fs = std::filesystem;
using platform::FakeSpeechRecognizer;
using platform::SpeechError;
using platform::SpeechRun;
using platform::SpeechTranscript;
using studio::RecordingTranscriptionService;
using studio::RecordingTranscriptWord;
using studio::TranscriptionError;

constexpr double kInf = std::numeric_limits<double>::infinity();

// Movies made with the ffmpeg command (part of every build machine's set-up).
class TranscriptionServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string name = (fs::temp_directory_path() / "kc-transcribe-XXXXXX").native();
        if (::mkdtemp(name.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        m_dir = name;
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(m_dir, ignored);
    }

    // Audio tracks as lavfi sources, in order, plus a small video track.
    fs::path movie(const std::string& name, const std::vector<std::string>& tracks, const std::string& audioCodec = "aac",
                   const std::string& inputOptions = "") {
        std::string command = "ffmpeg -nostdin -y -v error -f lavfi -i testsrc=size=64x48:rate=10:duration=5";
        for (const auto& track : tracks) command += " " + inputOptions + " -f lavfi -i \"" + track + "\"";
        command += " -map 0";
        for (std::size_t i = 0; i < tracks.size(); ++i) command += " -map " + std::to_string(i + 1);
        const fs::path path = m_dir / name;
        command += " -c:v libx264 -c:a " + audioCodec + " \"" + path.string() + "\"";
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        return path;
    }

    static std::string stereo(double seconds) {
        return "sine=frequency=440:duration=" + std::to_string(seconds) + ",aformat=channel_layouts=stereo";
    }
    static std::string mono(double seconds) {
        return "sine=frequency=300:duration=" + std::to_string(seconds) + ",aformat=channel_layouts=mono";
    }

    static bool narrationFilesLeft() {
        const auto folder = foundation::privateTempFolder();
        if (!folder) return false;
        for (const auto& entry : fs::directory_iterator(*folder)) {
            if (entry.path().filename().string().starts_with("kestrelcapture-narration-")) return true;
        }
        return false;
    }

    static SpeechTranscript segments(std::initializer_list<std::tuple<const char*, double, double>> runs) {
        SpeechTranscript transcript;
        for (const auto& [text, start, end] : runs) transcript.runs.push_back(SpeechRun{text, start, end});
        return transcript;
    }

    fs::path m_dir;
};

TEST_F(TranscriptionServiceTest, PicksTheMonoTrackElseTheLast) {
    struct Case {
        const char* name;
        std::vector<std::string> tracks;
        double expectedSeconds;
    };
    const Case cases[] = {
        {"stereo then mono", {stereo(5), mono(3)}, 3},
        {"two stereo: the last", {stereo(5), stereo(2)}, 2},
        {"one stereo", {stereo(4)}, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeSpeechRecognizer engine;
        engine.setTranscript(segments({{"hello", 0.5, 0.9}}));
        std::vector<platform::SpeechRecognizer*> engines{&engine};
        const auto result = RecordingTranscriptionService::transcribe(movie("m.mov", c.tracks), "en-US", engines, {});
        ASSERT_TRUE(result.has_value());
        ASSERT_EQ(engine.calls().size(), 1u);
        EXPECT_NEAR(double(engine.calls()[0].sampleCount) / 16000, c.expectedSeconds, 0.1);
        // The engine reads the narration file as it goes, a decoded frame at a time: an hour of
        // narration never sits in memory.
        EXPECT_LE(engine.calls()[0].longestPiece, 1600u);
        EXPECT_FALSE(narrationFilesLeft());
    }
}

TEST_F(TranscriptionServiceTest, KeepsTheNarrationsOffsetAndReencodesOtherCodecs) {
    FakeSpeechRecognizer engine;
    engine.setTranscript(segments({{"late", 1.0, 1.5}}));
    std::vector<platform::SpeechRecognizer*> engines{&engine};
    const auto late = RecordingTranscriptionService::transcribe(movie("late.mov", {mono(2)}, "aac", "-itsoffset 2"),
                                                                "en-US", engines, {});
    ASSERT_TRUE(late.has_value());
    EXPECT_NEAR(late->words[0].start, 3.0, 0.05);

    const auto pcm = RecordingTranscriptionService::transcribe(movie("pcm.mov", {stereo(5), mono(3)}, "pcm_s16le"),
                                                               "en-US", engines, {});
    ASSERT_TRUE(pcm.has_value());
    EXPECT_NEAR(double(engine.calls().back().sampleCount) / 16000, 3, 0.1);
    EXPECT_FALSE(narrationFilesLeft());
}

TEST_F(TranscriptionServiceTest, ReportsFailuresAndLeavesNoNarrationFile) {
    FakeSpeechRecognizer engine;
    std::vector<platform::SpeechRecognizer*> engines{&engine};
    const auto silent = movie("silent.mov", {});
    EXPECT_EQ(RecordingTranscriptionService::transcribe(silent, "en-US", engines, {}).error(),
              TranscriptionError::noNarrationTrack);
    EXPECT_TRUE(engine.calls().empty());

    const auto spoken = movie("spoken.mov", {mono(2)});
    engine.setTranscript(segments({{"  ", 0.1, 0.2}}));
    EXPECT_EQ(RecordingTranscriptionService::transcribe(spoken, "en-US", engines, {}).error(),
              TranscriptionError::noSpeechDetected);
    engine.failWith(SpeechError::recognitionFailed);
    EXPECT_EQ(RecordingTranscriptionService::transcribe(spoken, "en-US", engines, {}).error(),
              TranscriptionError::recognitionFailed);
    EXPECT_EQ(RecordingTranscriptionService::transcribe(m_dir / "missing.mov", "en-US", engines, {}).error(),
              TranscriptionError::narrationUnreadable);
    EXPECT_FALSE(narrationFilesLeft());
}

TEST_F(TranscriptionServiceTest, AsksEnginesInOrderAndKeepsTheFirstFailure) {
    const std::vector<float> samples(16000, 0.f);
    FakeSpeechRecognizer whisper({"de-DE", "en-US"});
    FakeSpeechRecognizer sphinx({"en-US"});
    std::vector<platform::SpeechRecognizer*> engines{&whisper, &sphinx};
    whisper.failWith(SpeechError::unreadable);
    sphinx.setTranscript(segments({{"fallback", 0, 1}}));
    auto words = RecordingTranscriptionService::recognizeWords(platform::SpeechSamples(samples), "en-US", engines, {});
    ASSERT_TRUE(words.has_value());
    EXPECT_EQ((*words)[0].text, "fallback");

    sphinx.failWith(SpeechError::recognitionFailed);
    EXPECT_EQ(RecordingTranscriptionService::recognizeWords(platform::SpeechSamples(samples), "en-US", engines, {}).error(),
              TranscriptionError::narrationUnreadable);  // the first engine's failure

    // German: the first engine has it; the last falls back to English when asked.
    whisper.setTranscript(segments({{"hallo", 0, 1}}));
    EXPECT_EQ((*RecordingTranscriptionService::recognizeWords(platform::SpeechSamples(samples), "de-DE", engines, {}))[0].text, "hallo");
    EXPECT_EQ(whisper.calls().back().locale, "de-DE");

    FakeSpeechRecognizer french({"fr-FR"});
    std::vector<platform::SpeechRecognizer*> onlyFrench{&french};
    EXPECT_EQ(RecordingTranscriptionService::recognizeWords(platform::SpeechSamples(samples), "de-DE", onlyFrench, {}).error(),
              TranscriptionError::unsupportedLocale);
    EXPECT_TRUE(french.calls().empty());
}

TEST_F(TranscriptionServiceTest, RunsOnAWorkerAndDropsCancelledResults) {
    const auto spoken = movie("spoken.mov", {mono(2)});
    FakeSpeechRecognizer engine;
    engine.setTranscript(segments({{"hello", 0.2, 0.6}}));
    foundation::SerialQueue queue("com.quorvian.kestrelcapture.captions.test");
    platform::FakeMainThreadPoster poster;
    foundation::Lifetime lifetime;

    std::optional<RecordingTranscriptionService::Outcome> outcome;
    RecordingTranscriptionService::transcribeInBackground({queue, poster, lifetime.handle()}, spoken, "en-US", {&engine},
                                                          [&](RecordingTranscriptionService::Outcome result) {
                                                              outcome = std::move(result);
                                                          });
    ASSERT_TRUE(poster.waitForPending(1, std::chrono::seconds(30)));
    poster.drain();
    ASSERT_TRUE(outcome && outcome->has_value());
    EXPECT_EQ((*outcome)->cues.front().text, "hello");

    outcome.reset();
    foundation::CancellationToken token;
    RecordingTranscriptionService::transcribeInBackground({queue, poster, lifetime.handle(), token}, spoken, "en-US",
                                                          {&engine}, [&](auto result) { outcome = std::move(result); });
    token.cancel();
    queue.drain();
    poster.drain();
    EXPECT_FALSE(outcome.has_value());
    EXPECT_FALSE(narrationFilesLeft());
}

TEST(RecordingTranscriptionWords, SegmentsAndTimedRunsBecomeWords) {
    SpeechTranscript segments;
    segments.runs = {SpeechRun{"hello", 0.5, 0.9}, SpeechRun{"there", 1.0, 0.8}, SpeechRun{"lost", kInf, 2.0}};
    EXPECT_EQ(RecordingTranscriptionService::words(segments, 2),
              (std::vector<RecordingTranscriptWord>{{"hello ", 2.5, 2.9}, {"there ", 3.0, 3.0}}));

    SpeechTranscript runs;
    runs.form = SpeechTranscript::Form::timedRuns;
    runs.runs = {SpeechRun{",", std::nullopt, std::nullopt}, SpeechRun{" Hi", 0.0, 0.4}, SpeechRun{",", std::nullopt, std::nullopt},
                 SpeechRun{" you", 0.5, 0.7}};
    EXPECT_EQ(RecordingTranscriptionService::words(runs, 0),
              (std::vector<RecordingTranscriptWord>{{" Hi,", 0.0, 0.4}, {" you", 0.5, 0.7}}));
}

}  // namespace
