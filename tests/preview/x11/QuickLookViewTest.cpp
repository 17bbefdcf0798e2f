#include "preview/QuickLookPreviewPresenter.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "foundation/Clock.h"
#include "platform/fake/FakeMovieReader.h"
#include "preview/QuickLookWindow.h"
#include "preview/ScreenshotPreviewStack.h"
#include "support/QtTestApplication.h"
#include "support/TempStorage.h"

namespace preview {
namespace {

namespace fs = std::filesystem;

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

    foundation::FakeClock clock;
    ScreenshotPreviewStack stack{clock};
    platform::FakeMovieReader movies;
    QuickLookPreviewPresenter presenter{stack, &movies, nullptr};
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

TEST_F(QuickLookViewTest, aGifPlaysAndAMovieShowsItsFirstPicture) {
    presenter.show(fs::path(KC_TEST_DATA_DIR) / "two-frames.gif");
    EXPECT_EQ(presenter.panel()->content(), QuickLookContent::animation);
    EXPECT_FALSE(presenter.panel()->currentImage().isNull());

    const fs::path movie = root() / "clip.mov";
    QImage frame(320, 180, QImage::Format_RGB32);
    frame.fill(QColor(0x20, 0x80, 0x20));
    movies.setFrame(movie, frame);
    { std::ofstream(movie) << "movie"; }
    presenter.show(movie);
    EXPECT_EQ(presenter.panel()->content(), QuickLookContent::movie);
    EXPECT_EQ(presenter.panel()->currentImage().pixelColor(10, 10), QColor(0x20, 0x80, 0x20));
    if (const char* folder = std::getenv("KC_PREVIEW_SHOT_DIR"))
        presenter.panel()->grab().save(QString::fromUtf8(folder) + "/quicklook-movie.png");

    const fs::path broken = root() / "broken.mov";
    movies.setError(broken, platform::MovieError::Unreadable);
    presenter.show(broken);
    EXPECT_EQ(presenter.panel()->content(), QuickLookContent::nothing);
    EXPECT_TRUE(presenter.isPanelVisible());
}

}  // namespace
}  // namespace preview
