#include "notch/view/NotchHostingView.h"

#include <gtest/gtest.h>

#include "support/QtTestApplication.h"

#include <QApplication>
#include <QPointer>

#include "foundation/Clock.h"
#include "notch/view/NotchNoticeButton.h"
#include "notch/view/NotchNoticeView.h"
#include "notch/view/NotchShellView.h"
#include "notch/NotchState.h"

namespace notch {
namespace {

QApplication& application() { return testing_support::ensureApplication(); }

class NotchHostingViewTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { application(); }

    void SetUp() override {
        hosting.resize(444, 88);  // a notice with actions plus the panel's margins
        hosting.setRootView(new NotchShellView(state, {}, clock));
        state.setGeometry(NotchGeometry{.screenFrame = QRectF(0, 0, 1280, 800)});
    }

    void showNotice(NotchNotice notice) {
        state.setSurface(NotchSurface::notice(std::move(notice)));
        state.setPresented(true);
        hosting.show();
        QApplication::processEvents();  // layouts and the rectangles' change notices
    }

    foundation::FakeClock clock;
    NotchState state;
    NotchHostingView hosting{state};
};

TEST_F(NotchHostingViewTest, aNoticeReportsItsButtonInHostingCoordinates) {
    NotchNotice notice{.symbol = "camera.viewfinder", .title = "Screenshot saved"};
    notice.actions = {{.title = "Show", .isPrimary = true, .perform = {}},
                      {.title = "Hidden", .isPrimary = false, .perform = {}}};
    showNotice(notice);

    ASSERT_EQ(state.interactiveRects().size(), 1u);
    const QRectF rect = state.interactiveRects().front();
    auto* view = qobject_cast<NotchNoticeView*>(
        static_cast<NotchShellView*>(hosting.rootView())->content());
    ASSERT_NE(view, nullptr);
    const NotchNoticeButton* button = view->actionButtons().front();
    EXPECT_EQ(rect, QRectF(button->mapTo(&hosting, QPointF(0, 0)), QSizeF(button->size())));
    EXPECT_EQ(rect.height(), NotchNoticeButton::kHeight);
    // The container (380 wide) is centred; the button sits at its trailing inset of 24.
    EXPECT_DOUBLE_EQ(rect.right(), (444 - 380) / 2.0 + 380 - 24);
}

// An upload's notice says how far it got: the same notice with new words is shown in place,
// its view and button kept, while another notice of the same words replaces it.
TEST_F(NotchHostingViewTest, aRewordedNoticeShowsItsNewWordsInPlace) {
    NotchNotice notice{.symbol = "arrow.up.circle", .title = "Uploading…", .detail = "shot.png"};
    notice.actions = {{.title = "Cancel", .isPrimary = false, .perform = {}}};
    showNotice(notice);
    auto* shell = static_cast<NotchShellView*>(hosting.rootView());
    const QPointer<NotchNoticeView> view = qobject_cast<NotchNoticeView*>(shell->content());
    ASSERT_TRUE(view);

    notice.title = "Uploading… 42%";
    state.setSurface(NotchSurface::notice(notice));
    QApplication::processEvents();
    EXPECT_EQ(shell->content(), view.data()) << "the same view";
    EXPECT_EQ(view->notice().title, "Uploading… 42%");
    EXPECT_EQ(view->notice().detail, "shot.png");
    EXPECT_EQ(view->actionButtons().size(), 1u);

    NotchNotice other = notice;
    other.id = foundation::Uuid::make();
    state.setSurface(NotchSurface::notice(other));
    QApplication::processEvents();
    EXPECT_NE(shell->content(), view.data()) << "another notice, another view";
}

TEST_F(NotchHostingViewTest, takesTheMouseOnlyNearReportedRectangles) {
    NotchNotice notice{.symbol = "xmark", .title = "Failed"};
    notice.actions = {{.title = "Retry", .isPrimary = false, .perform = {}}};
    showNotice(notice);
    ASSERT_EQ(state.interactiveRects().size(), 1u);
    const QRectF rect = state.interactiveRects().front();

    const struct {
        const char* name;
        QPointF point;
        bool accepted;
    } cases[] = {
        {"inside", rect.center(), true},
        {"onePointLeft", {rect.left() - 1, rect.center().y()}, true},
        {"twoPointsAbove", {rect.center().x(), rect.top() - 2}, true},
        {"threePointsLeft", {rect.left() - 3, rect.center().y()}, false},
        {"threePointsBelow", {rect.center().x(), rect.bottom() + 3}, false},
        {"onTheTitle", {70, 28}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(hosting.acceptsMouse(c.point), c.accepted);
    }
    ASSERT_EQ(hosting.inputRegion().size(), 1u);
    EXPECT_EQ(hosting.inputRegion().front(), rect.adjusted(-2, -2, 2, 2).toAlignedRect());
}

TEST_F(NotchHostingViewTest, nothingReportedMeansNoClicksAtAll) {
    showNotice(NotchNotice{.symbol = "checkmark", .title = "Copied"});
    EXPECT_TRUE(state.interactiveRects().empty());
    EXPECT_FALSE(hosting.acceptsMouse(QPointF(222, 28)));

    NotchNotice withAction{.symbol = "checkmark", .title = "Copied"};
    withAction.actions = {{.title = "Undo", .isPrimary = false, .perform = {}}};
    showNotice(withAction);
    EXPECT_EQ(state.interactiveRects().size(), 1u);

    state.setSurface(std::nullopt);  // ordered out
    QApplication::processEvents();
    EXPECT_TRUE(state.interactiveRects().empty());
    EXPECT_TRUE(hosting.inputRegion().empty());
}

}  // namespace
}  // namespace notch
