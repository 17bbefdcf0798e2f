#include "studio/timeline/RecordingTimelineThumbnailStore.h"

#include <sys/wait.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>

#include <gtest/gtest.h>

#include "foundation/Clock.h"
#include "platform/fake/FakeMainThreadPoster.h"
#include "platform/linux/FfmpegMovieReader.h"

namespace studio {
namespace {

using Store = RecordingTimelineThumbnailStore;
using Key = Store::Key;

// An image maker that answers every request with a small picture, records what it was asked
// and, while closed, holds the worker until the test opens it.
class ScriptedMaker {
public:
    Store::ImageMaker maker()
    {
        return [this](const std::filesystem::path& movie, std::vector<Store::Request> requests,
                      const foundation::CancellationToken& token) {
            std::unique_lock lock(m_mutex);
            m_batches.push_back({movie, requests});
            m_changed.wait(lock, [&] { return m_open; });
            std::vector<Store::Sample> samples;
            if (token.isCancelled()) return samples;
            // Pictures of "old.mov" are narrower, so a test can tell whose frames were kept.
            const int width = movie == "old.mov" ? 16 : 32;
            for (const auto& request : requests) samples.push_back({request.key, QImage(width, 20, QImage::Format_RGB32)});
            return samples;
        };
    }
    void setOpen(bool open)
    {
        std::lock_guard lock(m_mutex);
        m_open = open;
        m_changed.notify_all();
    }
    struct Batch {
        std::filesystem::path movie;
        std::vector<Store::Request> requests;
    };
    std::vector<Batch> batches()
    {
        std::lock_guard lock(m_mutex);
        return m_batches;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_open = true;
    std::vector<Batch> m_batches;
};

class ThumbnailStoreTest : public ::testing::Test {
protected:
    // Runs batches until none is in flight.
    void settle()
    {
        while (store.isBatchRunning()) {
            ASSERT_TRUE(poster.waitForPending(1, std::chrono::seconds(10))) << "a batch never finished";
            poster.drain();
        }
    }

    ScriptedMaker scripted;
    platform::FakeMainThreadPoster poster;
    foundation::FakeClock clock;
    Store store{scripted.maker(), poster, clock};
};

TEST_F(ThumbnailStoreTest, LevelZeroOfA64SecondMovieIsTakenAtOddSeconds)
{
    store.configure("movie.mov", 64);
    settle();
    const auto batches = scripted.batches();
    ASSERT_FALSE(batches.empty());
    ASSERT_EQ(batches.front().requests.size(), 1u);  // the first request starts a batch at once
    EXPECT_EQ(batches.front().requests.front().key, (Key{0, 0}));
    std::vector<double> times;
    for (const auto& batch : batches)
        for (const auto& request : batch.requests) {
            times.push_back(request.sourceTime);
            EXPECT_DOUBLE_EQ(request.tolerance, 0.25);
        }
    std::sort(times.begin(), times.end());
    ASSERT_EQ(times.size(), 32u);
    for (int i = 0; i < 32; ++i) EXPECT_DOUBLE_EQ(times[std::size_t(i)], 1 + 2 * i);
    EXPECT_EQ(store.images().size(), 32u);
    EXPECT_EQ(store.index(0, 10), 5);
    EXPECT_DOUBLE_EQ(store.interval(3), 0.25);
    EXPECT_DOUBLE_EQ(store.requestFor({3, 0}).tolerance, 0.25 / 3);
}

TEST_F(ThumbnailStoreTest, LayoutsIndicesAndFrameTimes)
{
    struct Case {
        const char* name;
        double duration;
        double secondsPerTile;
        Store::TileLayout layout;
    };
    const Case cases[] = {
        {"64 s at 0.5 s a tile", 64, 0.5, {2, 0.5}},
        {"64 s at 0.05 s: the finest level above 0.1 s", 64, 0.05, {4, 0.125}},
        {"64 s at 3 s: level 0, spacing doubled", 64, 3, {0, 4}},
        {"2 s is always level 0", 2, 0.01, {0, 0.0625}},
        {"no duration", 0, 1, {0, 0}},
        {"negative duration", -5, 1, {0, 0}},
        {"not a number", std::nan(""), 1, {0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        store.configure("movie.mov", c.duration);
        EXPECT_EQ(store.tileLayout(c.secondsPerTile), c.layout);
        if (store.duration() <= 0) {
            EXPECT_EQ(store.index(0, 3), 0);
            EXPECT_TRUE(store.queue().empty());
            EXPECT_FALSE(store.isBatchRunning());
        }
        settle();
    }
    store.configure("movie.mov", 64);
    EXPECT_EQ(store.index(2, 1000), 127);  // past the end: the last slot
    EXPECT_EQ(store.index(2, -1), 0);
    store.configure("short.mov", 2);
    EXPECT_DOUBLE_EQ(store.requestFor({0, 0}).sourceTime, 0.03125);
    EXPECT_DOUBLE_EQ(store.requestFor({0, 31}).sourceTime, 1.95);
    settle();
}

TEST_F(ThumbnailStoreTest, TheQueueKeepsTheNewest240AndDroppedKeysCanComeBack)
{
    store.configure("movie.mov", 64);
    settle();
    scripted.setOpen(false);
    for (int i = 0; i < 9; ++i) store.request(5, i);  // one batch of 8 in flight, one waits
    for (int i = 0; i < 300; ++i) store.request(6, i);
    EXPECT_EQ(store.queue().size(), 240u);
    EXPECT_EQ(store.queue().front(), (Key{6, 60}));
    EXPECT_EQ(store.queue().back(), (Key{6, 299}));
    EXPECT_FALSE(store.isPending({6, 59}));
    EXPECT_TRUE(store.isPending({6, 60}));
    store.request(6, 0);
    EXPECT_EQ(store.queue().back(), (Key{6, 0}));
    scripted.setOpen(true);
    settle();
}

TEST_F(ThumbnailStoreTest, EvictionPastTheLimitKeepsLevelZero)
{
    store.configure("movie.mov", 640);
    settle();
    for (int i = 0; i < 200; ++i) store.request(6, i);
    settle();
    for (int i = 200; i < 329; ++i) store.request(6, i);
    settle();
    // 32 + 329 = 361: the oldest finer frame goes (the first request, served at once).
    EXPECT_EQ(store.images().size(), Store::cacheLimit);
    EXPECT_FALSE(store.images().contains({6, 0}));
    EXPECT_TRUE(store.images().contains({6, 1}));
    for (int i = 0; i < 32; ++i) EXPECT_TRUE(store.images().contains({0, i}));
    // A missing key draws its nearest cached ancestor.
    EXPECT_EQ(store.imageOrAncestor({6, 0}), &store.images().at({0, 0}));
}

TEST_F(ThumbnailStoreTest, AHeldLevelLastsPastTheLastCallThenRedraws)
{
    int changes = 0;
    store.onChange = [&] { ++changes; };
    store.configure("movie.mov", 64);
    settle();
    changes = 0;
    store.holdLevel(0.22);  // nothing settled yet: nothing held
    EXPECT_FALSE(store.frozenLevel());
    clock.advance(0.3);
    EXPECT_EQ(changes, 0);

    ASSERT_EQ(store.tileLayout(0.5).level, 2);
    store.holdLevel(0.22);
    clock.advance(0.1);
    store.holdLevel(0.22);
    EXPECT_EQ(store.tileLayout(0.05), (Store::TileLayout{2, 0.5}));  // held
    clock.advance(0.21);
    EXPECT_EQ(store.frozenLevel(), 2);
    clock.advance(0.02);
    EXPECT_FALSE(store.frozenLevel());
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(store.tileLayout(0.05).level, 4);
}

TEST_F(ThumbnailStoreTest, ConfiguringMidBatchDropsItsFrames)
{
    scripted.setOpen(false);
    store.configure("old.mov", 64);
    ASSERT_TRUE(store.isBatchRunning());
    store.configure("new.mov", 64);
    scripted.setOpen(true);
    settle();
    while (poster.waitForPending(1, std::chrono::milliseconds(100))) poster.drain();
    EXPECT_EQ(store.images().size(), 32u);
    for (const auto& [key, image] : store.images()) EXPECT_EQ(image.width(), 32);
}

TEST(ThumbnailStoreFfmpegTest, LevelZeroOfARealMovieFitsIn320By200)
{
    char folder[] = "/tmp/kc-filmstrip-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::filesystem::path movie = std::filesystem::path(folder) / "screen.mp4";
    const std::string command = "ffmpeg -nostdin -y -v error -f lavfi -i testsrc=size=640x480:rate=30:duration=8 "
                                "-c:v mpeg4 -g 60 '" + movie.string() + "'";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
    platform::FfmpegMovieReader reader;
    platform::FakeMainThreadPoster poster;
    foundation::FakeClock clock;
    Store store(Store::movieImageMaker(reader), poster, clock);
    store.configure(movie, 8);
    while (store.isBatchRunning()) {
        ASSERT_TRUE(poster.waitForPending(1, std::chrono::seconds(20)));
        poster.drain();
    }
    ASSERT_EQ(store.images().size(), 32u);
    for (const auto& [key, image] : store.images()) {
        // 4:3 fitted into 320 x 200.
        EXPECT_EQ(image.height(), 200);
        EXPECT_NEAR(image.width(), 267, 1);
    }
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace studio
