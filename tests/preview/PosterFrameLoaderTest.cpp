#include "preview/PosterFrameLoader.h"

#include <optional>

#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

#include "platform/fake/FakeMovieReader.h"
#include "support/QtTestApplication.h"

namespace preview {
namespace {

std::optional<QImage> loadAndWait(PosterFrameLoader& loader, const std::filesystem::path& movie) {
    std::optional<QImage> answer;
    QEventLoop loop;
    loader.load(movie, 640, [&](QImage frame) {
        answer = std::move(frame);
        loop.quit();
    });
    QTimer::singleShot(30'000, &loop, &QEventLoop::quit);  // only so a broken queue can't hang
    loop.exec();
    return answer;
}

TEST(PosterFrameLoaderTest, AnswersOnTheMainThreadWithTheFrameOrANullImage) {
    testing_support::ensureApplication();
    platform::FakeMovieReader movies;
    QImage frame(1280, 720, QImage::Format_RGB32);
    frame.fill(Qt::darkBlue);
    movies.setFrame("/movies/take.mov", frame);
    PosterFrameLoader loader(movies);

    const auto poster = loadAndWait(loader, "/movies/take.mov");
    ASSERT_TRUE(poster.has_value());
    EXPECT_EQ(poster->size(), QSize(640, 360));

    const auto none = loadAndWait(loader, "/movies/missing.mov");
    ASSERT_TRUE(none.has_value());
    EXPECT_TRUE(none->isNull());
}

TEST(PosterFrameLoaderTest, ALoaderThatGoesNeverAnswers) {
    testing_support::ensureApplication();
    platform::FakeMovieReader movies;
    movies.setFrame("/movies/take.mov", QImage(64, 64, QImage::Format_RGB32));
    bool answered = false;
    {
        PosterFrameLoader loader(movies);
        loader.load("/movies/take.mov", 640, [&](QImage) { answered = true; });
    }
    QCoreApplication::processEvents();
    EXPECT_FALSE(answered);
}

}  // namespace
}  // namespace preview
