#include "motion/session/ScreenshotMotionSession.h"

#include <gtest/gtest.h>

#include "motion/session/MotionSessionFixture.h"

namespace motion {

namespace {

using annotation::TiltPreset;

class PlaybackTest : public MotionSessionTest {};

TEST_F(PlaybackTest, PlaysFromThePlayheadPausesResumesAndStopsAtTheEnd) {
    const double total = m_session->plan().totalDuration();
    ASSERT_GT(total, 3);

    m_session->play();
    EXPECT_TRUE(m_session->isPlaying());
    m_session->advance(100);  // the first tick fixes the clock's origin
    EXPECT_DOUBLE_EQ(m_session->time(), 0);
    m_session->advance(101.5);
    EXPECT_DOUBLE_EQ(m_session->time(), 1.5);

    m_session->pause();
    m_session->advance(150);  // a tick after the pause moves nothing
    EXPECT_DOUBLE_EQ(m_session->time(), 1.5);

    m_session->play();  // resumes where it paused, not from the start
    m_session->advance(200);
    m_session->advance(201);
    EXPECT_DOUBLE_EQ(m_session->time(), 2.5);

    m_session->advance(200 + total + 5);
    EXPECT_DOUBLE_EQ(m_session->time(), total);
    EXPECT_FALSE(m_session->isPlaying());

    m_session->play();  // at the end: again from the beginning
    EXPECT_DOUBLE_EQ(m_session->time(), 0);
    EXPECT_TRUE(m_session->isPlaying());
}

TEST_F(PlaybackTest, TheSchedulersClockPlaysTheFilmThroughToItsEndOnce) {
    const double total = m_session->plan().totalDuration();
    m_session->play();
    m_clock.advance(total / 2);
    EXPECT_TRUE(m_session->isPlaying());
    EXPECT_NEAR(m_session->time(), total / 2, 0.05);
    m_clock.advance(total);
    EXPECT_FALSE(m_session->isPlaying());
    EXPECT_DOUBLE_EQ(m_session->time(), total);
    EXPECT_EQ(m_clock.pendingCount(), 0);  // no tick left running: it never loops
}

TEST_F(PlaybackTest, PlayNearTheEndStartsOverAndAnEmptyPlanNeverPlays) {
    const double total = m_session->plan().totalDuration();
    m_session->seek(total - 0.005);
    m_session->play();
    EXPECT_DOUBLE_EQ(m_session->time(), 0);

    m_session->pause();
    m_session->setPlan(MotionPlan{});
    m_session->play();
    EXPECT_FALSE(m_session->isPlaying());
}

TEST_F(PlaybackTest, SeekIsHeldToTheFilm) {
    const double total = m_session->plan().totalDuration();
    struct Case {
        const char* name;
        double to;
        double expected;
    };
    for (const Case& c : {Case{"negative", -3, 0}, Case{"inside", 2.25, 2.25},
                          Case{"past the end", total + 4, total}, Case{"not a number", NAN, 0}}) {
        SCOPED_TRACE(c.name);
        m_session->seek(c.to);
        EXPECT_DOUBLE_EQ(m_session->time(), c.expected);
    }
    m_session->setPlan(MotionPlan{});
    m_session->seek(5);
    EXPECT_DOUBLE_EQ(m_session->time(), 0);
}

TEST_F(PlaybackTest, TheShotUnderThePlayheadIsSelected) {
    MotionPlan plan = plainPlan({1, 1, 1});
    plan.intro = MotionCard{.isOn = true, .title = "Hello"};
    m_session->setPlan(plan);
    const auto& shots = m_session->plan().shots;
    const double second = m_session->plan().startTime(1);

    m_session->seek(second);
    EXPECT_EQ(m_session->selectedShotID(), shots[1].id);
    m_session->seek(second - 0.01);
    EXPECT_EQ(m_session->selectedShotID(), shots[0].id);

    m_session->setSelectedShotID(shots[2].id);
    m_session->seek(0.2);  // the intro card: the selection stays
    EXPECT_EQ(m_session->selectedShotID(), shots[2].id);
}

class ShotListTest : public MotionSessionTest {
protected:
    void SetUp() override {
        MotionSessionTest::SetUp();
        m_session->setPlan(plainPlan({1, 1.5, 2}));
    }
    QUuid id(std::size_t index) const { return m_session->plan().shots[index].id; }
    std::size_t count() const { return m_session->plan().shots.size(); }
    // Paused with the playhead just after the shot's start.
    void expectShown(std::size_t index) const {
        EXPECT_FALSE(m_session->isPlaying());
        EXPECT_NEAR(m_session->time(), m_session->plan().startTime(index) + 0.05, 1e-9);
    }
};

TEST_F(ShotListTest, DeleteKeepsOneShotAndSelectsTheShotInThePlace) {
    const QUuid middle = id(1), last = id(2);
    m_session->deleteShot(middle);
    ASSERT_EQ(count(), 2u);
    EXPECT_EQ(m_session->selectedShotID(), last);  // the shot that moved into its place
    expectShown(1);

    m_session->deleteShot(last);
    EXPECT_EQ(m_session->selectedShotID(), id(0));  // the new last shot
    m_session->deleteShot(QUuid::createUuid());
    EXPECT_EQ(count(), 1u);
    m_session->deleteShot(id(0));
    EXPECT_EQ(count(), 1u);
}

TEST_F(ShotListTest, DuplicatingTheLastShotAppendsASelectedCopy) {
    m_session->play();
    const MotionShot original = m_session->plan().shots[2];
    m_session->duplicateShot(original.id);
    ASSERT_EQ(count(), 4u);
    MotionShot copy = m_session->plan().shots[3];
    EXPECT_NE(copy.id, original.id);
    EXPECT_EQ(m_session->selectedShotID(), copy.id);
    copy.id = original.id;
    EXPECT_EQ(copy, original);
    expectShown(3);
}

TEST_F(ShotListTest, MoveSelectionStopsAtEitherEnd) {
    m_session->select(id(0));
    m_session->seek(0.3);
    m_session->moveSelection(-1);
    EXPECT_EQ(m_session->selectedShotID(), id(0));
    EXPECT_DOUBLE_EQ(m_session->time(), 0.3);  // nothing at all happened

    m_session->moveSelection(+1);
    EXPECT_EQ(m_session->selectedShotID(), id(1));
    expectShown(1);
    m_session->moveSelection(+5);
    EXPECT_EQ(m_session->selectedShotID(), id(2));
    m_session->moveSelection(+1);
    EXPECT_EQ(m_session->selectedShotID(), id(2));
}

TEST_F(ShotListTest, SelectingTheSelectedShotStillShowsItAndPauses) {
    m_session->select(id(1));
    m_session->play();
    m_session->advance(10);
    m_session->advance(11);
    m_session->select(id(1));
    expectShown(1);
}

TEST_F(ShotListTest, ARandomAngleIsNeverTheCurrentOne) {
    m_session->select(id(1));
    for (int i = 0; i < 60; ++i) {
        const TiltPreset before = m_session->plan().shots[1].angle;
        m_session->turnSelectedShotToRandomAngle();
        EXPECT_NE(m_session->plan().shots[1].angle, before);
    }
    expectShown(1);
}

class CanvasTest : public MotionSessionTest {};

TEST_F(CanvasTest, AttachPreviewsTheFilmAndDetachGivesTheStillPictureBack) {
    openPicture();
    m_session->attach(*m_model);
    ASSERT_TRUE(m_model->motionPreviewSettings());
    EXPECT_EQ(m_session->selectedShotID(), m_session->plan().shots.front().id);

    const auto atStart = *m_model->motionPreviewSettings();
    m_session->select(m_session->plan().shots[1].id);  // a close-up from the left
    EXPECT_NE(m_model->motionPreviewSettings()->camera, atStart.camera);

    m_session->detach();
    EXPECT_FALSE(m_model->motionPreviewSettings());
    EXPECT_FALSE(m_model->motionOverlay());
}

TEST_F(CanvasTest, ANewPictureOfNoSizeIsNotPreviewed) {
    m_session->attach(*m_model);
    EXPECT_FALSE(m_model->motionPreviewSettings());
}

}  // namespace

}  // namespace motion
