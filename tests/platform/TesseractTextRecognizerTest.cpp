#include "platform/linux/TesseractTextRecognizer.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <QColor>
#include <QEventLoop>
#include <QFont>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QObject>
#include <QPainter>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

#include "DrawnText.h"
#include "foundation/BackgroundTask.h"

namespace platform {
namespace {

using drawn_text::Drawn;
using drawn_text::font;
using drawn_text::lineWith;
using drawn_text::words;

// A 13 px interface label, as toolbars and menus draw it.
Drawn uiLine(QPoint baseline = {16, 96}) {
    return {"Open the settings and choose a folder", font("Inter", 13), baseline};
}
// A 28 px bold heading.
Drawn heading(QPoint baseline = {16, 44}) {
    return {"Monthly Report", font("DejaVu Sans", 28, QFont::Bold), baseline};
}

// Black on white (or `ink` on `ground`), antialiased like the screen.
QImage render(const std::vector<Drawn>& lines, QSize size = {420, 130},
              QColor ground = Qt::white, QColor ink = Qt::black) {
    return drawn_text::render(lines, size, ground, ink);
}

// The engine's box hugs the ink; allow a few pixels for antialiased edges.
void expectBoxAround(const QRectF& box, const QRect& ink) {
    constexpr double kTolerance = 4;
    EXPECT_NEAR(box.left(), ink.left(), kTolerance);
    EXPECT_NEAR(box.top(), ink.top(), kTolerance);
    EXPECT_NEAR(box.right(), ink.x() + ink.width(), kTolerance);
    EXPECT_NEAR(box.bottom(), ink.y() + ink.height(), kTolerance);
}

void expectWords(const RecognizedLine* line, const std::vector<std::string>& expected) {
    ASSERT_NE(line, nullptr);
    const std::vector<std::string> found = words(line->text);
    for (const std::string& word : expected) {
        EXPECT_EQ(std::ranges::count(found, word), 1) << word << " in \"" << line->text << '"';
    }
    EXPECT_GT(line->confidence, 0.5);
    EXPECT_LE(line->confidence, 1.0);
}

// Fonts need a GUI application; each test has its own, as other tests of this binary make
// their own core application.
class TesseractTextRecognizerTest : public testing::Test {
protected:
    void SetUp() override {
        if (!QCoreApplication::instance()) m_application.emplace(s_argc, s_argv);
    }
    void TearDown() override { m_application.reset(); }

    TesseractTextRecognizer m_recognizer;

private:
    static inline int s_argc = 1;
    static inline char s_name[] = "kc_platform_tests";
    static inline char* s_argv[] = {s_name, nullptr};
    std::optional<QGuiApplication> m_application;
};

TEST_F(TesseractTextRecognizerTest, ReadsAnInterfaceLineAndAHeadingWhereTheyWereDrawn) {
    const Drawn small = uiLine();
    const Drawn large = heading();
    const auto result = m_recognizer.recognize(render({large, small}));
    ASSERT_TRUE(result.has_value()) << describe(result.error());

    // Most of the lines are small, so the region was read enlarged (a 13 px font's lines by
    // about half); the boxes are still in the picture's pixels.
    EXPECT_GT(result->upscale, 1.3);
    EXPECT_LE(result->upscale, 2);
    const RecognizedLine* smallLine = lineWith(*result, "settings");
    expectWords(smallLine, {"Open", "the", "settings", "and", "choose", "folder"});
    if (smallLine) expectBoxAround(smallLine->box, small.ink());
    const RecognizedLine* largeLine = lineWith(*result, "Monthly");
    expectWords(largeLine, {"Monthly", "Report"});
    if (largeLine) expectBoxAround(largeLine->box, large.ink());
}

TEST_F(TesseractTextRecognizerTest, LargeTextIsReadAtItsOwnSize) {
    const Drawn large = heading();
    const auto result = m_recognizer.recognize(render({large}));
    ASSERT_TRUE(result.has_value()) << describe(result.error());
    EXPECT_EQ(result->upscale, 1);
    ASSERT_EQ(result->lines.size(), 1u);
    expectWords(&result->lines.front(), {"Monthly", "Report"});
    expectBoxAround(result->lines.front().box, large.ink());
}

TEST_F(TesseractTextRecognizerTest, ReadsOnlyTheRegionAndAnswersInThePicturesPixels) {
    const Drawn small = uiLine({40, 110});
    const QImage picture = render({heading(), small}, {460, 140});
    const QRect region(20, 80, 420, 50);  // the small line only

    const auto result = m_recognizer.recognize(picture, region);
    ASSERT_TRUE(result.has_value()) << describe(result.error());
    EXPECT_GT(result->upscale, 1.3);
    EXPECT_EQ(lineWith(*result, "Monthly"), nullptr);
    const RecognizedLine* line = lineWith(*result, "choose");
    expectWords(line, {"Open", "settings", "choose", "folder"});
    if (line) expectBoxAround(line->box, small.ink());
}

// A page large enough to be cut into the engine's blocks and read by several engines at once:
// two columns of paragraphs and a sidebar. Every line is read once (blocks read with a little
// room around them never share a line), where it was drawn, and in the engine's block order:
// each column's lines stay together, top to bottom.
TEST_F(TesseractTextRecognizerTest, ALargePageReadByBlocksGivesEveryLineOnceWhereItWasDrawn) {
    const std::vector<std::string> sentences = {
        "Open the settings and choose a folder", "Recent captures stay in the library",
        "Share the picture with a link",         "Record the screen with sound",
        "Copy the text of an area",              "Scroll a long page into one picture",
        "Mark the details you want to hide",     "Export the movie for other apps"};
    std::vector<Drawn> drawn;
    for (int column = 0; column < 2; ++column) {
        for (int row = 0; row < 12; ++row) {
            // A paragraph break after every fourth line.
            const int y = 60 + row * 26 + (row / 4) * 30;
            drawn.push_back({sentences[(row + column * 3) % sentences.size()] + " " +
                                 std::to_string(column * 12 + row + 1),
                             font("Inter", 14), QPoint(260 + column * 420, y)});
        }
    }
    for (int row = 0; row < 14; ++row) {
        drawn.push_back({"Folder " + std::to_string(row + 1), font("Inter", 13),
                         QPoint(24, 60 + row * 30)});
    }
    const QImage page = drawn_text::render(drawn, QSize(1100, 520));
    ASSERT_GE(page.width() * page.height(), 400'000);

    const auto result = m_recognizer.recognize(page);
    ASSERT_TRUE(result.has_value()) << describe(result.error());
    for (const Drawn& line : drawn) {
        const std::string number = line.text.substr(line.text.rfind(' ') + 1);
        const std::string first = line.text.substr(0, line.text.find(' '));
        std::vector<const RecognizedLine*> matches;
        for (const RecognizedLine& read : result->lines) {
            const auto found = words(read.text);
            if (!found.empty() && found.front() == first && found.back() == number) {
                matches.push_back(&read);
            }
        }
        ASSERT_EQ(matches.size(), 1u) << line.text;
        expectBoxAround(matches.front()->box, line.ink());
    }
    // The lines of the first column come one after another, top to bottom.
    std::vector<double> firstColumn;
    for (const RecognizedLine& read : result->lines) {
        if (read.box.left() > 240 && read.box.left() < 300) firstColumn.push_back(read.box.top());
    }
    EXPECT_EQ(firstColumn.size(), 12u);
    EXPECT_TRUE(std::ranges::is_sorted(firstColumn));
}

// A dark interface: light text on a dark ground is measured and enlarged like dark text on a
// light one, and read as well.
TEST_F(TesseractTextRecognizerTest, ReadsLightTextOnADarkGround) {
    const Drawn small = uiLine();
    const Drawn large = heading();
    const auto result = m_recognizer.recognize(
        render({large, small}, {420, 130}, QColor(0x1E, 0x1E, 0x1E), QColor(0xE8, 0xE8, 0xE8)));
    ASSERT_TRUE(result.has_value()) << describe(result.error());
    EXPECT_GT(result->upscale, 1.3);
    const RecognizedLine* smallLine = lineWith(*result, "settings");
    expectWords(smallLine, {"Open", "the", "settings", "and", "choose", "folder"});
    if (smallLine) expectBoxAround(smallLine->box, small.ink());
    expectWords(lineWith(*result, "Monthly"), {"Monthly", "Report"});
}

// Each character is boxed where its ink is, by its UTF-16 place in the line's text, so a part
// of a line has its own box.
// Text lighter than a coloured, shaded ground beside a black pane: the heading and the lines
// of the orange panel are read whole, as the lines of the pane are.
TEST_F(TesseractTextRecognizerTest, ReadsTextOnEachColouredPanelOfItsOwn) {
    const drawn_text::ColouredPanels panels = drawn_text::colouredPanels();
    const auto result = m_recognizer.recognize(panels.image);
    ASSERT_TRUE(result.has_value()) << describe(result.error());
    std::string read;
    for (const RecognizedLine& line : result->lines) read += line.text + '\n';
    std::vector<std::string> expected(std::begin(drawn_text::ColouredPanels::kPaneLines),
                                      std::end(drawn_text::ColouredPanels::kPaneLines));
    expected.push_back(drawn_text::ColouredPanels::kHeading);
    expected.insert(expected.end(), std::begin(drawn_text::ColouredPanels::kPanelLines),
                    std::end(drawn_text::ColouredPanels::kPanelLines));
    for (const std::string& line : expected) {
        const auto found = std::ranges::find(result->lines, line, &RecognizedLine::text);
        EXPECT_NE(found, result->lines.end()) << line << " is not among:\n" << read;
    }
}

TEST_F(TesseractTextRecognizerTest, BoxesCharactersByTheirPlaceInTheLine) {
    const Drawn drawn{"Contact anna@example.org today", font("Inter", 16), {16, 40}};
    const auto result = m_recognizer.recognize(render({drawn}, {420, 70}));
    ASSERT_TRUE(result.has_value()) << describe(result.error());
    const RecognizedLine* line = lineWith(*result, "anna@example.org");
    ASSERT_NE(line, nullptr);
    const QString text = QString::fromStdString(line->text);
    ASSERT_FALSE(line->characters.empty());
    for (const RecognizedCharacter& character : line->characters) {
        EXPECT_FALSE(text.mid(character.offset, character.length).trimmed().isEmpty());
        EXPECT_TRUE(line->box.adjusted(-1, -1, 1, 1).contains(character.box));
    }
    const qsizetype at = text.indexOf(QStringLiteral("anna@example.org"));
    const auto box = boxOfRange(*line, static_cast<int>(at), 16);
    ASSERT_TRUE(box);
    const QFontMetrics metrics(drawn.font);
    const QRect ink = metrics.tightBoundingRect(QStringLiteral("anna@example.org"))
                          .translated(drawn.baseline.x() + metrics.horizontalAdvance(QStringLiteral("Contact ")),
                                      drawn.baseline.y());
    EXPECT_NEAR(box->left(), ink.left(), 4);
    EXPECT_NEAR(box->right(), ink.x() + ink.width(), 4);
}

// A small message window: its lines sit in a frame whose borders and patterned bar reach
// through them from top to bottom, and its title bar holds buttons drawn as line icons. The
// lines are measured inside the frame, so the small text is read enlarged and whole (the
// spaces between a phone number's digit groups and the full stops kept), and the buttons come
// out as guessed words, the title being what is left of its line without them.
TEST_F(TesseractTextRecognizerTest, ReadsSmallFramedTextWholeAndTellsTheButtonsFromTheTitle) {
    const drawn_text::MessageWindow window = drawn_text::messageWindow();
    const auto result = m_recognizer.recognize(window.image);
    ASSERT_TRUE(result.has_value()) << describe(result.error());
    std::string read;
    for (const RecognizedLine& line : result->lines) read += line.text + '\n';
    SCOPED_TRACE(read);

    EXPECT_GT(result->upscale, 1.3);
    for (const char* expected : drawn_text::MessageWindow::kLines) {
        const auto line =
            std::ranges::find(result->lines, std::string(expected), &RecognizedLine::text);
        ASSERT_NE(line, result->lines.end()) << expected;
        EXPECT_TRUE(line->guesses.empty()) << expected;
    }
    const RecognizedLine* title = lineWith(*result, drawn_text::MessageWindow::kTitle);
    ASSERT_NE(title, nullptr);
    EXPECT_FALSE(title->guesses.empty());
    const auto titleText = withoutGuesses(*title);
    ASSERT_TRUE(titleText.has_value());
    EXPECT_EQ(titleText->text, drawn_text::MessageWindow::kTitle);
}

TEST_F(TesseractTextRecognizerTest, ACancelledReadGivesUp) {
    foundation::CancellationToken cancelled;
    cancelled.cancel();
    EXPECT_EQ(m_recognizer.recognize(render({heading()}), {}, cancelled),
              std::unexpected(TextRecognitionError::Cancelled));
}

TEST_F(TesseractTextRecognizerTest, EmptyPicturesAndBadRegions) {
    const QImage blank = render({}, {200, 100});
    const auto nothing = m_recognizer.recognize(blank);
    ASSERT_TRUE(nothing.has_value()) << describe(nothing.error());
    EXPECT_TRUE(nothing->lines.empty());

    EXPECT_EQ(m_recognizer.recognize(QImage()), std::unexpected(TextRecognitionError::InvalidImage));
    EXPECT_EQ(m_recognizer.recognize(blank, QRect(300, 0, 50, 50)),
              std::unexpected(TextRecognitionError::InvalidImage));
}

TEST_F(TesseractTextRecognizerTest, MissingModelIsEngineUnavailable) {
    const std::filesystem::path empty =
        std::filesystem::temp_directory_path() / "kc-no-tessdata-here";
    TesseractTextRecognizer recognizer(empty);
    EXPECT_EQ(recognizer.recognize(render({heading()})),
              std::unexpected(TextRecognitionError::EngineUnavailable));
}

TEST_F(TesseractTextRecognizerTest, AsyncAnswersOnTheMainThread) {
    const QImage picture = render({heading()});
    QObject receiver;
    QEventLoop loop;
    std::optional<TextRecognizer::Result> answer;
    QThread* answeredOn = nullptr;
    m_recognizer.recognizeAsync(picture, {}, &receiver, [&](TextRecognizer::Result result) {
        answer = std::move(result);
        answeredOn = QThread::currentThread();
        loop.quit();
    });
    QTimer::singleShot(60'000, &loop, &QEventLoop::quit);  // only so a broken queue can't hang
    loop.exec();
    ASSERT_TRUE(answer.has_value());
    ASSERT_TRUE(answer->has_value());
    EXPECT_NE(lineWith(**answer, "Report"), nullptr);
    EXPECT_EQ(answeredOn, QCoreApplication::instance()->thread());
}

}  // namespace
}  // namespace platform
