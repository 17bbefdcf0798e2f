#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QFont>
#include <QImage>
#include <QLocale>
#include <QPainter>
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "capture/OwnWindowHider.h"
#include "capture/ScrollCaptureSession.h"
#include "capture/StillCapturer.h"
#include "foundation/Clock.h"
#include "foundation/Paths.h"
#include "foundation/TempFolder.h"
#include "platform/fake/FakeInputSynth.h"
#include "platform/fake/FakeScreenSource.h"
#include "support/QtTestApplication.h"
#include "support/TempStorage.h"

namespace capture {
namespace {

namespace fs = std::filesystem;

constexpr std::uint32_t kDisplay = 7;
const QRectF kDisplayFrame(100, 50, 400, 300);  // global logical, scale 1
const QRectF kArea(50, 20, 200, 200);           // display-local
constexpr int kPageHeight = 1500;

// A tall page with no two stretches alike: blocks of pseudo-random colour, `blockWidth`
// pixels wide and 4 rows high, so every shift of it matches in one place only.
QImage makePage(int width, int height, int blockWidth = 10) {
    QImage page(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(page.scanLine(y));
        for (int x = 0; x < width; ++x) {
            std::uint32_t h = std::uint32_t(x / blockWidth) * 73856093u ^ std::uint32_t(y / 4) * 19349663u;
            h ^= h >> 13;
            h *= 0x5bd1e995u;
            h ^= h >> 15;
            row[x] = qRgb(h & 0xff, (h >> 8) & 0xff, (h >> 16) & 0xff);
        }
    }
    return page;
}

class NoOwnWindows final : public OwnWindowHider {
public:
    void hide(const QRectF&) override {}
    void show() override {}
};

// Records what the user would see of the capture.
class RecordingFeedback final : public ScrollCaptureFeedback {
public:
    void showOutline(std::uint32_t, const QRectF& frame) override { outline = frame; }
    void hideOutline() override { outline.reset(); }
    void showScrollingIndicator(std::uint32_t displayID) override { indicator = displayID; }
    void hideScrollingIndicator() override { indicator.reset(); }
    bool isScrollingIndicatorShown() const override { return indicator.has_value(); }
    void showNotice(ScrollCaptureNotice notice) override { notices.push_back(std::move(notice)); }
    void reportCaptureFailure(std::string_view description) override {
        failures.emplace_back(description);
    }

    std::vector<std::string> titles() const {
        std::vector<std::string> result;
        for (const auto& notice : notices) result.push_back(notice.title);
        return result;
    }

    std::optional<QRectF> outline;
    std::optional<std::uint32_t> indicator;
    std::vector<ScrollCaptureNotice> notices;
    std::vector<std::string> failures;
};

class ScrollCaptureSessionTest : public testing_support::TempStorage {
protected:
    void SetUp() override {
        TempStorage::SetUp();
        source.setDisplays({{.displayID = kDisplay,
                             .name = "DP-1",
                             .frame = kDisplayFrame,
                             .visibleFrame = kDisplayFrame,
                             .scaleFactor = 1}});
        input.onScroll([this](platform::ScrollDirection direction, int clicks) {
            if (!pageMoves) return;
            const int by =
                (direction == platform::ScrollDirection::down ? 1 : -1) * clicks * rowsPerClick;
            scrollTo(offset + by);
        });
        scrollTo(0);
        makeSession();
    }

    void TearDown() override {
        session.reset();
        foundation::removePrivateTempFolder();
        TempStorage::TearDown();
    }

    void makeSession(std::int64_t maxPixels = ScrollCaptureSession::kMaxPixels, bool inline_ = true,
                     bool keepsDebugLog = false) {
        ScrollCaptureSession::Offload offload;
        if (inline_) {
            // Stitching and writing inline, so the fake clock alone drives the capture.
            offload = [this](std::function<void()> job, std::function<void()> then) {
                job();
                if (betweenStitchAndResult) betweenStitchAndResult();
                if (takesStep && takesStep(then)) return;
                then();
            };
        }
        session = std::make_unique<ScrollCaptureSession>(ScrollCaptureSession::Services{
            .capturer = capturer,
            .screens = source,
            .input = input,
            .scheduler = clock,
            .clock = clock,
            .feedback = feedback,
            .offload = offload,
            .maxPixels = maxPixels,
            .keepsDebugLog = keepsDebugLog,
        });
    }

    // Shows the page scrolled by `rows` (clamped to its end) in the area.
    void scrollTo(int rows) {
        offset = std::clamp(rows, 0, pageEnd);
        QImage picture(kDisplayFrame.size().toSize(), QImage::Format_ARGB32);
        picture.fill(Qt::darkGray);
        QPainter painter(&picture);
        painter.drawImage(kArea.topLeft(), page, QRectF(0, offset, kArea.width(), kArea.height()));
        if (fixedBars > 0) {
            painter.fillRect(QRectF(kArea.topLeft(), QSizeF(kArea.width(), fixedBars)), Qt::darkBlue);
            painter.fillRect(QRectF(kArea.left(), kArea.bottom() - fixedBars, kArea.width(), fixedBars),
                             Qt::darkGreen);
        }
        if (leftScrollBar > 0) {
            // Its thumb moves down a little while the page moves up a lot.
            const QRectF bar(kArea.topLeft(), QSizeF(leftScrollBar, kArea.height()));
            painter.fillRect(bar, Qt::white);
            const double thumb = kArea.height() * kArea.height() / kPageHeight;
            const double top = offset * kArea.height() / kPageHeight;
            painter.fillRect(QRectF(bar.left(), bar.top() + top, leftScrollBar - 2, thumb),
                             QBrush(Qt::black, Qt::Dense4Pattern));
        }
        painter.end();
        source.setPicture(kDisplay, picture);
    }

    void start() {
        session->start(kDisplay, kArea, [this](fs::path png) { results.push_back(png); });
    }

    // Lets the capture run until it ends, at most `seconds` of fake time.
    void runUntilIdle(double seconds = 60) {
        for (double t = 0; t < seconds && session->isActive(); t += 0.02) clock.advance(0.02);
    }

    std::vector<fs::path> pngFilesInTemp() const {
        std::vector<fs::path> files;
        const auto folder = foundation::privateTempFolder();
        if (!folder) return files;
        for (const auto& entry : fs::recursive_directory_iterator(*folder)) {
            if (entry.path().extension() == ".png") files.push_back(entry.path());
        }
        return files;
    }

    // The single result, read back.
    QImage resultImage() const {
        EXPECT_EQ(results.size(), 1u);
        return results.empty() ? QImage()
                               : QImage(QString::fromStdString(results.front().string()));
    }

    QImage pageRows(int rows) const {
        return page.copy(0, 0, int(kArea.width()), rows).convertToFormat(QImage::Format_RGB32);
    }

    enum class TextLines { sameWords, differentWords };

    // Turns the page into lines of text 14 rows apart, wider than the area.
    void drawTextPage(TextLines lines) {
        static const char* const kWords[] = {"capture", "area",  "window", "display", "scroll",
                                             "stitch",  "notch", "pill",   "history", "shortcut"};
        QPainter painter(&page);
        painter.fillRect(page.rect(), Qt::white);
        QFont font("DejaVu Sans Mono");
        font.setPixelSize(11);
        font.setBold(true);
        painter.setFont(font);
        for (int line = 0; line * 14 < kPageHeight; ++line) {
            QString text = QString("Line %1:").arg(line + 1);
            for (int word = 0; word < 8; ++word) {
                text += ' ';
                text += lines == TextLines::sameWords ? "fox" : kWords[(line * 7 + word * 3) % 10];
            }
            painter.drawText(QPointF(20, line * 14 + 11), text);
        }
    }

    // Scrolls the page by hand 8 lines at a time, ten times, with a frame after each, then
    // finishes; the rows of the page the capture saw.
    int scrollTextByHand() {
        input.setMayPostEvents(false);
        scrollTo(0);
        start();
        clock.advance(0);
        constexpr int kSteps = 10;
        for (int step = 1; step <= kSteps; ++step) {
            scrollTo(step * 8 * 14);
            clock.advance(0.1);
        }
        session->finish();
        runUntilIdle();
        return int(kArea.height()) + kSteps * 8 * 14;
    }

    QApplication& application = testing_support::ensureApplication();
    QImage page = makePage(int(kArea.width()), kPageHeight);
    platform::FakeScreenSource source;
    NoOwnWindows ownWindows;
    ScreenshotCapturer capturer{source, ownWindows};
    platform::FakeInputSynth input;
    foundation::FakeClock clock;
    RecordingFeedback feedback;
    bool pageMoves = true;
    // How far one wheel click scrolls the page.
    int rowsPerClick = 40;
    int offset = 0;
    // The furthest the page scrolls: where its end shows at the bottom of the area.
    int pageEnd = kPageHeight - int(kArea.height());
    // The width of a scroll bar drawn at the area's left edge; none at 0.
    int leftScrollBar = 0;
    // The rows of a bar that stays put at the top of the area, and of another at its bottom.
    int fixedBars = 0;
    // Runs while a frame's stitching is done but not yet handed back: the user's moment to
    // press something while a frame is in flight.
    std::function<void()> betweenStitchAndResult;
    // May keep a step on its way back instead of running it (true: kept), as the offload does
    // with steps whose session is gone.
    std::function<bool(const std::function<void()>&)> takesStep;
    std::unique_ptr<ScrollCaptureSession> session;
    std::vector<fs::path> results;
};

TEST_F(ScrollCaptureSessionTest, AutomaticScrollingStitchesTheWholePageAndFinishesAtItsEnd) {
    std::vector<bool> indicatorSeen;
    start();
    EXPECT_TRUE(session->isActive());
    clock.advance(0);
    ASSERT_TRUE(feedback.indicator.has_value());
    EXPECT_EQ(feedback.outline, QRectF(150, 70, 200, 200));
    EXPECT_EQ(feedback.titles(), std::vector<std::string>{"Scrolling to the end"});
    EXPECT_EQ(feedback.notices.front().detail,
              "Hands off - it stops at the bottom. Press Alt+1 or Done to stop sooner.");
    EXPECT_EQ(feedback.notices.front().detailLines, 2) << "how to stop is read whole";

    runUntilIdle();
    EXPECT_FALSE(session->isActive());
    EXPECT_EQ(offset, kPageHeight - 200);
    const QImage result = resultImage();
    ASSERT_FALSE(result.isNull());
    EXPECT_EQ(result.size(), QSize(200, kPageHeight));
    EXPECT_EQ(result.convertToFormat(QImage::Format_RGB32), pageRows(kPageHeight));
    EXPECT_EQ(session->pixelHeight(), kPageHeight);

    // Every wheel click went down over the middle of the area, where the pointer was put.
    ASSERT_FALSE(input.calls().empty());
    const QPointF centre(250, 170);
    EXPECT_EQ(input.calls().front(),
              (platform::FakeInputSynth::Call{platform::FakeInputSynth::Call::Kind::move, centre}));
    for (const auto& call : input.calls()) {
        EXPECT_EQ(call.point, centre);
        EXPECT_EQ(call.direction, platform::ScrollDirection::down);
    }
    EXPECT_FALSE(feedback.indicator.has_value());
    EXPECT_FALSE(feedback.outline.has_value());
    EXPECT_EQ(feedback.titles(), std::vector<std::string>{"Scrolling to the end"});
    EXPECT_FALSE(session->scrollEventLocation().has_value());
    EXPECT_EQ(results.front().parent_path(), *foundation::privateTempFolder());
}

// Automatic scrolling learns from its first cycle, one click, that a click moves the page 40
// rows; from then on a cycle is two clicks and the search looks near 80 rows, within 16 either
// side. At the end of a page the last cycle moves less;
// when it moves exactly 64 rows, the lower edge of that window, the perfect match there must be
// taken, not the expected 80: otherwise 16 rows are stitched twice. (Seen on a real desktop
// with X11 wheel clicks of 21 rows: 189 expected, 152 moved, 37 rows doubled.)
TEST_F(ScrollCaptureSessionTest, LastShortCycleOnTheEdgeOfTheExpectedShiftIsStitchedOnce) {
    // A first cycle of 40 rows and 14 of 80, then a last one on the edge or either side of it.
    for (const int lastMove : {63, 64, 65}) {
        SCOPED_TRACE(lastMove);
        results.clear();
        scrollTo(0);
        pageEnd = 40 + 14 * 80 + lastMove;
        start();
        runUntilIdle();
        const int pageRowsShown = pageEnd + int(kArea.height());
        const QImage result = resultImage();
        ASSERT_FALSE(result.isNull());
        EXPECT_EQ(result.height(), pageRowsShown);
        EXPECT_EQ(result.convertToFormat(QImage::Format_RGB32), pageRows(pageRowsShown));
    }
}

// The next two scroll a text view by hand, 8 lines of 14 rows at a time (wheel clicks move
// whole lines).

// Lines that share their words (a listing, a log) show the same pixels at the same place in
// two frames 8 lines apart, except where they differ (the line numbers). The columns of the
// shared words must not count as a side bar that stays put: the picture keeps every column of
// text, as it does for lines of different words. The plain margin left of the text is cut
// away either way, like a side bar, since nothing in it moves.
TEST_F(ScrollCaptureSessionTest, LinesThatShareTheirWordsKeepTheirWordsInThePicture) {
    std::optional<int> width;
    for (const TextLines lines : {TextLines::differentWords, TextLines::sameWords}) {
        SCOPED_TRACE(lines == TextLines::sameWords ? "same words" : "different words");
        results.clear();
        drawTextPage(lines);
        const int rows = scrollTextByHand();
        int firstInk = int(kArea.width());
        for (int y = 0; y < rows; ++y) {
            for (int x = 0; x < firstInk; ++x) {
                if (page.pixel(x, y) != qRgb(255, 255, 255)) firstInk = x;
            }
        }
        const QImage result = resultImage().convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(result.height(), rows);
        const int left = int(kArea.width()) - result.width();
        EXPECT_LE(left, firstInk);
        EXPECT_EQ(result, pageRows(rows).copy(left, 0, result.width(), rows));
        if (width) {
            EXPECT_EQ(result.width(), *width);
        }
        width = result.width();
    }
}

// A text view with its scroll bar at the left edge (xterm, Emacs, programs of the Athena
// toolkit, or an area chosen wider than the window so its scroll bar is not in the right
// strip): its thumb changes while the text moves, and must not spoil the matching of the text.
// With lines that share their words as well, a frame must never be matched against the last
// accepted one far above it, "growing" by a shift that isn't there.
TEST_F(ScrollCaptureSessionTest, TextWithAScrollBarOnTheLeftIsFollowedByHand) {
    leftScrollBar = 16;
    for (const TextLines lines : {TextLines::differentWords, TextLines::sameWords}) {
        SCOPED_TRACE(lines == TextLines::sameWords ? "same words" : "different words");
        results.clear();
        drawTextPage(lines);
        const int rows = scrollTextByHand();
        const QImage result = resultImage().convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(result.height(), rows);
        // Beside the scroll bar's strip the picture is the page, from its text on; the strip
        // may be cut away with the plain margin beside it.
        const int left = int(kArea.width()) - result.width();
        const int from = std::max(left, leftScrollBar);
        EXPECT_LE(left, 20);
        EXPECT_EQ(result.copy(from - left, 0, result.width() - (from - left), rows),
                  pageRows(rows).copy(from, 0, int(kArea.width()) - from, rows));
    }

    // Scrolled too far for any overlap, by whole lines: nothing to match, nothing stitched.
    results.clear();
    scrollTo(0);
    start();
    clock.advance(0);
    scrollTo(8 * 14);
    clock.advance(0.1);
    ASSERT_EQ(session->pixelHeight(), 200 + 8 * 14);
    for (const int lines : {23, 30, 38, 48, 60}) {
        SCOPED_TRACE(lines);
        scrollTo((8 + lines) * 14);
        clock.advance(0.1);
        EXPECT_GT(session->lostInARow(), 0);
        EXPECT_EQ(session->pixelHeight(), 200 + 8 * 14);
    }
    session->cancel();
    runUntilIdle();
}

// The same text scrolling by itself, 80 rows a cycle: the thumb raised the cost of every shift
// near the expected one alike, and with lines that share their words a shift one line further
// (94) was taken twice, stitching 28 rows twice.
TEST_F(ScrollCaptureSessionTest, TextWithAScrollBarOnTheLeftIsFollowedWhileItScrollsByItself) {
    leftScrollBar = 16;
    for (const TextLines lines : {TextLines::differentWords, TextLines::sameWords}) {
        SCOPED_TRACE(lines == TextLines::sameWords ? "same words" : "different words");
        results.clear();
        drawTextPage(lines);
        scrollTo(0);
        start();
        runUntilIdle();
        const QImage result = resultImage().convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(result.height(), kPageHeight);
        const int left = int(kArea.width()) - result.width();
        const int from = std::max(left, leftScrollBar);
        EXPECT_EQ(result.copy(from - left, 0, result.width() - (from - left), kPageHeight),
                  pageRows(kPageHeight).copy(from, 0, int(kArea.width()) - from, kPageHeight));
    }
}

TEST_F(ScrollCaptureSessionTest, ByHandFramesFollowTheUsersScrollingUntilDone) {
    input.setMayPostEvents(false);
    start();
    clock.advance(0);
    ASSERT_EQ(feedback.titles(), std::vector<std::string>{"Scroll down - not too fast"});
    // Synthetic scrolling needs no permission on X11: the guidance asks for none and offers
    // no button.
    const ScrollCaptureNotice& guidance = feedback.notices.front();
    EXPECT_EQ(guidance.detail.find("Accessibility"), std::string::npos);
    EXPECT_TRUE(guidance.detail.starts_with("Press ")) << guidance.detail;
    EXPECT_TRUE(guidance.detail.ends_with(" or Done at the end.")) << guidance.detail;
    EXPECT_EQ(guidance.detailLines, 2);
    EXPECT_TRUE(guidance.actionTitle.empty());
    EXPECT_FALSE(guidance.action);

    for (int step = 1; step <= 5; ++step) {
        scrollTo(step * 70);
        clock.advance(0.1);
        EXPECT_EQ(session->pixelHeight(), 200 + step * 70);
    }
    EXPECT_TRUE(input.calls().empty());
    session->finish();
    EXPECT_TRUE(session->isFinishing());
    runUntilIdle();
    EXPECT_EQ(resultImage().convertToFormat(QImage::Format_RGB32), pageRows(200 + 5 * 70));
    EXPECT_FALSE(session->isFinishing());
}

TEST_F(ScrollCaptureSessionTest, FinishWithoutMovementGivesTheSingleFrame) {
    input.setMayPostEvents(false);
    start();
    clock.advance(0);
    clock.advance(0.35);
    session->finish();
    runUntilIdle();
    EXPECT_EQ(resultImage().convertToFormat(QImage::Format_RGB32), pageRows(200));
}

TEST_F(ScrollCaptureSessionTest, StitchingAndWritingOnTheSessionsOwnQueueComeBackToTheMainThread) {
    makeSession(ScrollCaptureSession::kMaxPixels, false);
    input.setMayPostEvents(false);
    // Each round waits for the queue's results to reach the main thread (a timer wakes the
    // loop every 10 ms), then lets the fake time move on.
    QTimer wake;
    wake.start(10);
    const auto runUntil = [this](auto condition) {
        for (int round = 0; round < 1000 && !condition(); ++round) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            clock.advance(0.01);
        }
        return condition();
    };
    start();
    ASSERT_TRUE(runUntil([&] { return session->pixelHeight() == 200; }));
    scrollTo(70);
    ASSERT_TRUE(runUntil([&] { return session->pixelHeight() == 270; }));
    session->finish();
    ASSERT_TRUE(runUntil([&] { return !results.empty(); }));
    EXPECT_EQ(resultImage().convertToFormat(QImage::Format_RGB32), pageRows(270));
    EXPECT_FALSE(session->isActive());
}

TEST_F(ScrollCaptureSessionTest, CancelWritesNothingAndTakesEverythingAway) {
    start();
    clock.advance(0);
    clock.advance(0.7);
    ASSERT_TRUE(session->isActive());
    ASSERT_TRUE(feedback.indicator.has_value());
    // A second start while one runs changes nothing.
    session->start(kDisplay, QRectF(0, 0, 100, 100),
                   [this](fs::path png) { results.push_back(png); });

    session->cancel();
    session->finish();  // too late: the ending is chosen
    EXPECT_FALSE(session->isFinishing());
    runUntilIdle();
    EXPECT_FALSE(session->isActive());
    EXPECT_TRUE(results.empty());
    EXPECT_TRUE(pngFilesInTemp().empty());
    EXPECT_FALSE(feedback.indicator.has_value());
    EXPECT_FALSE(feedback.outline.has_value());
    EXPECT_TRUE(feedback.failures.empty());
    EXPECT_EQ(clock.pendingCount(), 0);
}

// The program quits (the session goes) while the finished capture is being written: the step
// that would hand the picture over is dropped unrun, but the capture is the user's and is kept
// where the quitting program's temporary folder can't take it with it.
TEST_F(ScrollCaptureSessionTest, CaptureWrittenAfterTheSessionWentAwayIsKeptInThePictures) {
    input.setMayPostEvents(false);
    start();
    runUntilIdle(0.5);
    // The picture is written; the step that would hand it over is kept, then dropped unrun.
    std::vector<std::function<void()>> handOver;
    takesStep = [&](const std::function<void()>& then) {
        if (pngFilesInTemp().empty()) return false;
        handOver.push_back(then);
        return true;
    };
    session->finish();
    runUntilIdle(1);
    ASSERT_EQ(handOver.size(), 1u);
    ASSERT_EQ(pngFilesInTemp().size(), 1u);
    session.reset();
    handOver.clear();

    EXPECT_TRUE(results.empty());
    EXPECT_TRUE(pngFilesInTemp().empty());
    std::vector<fs::path> kept;
    for (const auto& entry : fs::directory_iterator(foundation::locations().picturesDir)) {
        kept.push_back(entry.path());
    }
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept.front().extension(), ".png");
}

TEST_F(ScrollCaptureSessionTest, FailuresAreReportedAndEndWithoutAResult) {
    struct Case {
        std::string name;
        QRectF area;
        bool failGrab;
        std::string expected;
    };
    const std::vector<Case> cases{
        {"an area too low to stitch", QRectF(50, 20, 200, 80), false,
         "The screen couldn't be read for the scrolling capture."},
        {"the first frame can't be read", kArea, true,
         std::string(describe(ScreenshotCapturer::CaptureError::grabFailed))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        feedback.failures.clear();
        if (c.failGrab) source.failNextGrabWith(platform::CaptureError::grabFailed);
        session->start(kDisplay, c.area, [this](fs::path png) { results.push_back(png); });
        runUntilIdle();
        EXPECT_FALSE(session->isActive());
        EXPECT_EQ(feedback.failures, std::vector<std::string>{c.expected});
        EXPECT_TRUE(results.empty());
        EXPECT_TRUE(pngFilesInTemp().empty());
    }
}

TEST_F(ScrollCaptureSessionTest, PageThatDoesNotMoveHandsOverToScrollingByHand) {
    pageMoves = false;
    start();
    clock.advance(0);
    clock.advance(5);
    EXPECT_TRUE(session->isActive());
    EXPECT_EQ(feedback.titles(),
              (std::vector<std::string>{"Scrolling to the end", "That didn't scroll"}));
    EXPECT_EQ(feedback.notices.back().detailLines, 2) << "what to do instead is read whole";
    const std::size_t scrolls = input.calls().size();
    EXPECT_EQ(scrolls, 1u + 3u);  // the move, then three cycles

    // By hand from here: the user's scrolling is followed, and no more clicks are sent.
    scrollTo(90);
    clock.advance(0.2);
    EXPECT_EQ(session->pixelHeight(), 290);
    session->finish();
    runUntilIdle();
    EXPECT_EQ(input.calls().size(), scrolls);
    EXPECT_EQ(resultImage().convertToFormat(QImage::Format_RGB32), pageRows(290));
}

// How far a wheel click goes is the page's choice: a terminal moves five lines a click, and a
// few clicks moved the page further than two frames of a 200-row area overlap, so that no frame
// ever matched again. One click first tells the distance; 85 rows a click makes cycles of one
// click (the step is 90 rows), and the whole page is stitched.
TEST_F(ScrollCaptureSessionTest, AFarReachingWheelClickIsMeasuredBeforeTheCyclesAreSet) {
    rowsPerClick = 85;
    start();
    runUntilIdle();
    EXPECT_FALSE(session->isActive());
    EXPECT_EQ(offset, kPageHeight - 200);
    const QImage result = resultImage();
    ASSERT_FALSE(result.isNull());
    EXPECT_EQ(result.convertToFormat(QImage::Format_RGB32), pageRows(kPageHeight));
    for (const auto& call : input.calls()) {
        if (call.kind == platform::FakeInputSynth::Call::Kind::scroll) EXPECT_EQ(call.clicks, 1);
    }
}

// A bar that stays put at the top of the area and one at its bottom, 40 rows each, leave 120
// rows of the page to compare. The usual step of 90 rows (three clicks of 30) would leave
// two frames 30 of them in common, too few to match: the cycles are two clicks, and the whole
// page is stitched between the bars.
TEST_F(ScrollCaptureSessionTest, CyclesLeaveFramesEnoughRowsInCommonBetweenFixedBars) {
    rowsPerClick = 30;
    fixedBars = 40;
    // Narrower blocks: the 120 rows between the bars hold texture enough to match on.
    page = makePage(int(kArea.width()), kPageHeight, 3);
    scrollTo(0);
    start();
    runUntilIdle();
    EXPECT_FALSE(session->isActive());
    EXPECT_EQ(offset, pageEnd);
    const QImage result = resultImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(result.height(), kPageHeight);
    EXPECT_EQ(result.copy(0, 40, 200, kPageHeight - 80), page.copy(0, 40, 200, kPageHeight - 80));
    for (const auto& call : input.calls()) {
        if (call.kind == platform::FakeInputSynth::Call::Kind::scroll) EXPECT_LE(call.clicks, 2);
    }
}

// A click that moves the page further than a frame reaches: no frame matches the first one,
// even once the page stops at its end. The scrolling stops after six such cycles instead of
// turning the wheel for ever, and the user scrolls by hand from there.
TEST_F(ScrollCaptureSessionTest, FramesThatNeverMatchStopTheScrolling) {
    rowsPerClick = 190;
    start();
    clock.advance(0);
    clock.advance(20);
    EXPECT_TRUE(session->isActive());
    EXPECT_EQ(feedback.titles().back(), "That didn't scroll");
    const std::size_t calls = input.calls().size();
    EXPECT_EQ(calls, 1u + 6u);  // the move, then six cycles
    clock.advance(5);
    EXPECT_EQ(input.calls().size(), calls) << "no clicks once it stopped";
    session->cancel();
    runUntilIdle();
}

// The page grew for a while, then the wheel moved it too far for any frame to match the last
// one kept. Finishing there would silently leave out everything the user saw since: instead
// the capture says where to go back to and follows the user's scrolling from there, so the
// picture reaches what was on the screen at the end.
TEST_F(ScrollCaptureSessionTest, FramesThatStopMatchingAfterGrowthAskToScrollBackUp) {
    start();
    clock.advance(0);
    for (int i = 0; i < 200 && session->pixelHeight() < 400; ++i) clock.advance(0.02);
    ASSERT_GE(session->pixelHeight(), 400);
    rowsPerClick = 190;
    clock.advance(20);
    ASSERT_TRUE(session->isActive()) << "it finished without the page on the screen";
    EXPECT_TRUE(results.empty());
    EXPECT_FALSE(session->scrollEventLocation().has_value()) << "the wheel is the user's again";
    EXPECT_EQ(feedback.titles().back(), "Scroll back up a little");
    const std::size_t calls = input.calls().size();

    // Back to just below where it stopped growing, then on to the end by hand.
    const int kept = session->pixelHeight();
    scrollTo(kept - 200 + 60);
    clock.advance(0.2);
    EXPECT_EQ(session->pixelHeight(), kept + 60);
    for (int at = kept - 200 + 120; at < pageEnd + 60; at += 60) {
        scrollTo(at);
        clock.advance(0.2);
    }
    session->finish();
    runUntilIdle();
    EXPECT_EQ(input.calls().size(), calls) << "no clicks once it handed over";
    const QImage result = resultImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(result.height(), kPageHeight);
    EXPECT_EQ(result, pageRows(kPageHeight));
}

TEST_F(ScrollCaptureSessionTest, MovingThePointerMoreThanSixPointsHandsOver) {
    for (const double moved : {6.0, 7.0}) {
        SCOPED_TRACE(moved);
        feedback.notices.clear();
        scrollTo(0);
        start();
        clock.advance(0);
        input.setPointerLocation(QPointF(250, 170) + QPointF(0, moved));
        clock.advance(0.2);
        const bool handedOver = moved > 6;
        EXPECT_EQ(feedback.titles().back() == "Over to you", handedOver);
        EXPECT_EQ(session->scrollEventLocation().has_value(), !handedOver);
        session->cancel();
        runUntilIdle();
    }
}

TEST_F(ScrollCaptureSessionTest, HeightLimitEndsTheCaptureWithItsNotice) {
    // Room for 1,200 rows of the 200-pixel-wide area.
    makeSession(200 * 1200);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    start();
    runUntilIdle();
    QLocale::setDefault(QLocale::system());

    const QImage result = resultImage();
    ASSERT_FALSE(result.isNull());
    EXPECT_GT(result.height(), 1000);
    EXPECT_LE(result.height(), 1200);
    EXPECT_EQ(result.convertToFormat(QImage::Format_RGB32), pageRows(result.height()));
    ASSERT_EQ(feedback.titles(),
              (std::vector<std::string>{"Scrolling to the end", "That's as long as it goes"}));
    const std::string grouped =
        QLocale(QLocale::English, QLocale::UnitedStates).toString(result.height()).toStdString();
    EXPECT_NE(grouped.find(','), std::string::npos);
    EXPECT_EQ(feedback.notices.back().detail, "The capture stopped at " + grouped + " pixels.");
}

TEST_F(ScrollCaptureSessionTest, CancelWhileTheFrameThatReachesTheLimitIsStitchedStillCancels) {
    makeSession(200 * 1200);
    input.setMayPostEvents(false);
    start();
    clock.advance(0);
    for (int step = 1; step <= 14; ++step) {
        scrollTo(step * 70);
        clock.advance(0.1);
    }
    ASSERT_EQ(session->pixelHeight(), 1180);
    // The next frame passes the limit; the user cancels while it is being stitched.
    betweenStitchAndResult = [this] { session->cancel(); };
    scrollTo(1050);
    runUntilIdle();
    EXPECT_FALSE(session->isActive());
    EXPECT_TRUE(results.empty());
    EXPECT_TRUE(pngFilesInTemp().empty());
    EXPECT_EQ(feedback.titles(), std::vector<std::string>{"Scroll down - not too fast"});
}

TEST_F(ScrollCaptureSessionTest, SixLostFramesInARowAskOnceToScrollBackUp) {
    const auto scrollBackUp = [this] {
        const std::vector<std::string> titles = feedback.titles();
        return std::count(titles.begin(), titles.end(), std::string("Scroll back up a little"));
    };
    input.setMayPostEvents(false);
    start();
    clock.advance(0);
    // Too far for any overlap with the last accepted frame (at the top).
    scrollTo(600);
    for (int frame = 1; frame <= 7; ++frame) {
        clock.advance(0.1);
        EXPECT_EQ(session->lostInARow(), frame);
        EXPECT_EQ(scrollBackUp(), frame >= 6 ? 1 : 0) << "after lost frame " << frame;
    }
    // Back to where it stopped growing: the count starts again, and so may the notice.
    scrollTo(100);
    clock.advance(0.1);
    EXPECT_EQ(session->lostInARow(), 0);
    EXPECT_EQ(session->pixelHeight(), 300);
    scrollTo(900);
    for (int frame = 1; frame <= 6; ++frame) clock.advance(0.1);
    EXPECT_EQ(session->lostInARow(), 6);
    EXPECT_EQ(scrollBackUp(), 2);
    EXPECT_EQ(feedback.notices.back().detailLines, 2) << "where to go back to is read whole";
    session->cancel();
    runUntilIdle();
}

TEST_F(ScrollCaptureSessionTest, DebugLogKeepsEveryStepAndTheFirst150FramesAfterTheFirst) {
    makeSession(ScrollCaptureSession::kMaxPixels, true, true);
    input.setMayPostEvents(false);
    std::string stamp = clock.now().iso8601();
    start();
    clock.advance(0);
    scrollTo(70);
    clock.advance(0.1);
    for (int frame = 0; frame < 155; ++frame) clock.advance(0.1);
    session->cancel();
    runUntilIdle();

    std::replace(stamp.begin(), stamp.end(), ':', '-');
    const fs::path folder = foundation::storageRoot() / "ScrollDebug" / stamp;
    ASSERT_TRUE(fs::is_directory(folder)) << folder;
    const std::string steps = readFile(folder / "steps.txt");
    // The loop takes its first frame right after the first one, before the user scrolls.
    EXPECT_EQ(steps.substr(0, 35), "1 unchanged\n2 grew(70)\n3 unchanged\n");
    const auto lines = std::count(steps.begin(), steps.end(), '\n');
    EXPECT_GT(lines, 150);
    int frames = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().extension() == ".png") ++frames;
    }
    EXPECT_EQ(frames, 150);
    EXPECT_TRUE(fs::exists(folder / "frame-001.png"));
    EXPECT_TRUE(fs::exists(folder / "frame-150.png"));
    EXPECT_EQ(QImage(QString::fromStdString((folder / "frame-002.png").string()))
                  .convertToFormat(QImage::Format_RGB32),
              page.copy(0, 70, 200, 200).convertToFormat(QImage::Format_RGB32));
}

}  // namespace
}  // namespace capture
