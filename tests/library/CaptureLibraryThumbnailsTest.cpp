#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>

#include <QCoreApplication>
#include <QPainter>
#include <gtest/gtest.h>

#include "library/view/CaptureLibraryThumbnail.h"
#include "library/CaptureLibraryThumbnails.h"
#include "library/ThumbnailCache.h"
#include "library/ThumbnailSlots.h"
#include "platform/fake/FakeMovieReader.h"
#include "support/QtTestApplication.h"
#include "support/TempStorage.h"

namespace library {
namespace {

namespace fs = std::filesystem;

TEST(ThumbnailSlotsTest, FourRunSixWaitInOrderAndACancelledWaiterLeaves) {
    ThumbnailSlots limiter(4);
    std::vector<std::optional<bool>> resumed(10);
    std::vector<foundation::Uuid> waiting;
    for (int i = 0; i < 10; ++i) {
        if (auto id = limiter.acquire([&resumed, i](bool granted) { resumed[i] = granted; }))
            waiting.push_back(*id);
    }
    EXPECT_EQ(limiter.running(), 4);
    ASSERT_EQ(waiting.size(), 6u);
    EXPECT_EQ(limiter.waiterIDs(), waiting);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(resumed[i], true);

    limiter.cancelWaiter(waiting[2]);  // request 6
    EXPECT_EQ(resumed[6], false);
    EXPECT_EQ(limiter.waiterIDs(),
              (std::vector<foundation::Uuid>{waiting[0], waiting[1], waiting[3], waiting[4],
                                             waiting[5]}));
    limiter.cancelWaiter(waiting[2]);  // twice changes nothing

    limiter.release();  // the oldest waiter (4) gets the slot; running stays
    EXPECT_EQ(resumed[4], true);
    EXPECT_FALSE(resumed[5].has_value());
    EXPECT_EQ(limiter.running(), 4);
    limiter.cancelWaiter(waiting[0]);  // already granted: ignored
    EXPECT_EQ(resumed[4], true);

    for (int i = 0; i < 4; ++i) limiter.release();
    EXPECT_TRUE(limiter.waiterIDs().empty());
    EXPECT_EQ(limiter.running(), 4);
    for (int i = 0; i < 4; ++i) limiter.release();
    EXPECT_EQ(limiter.running(), 0);
}

TEST(ThumbnailCacheTest, CountAndCostLimitsEvictTheLeastRecentlyUsed) {
    const QImage small(10, 10, QImage::Format_RGBA8888);  // 400 bytes
    const QImage tiny(5, 5, QImage::Format_RGBA8888);     // 100 bytes

    ThumbnailCache byCount(3, 1'000'000);
    byCount.insert("a", tiny);
    byCount.insert("b", tiny);
    byCount.insert("c", tiny);
    ASSERT_TRUE(byCount.image("a"));  // a is now the most recent
    byCount.insert("d", tiny);
    EXPECT_FALSE(byCount.image("b"));
    EXPECT_EQ(byCount.count(), 3);

    ThumbnailCache byCost(100, 1000);
    byCost.insert("a", small);
    byCost.insert("b", small);
    ASSERT_TRUE(byCost.image("a"));
    byCost.insert("c", small);  // 1200 bytes: b goes
    EXPECT_FALSE(byCost.image("b"));
    EXPECT_TRUE(byCost.image("a"));
    EXPECT_EQ(byCost.totalCost(), 800);
    byCost.insert("a", tiny);  // replacing an entry replaces its cost
    EXPECT_EQ(byCost.totalCost(), 500);
    byCost.insert("huge", QImage(100, 100, QImage::Format_RGBA8888));  // alone beyond the limit
    EXPECT_FALSE(byCost.image("huge"));
    EXPECT_EQ(byCost.count(), 2);
}

// A maker that parks each call until the test lets one through.
class HeldMaker {
public:
    QImage make(const CaptureLibraryItem& item,
                const CaptureLibraryThumbnails::CancelCheck& isCancelled) {
        std::unique_lock lock(m_mutex);
        m_started.push_back(item.id);
        m_changed.notify_all();
        while (m_permits == 0 && !m_allowed.contains(item.id) && !isCancelled()) {
            m_changed.wait_for(lock, std::chrono::milliseconds(2));
        }
        if (isCancelled()) {
            m_cancelled.push_back(item.id);
            m_changed.notify_all();
            return {};
        }
        if (!m_allowed.erase(item.id)) --m_permits;
        QImage image(8, 8, QImage::Format_RGBA8888);
        image.fill(Qt::blue);
        return image;
    }
    void allowItem(const std::string& id) {
        std::lock_guard lock(m_mutex);
        m_allowed.insert(id);
        m_changed.notify_all();
    }
    void allow(int count) {
        std::lock_guard lock(m_mutex);
        m_permits += count;
        m_changed.notify_all();
    }
    // Waits (with a guard against a hang) until `count` calls have started.
    std::vector<std::string> startedAfter(size_t count) {
        std::unique_lock lock(m_mutex);
        m_changed.wait_for(lock, std::chrono::seconds(20),
                           [&] { return m_started.size() >= count; });
        return m_started;
    }
    std::vector<std::string> cancelledAfter(size_t count) {
        std::unique_lock lock(m_mutex);
        m_changed.wait_for(lock, std::chrono::seconds(20),
                           [&] { return m_cancelled.size() >= count; });
        return m_cancelled;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::string> m_started;    // guarded by m_mutex
    std::vector<std::string> m_cancelled;  // guarded by m_mutex
    int m_permits = 0;                     // guarded by m_mutex
    std::set<std::string> m_allowed;       // guarded by m_mutex
};

class CaptureLibraryThumbnailsTest : public testing::Test {
protected:
    void SetUp() override { testing_support::ensureApplication(); }

    static CaptureLibraryItem item(int i) {
        CaptureLibraryItem result;
        result.id = "item" + std::to_string(i);
        result.fileURL = "/data/History/" + result.id + ".png";
        result.thumbnailKey = result.fileURL.string() + ":1.0";
        return result;
    }

    HeldMaker m_maker;
};

TEST_F(CaptureLibraryThumbnailsTest, TenCardsFillInTheOrderTheyAsked) {
    CaptureLibraryThumbnails thumbnails(
        [this](const CaptureLibraryItem& i, const CaptureLibraryThumbnails::CancelCheck& c) {
            return m_maker.make(i, c);
        });
    std::vector<std::string> delivered;
    std::vector<std::shared_ptr<ThumbnailRequest>> requests;
    for (int i = 0; i < 10; ++i) {
        requests.push_back(thumbnails.thumbnail(item(i), [&delivered, i](QImage image) {
            EXPECT_FALSE(image.isNull());
            delivered.push_back("item" + std::to_string(i));
        }));
    }
    EXPECT_EQ(m_maker.startedAfter(4).size(), 4u);
    EXPECT_EQ(thumbnails.loadSlots().running(), 4);
    EXPECT_EQ(thumbnails.loadSlots().waiterIDs().size(), 6u);

    requests[6]->cancel();  // scrolled away while waiting
    EXPECT_EQ(thumbnails.loadSlots().waiterIDs().size(), 5u);

    // Each finished load hands its slot to the oldest waiter.
    for (size_t started = 5; started <= 9; ++started) {
        m_maker.allow(1);
        EXPECT_EQ(m_maker.startedAfter(started).size(), started);
    }
    m_maker.allow(4);
    testing_support::processEventsUntil([&] { return delivered.size() == 9; });
    const std::vector<std::string> expectedStarts{"item0", "item1", "item2", "item3", "item4",
                                                  "item5", "item7", "item8", "item9"};
    auto starts = m_maker.startedAfter(9);
    // The first four start together, in any order.
    std::sort(starts.begin(), starts.begin() + 4);
    EXPECT_EQ(starts, expectedStarts);
    EXPECT_EQ(delivered.size(), 9u);
    EXPECT_EQ(thumbnails.loadSlots().running(), 0);
    EXPECT_EQ(thumbnails.cache().count(), 9);

    // A cache hit answers at once and takes no slot.
    bool answered = false;
    thumbnails.thumbnail(item(3), [&](QImage image) { answered = !image.isNull(); });
    EXPECT_TRUE(answered);
    EXPECT_EQ(m_maker.startedAfter(9).size(), 9u);
}

TEST_F(CaptureLibraryThumbnailsTest, CardLeavingDuringItsLoadCachesNothingAndPassesTheSlotOn) {
    CaptureLibraryThumbnails thumbnails(
        [this](const CaptureLibraryItem& i, const CaptureLibraryThumbnails::CancelCheck& c) {
            return m_maker.make(i, c);
        });
    int delivered = 0;
    std::vector<std::shared_ptr<ThumbnailRequest>> requests;
    for (int i = 0; i < 5; ++i)
        requests.push_back(thumbnails.thumbnail(item(i), [&](QImage) { ++delivered; }));
    ASSERT_EQ(m_maker.startedAfter(4).size(), 4u);

    auto running = m_maker.startedAfter(4);
    const auto leaving = std::stoi(running[0].substr(4));
    requests[static_cast<size_t>(leaving)]->cancel();
    EXPECT_EQ(m_maker.cancelledAfter(1), std::vector<std::string>{running[0]});
    EXPECT_EQ(m_maker.startedAfter(5).back(), "item4");

    m_maker.allow(4);
    testing_support::processEventsUntil([&] { return delivered == 4; });
    EXPECT_EQ(delivered, 4);
    EXPECT_FALSE(thumbnails.cache().image(item(leaving).thumbnailKey));
    EXPECT_EQ(thumbnails.cache().count(), 4);
}

TEST_F(CaptureLibraryThumbnailsTest, AWaiterWhoseKeyGotCachedMeanwhileMakesNothing) {
    CaptureLibraryThumbnails thumbnails(
        [this](const CaptureLibraryItem& i, const CaptureLibraryThumbnails::CancelCheck& c) {
            return m_maker.make(i, c);
        });
    int delivered = 0;
    for (int i = 0; i < 4; ++i) thumbnails.thumbnail(item(i), [&](QImage) { ++delivered; });
    ASSERT_EQ(m_maker.startedAfter(4).size(), 4u);
    bool twin = false;
    thumbnails.thumbnail(item(0),
                         [&](QImage image) { twin = !image.isNull(); });  // the same file again

    m_maker.allowItem("item0");
    testing_support::processEventsUntil([&] { return twin; });
    m_maker.allow(3);
    testing_support::processEventsUntil([&] { return delivered == 4; });
    EXPECT_TRUE(twin);
    EXPECT_EQ(m_maker.startedAfter(4).size(), 4u);  // the twin took the cached picture
    EXPECT_EQ(thumbnails.cache().count(), 4);
    testing_support::processEventsUntil([&] { return thumbnails.loadSlots().running() == 0; });
    EXPECT_EQ(thumbnails.loadSlots().running(), 0);
}

class MakeThumbnailTest : public testing_support::TempStorage {};

TEST_F(MakeThumbnailTest, StillsShrinkToTheLimitAndMoviesUseTheirFirstFrame) {
    platform::FakeMovieReader movies;
    CaptureLibraryItem still;
    still.fileURL = root() / "wide.png";
    QImage wide(1280, 320, QImage::Format_RGB32);
    wide.fill(Qt::red);
    ASSERT_TRUE(wide.save(QString::fromStdString(still.fileURL.string())));
    EXPECT_EQ(CaptureLibraryThumbnails::makeThumbnail(still, movies, {}).size(), QSize(640, 160));

    CaptureLibraryItem movie;
    movie.fileURL = root() / "screen.mov";
    movie.isVideo = true;
    QImage frame(1920, 1080, QImage::Format_RGBA8888);
    frame.fill(Qt::green);
    movies.setFrame(movie.fileURL, frame);
    EXPECT_EQ(CaptureLibraryThumbnails::makeThumbnail(movie, movies, {}).size(), QSize(640, 360));
    EXPECT_TRUE(
        CaptureLibraryThumbnails::makeThumbnail(movie, movies, [] { return true; }).isNull());

    CaptureLibraryItem broken;
    broken.fileURL = root() / "broken.png";
    writeFile(broken.fileURL, "not a picture");
    EXPECT_TRUE(CaptureLibraryThumbnails::makeThumbnail(broken, movies, {}).isNull());
}

// A frame shows a thumbnail's middle, filled, and every frame is landscape: of a portrait
// picture only the middle square can show, so that is what the thumbnail holds, at the pixels
// a card needs rather than a sliver of the whole. Of a picture at least twice as tall as wide
// (a long scrolling capture) the thumbnail is its top in a card's shape instead, decoded from
// those rows alone, so it stays sharp however long the capture.
TEST_F(MakeThumbnailTest, TallAndVeryWidePicturesKeepThePartAFrameShows) {
    platform::FakeMovieReader movies;
    struct Case {
        const char* name;
        QSize picture;
        QSize kept;  // the part of the picture the thumbnail shows
        bool atTop;  // that part lies at the top, else in the middle
        QSize thumbnail;
    };
    const Case cases[] = {
        {"scrolling capture", {540, 5570}, {540, 303}, true, {540, 303}},
        {"very long scrolling capture", {180, 40000}, {180, 101}, true, {180, 101}},
        {"long and wide", {1600, 3200}, {1600, 898}, true, {640, 359}},
        {"not quite twice as tall", {500, 999}, {500, 500}, false, {500, 500}},
        {"portrait screenshot", {440, 555}, {440, 440}, false, {440, 440}},
        {"panorama", {6400, 400}, {1600, 400}, false, {640, 160}},
        {"landscape screenshot", {1920, 1080}, {1920, 1080}, false, {640, 360}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CaptureLibraryItem still;
        still.fileURL = root() / (std::string(c.name) + ".png");
        // Green where the thumbnail looks, red around it.
        QImage picture(c.picture, QImage::Format_RGB32);
        picture.fill(Qt::red);
        const QPoint corner((c.picture.width() - c.kept.width()) / 2,
                            c.atTop ? 0 : (c.picture.height() - c.kept.height()) / 2);
        QPainter(&picture).fillRect(QRect(corner, c.kept), Qt::green);
        ASSERT_TRUE(picture.save(QString::fromStdString(still.fileURL.string())));

        const QImage thumbnail = CaptureLibraryThumbnails::makeThumbnail(still, movies, {});
        ASSERT_EQ(thumbnail.size(), c.thumbnail);
        for (const QPoint at : {QPoint(1, 1), QPoint(thumbnail.width() - 2, thumbnail.height() - 2)}) {
            EXPECT_EQ(thumbnail.pixelColor(at), QColor(Qt::green)) << at.x() << "," << at.y();
        }
    }
}

class CaptureLibraryThumbnailViewTest : public testing_support::TempStorage {
protected:
    void SetUp() override {
        TempStorage::SetUp();
        testing_support::ensureApplication();
    }

    CaptureLibraryItem still(const std::string& name, QColor color) {
        CaptureLibraryItem item;
        item.id = name;
        item.fileURL = root() / name;
        item.thumbnailKey = item.fileURL.string() + ":1.0";
        QImage image(200, 100, QImage::Format_RGB32);
        image.fill(color);
        EXPECT_TRUE(image.save(QString::fromStdString(item.fileURL.string())));
        return item;
    }
    static void waitForImage(const CaptureLibraryThumbnail& view) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (view.image().isNull() && std::chrono::steady_clock::now() < deadline) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
    }

    platform::FakeMovieReader m_movies;
};

TEST_F(CaptureLibraryThumbnailViewTest, PlaceholderThenTheThumbnailFillingTheCard) {
    CaptureLibraryThumbnails thumbnails(m_movies);
    CaptureLibraryThumbnail view(thumbnails);
    view.resize(120, 120);
    view.setItem(still("red.png", Qt::red));
    EXPECT_TRUE(view.image().isNull());
    waitForImage(view);
    ASSERT_FALSE(view.image().isNull());
    // Scaled to fill: the 2:1 picture covers the square card edge to edge.
    const QImage shown = view.grab().toImage();
    EXPECT_EQ(shown.pixelColor(2, 60), QColor(Qt::red));
    EXPECT_EQ(shown.pixelColor(60, 2), QColor(Qt::red));

    // A new key shows the placeholder again, then the new picture.
    view.setItem(still("blue.png", Qt::blue));
    EXPECT_TRUE(view.image().isNull());
    waitForImage(view);
    EXPECT_EQ(view.grab().toImage().pixelColor(60, 60), QColor(Qt::blue));

    // With a corner radius the picture's corners are cut round; its edges stay.
    view.setCornerRadius(10);
    const QImage rounded = view.grab().toImage();
    for (const QPoint corner : {QPoint(1, 1), QPoint(118, 1), QPoint(1, 118), QPoint(118, 118)}) {
        EXPECT_NE(rounded.pixelColor(corner), QColor(Qt::blue)) << corner.x() << "," << corner.y();
    }
    EXPECT_EQ(rounded.pixelColor(60, 0), QColor(Qt::blue));
    EXPECT_EQ(rounded.pixelColor(0, 60), QColor(Qt::blue));
}

TEST_F(CaptureLibraryThumbnailViewTest, UnreadableFileKeepsThePlaceholder) {
    CaptureLibraryThumbnails thumbnails(m_movies);
    CaptureLibraryItem broken;
    broken.fileURL = root() / "broken.png";
    broken.thumbnailKey = "broken:1.0";
    writeFile(broken.fileURL, "not a picture");
    auto view = std::make_unique<CaptureLibraryThumbnail>(thumbnails);
    bool changed = false;
    QObject::connect(view.get(), &CaptureLibraryThumbnail::imageChanged, [&] { changed = true; });
    view->setItem(broken);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (thumbnails.loadSlots().running() > 0 && std::chrono::steady_clock::now() < deadline) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    QCoreApplication::processEvents();
    EXPECT_TRUE(view->image().isNull());
    EXPECT_EQ(thumbnails.cache().count(), 0);
    view.reset();  // goes away with nothing left in flight
    EXPECT_EQ(thumbnails.loadSlots().running(), 0);
}

}  // namespace
}  // namespace library
