#include "studio/export/MovieProperties.h"

#include <chrono>
#include <optional>
#include <thread>

#include <gtest/gtest.h>

#include "foundation/SerialQueue.h"
#include "platform/fake/FakeMainThreadPoster.h"
#include "platform/fake/FakeMovieReader.h"

namespace {

using platform::MovieError;
using platform::MovieInfo;
using namespace std::chrono_literals;

TEST(MoviePropertiesTest, AnswersArriveOnTheCallersThreadUnchanged) {
    platform::FakeMovieReader reader;
    reader.setMovie("/movies/portrait.mov", {.pixelWidth = 1080, .pixelHeight = 1920, .duration = 4.5, .hasVideo = true});
    reader.setMovie("/movies/voice.m4a", {.duration = 0.0, .hasAudio = true});
    reader.setError("/movies/broken.mov", MovieError::Unreadable);
    platform::FakeMainThreadPoster poster;
    foundation::Lifetime lifetime;
    foundation::SerialQueue queue("movie properties");
    const foundation::BackgroundTask task{.queue = queue, .poster = poster, .receiver = lifetime.handle()};

    struct Case {
        const char* file;
        studio::MoviePropertiesResult expected;
    };
    const Case cases[] = {
        {"/movies/portrait.mov", MovieInfo{.pixelWidth = 1080, .pixelHeight = 1920, .duration = 4.5, .hasVideo = true}},
        {"/movies/voice.m4a", MovieInfo{.duration = 0.0, .hasAudio = true}},
        {"/movies/broken.mov", std::unexpected(MovieError::Unreadable)},
        {"/movies/gone.mov", std::unexpected(MovieError::NotFound)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::optional<studio::MoviePropertiesResult> answer;
        std::thread::id answeredOn;
        studio::loadMovieProperties(task, reader, c.file, [&](studio::MoviePropertiesResult result) {
            answer = std::move(result);
            answeredOn = std::this_thread::get_id();
        });
        ASSERT_TRUE(poster.waitForPending(1, 5s));
        EXPECT_FALSE(answer) << "nothing arrives before the main thread runs it";
        poster.drain();
        ASSERT_TRUE(answer);
        EXPECT_EQ(*answer, c.expected);
        EXPECT_EQ(answeredOn, std::this_thread::get_id());
    }
}

}  // namespace
