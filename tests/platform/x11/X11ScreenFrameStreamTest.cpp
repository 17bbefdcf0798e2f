// Recording frames from the real X server under xvfb-run, with icewm framing the windows of a
// second client.
#include "support/X11TestDesktop.h"

#include <atomic>
#include <condition_variable>
#include <mutex>

#include "foundation/Clock.h"
#include "platform/linux/X11Connection.h"
#include "platform/linux/X11FramePool.h"
#include "platform/linux/X11ScreenFrameStream.h"
#include "platform/linux/X11ScreenSource.h"

namespace {

using platform::CaptureError;
using platform::ScreenFrame;

// What a stream delivered, handed over from its thread. A frame's picture is memory of the
// stream's pool, which a consumer must give back: copies are kept unless the test holds the
// pictures on purpose.
class Received {
public:
    enum class Pictures { copied, held };

    void add(ScreenFrame frame)
    {
        std::lock_guard lock(m_mutex);
        if (pictures == Pictures::copied) frame.image = frame.image.copy();
        m_frames.push_back(std::move(frame));
        m_changed.notify_all();
    }
    void clear()
    {
        std::lock_guard lock(m_mutex);
        m_frames.clear();
    }
    std::size_t count()
    {
        std::lock_guard lock(m_mutex);
        return m_frames.size();
    }
    void fail(CaptureError error)
    {
        std::lock_guard lock(m_mutex);
        m_error = error;
        m_changed.notify_all();
    }
    // Waits (at most 10 s) until the condition on the frames and error holds.
    template <typename Condition>
    bool waitUntil(Condition condition)
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(10),
                                  [&] { return condition(m_frames, m_error); });
    }
    std::vector<ScreenFrame> frames()
    {
        std::lock_guard lock(m_mutex);
        return m_frames;
    }

    std::atomic<Pictures> pictures = Pictures::copied;

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<ScreenFrame> m_frames;
    std::optional<CaptureError> m_error;
};

bool showsColour(const std::vector<ScreenFrame>& frames, QRgb colour)
{
    return std::any_of(frames.begin(), frames.end(), [&](const ScreenFrame& frame) {
        const QImage& image = frame.image;
        return image.pixel(image.width() / 2, image.height() / 2) == colour;
    });
}

class X11ScreenFrameStreamTest : public ::testing::Test {
protected:
    X11ScreenFrameStreamTest()
    {
        x11_test::ensureGuiApplication();
        m_windowManager = std::make_unique<x11_test::WindowManager>();
        m_connection = platform::X11Connection::open();
    }
    ~X11ScreenFrameStreamTest() override
    {
        stream().stop();
        m_client.closeAll();
    }

    platform::X11ScreenFrameStream& stream()
    {
        if (!m_stream) m_stream = std::make_unique<platform::X11ScreenFrameStream>(m_connection);
        return *m_stream;
    }
    std::uint32_t primaryDisplay() const
    {
        return platform::X11ScreenSource(m_connection).displays().front().displayID;
    }
    std::expected<void, CaptureError> start(const platform::ScreenStreamRequest& request)
    {
        return stream().start(
            request, [this](ScreenFrame frame) { received.add(std::move(frame)); },
            [this](CaptureError error) { received.fail(error); });
    }

    x11_test::TestClient m_client;
    Received received;

private:
    std::unique_ptr<x11_test::WindowManager> m_windowManager;
    std::shared_ptr<platform::X11Connection> m_connection;
    std::unique_ptr<platform::X11ScreenFrameStream> m_stream;
};

TEST_F(X11ScreenFrameStreamTest, AreaFramesAreStampedAndShowWhatChangesOnScreen)
{
    m_client.show({100, 100, 400, 300}, QColor(200, 0, 0), "red");
    const double before = foundation::SystemClock().uptime();
    const QRectF area(200, 150, 120, 60);
    ASSERT_TRUE(start({.displayID = primaryDisplay(), .area = area, .pixelSize = {120, 60}}));
    ASSERT_TRUE(received.waitUntil([](const auto& frames, const auto&) { return !frames.empty(); }));
    const ScreenFrame first = received.frames().front();
    EXPECT_EQ(first.image.size(), QSize(120, 60));
    EXPECT_EQ(first.image.format(), QImage::Format_RGB32);
    EXPECT_EQ(first.image.pixel(60, 30), qRgb(200, 0, 0));
    EXPECT_EQ(first.screenRect, area);
    EXPECT_EQ(first.contentRect, QRectF(0, 0, 120, 60));
    EXPECT_GE(first.uptime, before);
    EXPECT_LE(first.uptime, foundation::SystemClock().uptime());

    // A window put over the area shows up in a later frame, grabbed later.
    m_client.show({150, 120, 300, 200}, QColor(0, 0, 220), "blue");
    ASSERT_TRUE(received.waitUntil(
        [](const auto& frames, const auto&) { return showsColour(frames, qRgb(0, 0, 220)); }));
    const auto frames = received.frames();
    for (std::size_t i = 1; i < frames.size(); ++i)
        EXPECT_GT(frames[i].uptime, frames[i - 1].uptime);
}

TEST_F(X11ScreenFrameStreamTest, WindowIsGrabbedWhereItIsAndItsCloseEndsTheStream)
{
    const auto [window, placed] = m_client.show({300, 200, 240, 160}, QColor(0, 160, 0), "green");
    ASSERT_TRUE(start({.windowID = window}));
    ASSERT_TRUE(received.waitUntil([](const auto& frames, const auto&) { return !frames.empty(); }));
    const ScreenFrame first = received.frames().front();
    EXPECT_TRUE(first.screenRect.contains(QRectF(placed)));  // the frame, decorations included
    EXPECT_EQ(first.image.size(), first.screenRect.size().toSize());
    EXPECT_TRUE(showsColour({first}, qRgb(0, 160, 0)));

    m_client.close(window);
    EXPECT_TRUE(received.waitUntil([](const auto&, const auto& error) {
        return error == CaptureError::windowUnavailable;
    }));
}

// A minimised window (or one on another desktop: the window manager unmaps those too) is not a
// closed one: the stream gives no frames meanwhile and goes on once it is back.
// Frames one column and one row larger than the region (the even sides of a movie around a
// region of odd ones) hold the region as it is at their top left, not scaled, and repeat its
// last column and row into the rest; the content rectangle says where it lies.
TEST_F(X11ScreenFrameStreamTest, RegionAPixelShortOfTheFramesIsKeptUnscaledWithItsEdgeRepeated)
{
    const auto [window, placed] = m_client.show({300, 200, 241, 161}, QColor(0, 160, 0), "green");
    const QRect frame = m_client.frameRect(window);
    const auto firstFrame = [this](const platform::ScreenStreamRequest& request) {
        received.clear();
        EXPECT_TRUE(start(request));
        EXPECT_TRUE(received.waitUntil([](const auto& frames, const auto&) { return !frames.empty(); }));
        stream().stop();
        return received.frames().empty() ? ScreenFrame{} : received.frames().front();
    };
    // The larger frame is compared with exact ones grabbed just before and after it: a window
    // still painting (its frame's focus look, its contents) changes between grabs, so the three
    // are taken again until the window held still across them.
    ScreenFrame exact, larger;
    for (int attempt = 0; attempt < 20; ++attempt) {
        exact = firstFrame({.windowID = window, .pixelSize = frame.size()});
        larger = firstFrame({.windowID = window, .pixelSize = frame.size() + QSize(1, 1)});
        if (firstFrame({.windowID = window, .pixelSize = frame.size()}).image == exact.image) break;
    }
    ASSERT_EQ(exact.image.size(), frame.size());
    ASSERT_EQ(larger.image.size(), frame.size() + QSize(1, 1));
    EXPECT_EQ(larger.contentRect, QRectF(QPointF(0, 0), QSizeF(frame.size())));
    EXPECT_EQ(larger.scale, 1);
    EXPECT_EQ(larger.image.copy(QRect(QPoint(0, 0), frame.size())), exact.image);
    const QImage& image = larger.image;
    const int w = frame.width(), h = frame.height();
    for (int y = 0; y < h; ++y) ASSERT_EQ(image.pixel(w, y), image.pixel(w - 1, y)) << "row " << y;
    for (int x = 0; x <= w; ++x) ASSERT_EQ(image.pixel(x, h), image.pixel(x, h - 1)) << "column " << x;

    // An area likewise: one row short of its frames.
    const QRectF area(200, 150, 120, 61);
    const ScreenFrame tall = firstFrame({.displayID = primaryDisplay(), .area = area, .pixelSize = {120, 62}});
    EXPECT_EQ(tall.contentRect, QRectF(0, 0, 120, 61));
    for (int x = 0; x < 120; ++x) ASSERT_EQ(tall.image.pixel(x, 61), tall.image.pixel(x, 60)) << "column " << x;
}

TEST_F(X11ScreenFrameStreamTest, AMinimisedWindowPausesItsFramesWithoutEndingTheStream)
{
    const auto [window, placed] = m_client.show({300, 200, 240, 160}, QColor(0, 160, 0), "green");
    ASSERT_TRUE(start({.windowID = window}));
    ASSERT_TRUE(received.waitUntil([](const auto& frames, const auto&) { return !frames.empty(); }));

    m_client.minimize(window);
    // The desktop shown where the window was draws in the stream's sight: it has looked again.
    const auto [cover, coverRect] = m_client.show(placed.adjusted(-20, -20, 20, 20), QColor(0, 0, 200), "cover");
    m_client.close(cover);
    received.clear();
    m_client.restore(window);
    bool ended = false;
    ASSERT_TRUE(received.waitUntil([&ended](const auto& frames, const auto& error) {
        ended = error.has_value();
        return ended || showsColour(frames, qRgb(0, 160, 0));
    }));
    EXPECT_FALSE(ended) << "minimising the window ended the stream";
}

TEST_F(X11ScreenFrameStreamTest, HeldPicturesUseUpThePoolAndLaterChangesAreDroppedNotWaitedFor)
{
    received.pictures = Received::Pictures::held;
    const QRectF area(100, 100, 200, 200);
    ASSERT_TRUE(start({.displayID = primaryDisplay(), .area = area, .pixelSize = {200, 200}}));
    ASSERT_TRUE(received.waitUntil([](const auto& frames, const auto&) { return !frames.empty(); }));

    // The screen changes while the consumer keeps every picture: once the pool is held, each
    // grab is dropped and counted, and the stream goes on.
    QColor last;
    for (int i = 0; i < 20 && stream().droppedFrameCount() == 0; ++i) {
        last = QColor(20 + 10 * i, 0, 0);
        const std::size_t before = received.count();
        m_client.show({150, 150, 100, 100}, last, "change " + std::to_string(i));
        ASSERT_TRUE(testing_support::processEventsUntil(
            [&] { return received.count() > before || stream().droppedFrameCount() > 0; }));
    }
    ASSERT_GT(stream().droppedFrameCount(), 0);
    EXPECT_EQ(received.count(), std::size_t(platform::X11FramePool::slotCountFor({200, 200})));

    // Given back, the pool takes the change it missed, though nothing changed since.
    received.clear();
    const QRgb missed = last.rgb();
    EXPECT_TRUE(received.waitUntil(
        [&](const auto& frames, const auto&) { return showsColour(frames, missed); }));
}

TEST_F(X11ScreenFrameStreamTest, MissingDisplayOrWindowFailsTheStart)
{
    EXPECT_EQ(start({.displayID = 12345u}).error(), CaptureError::displayUnavailable);
    EXPECT_EQ(start({.windowID = 0x7fffff01}).error(), CaptureError::windowUnavailable);
}

}  // namespace
