#include "notch/NotchSurface.h"

#include <gtest/gtest.h>

#include "notch/NotchGeometry.h"
#include "notch/NotchState.h"

namespace notch {
namespace {

const NotchGeometry kNoHousing{.screenFrame = {0, 0, 1512, 982}};
const NotchGeometry kHousing{.screenFrame = {0, 0, 1512, 982}, .notch = {200, 38},
                             .menuBarHeight = 38};

NotchNotice plainNotice() { return {.symbol = "checkmark.circle", .title = "Copied"}; }

NotchNotice noticeWithActions() {
    NotchNotice notice = plainNotice();
    notice.actions.push_back({.title = "Open", .isPrimary = true, .perform = [] {}});
    return notice;
}

NotchNotice promptWithActions() {
    NotchNotice notice = noticeWithActions();
    notice.isPrompt = true;
    return notice;
}

TEST(NotchSurfaceTest, LibrarySizeFollowsTheScreen) {
    struct Case {
        const char* name;
        QSizeF screen;
        QSizeF expanded;
        QSizeF compact;
    };
    const Case cases[] = {
        // The zero frame counts as 1512 by 982; 1400 is then clamped to 1240.
        {"zero frame", {0, 0}, {1240, 727}, {900, 500}},
        {"large screen clamps both", {3024, 1964}, {1240, 780}, {900, 500}},
        {"1280 by 800", {1280, 800}, {1168, 592}, {900, 500}},
        {"small screen clamps up", {700, 500}, {660, 480}, {660, 480}},
        // 725 * 0.74 = 536.5 rounds away from zero.
        {"halves round away from zero", {900, 725}, {788, 537}, {788, 500}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const NotchGeometry geometry{.screenFrame = QRectF(QPointF(0, 0), c.screen)};
        EXPECT_EQ(NotchSurface::librarySize(geometry, true), c.expanded);
        EXPECT_EQ(NotchSurface::librarySize(geometry, false), c.compact);
        EXPECT_EQ(NotchSurface::library().contentSize(geometry, {.library = true}), c.expanded);
    }
}

// A saved file's name, read whole beside its button.
NotchNotice twoLineNotice() {
    NotchNotice notice = noticeWithActions();
    notice.detail = "Kestrel Capture 2026-12-17 at 17.58.04.png";
    notice.detailLines = 2;
    return notice;
}

TEST(NotchSurfaceTest, ContentSizeOfEachSurface) {
    struct Case {
        const char* name;
        NotchSurface surface;
        NotchGeometry geometry;
        NotchSurface::Expansion expansion;
        QSizeF size;
    };
    const Case cases[] = {
        {"plain notice, no housing", NotchSurface::notice(plainNotice()), kNoHousing, {},
         {340, 56}},
        {"plain notice, housing", NotchSurface::notice(plainNotice()), kHousing, {}, {340, 94}},
        {"notice with actions, housing", NotchSurface::notice(noticeWithActions()), kHousing, {},
         {380, 94}},
        {"a detail of two lines, with actions", NotchSurface::notice(twoLineNotice()), kNoHousing, {},
         {420, 72}},
        {"prompt with actions is sized as a prompt", NotchSurface::notice(promptWithActions()),
         kHousing, {}, {420, 166}},
        {"home, no housing", NotchSurface::home(), kNoHousing, {}, {760, 218}},
        {"home, housing", NotchSurface::home(), kHousing, {}, {760, 228}},
        {"settings", NotchSurface::settings(), kHousing, {}, {780, 580}},
        {"recording compact, no housing", NotchSurface::recording(), kNoHousing, {}, {236, 30}},
        {"recording compact, housing", NotchSurface::recording(), kHousing, {}, {440, 38}},
        {"recording expanded, no housing", NotchSurface::recording(), kNoHousing,
         {.recordingPill = true}, {640, 84}},
        {"scrolling ignores the pill flag", NotchSurface::scrolling(), kNoHousing,
         {.recordingPill = true}, {236, 30}},
        {"peek, housing", NotchSurface::peek(), kHousing, {}, {748, 38}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.surface.contentSize(c.geometry, c.expansion), c.size);
    }
}

TEST(NotchSurfaceTest, ContentSizeReadsTheStateFlags) {
    NotchState state;
    state.setRecordingPillExpanded(true);
    EXPECT_EQ(NotchSurface::recording().contentSize(kNoHousing, state), QSizeF(640, 84));
    EXPECT_EQ(NotchSurface::library().contentSize(kNoHousing, state), QSizeF(900, 500));
    state.setLibraryExpanded(true);
    EXPECT_EQ(NotchSurface::library().contentSize(kNoHousing, state), QSizeF(1240, 727));
}

TEST(NotchSurfaceTest, CornerRadii) {
    using Radii = NotchSurface::CornerRadii;
    struct Case {
        const char* name;
        NotchSurface surface;
        NotchGeometry geometry;
        NotchSurface::Expansion expansion;
        Radii radii;
    };
    const Case cases[] = {
        {"notice", NotchSurface::notice(plainNotice()), kHousing, {}, {12, 22}},
        {"sheet", NotchSurface::library(), kNoHousing, {}, {12, 30}},
        {"expanded pill", NotchSurface::recording(), kHousing, {.recordingPill = true}, {12, 22}},
        {"compact pill, housing", NotchSurface::recording(), kHousing, {}, {8, 10}},
        {"scrolling, no housing", NotchSurface::scrolling(), kNoHousing,
         {.recordingPill = true}, {6, 12}},
        {"peek, housing", NotchSurface::peek(), kHousing, {}, {8, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.surface.cornerRadii(c.geometry, c.expansion), c.radii);
    }
}

TEST(NotchSurfaceTest, EqualityAndIdentity) {
    NotchNotice first = plainNotice();
    NotchNotice retitled = first;
    retitled.title = "Something else";
    EXPECT_EQ(NotchSurface::notice(first), NotchSurface::notice(retitled));
    EXPECT_NE(NotchSurface::notice(first), NotchSurface::notice(plainNotice()));
    EXPECT_NE(NotchSurface::notice(first), NotchSurface::home());
    EXPECT_NE(NotchSurface::recording(), NotchSurface::scrolling());
    EXPECT_EQ(NotchSurface::home(), NotchSurface::home());

    EXPECT_EQ(NotchSurface::notice(first).id(), "notice-" + first.id.toString());
    EXPECT_EQ(NotchSurface::library().id(), "library");
    EXPECT_EQ(NotchSurface::peek().id(), "peek");
    EXPECT_TRUE(NotchSurface::settings().isSheet());
    EXPECT_FALSE(NotchSurface::notice(first).isSheet());
}

TEST(NotchNoticeTest, EveryNoticeHasItsOwnIdAndCopiesKeepIt) {
    const NotchNotice a = plainNotice();
    const NotchNotice b = plainNotice();
    EXPECT_NE(a.id, b.id);
    const NotchNotice copy = a;
    EXPECT_EQ(copy, a);
}

}  // namespace
}  // namespace notch
