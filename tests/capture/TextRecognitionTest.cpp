#include "capture/TextRecognition.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <ranges>
#include <sstream>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QEventLoop>
#include <QImage>
#include <QFont>
#include <QObject>
#include <QPainter>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

#include "foundation/TempFolder.h"
#include "platform/DrawnText.h"
#include "platform/fake/FakeTextRecognizer.h"
#include "platform/linux/TesseractTextRecognizer.h"
#include "support/QtTestApplication.h"
#include "support/TempStorage.h"

#include <tesseract/baseapi.h>

namespace capture {
namespace {

// Blank is white space of any script at both ends; anything else is text.
TEST(BlankTextTest, WhiteSpaceOfAnyScriptIsBlank) {
    for (const char* blank : {"", " \t\n", "\u00a0\u2028\u2029\u3000", "\r\n\u00a0"}) {
        EXPECT_TRUE(isBlankText(blank)) << blank;
    }
    for (const char* text : {"a", " \u00a0x\u00a0 ", "\n\n1"}) EXPECT_FALSE(isBlankText(text)) << text;
}

namespace fs = std::filesystem;
using platform::RecognizedLine;
using platform::TextRecognitionError;

QImage whitePicture(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

// Lines handed over out of reading order, the way an engine may return blocks.
std::vector<RecognizedLine> twoParagraphs() {
    return {
        {.text = "second paragraph", .box = QRectF(10, 80, 200, 20), .confidence = 0.9},
        {.text = "first line", .box = QRectF(10, 10, 120, 20), .confidence = 0.9},
        {.text = "second line", .box = QRectF(10, 36, 130, 20), .confidence = 0.9},
    };
}

class TextRecognitionTest : public testing_support::TempStorage {
protected:
    fs::path savePicture(const QImage& image, const char* name) {
        const fs::path path = root() / name;
        EXPECT_TRUE(image.save(QString::fromStdString(path.string()), "PNG"));
        return path;
    }

    // What the private temporary folder holds now.
    static std::vector<fs::path> temporaryFiles() {
        const auto folder = foundation::privateTempFolder();
        if (!folder) return {};
        return {fs::directory_iterator(*folder), fs::directory_iterator()};
    }

    platform::FakeTextRecognizer m_recognizer;
    std::unique_ptr<TextRecognition> m_recognition = std::make_unique<TextRecognition>(m_recognizer);
};

TEST_F(TextRecognitionTest, ReadsThePictureFileAndOrdersItsLines) {
    m_recognizer.setLines(twoParagraphs());
    const fs::path file = savePicture(whitePicture(300, 120), "capture.png");

    EXPECT_EQ(m_recognition->recognizeTextNow(file),
              "first line\nsecond line\n\nsecond paragraph");
    ASSERT_EQ(m_recognizer.calls().size(), 1u);
    EXPECT_EQ(m_recognizer.calls().front().imageSize, QSize(300, 120));  // full pixel size
    EXPECT_TRUE(fs::exists(file));  // the caller removes it
}

TEST_F(TextRecognitionTest, EveryFailureReadsAsNoText) {
    m_recognizer.setLines(twoParagraphs());
    writeFile(root() / "notes.png", "not a picture at all");
    EXPECT_EQ(m_recognition->recognizeTextNow(root() / "missing.png"), "");
    EXPECT_EQ(m_recognition->recognizeTextNow(root() / "notes.png"), "");
    EXPECT_TRUE(m_recognizer.calls().empty());  // nothing to recognise

    const fs::path file = savePicture(whitePicture(300, 120), "capture.png");
    m_recognizer.failNextCallWith(TextRecognitionError::RecognitionFailed);
    EXPECT_EQ(m_recognition->recognizeTextNow(file), "");

    m_recognizer.setLines({{.text = " \t ", .box = QRectF(0, 0, 40, 20)}});
    EXPECT_EQ(m_recognition->recognizeTextNow(file), "");
}

TEST_F(TextRecognitionTest, ShotIsReadThroughATemporaryFileThatIsAlwaysRemoved) {
    m_recognizer.setLines(twoParagraphs());
    const ScreenshotCapturer::Shot shot{whitePicture(300, 120), 2};
    EXPECT_EQ(m_recognition->recognizeShotNow(shot),
              "first line\nsecond line\n\nsecond paragraph");
    EXPECT_TRUE(temporaryFiles().empty());

    m_recognizer.failNextCallWith(TextRecognitionError::EngineUnavailable);
    EXPECT_EQ(m_recognition->recognizeShotNow(shot), "");
    EXPECT_TRUE(temporaryFiles().empty());

    // A picture the encoder can't write: the file reserved for it goes too.
    EXPECT_EQ(m_recognition->recognizeShotNow({QImage(), 1}),
              std::unexpected(ScreenshotCapturer::CaptureError::couldNotWrite));
    EXPECT_TRUE(temporaryFiles().empty());
}

TEST_F(TextRecognitionTest, AnswersOnceOnTheMainThreadUnlessItsReceiverIsGone) {
    testing_support::ensureApplication();
    m_recognizer.setLines(twoParagraphs());
    const fs::path file = savePicture(whitePicture(300, 120), "capture.png");

    QObject receiver;
    QEventLoop loop;
    std::vector<std::string> answers;
    QThread* answeredOn = nullptr;
    m_recognition->recognizeText(file, &receiver, [&](std::string text) {
        answers.push_back(std::move(text));
        answeredOn = QThread::currentThread();
        loop.quit();
    });
    QTimer::singleShot(30'000, &loop, &QEventLoop::quit);  // only so a broken queue can't hang
    loop.exec();
    QCoreApplication::processEvents();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers.front(), "first line\nsecond line\n\nsecond paragraph");
    EXPECT_EQ(answeredOn, QCoreApplication::instance()->thread());

    // The receiver goes first: nobody is called, and the shot's file is still removed.
    bool called = false;
    auto doomed = std::make_unique<QObject>();
    m_recognition->recognizeShot({whitePicture(300, 120), 1}, doomed.get(),
                                 [&](auto) { called = true; });
    doomed.reset();
    m_recognition.reset();  // finishes the queued work
    QCoreApplication::processEvents();
    EXPECT_FALSE(called);
    EXPECT_TRUE(temporaryFiles().empty());
}

// The whole way on the real engine: a heading over a two-line paragraph of interface text.
TEST_F(TextRecognitionTest, ReadsRenderedTextInOrderWithTesseract) {
    testing_support::ensureApplication();
    QImage picture = whitePicture(420, 140);
    QPainter painter(&picture);
    painter.setPen(Qt::black);
    QFont headingFont(QStringLiteral("DejaVu Sans"));
    headingFont.setPixelSize(26);
    headingFont.setBold(true);
    painter.setFont(headingFont);
    painter.drawText(QPoint(16, 40), QStringLiteral("Monthly Report"));
    QFont bodyFont(QStringLiteral("DejaVu Sans"));
    bodyFont.setPixelSize(14);
    painter.setFont(bodyFont);
    painter.drawText(QPoint(16, 90), QStringLiteral("Open the settings and"));
    painter.drawText(QPoint(16, 108), QStringLiteral("choose a new folder"));
    painter.end();

    platform::TesseractTextRecognizer tesseract;
    const TextRecognition recognition(tesseract);
    EXPECT_EQ(recognition.recognizeTextNow(savePicture(picture, "rendered.png")),
              "Monthly Report\n\nOpen the settings and\nchoose a new folder");
}

// The words the engine only guessed at (a window's buttons read as letters) are no part of the
// text; the words around them keep the engine's spaces.
TEST_F(TextRecognitionTest, LeavesOutTheWordsTheEngineOnlyGuessedAt) {
    m_recognizer.setLines({
        {.text = "Gl xmessage [17 *", .box = QRectF(10, 10, 170, 20), .guesses = {{0, 2}, {12, 5}}},
        {.text = "Call +1 555 0100 for help.", .box = QRectF(10, 40, 260, 20)},
        {.text = "ctf @", .box = QRectF(10, 70, 50, 20), .guesses = {{0, 5}}},
    });
    const fs::path file = savePicture(whitePicture(300, 120), "capture.png");
    EXPECT_EQ(m_recognition->recognizeTextNow(file), "xmessage\nCall +1 555 0100 for help.");
}

// The whole way on the real engine, for a small message window: its title without the buttons
// around it, and its small framed lines read whole.
TEST_F(TextRecognitionTest, ReadsAMessageWindowWithoutItsButtonsWithTesseract) {
    testing_support::ensureApplication();
    const drawn_text::MessageWindow window = drawn_text::messageWindow();
    platform::TesseractTextRecognizer tesseract;
    const TextRecognition recognition(tesseract);
    const std::string text = recognition.recognizeTextNow(savePicture(window.image, "window.png"));
    std::vector<std::string> lines;
    for (const auto part : std::views::split(text, '\n')) {
        if (!part.empty()) lines.emplace_back(part.begin(), part.end());
    }
    std::vector<std::string> expected{drawn_text::MessageWindow::kTitle};
    expected.insert(expected.end(), std::begin(drawn_text::MessageWindow::kLines),
                    std::end(drawn_text::MessageWindow::kLines));
    EXPECT_EQ(lines, expected) << text;
}

// A listing as a text viewer shows it ("Line 270", a gap, the line's text), its top row cut in
// half by the edge of the captured area: each row is one line, and the cut row is no text.
TEST_F(TextRecognitionTest, ReadsAListingRowByRowWithoutItsHalfCutTopRowWithTesseract) {
    testing_support::ensureApplication();
    const std::vector<std::string> texts{"the quick brown fox", "jumps over the lazy dog",
                                         "and runs away again", "into the dark woods"};
    constexpr int kRowHeight = 22;
    constexpr int kCut = 9;  // pixels of the top row above the edge: the upper half of its letters
    QImage picture = whitePicture(460, kRowHeight * 5 - kCut);
    QPainter painter(&picture);
    painter.setPen(Qt::black);
    const QFont font = drawn_text::font("DejaVu Sans", 13);
    painter.setFont(font);
    for (int row = 0; row < 5; ++row) {
        const int baseline = 16 + row * kRowHeight - kCut;
        painter.drawText(QPoint(6, baseline), QStringLiteral("Line %1").arg(269 + row));
        painter.drawText(QPoint(110, baseline),
                         QString::fromStdString(row == 0 ? "a line above them" : texts[row - 1]));
    }
    painter.end();

    platform::TesseractTextRecognizer tesseract;
    const TextRecognition recognition(tesseract);
    std::string expected;
    for (int row = 0; row < 4; ++row) {
        if (row > 0) expected += '\n';
        expected += "Line " + std::to_string(270 + row) + '\t' + texts[row];
    }
    EXPECT_EQ(recognition.recognizeTextNow(savePicture(picture, "listing.png")), expected);
}

// A listing of code in a smaller face, whose column of "Line" numbers the engine's layout pass
// leaves out altogether: that ink is read again, so every row keeps its number.
TEST_F(TextRecognitionTest, ReadsTheNumbersOfAListingTheLayoutPassesOverWithTesseract) {
    testing_support::ensureApplication();
    const std::vector<std::string> texts{
        "int main(int argc, char** argv) {", "return 0;", "}",
        "the quick brown fox jumps over the lazy dog and more", "x",
        "for (auto& item : items) total += item.size();", "// a comment", "",
        "static const int kLimit = 42;", "std::vector<int> values;", "if (values.empty()) return;",
        "print(values);"};
    constexpr int kRowHeight = 23;
    constexpr int kCut = 11;  // pixels of the first and last rows beyond the edges
    const int rows = static_cast<int>(texts.size()) + 1;
    QImage picture = whitePicture(700, kRowHeight * rows - 2 * kCut);
    QPainter painter(&picture);
    painter.setPen(Qt::black);
    painter.setFont(drawn_text::font("Inter", 14));
    const int textLeft =
        6 + painter.fontMetrics().horizontalAdvance(QStringLiteral("Line 299")) + 24;
    for (int row = 0; row < rows; ++row) {
        const int baseline = 17 + row * kRowHeight - kCut;
        painter.drawText(QPoint(6, baseline), QStringLiteral("Line %1").arg(269 + row));
        painter.drawText(QPoint(textLeft, baseline),
                         QString::fromStdString(row == 0 ? "cut away line" : texts[row - 1]));
    }
    painter.end();

    platform::TesseractTextRecognizer tesseract;
    const TextRecognition recognition(tesseract);
    const std::string text = recognition.recognizeTextNow(savePicture(picture, "code.png"));
    std::vector<std::string> lines;
    for (const auto part : std::views::split(text, '\n')) {
        lines.emplace_back(part.begin(), part.end());
    }
    for (int number = 270; number < 280; ++number) {
        const std::string label = "Line " + std::to_string(number);
        const auto labelled = [&](const std::string& line) { return line.starts_with(label); };
        EXPECT_TRUE(std::ranges::any_of(lines, labelled)) << label << " is missing from:\n" << text;
    }
    EXPECT_TRUE(std::ranges::find(lines, "Line 273\t" + texts[3]) != lines.end()) << text;
}

// Rows of text as a terminal draws them, DejaVu Sans Mono at `pixelSize` in cells of `cell`
// pixels, black on white, and the text they show (each row and a line break).
struct Terminal {
    QImage picture;
    std::string text;
};
Terminal terminalPicture(const std::vector<std::string>& rows, QSize size, int pixelSize, QSize cell) {
    Terminal terminal{whitePicture(size.width(), size.height()), {}};
    QPainter painter(&terminal.picture);
    painter.setPen(Qt::black);
    painter.setFont(drawn_text::font("DejaVu Sans Mono", pixelSize));
    for (std::size_t row = 0; row < rows.size(); ++row) {
        for (std::size_t column = 0; column < rows[row].size(); ++column) {
            painter.drawText(QPoint(2 + int(column) * cell.width(), cell.height() - 2 + int(row) * cell.height()),
                             QString(QChar(rows[row][column])));
        }
        terminal.text += rows[row] + '\n';
    }
    return terminal;
}

// The share of `expected`'s words (split at white space) that `read` has in the same order:
// the longest run of words the two share in order, over the count of expected words.
double wordsInOrder(const std::string& expected, const std::string& read) {
    const auto words = [](const std::string& text) {
        std::vector<std::string> out;
        std::istringstream in(text);
        for (std::string word; in >> word;) out.push_back(word);
        return out;
    };
    const std::vector<std::string> a = words(expected);
    const std::vector<std::string> b = words(read);
    std::vector<std::size_t> previous(b.size() + 1, 0);
    for (const std::string& word : a) {
        std::vector<std::size_t> current(b.size() + 1, 0);
        for (std::size_t j = 0; j < b.size(); ++j) {
            current[j + 1] = word == b[j] ? previous[j] + 1 : std::max(previous[j + 1], current[j]);
        }
        previous = std::move(current);
    }
    return a.empty() ? 1.0 : double(previous.back()) / double(a.size());
}

// A terminal's file listing (`ls -l`, DejaVu Sans Mono at 11 px, as a terminal draws it): the
// layout pass takes its fields for columns, but it is read in its rows, permissions included.
TEST_F(TextRecognitionTest, ReadsAFileListingInItsRowsWithTesseract) {
    testing_support::ensureApplication();
    const std::vector<std::string> rows{
        "total 800",
        "drwxr-xr-x  2 root     root      4096 Dec 28 05:54 ImageMagick-6",
        "drwxr-xr-x  2 root     root      4096 Jun 28  2023 ODBCDataSources",
        "drwxr-xr-x 10 root     root      4096 Dec 28 05:53 X11",
        "-rw-r--r--  1 root     root      3040 May 25  2023 adduser.conf",
        "drwxr-xr-x  3 root     root      4096 Dec 28 05:53 alsa",
        "drwxr-xr-x  2 root     root     20480 Dec 28 06:07 alternatives",
        "-rw-r--r--  1 root     root       833 Feb 10  2023 appstream.conf",
        "drwxr-xr-x  8 root     root      4096 Jun 24  2025 apt",
        "-rw-r--r--  1 root     root      1994 Apr 18  2025 bash.bashrc",
        "-rw-r--r--  1 root     root       367 Mar  6  2025 bindresvport.blacklist",
        "drwxr-xr-x  2 root     root      4096 May 29  2025 binfmt.d",
        "drwxr-xr-x  3 root     root      4096 Jun 24  2025 ca-certificates",
        "-rw-r--r--  1 root     root      6105 Jun 24  2025 ca-certificates.conf",
        "drwxr-xr-x  2 root     root      4096 May 20  2025 cron.d",
        "drwxr-xr-x  4 root     root      4096 Jun 24  2025 dbus-1",
        "-rw-r--r--  1 root     root      2969 Jan  8  2023 debconf.conf",
        "-rw-r--r--  1 root     root         6 May  9  2025 debian_version",
        "drwxr-xr-x  2 root     root      4096 Dec 28 05:54 default",
        "-rw-r--r--  1 root     root      1706 May 25  2023 deluser.conf",
    };
    // A terminal's cells: 7 by 14 pixels.
    const Terminal terminal = terminalPicture(rows, {1100, 700}, 11, {7, 14});
    const QImage& picture = terminal.picture;
    const std::string& expected = terminal.text;

    platform::TesseractTextRecognizer tesseract;
    const TextRecognition recognition(tesseract);
    const std::string text = recognition.recognizeTextNow(savePicture(picture, "ls.png"));
    EXPECT_GE(wordsInOrder(expected, text), 0.94) << text;
    std::istringstream in(text);
    int permissions = 0;
    for (std::string word; in >> word;) permissions += word == "-rw-r--r--" ? 1 : 0;
    EXPECT_GE(permissions, 7) << "of the 8 files' permissions in:\n" << text;
}

// A process listing as wide as a full-screen terminal (316 columns, as `ps aux` fills them): kernel threads whose short rows end in a bracketed name, and programs
// whose command lines run to the terminal's edge.
std::vector<std::string> processListing() {
    constexpr std::size_t kColumns = 316;
    const std::vector<std::string> kernelThreads{
        "[kthreadd]", "[pool_workqueue_release]", "[kworker/R-rcu_gp]", "[kworker/R-sync_wq]",
        "[kworker/0:0H-kblockd]", "[kworker/0:1-virtio_vsock]", "[ksoftirqd/0]", "[rcu_preempt]",
        "[migration/0]", "[cpuhp/0]", "[kworker/1:0H-kblockd]", "[ksoftirqd/1]",
        "[kworker/u8:2-events_unbound]", "[kworker/2:1-mm_percpu_wq]", "[kcompactd0]",
        "[khugepaged]", "[kworker/R-kintegrityd]", "[watchdogd]", "[kswapd0]",
        "[kworker/3:2-cgroup_destroy]"};
    const std::vector<std::string> programs{
        "/usr/lib/systemd/systemd --user --deserialize=31 --log-level=info",
        "/usr/bin/pipewire-pulse -c /usr/share/pipewire/pipewire-pulse.conf --verbose",
        "/usr/lib/firefox/firefox -contentproc -childID 12 -isForBrowser -prefsLen 31245 "
        "-prefMapSize 244512 -jsInitLen 235124 -parentBuildID 20241126123016 -greomni "
        "/usr/lib/firefox/omni.ja -appomni /usr/lib/firefox/browser/omni.ja -appDir "
        "/usr/lib/firefox/browser 4521 true tab --sandbox-level 3 --profile /home/anna/.mozilla",
        "/usr/bin/python3 /usr/share/unattended-upgrades/unattended-upgrade-shutdown "
        "--wait-for-signal --log-file /var/log/unattended-upgrades/shutdown.log",
        "/usr/sbin/NetworkManager --no-daemon --config /etc/NetworkManager/NetworkManager.conf "
        "--state-file /var/lib/NetworkManager/NetworkManager.state --log-level WARN "
        "--log-domains PLATFORM,DHCP,WIFI --pid-file /run/NetworkManager/NetworkManager.pid",
        "xterm -geometry 316x80+0+0 -bg white -fg black -title listing"};
    const std::vector<std::string> users{"anna", "root", "message+", "systemd+"};
    std::vector<std::string> rows{
        "USER         PID %CPU %MEM    VSZ   RSS TTY      STAT START   TIME COMMAND"};
    char row[kColumns + 1];
    for (int i = 0; i < 56; ++i) {
        const bool kernel = i % 3 != 2;
        const std::string& command = kernel ? kernelThreads[(i * 7) % kernelThreads.size()]
                                            : programs[(i / 3) % programs.size()];
        const int pid = 2 + i * 37 + (i * i) % 11;
        std::snprintf(row, sizeof row, "%-8s %7d %4.1f %4.1f %6d %5d %-8s %-4s %5s %6s %s",
                      kernel ? "root" : users[(i / 3) % users.size()].c_str(), pid,
                      kernel ? 0.0 : 0.1 * (i % 17), kernel ? 0.0 : 0.1 * (i % 9),
                      kernel ? 0 : 20000 + i * 1733, kernel ? 0 : 3000 + i * 211,
                      kernel ? "?" : "pts/0", kernel ? (i % 2 ? "I<" : "S") : "Ssl",
                      i % 5 ? "05:57" : "Dec28", i % 4 ? "0:00" : "0:03", command.c_str());
        rows.emplace_back(row);  // cut at the terminal's edge, as ps cuts it
    }
    return rows;
}

// A listing as wide as the screen is read whole, the words at the ends of its rows included:
// at least as many of its words in order as the engine reads of it by itself, taking the page
// as one block of lines.
TEST_F(TextRecognitionTest, ReadsAFullWidthProcessListingToTheEndsOfItsRowsWithTesseract) {
    testing_support::ensureApplication();
    const std::vector<std::string> rows = processListing();
    const Terminal terminal =
        terminalPicture(rows, {316 * 7 + 4, int(rows.size()) * 15 + 4}, 12, {7, 15});
    const QImage& picture = terminal.picture;
    const std::string& expected = terminal.text;
    // The engine by itself, on the same picture.
    const QImage grey = picture.convertToFormat(QImage::Format_Grayscale8);
    tesseract::TessBaseAPI engine;
    ASSERT_EQ(engine.Init(nullptr, "eng", tesseract::OEM_LSTM_ONLY), 0);
    engine.SetPageSegMode(tesseract::PSM_SINGLE_BLOCK);
    engine.SetImage(grey.constBits(), grey.width(), grey.height(), 1,
                    static_cast<int>(grey.bytesPerLine()));
    engine.SetSourceResolution(96);
    const std::unique_ptr<char[]> alone(engine.GetUTF8Text());
    ASSERT_NE(alone, nullptr);
    engine.End();

    platform::TesseractTextRecognizer tesseract;
    const TextRecognition recognition(tesseract);
    const std::string text = recognition.recognizeTextNow(savePicture(picture, "ps.png"));
    const double ours = wordsInOrder(expected, text);
    const double engineAlone = wordsInOrder(expected, alone.get());
    EXPECT_GE(ours, engineAlone) << text << "\n--- the engine alone:\n" << alone.get();
    // Every row is read to its end: its ten fields and its command, however short (a misread
    // may join two fields).
    std::istringstream lines(text);
    int rowsRead = 0;
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with("USER")) continue;
        ++rowsRead;
        EXPECT_GE(drawn_text::words(line).size(), 10u) << line;
    }
    EXPECT_EQ(rowsRead, int(rows.size()) - 1) << text;
}

}  // namespace
}  // namespace capture
