#include "studio/export/StudioFrameInputs.h"

#include <deque>

#include <gtest/gtest.h>

#include "studio/document/RecordingClipSegment.h"

namespace studio {
namespace {

// Pictures at scripted output times, each a 2 × 2 image whose first pixel's red is its number.
class ScriptedPictures final : public platform::CompositionPictureReader {
public:
    explicit ScriptedPictures(std::vector<double> times)
    {
        int number = 0;
        for (double t : times) {
            QImage image(2, 2, QImage::Format_RGB32);
            image.fill(QColor(number++, 0, 0));
            m_frames.push_back({image, t});
        }
    }
    bool hasVideo() const override { return true; }
    std::optional<platform::MovieFrame> next() override
    {
        if (m_frames.empty()) return std::nullopt;
        auto frame = m_frames.front();
        m_frames.pop_front();
        return frame;
    }

private:
    std::deque<platform::MovieFrame> m_frames;
};

int number(const QImage& image) { return image.isNull() ? -1 : qRed(image.pixel(0, 0)); }

std::vector<double> every(double step, double until)
{
    std::vector<double> times;
    for (int i = 0; double(i) * step < until - 1e-9; ++i) times.push_back(double(i) * step);
    return times;
}

TEST(StudioFrameInputsTest, RightAfterACutThePendingPictureShows)
{
    // A cut at 2.0 s; the new segment's pictures come at 2.01 and 2.05 s.
    RecordingClipTimeline timeline;
    timeline.segments = {RecordingClipSegment::make(0, 2), RecordingClipSegment::make(5, 7)};
    auto times = every(1.0 / 30, 2);
    times.insert(times.end(), {2.01, 2.05, 2.1});
    ScriptedPictures pictures(times);
    StudioFrameInputSource source(pictures, timeline, 30, 3);
    std::optional<FrameInputs> frame;
    for (int i = 0; i <= 60; ++i) frame = source.inputs(i, nullptr);
    ASSERT_TRUE(frame);
    EXPECT_EQ(number(frame->screen), 60);  // the 2.01 s picture, still pending
    EXPECT_DOUBLE_EQ(frame->sourceTime, 5);
    frame = source.inputs(61, nullptr);
    EXPECT_EQ(number(frame->screen), 60);  // now current
}

TEST(StudioFrameInputsTest, CrossfadeAndFadeToBlack)
{
    RecordingClipTimeline timeline;
    timeline.segments = {RecordingClipSegment::make(0, 4), RecordingClipSegment::make(10, 12),
                         RecordingClipSegment::make(20, 24)};
    timeline.segments[0].transitionOut = RecordingClipTransition{RecordingClipTransition::Kind::crossfade, 0.5};
    timeline.segments[1].transitionOut = RecordingClipTransition{RecordingClipTransition::Kind::fadeToBlack, 1.0};
    ScriptedPictures pictures(every(0.05, 10));
    StudioFrameInputSource source(pictures, timeline, 20, 3);
    std::vector<FrameInputs> frames;
    for (int i = 0; i < 200; ++i) frames.push_back(*source.inputs(i, nullptr));
    EXPECT_TRUE(frames[0].heldScreen.isNull());  // the first frame holds nothing
    EXPECT_DOUBLE_EQ(frames[80].heldOpacity, 1.0);  // 4.0 s: only the held picture
    EXPECT_EQ(number(frames[80].heldScreen), 79);
    EXPECT_NEAR(frames[85].heldOpacity, 0.5, 1e-9);
    EXPECT_DOUBLE_EQ(frames[90].heldOpacity, 0.0);  // 4.5 s: still in the window, weight 0
    EXPECT_DOUBLE_EQ(frames[120].blackness, 1.0);   // 6.0 s: the cut of the fade
    EXPECT_GT(frames[111].blackness, 0.0);
    EXPECT_EQ(frames[110].blackness, 0.0);
    EXPECT_EQ(frames[130].blackness, 0.0);
    EXPECT_FALSE(frames[119].sourceRepeats);  // a window is near
}

TEST(StudioFrameInputsTest, SourceRepeatsLooksOneRoundOfCompositorsAhead)
{
    // Pictures every 0.5 s; 3 compositors at 30 fps look 0.1 s ahead.
    RecordingClipTimeline timeline;
    timeline.segments = {RecordingClipSegment::make(0, 10)};
    ScriptedPictures pictures(every(0.5, 3));
    StudioFrameInputSource source(pictures, timeline, 30, 3);
    std::vector<FrameInputs> frames;
    for (int i = 0; i < 150; ++i) frames.push_back(*source.inputs(i, nullptr));
    EXPECT_TRUE(frames[24].sourceRepeats);   // 0.8 s: next picture at 1.0 s
    EXPECT_FALSE(frames[28].sourceRepeats);  // 0.933 s: within three frames of it
    // After the source ran dry the last picture stays and repeats.
    EXPECT_EQ(number(frames[140].screen), 5);
    EXPECT_TRUE(frames[140].sourceRepeats);
}

TEST(StudioFrameInputsTest, NoPicturesNoFrames)
{
    RecordingClipTimeline timeline;
    timeline.segments = {RecordingClipSegment::make(0, 1)};
    ScriptedPictures pictures({});
    StudioFrameInputSource source(pictures, timeline, 30, 3);
    EXPECT_FALSE(source.inputs(0, nullptr));
}

TEST(CameraFrameFeedTest, FollowsTheScreenClockForwardOnly)
{
    auto feed = CameraFrameFeed::make(std::make_unique<ScriptedPictures>(every(0.5, 5)), 0.5);
    ASSERT_TRUE(feed);
    EXPECT_EQ(number(*feed->frame(0.2)), 0);  // before the first picture: the first
    EXPECT_EQ(number(*feed->frame(0.5)), 0);
    EXPECT_EQ(number(*feed->frame(1.0)), 1);
    EXPECT_EQ(number(*feed->frame(2.0)), 3);
    EXPECT_EQ(number(*feed->frame(1.0)), 3);  // never back
    EXPECT_EQ(number(*feed->frame(10)), 9);   // after the end: the last
    EXPECT_EQ(number(*feed->frame(20)), 9);

    auto empty = CameraFrameFeed::make(std::make_unique<ScriptedPictures>(std::vector<double>{}), 0);
    ASSERT_TRUE(empty);
    EXPECT_FALSE(empty->frame(1));
}

}  // namespace
}  // namespace studio
