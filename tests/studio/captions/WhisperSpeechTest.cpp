// The whisper.cpp engine with model files the tests write: finding the model, its languages,
// a broken model and cancellation.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

#include "platform/linux/WhisperSpeechRecognizer.h"
#include "studio/captions/OnOneCore.h"
#include "studio/captions/TinyWhisperModel.h"

namespace {

namespace fs = std::filesystem;
using platform::SpeechError;
using platform::WhisperSpeechRecognizer;

class WhisperSpeech : public ::testing::Test {
protected:
    void SetUp() override {
        std::string name = (fs::temp_directory_path() / "kc-whisper-XXXXXX").native();
        if (::mkdtemp(name.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        m_dir = name;
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(m_dir, ignored);
    }
    // Two seconds of a quiet hum.
    static std::vector<float> hum() {
        std::vector<float> samples(2 * platform::SpeechRecognizer::sampleRate);
        for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = 0.1f * float(std::sin(double(i) * 0.17));
        return samples;
    }
    fs::path m_dir;
};

TEST_F(WhisperSpeech, FindsTheFirstModelFileByNameAndNothingElse) {
    EXPECT_FALSE(WhisperSpeechRecognizer::findModel(m_dir / "missing"));
    std::ofstream(m_dir / "a-notes.txt") << "ggml is not enough";
    EXPECT_FALSE(WhisperSpeechRecognizer::findModel(m_dir));
    ASSERT_TRUE(testing_whisper::writeTruncatedModel(m_dir / "ggml-small.bin"));
    ASSERT_TRUE(testing_whisper::writeTruncatedModel(m_dir / "ggml-base.bin"));
    EXPECT_EQ(WhisperSpeechRecognizer::findModel(m_dir), m_dir / "ggml-base.bin");
}

TEST_F(WhisperSpeech, LanguagesAreTheModelsSorted) {
    ASSERT_TRUE(testing_whisper::writeTruncatedModel(m_dir / "multilingual.bin"));
    const auto all = WhisperSpeechRecognizer(m_dir / "multilingual.bin").supportedLocales();
    EXPECT_EQ(all.size(), 99u);
    EXPECT_TRUE(std::is_sorted(all.begin(), all.end()));
    for (const char* language : {"de", "en", "fr", "ja"}) {
        EXPECT_NE(std::find(all.begin(), all.end(), language), all.end()) << language;
    }

    ASSERT_TRUE(testing_whisper::writeTruncatedModel(m_dir / "english.bin", {.vocabulary = 51864}));
    EXPECT_EQ(WhisperSpeechRecognizer(m_dir / "english.bin").supportedLocales(), std::vector<std::string>{"en"});
    EXPECT_TRUE(WhisperSpeechRecognizer(m_dir / "missing.bin").supportedLocales().empty());
}

TEST_F(WhisperSpeech, BrokenModelOrForeignLanguageIsATypedError) {
    ASSERT_TRUE(testing_whisper::writeTruncatedModel(m_dir / "english.bin", {.vocabulary = 51864}));
    WhisperSpeechRecognizer english(m_dir / "english.bin");
    const auto samples = hum();
    EXPECT_EQ(english.recognize(platform::SpeechSamples(samples), "de-DE", {}), std::unexpected(SpeechError::unsupportedLocale));
    EXPECT_EQ(english.recognize(platform::SpeechSamples(samples), "en-GB", {}), std::unexpected(SpeechError::recognitionFailed));
}

TEST_F(WhisperSpeech, CancellationStopsTheModel) {
    ASSERT_TRUE(testing_whisper::writeTinyModel(m_dir / "tiny.bin"));
    WhisperSpeechRecognizer tiny(m_dir / "tiny.bin");
    const auto samples = hum();
    int checks = 0;
    // The first check passes; the model's own checks then see the cancellation.
    const auto result = tiny.recognize(platform::SpeechSamples(samples), "en", [&] { return ++checks > 1; });
    EXPECT_EQ(result, std::unexpected(SpeechError::cancelled));
    EXPECT_GE(checks, 3) << "the model checked while it worked";
    EXPECT_EQ(tiny.recognize(platform::SpeechSamples(samples), "en", [] { return true; }), std::unexpected(SpeechError::cancelled));
}

// A narration longer than a piece is heard piece by piece, each cut at a quiet moment: the
// words of the later pieces carry their place in the whole narration, in order.
TEST_F(WhisperSpeech, ALongNarrationIsHeardPieceByPiece) {
    ASSERT_TRUE(testing_whisper::writeTinyModel(m_dir / "tiny.bin"));
    WhisperSpeechRecognizer tiny(m_dir / "tiny.bin", 30);
    std::vector<float> samples;
    for (int second = 0; second < 70; ++second) {
        auto part = hum();
        part.resize(platform::SpeechRecognizer::sampleRate);
        // A quiet tenth of a second each second: somewhere to cut.
        std::fill(part.end() - 1600, part.end(), 0.0f);
        samples.insert(samples.end(), part.begin(), part.end());
    }
    // Handed out a quarter second at a time, as a narration file is read.
    std::size_t pieces = 0;
    class Pieces final : public platform::SpeechAudio {
    public:
        Pieces(const std::vector<float>& all, std::size_t& count) : m_all(all), m_count(count) {}
        std::expected<void, SpeechError> read(const Take& take) const override {
            for (std::size_t at = 0; at < m_all.size(); at += 4000) {
                ++m_count;
                if (!take(std::span<const float>(m_all.data() + at, std::min<std::size_t>(4000, m_all.size() - at)))) break;
            }
            return {};
        }

    private:
        const std::vector<float>& m_all;
        std::size_t& m_count;
    } audio(samples, pieces);
    const testing_whisper::OnOneCore oneCore;
    const auto result = tiny.recognize(audio, "en", {});
    ASSERT_TRUE(result.has_value());
    EXPECT_GT(pieces, 200u);
    ASSERT_FALSE(result->runs.empty());
    double previous = 0;
    bool late = false;
    for (const auto& run : result->runs) {
        ASSERT_TRUE(run.start && run.end);
        EXPECT_GE(*run.start, previous);
        EXPECT_LE(*run.start, *run.end);
        EXPECT_LE(*run.end, 70.0);
        previous = *run.start;
        late = late || *run.start > 31;
    }
    EXPECT_TRUE(late) << "the pieces after the first are heard at their place";
}

}  // namespace
