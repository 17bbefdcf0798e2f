// The cases text capture relies on, on the fake and on Tesseract. Each case renders its
// picture; the fake is scripted with the lines drawn on it (their text and ink), so a test that
// passes on the fake describes what the engine really reads.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFont>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QObject>
#include <QPainter>
#include <QThread>

#include "DrawnText.h"
#include "platform/TextRecognizer.h"
#include "platform/fake/FakeTextRecognizer.h"
#include "platform/linux/TesseractTextRecognizer.h"
#include "support/QtTestApplication.h"
#include "support/TempStorage.h"

namespace platform {
void PrintTo(TextRecognitionError error, std::ostream* out) { *out << describe(error); }
}  // namespace platform

namespace {

using platform::RecognizedLine;
using platform::RecognizedText;
using platform::TextRecognitionError;
using platform::TextRecognizer;

using drawn_text::Drawn;
using drawn_text::font;
using drawn_text::lineWith;
using drawn_text::render;
using drawn_text::words;

// A 13 px interface label and a 28 px bold heading.
Drawn label(QPoint baseline) { return {"Open the settings and choose a folder", font("Inter", 13), baseline}; }
Drawn heading(QPoint baseline) { return {"Monthly Report", font("DejaVu Sans", 28, QFont::Bold), baseline}; }


// The line holding the drawn words, its box hugging the ink (a few pixels for antialiased
// edges), read with a real confidence.
void expectRead(const RecognizedText& text, const Drawn& drawn) {
    const std::vector<std::string> expected = words(drawn.text);
    const RecognizedLine* line = lineWith(text, expected.back());
    ASSERT_NE(line, nullptr) << "no line with \"" << expected.back() << '"';
    for (const std::string& word : expected) {
        EXPECT_EQ(std::ranges::count(words(line->text), word), 1) << word << " in \"" << line->text << '"';
    }
    constexpr double kTolerance = 4;
    const QRect ink = drawn.ink();
    EXPECT_NEAR(line->box.left(), ink.left(), kTolerance);
    EXPECT_NEAR(line->box.top(), ink.top(), kTolerance);
    EXPECT_NEAR(line->box.right(), ink.x() + ink.width(), kTolerance);
    EXPECT_NEAR(line->box.bottom(), ink.y() + ink.height(), kTolerance);
    EXPECT_GT(line->confidence, 0.5);
    EXPECT_LE(line->confidence, 1.0);
}

// Each reader: a recognizer, told what each case drew.
//
//   struct Reader {
//       TextRecognizer& recognizer();
//       void draw(const std::vector<Drawn>& lines);   // before the picture is read
//   };

struct FakeReader {
    TextRecognizer& recognizer() { return m_recognizer; }
    void draw(const std::vector<Drawn>& lines) {
        std::vector<RecognizedLine> read;
        for (const Drawn& line : lines) read.push_back({line.text, QRectF(line.ink()), 0.9});
        m_recognizer.setLines(std::move(read));
    }

private:
    platform::FakeTextRecognizer m_recognizer;
};

struct TesseractReader {
    TextRecognizer& recognizer() { return m_recognizer; }
    void draw(const std::vector<Drawn>&) {}

private:
    platform::TesseractTextRecognizer m_recognizer;
};

// Fonts need a GUI application. Other tests of this binary make their own core application,
// so each test here has its own too, made before the reader and gone after it.
template <typename Reader>
class TextRecognizerContract : public testing_support::TempStorage {
protected:
    void SetUp() override {
        TempStorage::SetUp();
        if (!QCoreApplication::instance()) m_application.emplace(s_argc, s_argv);
        m_reader = std::make_unique<Reader>();
    }
    void TearDown() override {
        m_reader.reset();
        m_application.reset();
        TempStorage::TearDown();
    }

    TextRecognizer& recognizer() { return m_reader->recognizer(); }
    QImage drawn(const std::vector<Drawn>& lines, QSize size) {
        m_reader->draw(lines);
        return render(lines, size);
    }

private:
    static inline int s_argc = 1;
    static inline char s_name[] = "kc_platform_tests";
    static inline char* s_argv[] = {s_name, nullptr};
    std::optional<QGuiApplication> m_application;
    std::unique_ptr<Reader> m_reader;
};

TYPED_TEST_SUITE_P(TextRecognizerContract);

TYPED_TEST_P(TextRecognizerContract, ReadsTheLinesOfAPictureWhereTheyWereDrawn) {
    const Drawn small = label({16, 96});
    const Drawn large = heading({16, 44});
    const auto result = this->recognizer().recognize(this->drawn({large, small}, {420, 130}));
    ASSERT_TRUE(result.has_value()) << describe(result.error());
    expectRead(*result, small);
    expectRead(*result, large);
}

// Boxes stay in the picture's pixels, not the region's.
TYPED_TEST_P(TextRecognizerContract, ReadsOnlyTheRegion) {
    const Drawn small = label({40, 110});
    const QImage picture = this->drawn({heading({16, 44}), small}, {460, 140});
    const auto result = this->recognizer().recognize(picture, QRect(20, 80, 420, 50));
    ASSERT_TRUE(result.has_value()) << describe(result.error());
    EXPECT_EQ(lineWith(*result, "Monthly"), nullptr);
    expectRead(*result, small);
}

TYPED_TEST_P(TextRecognizerContract, APictureWithoutTextHasNoLines) {
    const auto result = this->recognizer().recognize(this->drawn({}, {200, 100}));
    ASSERT_TRUE(result.has_value()) << describe(result.error());
    EXPECT_TRUE(result->lines.empty());
}

// A file that isn't a picture loads as a null image; a region off the picture holds nothing.
TYPED_TEST_P(TextRecognizerContract, UnreadablePicturesAndRegionsOffThePictureAreInvalid) {
    const std::filesystem::path file = this->root() / "shot.png";
    this->writeFile(file, "not a PNG at all");
    const QImage unreadable(QString::fromStdString(file.string()));
    ASSERT_TRUE(unreadable.isNull());
    EXPECT_EQ(this->recognizer().recognize(unreadable),
              std::unexpected(TextRecognitionError::InvalidImage));

    const QImage blank = this->drawn({}, {200, 100});
    EXPECT_EQ(this->recognizer().recognize(blank, QRect(300, 0, 50, 50)),
              std::unexpected(TextRecognitionError::InvalidImage));
}

// The answer comes on the main thread; a caller gone meanwhile hears nothing. The answers come
// in the order asked for, so once the later one is in, the earlier one would have been too.
TYPED_TEST_P(TextRecognizerContract, TheCompletionRunsOnTheMainThreadForAStillLivingCaller) {
    const Drawn large = heading({16, 44});
    const QImage picture = this->drawn({large}, {420, 80});

    auto gone = std::make_unique<QObject>();
    bool goneHeard = false;
    this->recognizer().recognizeAsync(picture, {}, gone.get(),
                                      [&](TextRecognizer::Result) { goneHeard = true; });
    gone.reset();

    QObject receiver;
    std::optional<TextRecognizer::Result> answer;
    QThread* answeredOn = nullptr;
    this->recognizer().recognizeAsync(picture, {}, &receiver, [&](TextRecognizer::Result result) {
        answer = std::move(result);
        answeredOn = QThread::currentThread();
    });
    EXPECT_FALSE(answer.has_value()) << "answered before the call returned";
    testing_support::processEventsUntil([&] { return answer.has_value(); },
                                        std::chrono::seconds(60));
    ASSERT_TRUE(answer.has_value()) << "no answer within 60 s";
    ASSERT_TRUE(answer->has_value()) << describe(answer->error());
    expectRead(**answer, large);
    EXPECT_EQ(answeredOn, QCoreApplication::instance()->thread());
    EXPECT_FALSE(goneHeard) << "the completion ran for a caller that was gone";
}

REGISTER_TYPED_TEST_SUITE_P(TextRecognizerContract, ReadsTheLinesOfAPictureWhereTheyWereDrawn,
                            ReadsOnlyTheRegion, APictureWithoutTextHasNoLines,
                            UnreadablePicturesAndRegionsOffThePictureAreInvalid,
                            TheCompletionRunsOnTheMainThreadForAStillLivingCaller);

INSTANTIATE_TYPED_TEST_SUITE_P(Fake, TextRecognizerContract, FakeReader);
INSTANTIATE_TYPED_TEST_SUITE_P(Tesseract, TextRecognizerContract, TesseractReader);

}  // namespace
