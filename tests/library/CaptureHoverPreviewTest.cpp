// The movie over a card under the pointer, on a fake clock and a fake movie reader: nothing is
// read before the pointer has rested, only the last movie asked for plays, it fades in, loops,
// fills the thumbnail and never takes a click.
#include "library/view/CaptureHoverPreview.h"

#include <QImage>
#include <QMouseEvent>
#include <QWidget>
#include <gtest/gtest.h>

#include "foundation/Clock.h"
#include "library/CaptureLibraryThumbnails.h"
#include "library/view/CaptureCard.h"
#include "ui/Motion.h"
#include "ui/widgets/EditorChrome.h"
#include "platform/fake/FakeMovieReader.h"
#include "support/QtTestApplication.h"

namespace library {
namespace {

using testing_support::processEventsUntil;

QImage filled(QSize size, QColor color) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

class CaptureHoverPreviewTest : public testing::Test {
protected:
    void SetUp() override {
        // Two pictures a tenth of a second apart, portrait.
        for (const char* file : {"/movies/a.mov", "/movies/b.mov"}) {
            m_movies.setFrames(file, {{filled({90, 160}, Qt::red), 0.0}, {filled({90, 160}, Qt::red), 0.1}});
        }
        m_view.resize(200, 110);
    }

    // Moves the fake clock on, then lets the decoder's pictures reach the view.
    void advance(double seconds) {
        m_clock.advance(seconds);
        QCoreApplication::processEvents();
    }

    // The view needs the application first.
    QApplication& m_application = testing_support::ensureApplication();
    foundation::FakeClock m_clock;
    platform::FakeMovieReader m_movies;
    CaptureHoverPlayerView m_view{ui::MoviePlayback{m_movies, m_clock, m_clock}};
};

TEST_F(CaptureHoverPreviewTest, APointerThatMovesOnBeforeTheDelayReadsNothing) {
    m_view.showMovie("/movies/a.mov");
    advance(CaptureHoverPlayerView::kStartDelay - 0.01);
    m_view.stop();
    advance(1);
    EXPECT_FALSE(m_view.isPlaying());
    EXPECT_EQ(m_movies.decodedFrameCount(), 0);
    EXPECT_TRUE(m_movies.probedPaths().empty());
}

TEST_F(CaptureHoverPreviewTest, OnlyTheLastMovieAskedForPlaysAndTheSameOneDoesNotRestart) {
    m_view.showMovie("/movies/a.mov");
    advance(0.2);
    m_view.showMovie("/movies/b.mov");
    advance(0.2);
    m_view.showMovie("/movies/b.mov");  // the card updated with the same movie
    advance(0.16);                      // 0.36 s after b was first asked for
    EXPECT_TRUE(m_view.isPlaying());
    EXPECT_EQ(m_view.movie(), std::filesystem::path("/movies/b.mov"));
    ASSERT_TRUE(processEventsUntil([&] { return m_movies.decodedFrameCount() > 0; }));
}

TEST_F(CaptureHoverPreviewTest, FadesInAfterItsDelayAndLoops) {
    m_view.showMovie("/movies/a.mov");
    advance(CaptureHoverPlayerView::kStartDelay);
    ASSERT_TRUE(m_view.isPlaying());
    EXPECT_EQ(m_view.opacity(), 0);
    advance(CaptureHoverPlayerView::kFadeDelay + CaptureHoverPlayerView::kFadeDuration / 2);
    EXPECT_NEAR(m_view.opacity(), 0.5, 1e-9);
    advance(CaptureHoverPlayerView::kFadeDuration);
    EXPECT_EQ(m_view.opacity(), 1);

    // Two pictures a loop: the movie starts over at its end, again and again.
    ASSERT_TRUE(processEventsUntil([&] {
        m_clock.advance(0.05);
        return m_movies.decodedFrameCount() >= 6;
    }));
    EXPECT_TRUE(m_view.isPlaying());

    m_view.stop();
    EXPECT_FALSE(m_view.isPlaying());
    EXPECT_EQ(m_view.opacity(), 0);
    EXPECT_EQ(m_view.movie(), std::nullopt);
}

TEST_F(CaptureHoverPreviewTest, APortraitMovieFillsTheThumbnailAndClicksPassThrough) {
    QWidget card;
    card.resize(200, 110);
    int presses = 0;
    struct PressCounter : QObject {
        int& count;
        explicit PressCounter(int& c) : count(c) {}
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::MouseButtonPress) ++count;
            return false;
        }
    } counter(presses);
    card.installEventFilter(&counter);
    m_view.setParent(&card);
    m_view.setGeometry(card.rect());
    EXPECT_TRUE(m_view.testAttribute(Qt::WA_TransparentForMouseEvents));

    m_view.showMovie("/movies/a.mov");
    advance(CaptureHoverPlayerView::kStartDelay + 1);
    ASSERT_TRUE(processEventsUntil([&] {
        QCoreApplication::processEvents();
        const QImage shown = m_view.grab().toImage();
        return shown.pixelColor(100, 55) == QColor(Qt::red);
    }));
    // Cropped at top and bottom, not letterboxed: the sides are the movie's too.
    const QImage shown = m_view.grab().toImage();
    for (const QPoint corner : {QPoint(1, 1), QPoint(198, 1), QPoint(1, 108), QPoint(198, 108)}) {
        EXPECT_EQ(shown.pixelColor(corner), QColor(Qt::red)) << corner.x() << "," << corner.y();
    }
    // Over a card's rounded picture its corners are cut round too.
    m_view.setCornerRadius(10);
    const QImage rounded = m_view.grab().toImage();
    for (const QPoint corner : {QPoint(1, 1), QPoint(198, 1), QPoint(1, 108), QPoint(198, 108)}) {
        EXPECT_NE(rounded.pixelColor(corner), QColor(Qt::red)) << corner.x() << "," << corner.y();
    }
    EXPECT_EQ(rounded.pixelColor(100, 0), QColor(Qt::red));
    m_view.setParent(nullptr);
}

// The card shows the movie while its hover controls show, for videos only, and never with
// reduced motion.
TEST_F(CaptureHoverPreviewTest, ACardPlaysItsVideoUnderThePointerOnly) {
    CaptureLibraryThumbnails thumbnails([](const CaptureLibraryItem&, const auto&) { return QImage(); });
    ui::MoviePlayback playback{m_movies, m_clock, m_clock};
    CaptureCard card(thumbnails);
    card.setHoverPlayback(&playback);
    ASSERT_NE(card.hoverPreview(), nullptr);
    const auto hover = [&](bool inside) {
        if (inside) {
            QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), QPointF(10, 10));
            QCoreApplication::sendEvent(&card, &enter);
        } else {
            QEvent leave(QEvent::Leave);
            QCoreApplication::sendEvent(&card, &leave);
        }
    };

    CaptureLibraryItem video;
    video.fileURL = "/movies/a.mov";
    video.isVideo = true;
    card.setItem(video);
    hover(true);
    EXPECT_EQ(card.hoverPreview()->movie(), std::filesystem::path("/movies/a.mov"));
    card.setSelecting(true);  // selection mode hides the hover controls, and the video
    EXPECT_EQ(card.hoverPreview()->movie(), std::nullopt);
    card.setSelecting(false);
    EXPECT_EQ(card.hoverPreview()->movie(), std::filesystem::path("/movies/a.mov"));
    hover(false);
    EXPECT_EQ(card.hoverPreview()->movie(), std::nullopt);

    ui::setEditorReduceMotion(true);
    hover(true);
    EXPECT_EQ(card.hoverPreview()->movie(), std::nullopt);
    ui::setEditorReduceMotion(false);
    hover(false);

    CaptureLibraryItem picture;
    picture.fileURL = "/shots/a.png";
    card.setItem(picture);
    hover(true);
    EXPECT_EQ(card.hoverPreview()->movie(), std::nullopt);
}

// Under a shown card the video fades out with the hover controls when the pointer leaves, and
// only then stops.
TEST_F(CaptureHoverPreviewTest, ACardsVideoFadesOutBeforeItGoes) {
    foundation::FakeClock motion;
    ui::useMotionClock(&motion);
    CaptureLibraryThumbnails thumbnails([](const CaptureLibraryItem&, const auto&) { return QImage(); });
    ui::MoviePlayback playback{m_movies, m_clock, m_clock};
    CaptureCard card(thumbnails);
    card.setHoverPlayback(&playback);
    CaptureLibraryItem video;
    video.fileURL = "/movies/a.mov";
    video.isVideo = true;
    card.setItem(video);
    card.show();
    QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), QPointF(10, 10));
    QCoreApplication::sendEvent(&card, &enter);
    ASSERT_TRUE(processEventsUntil([&] {
        motion.advance(0.05);
        return card.motion().controls == 1;
    }));
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&card, &leave);
    EXPECT_EQ(card.hoverPreview()->movie(), std::filesystem::path("/movies/a.mov")) << "still there as it fades";
    ASSERT_TRUE(processEventsUntil([&] {
        motion.advance(0.02);
        return card.motion().controls == 0;
    }));
    EXPECT_EQ(card.hoverPreview()->movie(), std::nullopt);
    EXPECT_FALSE(card.hoverPreview()->isVisible());
    ui::useMotionClock(nullptr);
}

}  // namespace
}  // namespace library
