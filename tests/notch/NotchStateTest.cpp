#include "notch/NotchState.h"

#include <gtest/gtest.h>

namespace notch {
namespace {

// Counts every notification of a state.
struct Notifications {
    explicit Notifications(NotchState& state) {
        QObject::connect(&state, &NotchState::surfaceChanged, [this] { ++surface; });
        QObject::connect(&state, &NotchState::isPresentedChanged, [this] { ++presented; });
        QObject::connect(&state, &NotchState::geometryChanged, [this] { ++geometry; });
        QObject::connect(&state, &NotchState::isRecordingPillExpandedChanged, [this] { ++pill; });
        QObject::connect(&state, &NotchState::isLibraryExpandedChanged, [this] { ++library; });
    }
    int total() const { return surface + presented + geometry + pill + library; }
    int surface = 0, presented = 0, geometry = 0, pill = 0, library = 0;
};

TEST(NotchStateTest, StartsEmptyOnTheZeroGeometry) {
    const NotchState state;
    EXPECT_FALSE(state.surface());
    EXPECT_FALSE(state.isPresented());
    EXPECT_EQ(state.geometry(), NotchGeometry{});
    EXPECT_EQ(state.geometry().menuBarHeight, 24);
    EXPECT_TRUE(state.interactiveRects().empty());
}

TEST(NotchStateTest, NotifiesOnlyOnChange) {
    NotchState state;
    Notifications seen(state);

    state.setPresented(false);
    state.setGeometry(NotchGeometry{});
    state.setSurface(std::nullopt);
    state.setRecordingPillExpanded(false);
    state.setLibraryExpanded(false);
    EXPECT_EQ(seen.total(), 0);

    state.setPresented(true);
    state.setPresented(true);
    state.setGeometry({.screenFrame = {0, 0, 1280, 800}});
    state.setGeometry({.screenFrame = {0, 0, 1280, 800}});
    state.setSurface(NotchSurface::home());
    state.setSurface(NotchSurface::home());
    state.setLibraryExpanded(true);
    state.setRecordingPillExpanded(true);
    EXPECT_EQ(seen.presented, 1);
    EXPECT_EQ(seen.geometry, 1);
    EXPECT_EQ(seen.surface, 1);
    EXPECT_EQ(seen.library, 1);
    EXPECT_EQ(seen.pill, 1);
}

TEST(NotchStateTest, AnEqualNoticeIsStoredSilently) {
    NotchState state;
    NotchNotice notice{.title = "Uploading"};
    state.setSurface(NotchSurface::notice(notice));
    Notifications seen(state);

    notice.title = "Uploaded";
    state.setSurface(NotchSurface::notice(notice));
    EXPECT_EQ(seen.surface, 0);
    EXPECT_EQ(state.surface()->asNotice()->title, "Uploaded");
}

TEST(NotchStateTest, InteractiveRectsAreNotAnObservedProperty) {
    NotchState state;
    Notifications seen(state);
    int rectChanges = 0;
    QObject::connect(&state, &NotchState::interactiveRectsChanged, [&] { ++rectChanges; });
    state.setInteractiveRects({QRectF(10, 0, 40, 20)});
    state.setInteractiveRects({QRectF(10, 0, 40, 20)});
    EXPECT_EQ(seen.total(), 0);
    EXPECT_EQ(rectChanges, 1);
}

}  // namespace
}  // namespace notch
