// The clip transition card on a model over fakes, offscreen: the tiles, the slider that writes
// once per drag, and the short-clip note.

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>

#include "studio/model/StudioModelHarness.h"
#include "studio/view/StudioClipTransitionCard.h"
#include "support/QtTestApplication.h"
#include "ui/widgets/RichSlider.h"

namespace studio::testing {
namespace {

using Kind = RecordingClipTransition::Kind;
using Choice = ClipTransitionChoice;

TEST(ClipTransitionRulesTest, DurationsAndTheNote) {
    struct Case {
        std::optional<double> stored;
        double written;
    };
    for (const Case& c : {Case{std::nullopt, 0.4}, Case{0.6, 0.6}, Case{5.0, 1.0}, Case{0.05, 0.2},
                          Case{std::numeric_limits<double>::quiet_NaN(), 0.4}})
        EXPECT_DOUBLE_EQ(clipTransitionDuration(c.stored), c.written) << c.stored.value_or(-1);
    EXPECT_NEAR(snappedTransitionDuration(0.73), 0.75, 1e-9);
    EXPECT_NEAR(snappedTransitionDuration(0.724), 0.70, 1e-9);
    EXPECT_NEAR(snappedTransitionDuration(0.225), 0.25, 1e-9);  // halves away from zero

    const RecordingClipTransition dissolve{Kind::crossfade, 0.4};
    EXPECT_EQ(shortClipNote(dissolve, 0.25), "Plays 0.25s - the clips are short");
    EXPECT_EQ(shortClipNote(dissolve, 0.396), std::nullopt);  // within 0.005 s
    EXPECT_EQ(shortClipNote(dissolve, std::nullopt), std::nullopt);  // can't play at all
    EXPECT_EQ(shortClipNote(std::nullopt, 0.25), std::nullopt);
}

class StudioClipTransitionCardTest : public StudioModelTest {
protected:
    void SetUp() override {
        StudioModelTest::SetUp();
        testing_support::ensureApplication();
    }
    void TearDown() override {
        card.reset();
        StudioModelTest::TearDown();
    }
    // A recording cut at `at` seconds, the card on its first clip.
    StudioClipTransitionCard& openCut(double at = 4) {
        RecordingStudioModel& studio = openLoaded(makeSession());
        studio.splitClip(at);
        step();
        card = std::make_unique<StudioClipTransitionCard>(studio, studio.clipTimeline().segments.at(0).id);
        card->resize(340, 200);
        card->show();
        return *card;
    }
    // Control returns to the event loop: the undo group closes.
    void step() {
        settle();
        QApplication::processEvents();
    }
    std::optional<RecordingClipTransition> stored() const { return model->transition(card->clipID()); }
    std::size_t undoCount() const { return model->editUndoManager().undoCount(); }
    std::string undoName() const { return model->editUndoManager().undoActionName(); }
    void click(QWidget* widget) {
        const QPoint at = widget->rect().center();
        QMouseEvent press(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, {});
        QApplication::sendEvent(widget, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, {});
        QApplication::sendEvent(widget, &release);
        step();
    }
    bool sliderShown() const { return card->slider()->isVisibleTo(card.get()); }

    std::unique_ptr<StudioClipTransitionCard> card;
};

TEST_F(StudioClipTransitionCardTest, TilesWriteOneStepEachAndKeepTheDuration) {
    StudioClipTransitionCard& view = openCut();
    EXPECT_TRUE(view.tile(Choice::none)->isSelected());
    EXPECT_EQ(view.caption()->text(), "Straight to the next clip.");
    const QFont caption = view.caption()->font();
    EXPECT_DOUBLE_EQ(caption.pixelSize() > 0 ? caption.pixelSize()
                                             : caption.pointSizeF() * view.caption()->logicalDpiY() / 72.0,
                     11.5);  // pixels
    EXPECT_FALSE(sliderShown());
    EXPECT_EQ(view.tile(Choice::fadeToBlack)->toolTip(), "Dips to black, then up on the next clip.");

    const std::size_t before = undoCount();
    click(view.tile(Choice::crossfade));
    EXPECT_EQ(stored(), (RecordingClipTransition{Kind::crossfade, 0.4}));
    EXPECT_EQ(undoCount(), before + 1);
    EXPECT_EQ(undoName(), "Change Transition");
    EXPECT_TRUE(view.tile(Choice::crossfade)->isSelected());
    EXPECT_EQ(view.caption()->text(), "This clip dissolves into the next.");
    EXPECT_TRUE(sliderShown());

    click(view.tile(Choice::crossfade));  // the selected tile records nothing
    EXPECT_EQ(undoCount(), before + 1);

    model->editUndoManager().undo();
    step();
    EXPECT_EQ(stored(), std::nullopt);
    EXPECT_TRUE(view.tile(Choice::none)->isSelected());  // the card follows the undo
    EXPECT_FALSE(sliderShown());

    model->setTransition(Kind::crossfade, 0.6, view.clipID());
    step();
    click(view.tile(Choice::fadeToBlack));
    EXPECT_EQ(stored(), (RecordingClipTransition{Kind::fadeToBlack, 0.6}));
    click(view.tile(Choice::none));
    EXPECT_EQ(stored(), std::nullopt);
    EXPECT_EQ(undoName(), "Remove Transition");
}

TEST_F(StudioClipTransitionCardTest, ADragWritesOnceWhenItEnds) {
    StudioClipTransitionCard& view = openCut();
    click(view.tile(Choice::crossfade));
    const std::size_t before = undoCount();
    int timelineWrites = 0;
    QObject::connect(model.get(), &RecordingStudioModel::propertyChanged, card.get(), [&](StudioProperty p) {
        if (p == StudioProperty::clipTimeline) ++timelineWrites;
    });

    // Drag along the track: the model sees nothing until the release.
    QWidget* track = view.slider()->track();
    ASSERT_NE(track, nullptr);
    const auto send = [&](QEvent::Type type, double fraction, Qt::MouseButtons buttons) {
        const QPointF at(track->width() * fraction, track->height() / 2.0);
        QMouseEvent event(type, at, track->mapToGlobal(at), Qt::LeftButton, buttons, {});
        QApplication::sendEvent(track, &event);
    };
    send(QEvent::MouseButtonPress, 0.3, Qt::LeftButton);
    for (double f : {0.35, 0.62, 0.8, 0.5}) send(QEvent::MouseMove, f, Qt::LeftButton);
    step();
    ASSERT_TRUE(view.draftDuration().has_value());
    const double draft = *view.draftDuration();
    EXPECT_NEAR(std::fmod(draft * 20 + 1e-9, 1.0), 0.0, 1e-6) << draft;  // on the 0.05 grid
    ASSERT_LT(draft, 0.7);
    EXPECT_EQ(stored()->duration, 0.4);
    EXPECT_EQ(timelineWrites, 0);
    send(QEvent::MouseButtonRelease, 0.5, Qt::NoButton);
    step();
    EXPECT_EQ(timelineWrites, 1);
    EXPECT_NEAR(stored()->duration, draft, 1e-9);
    EXPECT_EQ(stored()->kind, Kind::crossfade);
    EXPECT_EQ(undoCount(), before + 1);
    EXPECT_EQ(undoName(), "Change Transition");
    EXPECT_FALSE(view.draftDuration().has_value());

    // A value released at 0.73 stores 0.75.
    view.slider()->setValueBinding(0.61);
    view.slider()->setValueBinding(0.73);
    view.slider()->onEnded();
    step();
    EXPECT_NEAR(stored()->duration, 0.75, 1e-9);
    EXPECT_EQ(undoCount(), before + 2);

    // Another clip in the middle of a drag: the draft goes, nothing is written for either.
    view.slider()->setValueBinding(0.3);
    const std::size_t steps = undoCount();
    view.setClipID(model->clipTimeline().segments.at(1).id);
    view.slider()->onEnded();
    step();
    EXPECT_EQ(undoCount(), steps);
    EXPECT_NEAR(model->transition(model->clipTimeline().segments.at(0).id)->duration, 0.75, 1e-9);
}

TEST_F(StudioClipTransitionCardTest, TheNoteShowsWhenTheClipsAreShort) {
    // Two clips of 0.5 s around the cut: a 0.4 s dissolve plays 0.25 s.
    RecordingStudioModel& studio = openLoaded(makeSession());
    studio.splitClip(0.5);
    step();
    studio.splitClip(1.0);
    step();
    const auto first = studio.clipTimeline().segments.at(0).id;
    card = std::make_unique<StudioClipTransitionCard>(studio, first);
    EXPECT_FALSE(card->note()->isVisibleTo(card.get()));
    card->choose(Choice::crossfade);
    EXPECT_TRUE(card->note()->isVisibleTo(card.get()));
    EXPECT_EQ(card->note()->text(), "Plays 0.25s - the clips are short");
}

}  // namespace
}  // namespace studio::testing
