// The real recogniser on speech made at test time: flite (voice slt) speaks known phrases,
// ffmpeg places them in the mono track of a movie beside a stereo tone track.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/TempFolder.h"
#include "platform/linux/PocketsphinxSpeechRecognizer.h"
#include "studio/captions/RecordingCaptionFile.h"
#include "studio/captions/RecordingTranscriptionService.h"
#include "studio/captions/OnOneCore.h"
#include "studio/captions/TinyWhisperModel.h"

namespace {

namespace fs = std::filesystem;
using studio::RecordingTranscriptionService;

struct Phrase {
    std::string text;
    double at;           // where it is placed in the narration, seconds
    double onset = 0;    // speech begins, seconds into its sound file
    double end = 0;      // speech ends
};

std::string output(const std::string& command) {
    std::string text;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return text;
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, pipe)) text += buffer;
    ::pclose(pipe);
    return text;
}

// flite -psdur prints "phone:end" pairs; speech runs from the end of the first pause to the
// end of the last phone that is not a pause.
void speechSpan(const std::string& durations, Phrase& phrase) {
    std::istringstream in(durations);
    std::string item;
    std::vector<std::pair<std::string, double>> phones;
    while (in >> item) {
        const auto colon = item.find(':');
        if (colon == std::string::npos) continue;
        phones.emplace_back(item.substr(0, colon), std::stod(item.substr(colon + 1)));
    }
    ASSERT_GE(phones.size(), 3u);
    phrase.onset = phones.front().first == "pau" ? phones.front().second : 0;
    for (std::size_t i = phones.size(); i-- > 0;) {
        if (phones[i].first != "pau") {
            phrase.end = phones[i].second;
            break;
        }
    }
}

std::vector<std::string> tokens(const std::string& text) {
    std::vector<std::string> out;
    std::string word;
    for (const char c : text + " ") {
        if (std::isalpha(static_cast<unsigned char>(c)) || c == '\'') word += char(std::tolower(static_cast<unsigned char>(c)));
        else if (!word.empty()) {
            out.push_back(word);
            word.clear();
        }
    }
    return out;
}

double wordErrorRate(const std::vector<std::string>& reference, const std::vector<std::string>& heard) {
    std::vector<std::vector<std::size_t>> d(reference.size() + 1, std::vector<std::size_t>(heard.size() + 1));
    for (std::size_t i = 0; i <= reference.size(); ++i) d[i][0] = i;
    for (std::size_t j = 0; j <= heard.size(); ++j) d[0][j] = j;
    for (std::size_t i = 1; i <= reference.size(); ++i) {
        for (std::size_t j = 1; j <= heard.size(); ++j) {
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (reference[i - 1] == heard[j - 1] ? 0 : 1)});
        }
    }
    return double(d[reference.size()][heard.size()]) / double(reference.size());
}

class RealSpeech : public ::testing::Test {
protected:
    void SetUp() override {
        std::string name = (fs::temp_directory_path() / "kc-speech-XXXXXX").native();
        if (::mkdtemp(name.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        m_dir = name;
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(m_dir, ignored);
    }
    // A movie of `length` seconds: a test picture, a stereo tone track and a mono narration track
    // in which flite speaks each phrase at its place, over `noise` (an ffmpeg source) when given.
    // Fills in each phrase's speech span.
    fs::path spokenMovie(std::vector<Phrase>& phrases, double length, const std::string& noise = {}) {
        std::string inputs, filters, mix;
        for (std::size_t i = 0; i < phrases.size(); ++i) {
            const fs::path wav = m_dir / ("phrase" + std::to_string(i) + ".wav");
            const std::string durations =
                output("flite -voice slt -t \"" + phrases[i].text + "\" -o \"" + wav.string() + "\" -psdur");
            EXPECT_TRUE(fs::exists(wav)) << "flite is part of the build machine's set-up";
            speechSpan(durations, phrases[i]);
            inputs += " -i \"" + wav.string() + "\"";
            const auto delay = std::to_string(std::lround(phrases[i].at * 1000));
            filters += "[" + std::to_string(i + 2) + "]aresample=48000,adelay=" + delay + "[s" + std::to_string(i) + "];";
            mix += "[s" + std::to_string(i) + "]";
        }
        const std::size_t sounds = phrases.size() + (noise.empty() ? 0 : 1);
        if (!noise.empty()) {
            inputs += " -f lavfi -i \"" + noise + "\"";
            filters += "[" + std::to_string(phrases.size() + 2) + "]aresample=48000[noise];";
            mix += "[noise]";
        }
        const fs::path movie = m_dir / "screen.mov";
        const std::string lengthText = std::to_string(length);
        const std::string command =
            "ffmpeg -nostdin -y -v error -f lavfi -i testsrc=size=64x48:rate=10:duration=" + lengthText +
            " -f lavfi -i \"sine=frequency=440:duration=" + lengthText + ",volume=0.2,aformat=channel_layouts=stereo\"" + inputs +
            " -filter_complex \"" + filters + mix + "amix=inputs=" + std::to_string(sounds) +
            ":normalize=0,apad=whole_dur=" + lengthText + ",aformat=channel_layouts=mono[voice]\"" +
            " -map 0 -map 1 -map \"[voice]\" -c:v libx264 -c:a aac -t " + lengthText + " \"" + movie.string() + "\"";
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        return movie;
    }

    fs::path m_dir;
};

// Each installed language folder is a language the captions offer; a folder without all three
// parts of a model is none.
TEST_F(RealSpeech, PocketsphinxOffersEveryInstalledLanguage) {
    const auto model = [&](const std::string& name, const std::string& dictionary, bool acoustic = true) {
        const fs::path folder = m_dir / "models" / name;
        fs::create_directories(folder);
        if (acoustic) fs::create_directories(folder / name);
        std::ofstream(folder / (name + ".lm.bin")) << "lm";
        if (!dictionary.empty()) std::ofstream(folder / dictionary) << "dict";
    };
    model("en-us", "cmudict-en-us.dict");
    model("fr-fr", "fr-fr.dict");
    model("de-de", "");                           // no dictionary
    model("es-es", "es-es.dict", false);          // no acoustic model
    fs::create_directories(m_dir / "models" / "notes");
    platform::PocketsphinxSpeechRecognizer sphinx(m_dir / "models");
    EXPECT_EQ(sphinx.supportedLocales(), (std::vector<std::string>{"en-US", "fr-FR"}));
    const std::vector<float> quiet(16000, 0.0f);
    EXPECT_EQ(sphinx.recognize(platform::SpeechSamples(quiet), "de-DE", {}).error(), platform::SpeechError::unsupportedLocale);
    EXPECT_TRUE(platform::PocketsphinxSpeechRecognizer().supportedLocales() ==
                std::vector<std::string>{"en-US"})
        << "pocketsphinx-en-us is installed on the build machine";
}

TEST_F(RealSpeech, PocketsphinxTranscribesNarrationBesideSystemSound) {
    std::vector<Phrase> phrases{{"the quick brown fox jumps over the lazy dog", 1.0},
                                {"please open the settings window", 6.0},
                                {"today we record a short video for the team", 10.0},
                                {"thank you for watching", 15.5}};
    const double length = 19.0;
    const fs::path movie = spokenMovie(phrases, length);
    ASSERT_FALSE(HasFailure());

    platform::PocketsphinxSpeechRecognizer sphinx;
    std::vector<platform::SpeechRecognizer*> engines{&sphinx};
    const auto result = RecordingTranscriptionService::transcribe(movie, "en-US", engines, {});
    ASSERT_TRUE(result.has_value()) << studio::describe(result.error());

    std::vector<std::string> reference, heard;
    for (const auto& phrase : phrases) {
        const auto words = tokens(phrase.text);
        reference.insert(reference.end(), words.begin(), words.end());
    }
    std::string heardText;
    for (const auto& word : result->words) heardText += word.text;
    heard = tokens(heardText);
    const double wer = wordErrorRate(reference, heard);
    RecordProperty("wordErrorRate", std::to_string(wer));
    EXPECT_LE(wer, 0.4) << "heard: " << heardText;

    for (const auto& phrase : phrases) {
        SCOPED_TRACE(phrase.text);
        const double begins = phrase.at + phrase.onset;
        const double ends = phrase.at + phrase.end;
        std::vector<studio::RecordingTranscriptWord> inside;
        for (const auto& word : result->words) {
            if (word.end > begins - 0.5 && word.start < ends + 0.5) inside.push_back(word);
        }
        ASSERT_FALSE(inside.empty());
        EXPECT_NEAR(inside.front().start, begins, 0.15);
        EXPECT_NEAR(inside.back().end, ends, 0.15);
    }

    for (const auto format : {studio::RecordingCaptionFile::srt, studio::RecordingCaptionFile::vtt}) {
        const fs::path file = m_dir / (std::string("captions.") + std::string(foundation::json::enumName(format)));
        std::ofstream(file) << studio::captionFileText(result->cues, studio::RecordingClipTimeline::wholeSource(length), format);
        std::ifstream in(file);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_NE(text.find(" --> "), std::string::npos);
    }
    const auto folder = foundation::privateTempFolder();
    ASSERT_TRUE(folder.has_value());
    for (const auto& entry : fs::directory_iterator(*folder)) {
        EXPECT_FALSE(entry.path().filename().string().starts_with("kestrelcapture-narration-"));
    }
}

// A narration of rumble and hiss that comes and goes, as a room and its fan give, makes no
// captions, on its own or after a spoken phrase: the model hears words in it ("thank", "up"),
// but nothing in it is voiced.
TEST_F(RealSpeech, PocketsphinxHearsNoWordsInNoise) {
    const std::string noise =
        "anoisesrc=color=brown:amplitude=0.3:duration=12,highpass=f=200,"
        "volume='if(lt(mod(t\\,4)\\,0.6)\\,1\\,0.1)':eval=frame";
    platform::PocketsphinxSpeechRecognizer sphinx;
    std::vector<platform::SpeechRecognizer*> engines{&sphinx};
    {
        std::vector<Phrase> none;
        const fs::path movie = spokenMovie(none, 12, noise);
        ASSERT_FALSE(HasFailure());
        const auto result = RecordingTranscriptionService::transcribe(movie, "en-US", engines, {});
        std::string heard;
        if (result) for (const auto& word : result->words) heard += word.text;
        ASSERT_FALSE(result.has_value()) << "heard: " << heard;
        EXPECT_EQ(result.error(), studio::TranscriptionError::noSpeechDetected);
    }
    // Between the bursts, with two after it.
    std::vector<Phrase> phrases{{"please open the settings window", 1.2}};
    const fs::path movie = spokenMovie(phrases, 12, noise);
    ASSERT_FALSE(HasFailure());
    const auto result = RecordingTranscriptionService::transcribe(movie, "en-US", engines, {});
    ASSERT_TRUE(result.has_value()) << studio::describe(result.error());
    std::string heard;
    for (const auto& word : result->words) {
        heard += word.text;
        EXPECT_LT(word.start, phrases[0].at + phrases[0].end + 0.3) << "a word after the phrase: " << word.text;
    }
    const auto words = tokens(heard);
    EXPECT_NE(std::find(words.begin(), words.end(), "settings"), words.end()) << heard;
}

// The engines of a Speech Models folder as the transcription takes them.
std::vector<platform::SpeechRecognizer*> pointers(const std::vector<std::unique_ptr<platform::SpeechRecognizer>>& engines) {
    std::vector<platform::SpeechRecognizer*> out;
    for (const auto& engine : engines) out.push_back(engine.get());
    return out;
}

// Plumbing only: the model's weights are random, so what it hears is noise, but its words must
// come first, in order, with finite times inside the narration.
TEST_F(RealSpeech, WhisperModelInTheSpeechModelsFolderIsAskedFirst) {
    // Longer than whisper's 30 s window, so the words of two windows meet.
    std::vector<Phrase> phrases{{"please open the settings window", 1.0}, {"thank you for watching", 31.0}};
    const double length = 34.0;
    const fs::path movie = spokenMovie(phrases, length);
    ASSERT_FALSE(HasFailure());
    const fs::path models = m_dir / "Speech Models";
    fs::create_directories(models);
    std::ofstream(models / "README.txt") << "not a model";
    ASSERT_TRUE(testing_whisper::writeTinyModel(models / "ggml-tiny-random.bin"));

    const auto engines = platform::localSpeechRecognizers(models);
    ASSERT_EQ(engines.size(), 2u);
    const testing_whisper::OnOneCore oneCore;
    const auto result = RecordingTranscriptionService::transcribe(movie, "en-US", pointers(engines), {});
    ASSERT_TRUE(result.has_value()) << studio::describe(result.error());
    ASSERT_FALSE(result->words.empty());
    double previous = 0;
    for (const auto& word : result->words) {
        SCOPED_TRACE(word.text);
        EXPECT_TRUE(word.text.starts_with(" w")) << "a word of the tiny model's vocabulary";
        ASSERT_TRUE(std::isfinite(word.start) && std::isfinite(word.end));
        EXPECT_GE(word.start, previous);
        EXPECT_LE(word.start, word.end);
        EXPECT_LE(word.end, length + 0.05);  // the AAC narration may run a few samples past the movie
        previous = word.start;
    }
}

TEST_F(RealSpeech, BrokenWhisperModelFallsBackToPocketsphinx) {
    std::vector<Phrase> phrases{{"please open the settings window", 1.0}};
    const fs::path movie = spokenMovie(phrases, 4.0);
    ASSERT_FALSE(HasFailure());
    const fs::path models = m_dir / "Speech Models";
    fs::create_directories(models);
    ASSERT_TRUE(testing_whisper::writeTruncatedModel(models / "ggml-base.bin"));

    const auto engines = platform::localSpeechRecognizers(models);
    ASSERT_EQ(engines.size(), 2u);
    const auto result = RecordingTranscriptionService::transcribe(movie, "en-US", pointers(engines), {});
    ASSERT_TRUE(result.has_value()) << studio::describe(result.error());
    std::string heardText;
    for (const auto& word : result->words) heardText += word.text;
    const auto heard = tokens(heardText);
    EXPECT_NE(std::find(heard.begin(), heard.end(), "settings"), heard.end()) << heardText;
}

}  // namespace
