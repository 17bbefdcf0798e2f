#include <gtest/gtest.h>

#include "motion/session/MotionSessionFixture.h"

namespace motion {

namespace {

using annotation::TiltPreset;

class PlanEditsTest : public MotionSessionTest {
protected:
    const MotionPlan& plan() const { return m_session->plan(); }
    void expectShown(std::size_t index) const {
        EXPECT_FALSE(m_session->isPlaying());
        EXPECT_NEAR(m_session->time(), plan().startTime(index) + 0.05, 1e-9);
    }
};

TEST_F(PlanEditsTest, AddShotAfterTheSelectionRaisesItsZoomAndTurnsIt) {
    struct Case {
        const char* name;
        double zoom;
        TiltPreset angle;
        double expectedZoom;
        TiltPreset expectedAngle;
    };
    for (const Case& c : {Case{"ordinary", 1.2, TiltPreset::left, 1.6, TiltPreset::right},
                          Case{"held below 2.5", 2.4, TiltPreset::hero, 2.5, TiltPreset::left},
                          Case{"raised to 1.6", 0.5, TiltPreset::right, 1.6, TiltPreset::left}}) {
        SCOPED_TRACE(c.name);
        MotionPlan three = plainPlan({1, 1, 1});
        three.shots[1].zoom = c.zoom;
        three.shots[1].angle = c.angle;
        three.shots[1].title = "Middle";
        m_session->setPlan(three);
        m_session->select(three.shots[1].id);

        m_session->addShot();
        ASSERT_EQ(plan().shots.size(), 4u);
        const MotionShot& added = plan().shots[2];
        EXPECT_DOUBLE_EQ(added.zoom, c.expectedZoom);
        EXPECT_EQ(added.angle, c.expectedAngle);
        EXPECT_EQ(added.title, "Middle");
        EXPECT_NE(added.id, three.shots[1].id);
        EXPECT_EQ(plan().shots[3].id, three.shots[2].id);
        EXPECT_EQ(m_session->selectedShotID(), added.id);
        expectShown(2);
    }
}

TEST_F(PlanEditsTest, AddShotWithoutASelectionAppendsTheDefaultShot) {
    for (const std::size_t shots : {3u, 0u}) {
        SCOPED_TRACE(shots);
        MotionPlan made = plainPlan(std::vector<double>(shots, 1.0));
        m_session->setPlan(made);
        m_session->setSelectedShotID(std::nullopt);

        m_session->addShot();
        ASSERT_EQ(plan().shots.size(), shots + 1);
        const MotionShot& added = plan().shots.back();
        EXPECT_EQ(added.focus, (annotation::UnitPoint{0.5, 0.5}));
        EXPECT_DOUBLE_EQ(added.zoom, 1.6);
        EXPECT_EQ(added.angle, TiltPreset::left);
        EXPECT_DOUBLE_EQ(added.hold, 1.4);
        EXPECT_EQ(added.title, "");
        EXPECT_EQ(m_session->selectedShotID(), added.id);
    }
}

TEST_F(PlanEditsTest, MoveShotSwapsWithinTheListAndIgnoresMovesOffItsEnds) {
    m_session->setPlan(plainPlan({1, 2, 3}));
    const MotionPlan before = plan();
    m_session->seek(0.7);

    m_session->moveShot(before.shots[0].id, -1);
    m_session->moveShot(before.shots[2].id, +1);
    m_session->moveShot(QUuid::createUuid(), +1);
    EXPECT_EQ(plan(), before);
    EXPECT_DOUBLE_EQ(m_session->time(), 0.7);

    m_session->moveShot(before.shots[0].id, +1);
    EXPECT_EQ(plan().shots[0].id, before.shots[1].id);
    EXPECT_EQ(plan().shots[1].id, before.shots[0].id);
    expectShown(1);
}

TEST_F(PlanEditsTest, ReplaceShotShowsItsStartOrItsHold) {
    m_session->setPlan(plainPlan({2, 2, 2}));
    MotionShot changed = plan().shots[1];
    changed.zoom = 2;

    m_session->replaceShot(changed, true);
    EXPECT_DOUBLE_EQ(plan().shots[1].zoom, 2);
    expectShown(1);

    changed.title = "Look here";
    m_session->replaceShot(changed, false);
    EXPECT_EQ(plan().shots[1].title, "Look here");
    EXPECT_NEAR(m_session->time(), plan().startTime(1) + 0.8, 1e-9);

    const MotionPlan before = plan();
    MotionShot stranger = changed;
    stranger.id = QUuid::createUuid();
    m_session->replaceShot(stranger, true);
    EXPECT_EQ(plan(), before);
}

TEST_F(PlanEditsTest, ReplacingAShortLastShotKeepsThePlayheadInsideTheFilm) {
    m_session->setPlan(plainPlan({1, 0.3}));
    m_session->replaceShot(plan().shots[1], false);
    EXPECT_DOUBLE_EQ(m_session->time(), plan().totalDuration());
}

TEST_F(PlanEditsTest, SetEndingPlaysTheLastStretchThroughTheEnding) {
    for (const MotionEnding ending : {MotionEnding::fade, MotionEnding::none}) {
        m_session->setPlan(plainPlan({2, 2, 2}));
        m_session->setEnding(ending);
        EXPECT_EQ(plan().ending, ending);
        EXPECT_TRUE(m_session->isPlaying());
        const double total = plan().totalDuration();
        EXPECT_NEAR(m_session->time(), total - plan().endingDuration() - 1.2, 1e-9);
        m_session->pause();
    }
    // The worked example: a 10 s film ending in a fade starts playing at 7.8 s.
    MotionPlan tenSeconds = plainPlan({10 - 1.0});
    m_session->setPlan(tenSeconds);
    m_session->setEnding(MotionEnding::fade);
    ASSERT_DOUBLE_EQ(plan().totalDuration(), 10);
    EXPECT_NEAR(m_session->time(), 7.8, 1e-9);
}

TEST_F(PlanEditsTest, SetOpeningPlaysFromTheBeginning) {
    m_session->seek(4);
    m_session->setOpening(MotionOpening::flip);
    EXPECT_EQ(plan().opening, MotionOpening::flip);
    EXPECT_DOUBLE_EQ(m_session->time(), 0);
    EXPECT_TRUE(m_session->isPlaying());
}

TEST_F(PlanEditsTest, SetIntroPausesInsideTheCard) {
    struct Case {
        const char* name;
        MotionCard card;
        double expected;
    };
    for (const Case& c : {Case{"3 s", {.isOn = true, .title = "Hi", .duration = 3}, 1.4},
                          Case{"2 s", {.isOn = true, .title = "Hi", .duration = 2}, 1.2},
                          Case{"off", {.isOn = false, .title = "Hi", .duration = 3}, 0}}) {
        SCOPED_TRACE(c.name);
        m_session->play();
        m_session->setIntro(c.card);
        EXPECT_EQ(plan().intro, c.card);
        EXPECT_FALSE(m_session->isPlaying());
        EXPECT_NEAR(m_session->time(), c.expected, 1e-9);
    }
}

TEST_F(PlanEditsTest, SetOutroPausesInsideTheCard) {
    m_session->setPlan(plainPlan({2, 2, 2}));
    m_session->setOutro({.isOn = true, .title = "Bye", .duration = 2});
    const double total = plan().totalDuration();
    EXPECT_NEAR(m_session->time(), total - 2 + 1.4, 1e-9);

    m_session->setOutro({.isOn = false});
    EXPECT_DOUBLE_EQ(m_session->time(), plan().totalDuration());
}

}  // namespace

}  // namespace motion
