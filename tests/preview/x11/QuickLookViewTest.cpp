#include "preview/view/QuickLookPreviewPresenter.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "foundation/Clock.h"
#include "platform/QtScheduler.h"
#include "platform/fake/FakeMovieReader.h"
#include "platform/linux/FfmpegMovieReader.h"
#include "preview/view/QuickLookWindow.h"
#include "preview/ScreenshotPreviewStack.h"
#include "support/QtTestApplication.h"
#include "support/TempStorage.h"

namespace preview {
namespace {

namespace fs = std::filesystem;

// Runs the event loop until `done` holds; false when it never did. The limit only keeps a
// broken decoder thread from hanging the test.
bool waitUntil(const std::function<bool()>& done) {
    return testing_support::processEventsUntil(done, std::chrono::seconds(30));
}

QColor centreColour(const QImage& image) {
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

class QuickLookViewTest : public testing_support::TempStorage {
protected:
    static void SetUpTestSuite() { testing_support::ensureApplication(); }

    void SetUp() override {
        TempStorage::SetUp();
        ScreenshotPreviewItem card;
        card.url = root() / "card.png";
        stack.add(card);  // an empty stack never collapses
    }

    fs::path picture(const char* name, QSize size, QColor colour) {
        QImage image(size, QImage::Format_RGB32);
        image.fill(colour);
        const fs::path file = root() / name;
        image.save(QString::fromStdString(file.string()));
        return file;
    }

    // A movie of the fake reader: one picture in each colour, half a second apart.
    fs::path fakeMovie(const char* name, const std::vector<QColor>& colours) {
        const fs::path movie = root() / name;
        movies.setMovie(movie, {.pixelWidth = 320, .pixelHeight = 180, .hasVideo = true});
        std::vector<platform::MovieFrame> frames;
        for (const QColor& colour : colours) {
            QImage image(320, 180, QImage::Format_RGB32);
            image.fill(colour);
            const double time = 0.5 * static_cast<double>(frames.size());
            frames.push_back({.image = image, .presentationTime = time});
        }
        movies.setFrames(movie, frames);
        return movie;
    }

    foundation::FakeClock clock;
    ScreenshotPreviewStack stack{clock};
    platform::FakeMovieReader movies;
    QuickLookPreviewPresenter presenter{
        stack, {.movies = movies, .clock = clock, .scheduler = clock}, nullptr};
};

TEST_F(QuickLookViewTest, showsOneFileAtATimeAtFitSizeWhileTheStackIsFolded) {
    const fs::path small = picture("small.png", {400, 300}, Qt::red);
    presenter.show(small);
    ASSERT_NE(presenter.panel(), nullptr);
    EXPECT_TRUE(presenter.isPanelVisible());
    EXPECT_TRUE(stack.isCollapsed());
    EXPECT_EQ(presenter.panel()->content(), QuickLookContent::picture);
    EXPECT_EQ(presenter.panel()->pictureRect().size(), QSizeF(400, 300));  // never enlarged

    // A second file replaces the first in the same window; a large one is scaled to fit.
    QuickLookWindow* window = presenter.panel();
    const fs::path large = picture("large.png", {6000, 3000}, Qt::blue);
    presenter.show(large);
    EXPECT_EQ(presenter.panel(), window);
    EXPECT_EQ(presenter.previewURL(), large);
    if (const char* folder = std::getenv("KC_PREVIEW_SHOT_DIR"))
        window->grab().save(QString::fromUtf8(folder) + "/quicklook-picture.png");
    const QSizeF drawn = window->pictureRect().size();
    EXPECT_NEAR(drawn.width() / drawn.height(), 2.0, 0.01);
    EXPECT_LE(drawn.width(), 6000 * 0.8);

    presenter.setCloseHandler([] { FAIL() << "close() drops the handler unrun"; });
    presenter.close();
    EXPECT_FALSE(presenter.isPanelVisible());
    EXPECT_FALSE(presenter.previewURL().has_value());
    EXPECT_FALSE(stack.isCollapsed());
    EXPECT_FALSE(presenter.hasCloseHandler());
}

TEST_F(QuickLookViewTest, closingWhileHiddenOnlyForgetsTheFile) {
    stack.collapse();  // an editor is open
    presenter.close();
    EXPECT_TRUE(stack.isCollapsed());
    EXPECT_FALSE(presenter.previewURL().has_value());
}

TEST_F(QuickLookViewTest, spaceOrEscapeClosesTheWindowAsTheUserDoes) {
    for (int key : {Qt::Key_Space, Qt::Key_Escape}) {
        presenter.show(picture("shot.png", {200, 100}, Qt::green));
        int handled = 0;
        presenter.setCloseHandler([&handled] { ++handled; });
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(presenter.panel(), &press);
        EXPECT_FALSE(presenter.isPanelVisible());
        EXPECT_FALSE(stack.isCollapsed());
        EXPECT_FALSE(presenter.previewURL().has_value());
        // The handler runs only while this program is the active one.
        EXPECT_EQ(handled, QGuiApplication::applicationState() == Qt::ApplicationActive ? 1 : 0);
        EXPECT_FALSE(presenter.hasCloseHandler());
    }
}

TEST_F(QuickLookViewTest, aGifPlaysAndAMovieThatCantBeReadShowsNothing) {
    presenter.show(fs::path(KC_TEST_DATA_DIR) / "two-frames.gif");
    EXPECT_EQ(presenter.panel()->content(), QuickLookContent::animation);
    EXPECT_FALSE(presenter.panel()->currentImage().isNull());

    const fs::path broken = root() / "broken.mov";
    movies.setError(broken, platform::MovieError::Unreadable);
    presenter.show(broken);
    EXPECT_EQ(presenter.panel()->content(), QuickLookContent::nothing);
    EXPECT_FALSE(presenter.panel()->isPlaying());
    EXPECT_TRUE(presenter.isPanelVisible());
}

TEST_F(QuickLookViewTest, aMoviePlaysWithTheClockAndStopsOnItsLastPicture) {
    const fs::path movie = fakeMovie("clip.mov", {Qt::red, Qt::green, Qt::blue});
    presenter.show(movie);
    QuickLookWindow* window = presenter.panel();
    EXPECT_EQ(window->content(), QuickLookContent::movie);
    EXPECT_TRUE(window->isPlaying());

    // The first picture shows as soon as it is decoded, before the clock moves.
    ASSERT_TRUE(waitUntil([&] { return !window->currentImage().isNull(); }));
    EXPECT_EQ(centreColour(window->currentImage()), QColor(Qt::red));
    EXPECT_EQ(window->pictureRect().size(), QSizeF(320, 180));
    ASSERT_TRUE(waitUntil([&] { return movies.decodedFrameCount() == 3; }));
    QCoreApplication::processEvents();

    clock.advance(0.49);
    EXPECT_EQ(centreColour(window->currentImage()), QColor(Qt::red));
    clock.advance(0.01);
    EXPECT_EQ(centreColour(window->currentImage()), QColor(Qt::green));
    clock.advance(0.5);
    EXPECT_EQ(centreColour(window->currentImage()), QColor(Qt::blue));

    ASSERT_TRUE(waitUntil([&] { return !window->isPlaying(); }));
    EXPECT_EQ(movies.openFrameDecoderCount(), 0);
    clock.advance(10.0);
    EXPECT_EQ(centreColour(window->currentImage()), QColor(Qt::blue));
    EXPECT_TRUE(presenter.isPanelVisible());
}

// A player that falls behind catches up: pictures whose time has passed are skipped.
TEST_F(QuickLookViewTest, aLateMovieSkipsThePicturesItMissed) {
    presenter.show(fakeMovie("clip.mov", {Qt::red, Qt::green, Qt::blue, Qt::yellow}));
    QuickLookWindow* window = presenter.panel();
    ASSERT_TRUE(waitUntil([&] {
        return movies.decodedFrameCount() == 4 && !window->currentImage().isNull();
    }));
    QCoreApplication::processEvents();
    clock.advance(1.2);
    EXPECT_EQ(centreColour(window->currentImage()), QColor(Qt::blue));
    clock.advance(0.3);
    EXPECT_EQ(centreColour(window->currentImage()), QColor(Qt::yellow));
}

TEST_F(QuickLookViewTest, closingTheWindowStopsDecoding) {
    const std::vector<QColor> manyFrames(200, Qt::darkCyan);
    const fs::path picture = this->picture("shot.png", {200, 100}, Qt::green);
    struct Case {
        const char* name;
        std::function<void()> takeAway;
    };
    const Case cases[] = {
        {"Escape",
         [&] {
             QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
             QApplication::sendEvent(presenter.panel(), &press);
         }},
        {"closed for a capture", [&] { presenter.close(); }},
        {"another file shown", [&] { presenter.show(picture); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        presenter.show(fakeMovie("long.mov", manyFrames));
        ASSERT_TRUE(waitUntil([&] { return !presenter.panel()->currentImage().isNull(); }));
        EXPECT_EQ(movies.openFrameDecoderCount(), 1);

        c.takeAway();
        EXPECT_EQ(movies.openFrameDecoderCount(), 0);
        EXPECT_FALSE(presenter.panel()->isPlaying());
        const int decoded = movies.decodedFrameCount();
        EXPECT_LT(decoded, 200);  // only a few frames are decoded ahead
        clock.advance(60.0);
        QCoreApplication::processEvents();
        EXPECT_EQ(movies.decodedFrameCount(), decoded);
    }
}

// The real reader and the program's own scheduler and clock: a movie from the ffmpeg command
// plays through to its last picture.
TEST_F(QuickLookViewTest, aRealMoviePlaysToItsLastPicture) {
    const fs::path movie = root() / "count.mp4";
    const std::string command =
        "ffmpeg -nostdin -y -v error -f lavfi -i testsrc2=s=640x360:d=2:r=25 -c:v libx264 '" +
        movie.string() + "'";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
    const fs::path lastPicture = root() / "last.png";
    const std::string last = "ffmpeg -nostdin -y -v error -sseof -0.1 -i '" + movie.string() +
                             "' -update 1 '" + lastPicture.string() + "'";
    ASSERT_EQ(std::system(last.c_str()), 0);
    const QImage expectedLast(QString::fromStdString(lastPicture.string()));
    ASSERT_FALSE(expectedLast.isNull());

    platform::FfmpegMovieReader reader;
    foundation::SystemClock systemClock;
    platform::QtScheduler scheduler;
    QuickLookPreviewPresenter player{
        stack, {.movies = reader, .clock = systemClock, .scheduler = scheduler}, nullptr};
    const char* shots = std::getenv("KC_PREVIEW_SHOT_DIR");
    const auto screenshot = [&](const char* name) {
        if (!shots) return;
        player.panel()->repaint();
        QCoreApplication::processEvents();
        const std::string grab = std::string("import -window root '") + shots + "/" + name + "'";
        EXPECT_EQ(std::system(grab.c_str()), 0);
    };

    player.show(movie);
    QuickLookWindow* window = player.panel();
    ASSERT_EQ(window->content(), QuickLookContent::movie);
    ASSERT_TRUE(waitUntil([&] { return !window->currentImage().isNull(); }));
    const QImage first = window->currentImage();
    EXPECT_EQ(first.size(), QSize(640, 360));
    screenshot("quicklook-movie-start.png");
    ASSERT_TRUE(waitUntil([&] { return !window->isPlaying(); }));
    screenshot("quicklook-movie-end.png");

    // The last picture stays, and it is the movie's last (allowing for the codec's loss).
    const QImage shown = window->currentImage().convertToFormat(QImage::Format_RGB32);
    const QImage expected = expectedLast.convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shown.size(), expected.size());
    int differing = 0;
    for (int y = 0; y < shown.height(); y += 8) {
        for (int x = 0; x < shown.width(); x += 8) {
            const QColor a = shown.pixelColor(x, y);
            const QColor b = expected.pixelColor(x, y);
            const int distance = std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
                                 std::abs(a.blue() - b.blue());
            if (distance > 48) ++differing;
        }
    }
    EXPECT_LT(differing, shown.width() * shown.height() / 64 / 50);  // under 2 % of the samples
    EXPECT_NE(shown, first.convertToFormat(QImage::Format_RGB32));
}

}  // namespace
}  // namespace preview
