#include "notch/view/NotchScrollingIndicator.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLocale>

#include "foundation/Clock.h"
#include "notch/view/NotchHostingView.h"
#include "notch/view/NotchPillButton.h"
#include "notch/NotchScrollingLink.h"
#include "notch/view/NotchShellView.h"
#include "notch/NotchState.h"
#include "support/QtTestApplication.h"

namespace notch {
namespace {

// A scrolling capture that keeps the session's rules for Done and Cancel: each takes effect
// only while the capture runs and no ending is chosen yet.
class FakeScrollingSession final : public NotchScrollingLink {
public:
    enum class Ending { none, finish, cancel };

    int pixelHeight() const override { return height; }
    bool isFinishing() const override { return finishing; }
    void finish() override {
        ++finishCalls;
        if (!active || ending != Ending::none) return;
        ending = Ending::finish;
        finishing = true;
        emit progressChanged();
    }
    void cancel() override {
        ++cancelCalls;
        if (!active || ending != Ending::none) return;
        ending = Ending::cancel;
    }

    void grow(int to) {
        height = to;
        emit progressChanged();
    }

    bool active = true;
    int height = 0;
    bool finishing = false;
    Ending ending = Ending::none;
    int finishCalls = 0;
    int cancelCalls = 0;
};

class NotchScrollingIndicatorTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        testing_support::ensureApplication();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    static void TearDownTestSuite() { QLocale::setDefault(QLocale::system()); }

    // The pill as the notch shows it: the shell view in the hosting view, with the session
    // handed in through the shell's actions.
    NotchScrollingIndicator* showPill() {
        hosting.resize(364, 62);  // the pill plus the panel's margins
        hosting.setRootView(new NotchShellView(state, {.scrolling = &session}, clock));
        state.setGeometry(NotchGeometry{.screenFrame = QRectF(0, 0, 1280, 800)});
        state.setSurface(NotchSurface::scrolling());
        state.setPresented(true);
        hosting.show();
        QApplication::processEvents();  // layouts and the rectangles' change notices
        return qobject_cast<NotchScrollingIndicator*>(
            static_cast<NotchShellView*>(hosting.rootView())->content());
    }

    foundation::FakeClock clock;
    NotchState state;
    NotchHostingView hosting{state};
    FakeScrollingSession session;
};

TEST_F(NotchScrollingIndicatorTest, CountAndSpokenLabelFollowTheStitchedHeight) {
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    struct Case {
        int pixelHeight;
        const char* count;
        const char* label;
    };
    for (const Case& c :
         {Case{0, "Scroll", "Scrolling capture"}, Case{1, "1", "Scrolling capture, 1 pixels tall"},
          Case{12480, "12,480", "Scrolling capture, 12480 pixels tall"}}) {
        SCOPED_TRACE(c.pixelHeight);
        EXPECT_EQ(NotchScrollingIndicator::countText(c.pixelHeight, english), c.count);
        EXPECT_EQ(NotchScrollingIndicator::progressLabel(c.pixelHeight), c.label);
    }

    NotchScrollingIndicator* pill = showPill();
    ASSERT_NE(pill, nullptr) << "the scrolling surface shows no pill";
    EXPECT_EQ(pill->shownCount(), "Scroll");
    EXPECT_EQ(pill->progressGroup()->accessibleName(), "Scrolling capture");
    session.grow(12480);
    EXPECT_EQ(pill->shownCount(), "12,480");
    // The new count rolls in on the clock and comes to rest.
    EXPECT_TRUE(pill->isCountRolling());
    for (int i = 0; i < 120 && pill->isCountRolling(); ++i) {
        clock.advance(1.0 / 60);
        pill->tickCount();
    }
    EXPECT_FALSE(pill->isCountRolling());
    EXPECT_EQ(pill->progressGroup()->accessibleName(), "Scrolling capture, 12480 pixels tall");
}

TEST_F(NotchScrollingIndicatorTest, DoneFinishesAndSwapsTheButtonsForTheSavingIndicator) {
    NotchScrollingIndicator* pill = showPill();
    ASSERT_NE(pill, nullptr);
    EXPECT_EQ(pill->doneButton()->toolTip(), "Finish the scrolling capture");
    EXPECT_EQ(pill->cancelButton()->label(), "Cancel the scrolling capture");
    EXPECT_TRUE(pill->doneButton()->isVisible());
    EXPECT_TRUE(pill->cancelButton()->isVisible());
    EXPECT_FALSE(pill->savingIndicator()->isVisible());
    // The notch panel takes the clicks of both buttons.
    EXPECT_EQ(state.interactiveRects().size(), 2u);

    pill->doneButton()->click();
    EXPECT_EQ(session.ending, FakeScrollingSession::Ending::finish);
    EXPECT_FALSE(pill->doneButton()->isVisible());
    EXPECT_FALSE(pill->cancelButton()->isVisible());
    EXPECT_TRUE(pill->savingIndicator()->isVisible());
    EXPECT_EQ(pill->savingIndicator()->accessibleName(), "Saving the scrolling capture");
    QApplication::processEvents();
    EXPECT_TRUE(state.interactiveRects().empty());
}

TEST_F(NotchScrollingIndicatorTest, CancelAsksTheSessionToEndWithoutAPicture) {
    NotchScrollingIndicator* pill = showPill();
    ASSERT_NE(pill, nullptr);
    pill->cancelButton()->click();
    EXPECT_EQ(session.cancelCalls, 1);
    EXPECT_EQ(session.ending, FakeScrollingSession::Ending::cancel);
    EXPECT_FALSE(session.finishing);
    EXPECT_EQ(session.finishCalls, 0);
}

TEST_F(NotchScrollingIndicatorTest, GroupsSitApartByTheHousingAndInsideTheInsets) {
    struct Case {
        const char* name;
        QSizeF housing;
        int inset;
        int leastGap;
        int width;
    };
    // Offered less room than it needs, the pill keeps the gap: it is a least length.
    for (const Case& c : {Case{"no housing", {0, 0}, 16, 8, 236}, Case{"housing", {200, 32}, 20, 200, 440},
                          Case{"housing, squeezed", {200, 32}, 20, 200, 150}}) {
        SCOPED_TRACE(c.name);
        NotchScrollingIndicator pill(
            NotchGeometry{.screenFrame = QRectF(0, 0, 1512, 982), .notch = c.housing}, &session);
        pill.resize(c.width, 30);
        pill.show();
        QApplication::processEvents();
        const QRect progress = pill.progressGroup()->geometry();
        const QRect actions = pill.doneButton()->parentWidget()->geometry();
        EXPECT_EQ(progress.left(), c.inset);
        EXPECT_EQ(pill.width() - actions.right() - 1, c.inset);
        EXPECT_GE(actions.left() - progress.right() - 1, c.leastGap);
    }
}

TEST_F(NotchScrollingIndicatorTest, WithoutASessionThePillShowsNoProgressAndItsButtonsDoNothing) {
    NotchScrollingIndicator pill(NotchGeometry{.screenFrame = QRectF(0, 0, 1280, 800)}, nullptr);
    EXPECT_EQ(pill.shownCount(), "Scroll");
    pill.doneButton()->click();
    pill.cancelButton()->click();
    EXPECT_FALSE(pill.savingIndicator()->isVisibleTo(&pill));
}

}  // namespace
}  // namespace notch
