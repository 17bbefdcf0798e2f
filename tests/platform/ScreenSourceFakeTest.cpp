#include <QPainter>

#include "platform/ScreenSourceContract.h"
#include "platform/fake/FakeScreenSource.h"

namespace {

using platform::CaptureError;
using platform::FakeScreenSource;
using platform::Screen;
using platform::ShareableWindow;
using screen_source_contract::ShownWindow;

// Two displays side by side; the primary one at scale 2, so every cut goes through the
// logical-to-pixel mapping.
const Screen kPrimary{.displayID = 11,
                      .name = "fake-1",
                      .frame = QRectF(0, 0, 1280, 720),
                      .visibleFrame = QRectF(0, 0, 1280, 690),
                      .scaleFactor = 2};
const Screen kSecondary{.displayID = 22,
                        .name = "fake-2",
                        .frame = QRectF(1280, 0, 1920, 1080),
                        .visibleFrame = QRectF(1280, 0, 1920, 1080),
                        .scaleFactor = 1};

// Paints windows into the displays' pictures as a window system would: decorations around the
// client area, later windows over earlier ones.
class FakeDesktop {
public:
    FakeDesktop() { m_source.setDisplays({kPrimary, kSecondary}); }

    platform::ScreenSource& source() { return m_source; }
    FakeScreenSource& fake() { return m_source; }

    ShownWindow show(const QRect& client, QColor colour, const std::string& title)
    {
        const QRectF frame = QRectF(client).adjusted(-4, -24, 4, 4);
        paint(frame, Qt::gray);
        paint(QRectF(client), colour);
        ShareableWindow window{.info = {.windowID = m_nextID++,
                                        .ownerPID = 500,
                                        .title = title,
                                        .frame = frame},
                               .ownerName = "painter"};
        // Its own pixels at the scale of the display holding most of it.
        const auto overlap = [&frame](const Screen& display) {
            const QRectF part = display.frame.intersected(frame);
            return part.width() * part.height();
        };
        const double s = overlap(kPrimary) >= overlap(kSecondary) ? kPrimary.scaleFactor
                                                                  : kSecondary.scaleFactor;
        QImage own((frame.size() * s).toSize(), QImage::Format_ARGB32);
        own.fill(Qt::gray);
        QPainter painter(&own);
        painter.fillRect(QRectF((QPointF(client.topLeft()) - frame.topLeft()) * s,
                                QSizeF(client.size()) * s),
                         colour);
        painter.end();
        m_source.setWindowPicture(window.info.windowID, own);
        m_windows.insert(m_windows.begin(), window);
        m_source.setWindows(m_windows);
        return {window.info.windowID, client};
    }

    void close(std::uint64_t id)
    {
        std::erase_if(m_windows, [id](const ShareableWindow& w) { return w.info.windowID == id; });
        m_source.setWindows(m_windows);
    }

private:
    void paint(const QRectF& rect, QColor colour)
    {
        for (const Screen& display : {kPrimary, kSecondary}) {
            QImage picture = m_source.picture(display.displayID);
            QPainter painter(&picture);
            const double s = display.scaleFactor;
            const QPointF origin = (rect.topLeft() - display.frame.topLeft()) * s;
            painter.fillRect(QRectF(origin, rect.size() * s), colour);
            painter.end();
            m_source.setPicture(display.displayID, picture);
        }
    }

    FakeScreenSource m_source;
    std::vector<ShareableWindow> m_windows;
    std::uint64_t m_nextID = 0x400001;
};

}  // namespace

namespace screen_source_contract {
INSTANTIATE_TYPED_TEST_SUITE_P(Fake, ScreenSourceContract, FakeDesktop);
}  // namespace screen_source_contract

namespace {

TEST(FakeScreenSourceTest, ScriptedFailureHitsOnlyTheNextGrabAndEveryGrabIsRecorded)
{
    FakeDesktop desktop;
    FakeScreenSource& fake = desktop.fake();
    fake.failNextGrabWith(CaptureError::grabFailed);
    EXPECT_EQ(fake.grabArea(11, QRectF(1, 2, 3, 4)).error(), CaptureError::grabFailed);
    EXPECT_TRUE(fake.grabArea(11, QRectF(1, 2, 3, 4)).has_value());
    EXPECT_TRUE(fake.grabDisplay(22).has_value());
    EXPECT_EQ(fake.grabWindow(7).error(), CaptureError::windowUnavailable);

    using Kind = FakeScreenSource::Grab::Kind;
    const std::vector<FakeScreenSource::Grab> expected = {
        {.kind = Kind::area, .displayID = 11, .area = QRectF(1, 2, 3, 4)},
        {.kind = Kind::area, .displayID = 11, .area = QRectF(1, 2, 3, 4)},
        {.kind = Kind::display, .displayID = 22},
        {.kind = Kind::window, .windowID = 7},
    };
    EXPECT_EQ(fake.grabs(), expected);
}

// A window across both displays comes whole, at the scale of the one holding most of it.
TEST(FakeScreenSourceTest, WindowAcrossDisplaysComesFromTheLargerPart)
{
    FakeDesktop desktop;
    const ShownWindow window =
        desktop.show(QRect(1180, 100, 400, 200), Qt::cyan, "Across");  // 96 + 304 wide
    const auto picture = desktop.fake().grabWindow(window.id);
    ASSERT_TRUE(picture.has_value());
    EXPECT_EQ(picture->devicePixelRatio(), 1.0);
    EXPECT_EQ(picture->size(), QSize(400 + 8, 200 + 28));
}

// Whole-display grabs are cut once and shared; they must still follow every change of the
// script, and a caller painting on its grab must not change the next one.
TEST(FakeScreenSourceTest, DisplayGrabsFollowTheScript)
{
    FakeScreenSource fake;
    fake.setDisplays({kSecondary});
    QImage picture(1920, 1080, QImage::Format_ARGB32);
    picture.fill(Qt::blue);
    fake.setPicture(22, picture);

    auto first = fake.grabDisplay(22);
    ASSERT_TRUE(first.has_value());
    first->fill(Qt::green);
    EXPECT_EQ(fake.grabDisplay(22)->pixelColor(5, 5), QColor(Qt::blue));

    picture.fill(Qt::red);
    fake.setPicture(22, picture);
    EXPECT_EQ(fake.grabDisplay(22)->pixelColor(5, 5), QColor(Qt::red));

    Screen rescaled = kSecondary;
    rescaled.frame.setSize({960, 540});
    rescaled.scaleFactor = 2;
    fake.setDisplays({rescaled});
    const auto after = fake.grabDisplay(22);
    ASSERT_TRUE(after.has_value());
    EXPECT_EQ(after->size(), QSize(1920, 1080));
    EXPECT_EQ(after->devicePixelRatio(), 2.0);
}

TEST(FakeScreenSourceTest, NonFiniteAreaFailsInsteadOfAllocating)
{
    FakeDesktop desktop;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(desktop.fake().grabArea(11, QRectF(0, 0, nan, 10)).error(),
              CaptureError::grabFailed);
}

}  // namespace
