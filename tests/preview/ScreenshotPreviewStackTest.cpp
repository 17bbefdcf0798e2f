#include "preview/ScreenshotPreviewStack.h"

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "preview/CloudUploadLink.h"
#include "support/TempStorage.h"
#include "PreviewFixture.h"

namespace preview {
namespace {

using foundation::Uuid;
using testing::FakeQuickLook;
using testing::FakeUploader;

class StackTest : public testing_support::TempStorage {
public:
    StackTest() {
        m_stack.setQuickLook(&m_quickLook);
        m_stack.setUploader(&m_uploader);
    }

    Uuid addCard(PreviewMediaKind kind = PreviewMediaKind::image, fs::path url = "/captures/shot.png") {
        ScreenshotPreviewItem item{.url = std::move(url), .kind = kind};
        const Uuid id = item.id;
        m_stack.add(std::move(item));
        return id;
    }
    bool has(const Uuid& id) const { return m_stack.item(id) != nullptr; }
    bool leaving(const Uuid& id) const { return m_stack.dismissingItemIDs().contains(id); }

    foundation::FakeClock m_clock;
    FakeQuickLook m_quickLook;
    FakeUploader m_uploader;
    ScreenshotPreviewStack m_stack{m_clock};
};

TEST_F(StackTest, AFourthCardPushesOutTheOldestAtOnceAndLeavingCardsDoNotCount) {
    const Uuid first = addCard();
    const Uuid second = addCard();
    const Uuid third = addCard();
    const Uuid fourth = addCard();
    EXPECT_EQ(m_stack.itemIDs(), (std::vector{fourth, third, second}));
    EXPECT_TRUE(m_stack.dismissingItemIDs().empty()) << "pushed out without an exit animation";
    EXPECT_FALSE(m_stack.hasAutoDismissTask(first));

    m_stack.dismiss(third);
    const Uuid fifth = addCard();
    // Four cards in the list, but only three of them stay: the leaving one doesn't count.
    EXPECT_EQ(m_stack.itemIDs(), (std::vector{fifth, fourth, third, second}));
    ASSERT_TRUE(m_stack.frontItem().has_value());
    EXPECT_EQ(m_stack.frontItem()->id, fifth);
}

TEST_F(StackTest, ACardLeavesAfterEightSecondsAndIsRemovedAfterItsExit) {
    const Uuid id = addCard();
    m_clock.advance(7.9);
    EXPECT_FALSE(leaving(id));
    m_clock.advance(0.1);
    EXPECT_TRUE(leaving(id));
    EXPECT_TRUE(has(id)) << "stays in the list while its exit animation plays";
    EXPECT_FALSE(m_stack.frontItem().has_value());
    m_clock.advance(0.32);
    EXPECT_FALSE(has(id));
    EXPECT_TRUE(m_stack.dismissingItemIDs().empty());
    EXPECT_EQ(m_clock.pendingCount(), 0);
}

TEST_F(StackTest, AHoveredStackKeepsEveryCardAndTheyLeaveWithinTheRecheckAfterThePointerLeaves) {
    const Uuid older = addCard();
    m_clock.advance(1);
    const Uuid newer = addCard();
    m_stack.setHovered(newer, true);  // the pointer on one card holds them all
    m_clock.advance(30);
    EXPECT_TRUE(has(older));
    EXPECT_TRUE(has(newer));
    EXPECT_FALSE(leaving(older));

    m_stack.setHovered(older, false);  // a late exit of another card doesn't clear the hover
    EXPECT_EQ(m_stack.hoveredItemID(), newer);
    m_stack.setHovered(newer, false);
    m_clock.advance(ScreenshotPreviewStack::kRecheckDelay);
    EXPECT_FALSE(m_stack.frontItem().has_value()) << "both are leaving or gone";
    m_clock.advance(ScreenshotPreviewStack::kExitDuration);
    EXPECT_TRUE(m_stack.items().empty());
}

TEST_F(StackTest, ACardTheUserIsBusyWithStaysAndIsCheckedAgainEveryTwoSeconds) {
    struct Case {
        const char* name;
        std::function<void(StackTest&, const Uuid&)> hold;
        std::function<void(StackTest&, const Uuid&)> release;
    };
    const std::vector<Case> cases{
        {"menu open", [](StackTest& t, const Uuid& id) { t.m_stack.heldItemIDs().insert(id); },
         [](StackTest& t, const Uuid& id) { t.m_stack.heldItemIDs().erase(id); }},
        {"dragged", [](StackTest& t, const Uuid& id) { t.m_stack.setDraggingItemID(id); },
         [](StackTest& t, const Uuid& id) { t.m_stack.endDragging(id); }},
        {"prepared", [](StackTest& t, const Uuid& id) { t.m_stack.setPreparingItemIDs({id}); },
         [](StackTest& t, const Uuid&) { t.m_stack.setPreparingItemIDs({}); }},
        {"linking", [](StackTest& t, const Uuid& id) { t.m_stack.linkingItemIDs().insert(id); },
         [](StackTest& t, const Uuid& id) { t.m_stack.linkingItemIDs().erase(id); }},
        {"uploading", [](StackTest& t, const Uuid& id) { t.m_uploader.pending[id] = {}; },
         [](StackTest& t, const Uuid& id) { t.m_uploader.pending.erase(id); }},
        {"Quick Look showing", [](StackTest& t, const Uuid&) { t.m_quickLook.visible = true; },
         [](StackTest& t, const Uuid&) { t.m_quickLook.visible = false; }},
        {"collapsed", [](StackTest& t, const Uuid&) { t.m_stack.collapse(); },
         [](StackTest& t, const Uuid&) { t.m_stack.setCollapsed(false); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Uuid id = addCard();
        c.hold(*this, id);
        m_clock.advance(8 + 2 * 5);
        EXPECT_TRUE(has(id));
        EXPECT_FALSE(leaving(id));
        EXPECT_TRUE(m_stack.hasAutoDismissTask(id)) << "a re-check is pending";
        c.release(*this, id);
        m_clock.advance(ScreenshotPreviewStack::kRecheckDelay);
        EXPECT_TRUE(leaving(id));
        m_clock.advance(ScreenshotPreviewStack::kExitDuration);
        EXPECT_FALSE(has(id));
    }
}

TEST_F(StackTest, ExpandRestartsEveryRemainingCardAtEightSecondsOnlyWhenCollapsed) {
    const Uuid id = addCard();
    m_clock.advance(6);
    m_stack.expand();  // not collapsed: nothing restarts
    m_clock.advance(2);
    EXPECT_TRUE(leaving(id));
    m_clock.advance(1);

    const Uuid card = addCard();
    m_clock.advance(6);
    m_stack.collapse();
    EXPECT_TRUE(m_stack.isCollapsed());
    m_clock.advance(1);
    m_stack.expand();
    EXPECT_FALSE(m_stack.isCollapsed());
    m_clock.advance(7.9);
    EXPECT_FALSE(leaving(card)) << "got its full 8 seconds again";
    m_clock.advance(0.1);
    EXPECT_TRUE(leaving(card));
}

TEST_F(StackTest, AddingOrBringingToFrontWhileCollapsedExpandsAndRestartsTheTimers) {
    const Uuid older = addCard();
    m_clock.advance(5);
    m_stack.collapse();
    const Uuid newer = addCard();
    EXPECT_FALSE(m_stack.isCollapsed());
    m_clock.advance(7.9);
    EXPECT_FALSE(leaving(older)) << "the older card got a fresh 8 seconds too";
    EXPECT_TRUE(m_stack.bringToFront(older));
    EXPECT_EQ(m_stack.itemIDs(), (std::vector{older, newer}));
    m_clock.advance(0.1);
    EXPECT_TRUE(leaving(newer));
    EXPECT_FALSE(leaving(older));

    const auto before = m_stack.items();
    EXPECT_FALSE(m_stack.bringToFront(Uuid::make()));
    EXPECT_EQ(m_stack.items(), before);
}

TEST_F(StackTest, CollapseNeedsCardsAndRemovingTheLastCardUnfolds) {
    m_stack.collapse();
    EXPECT_FALSE(m_stack.isCollapsed());
    const Uuid id = addCard();
    m_stack.collapse();
    EXPECT_TRUE(m_stack.isCollapsed());
    m_stack.remove(id);
    EXPECT_FALSE(m_stack.isCollapsed());
}

TEST_F(StackTest, DismissClosesQuickLookClearsHoverAndDragAndHappensOnce) {
    const Uuid id = addCard();
    m_stack.setHovered(id, true);
    m_stack.setDraggingItemID(id);
    int dismissingChanges = 0;
    QObject::connect(&m_stack, &ScreenshotPreviewStack::dismissingItemIDsChanged, [&] { ++dismissingChanges; });

    m_stack.dismiss(id);
    m_stack.dismiss(id);
    m_stack.dismiss(Uuid::make());
    EXPECT_EQ(m_quickLook.closeCount, 1);
    EXPECT_EQ(dismissingChanges, 1);
    EXPECT_FALSE(m_stack.hoveredItemID().has_value());
    EXPECT_FALSE(m_stack.draggingItemID().has_value());
    m_clock.advance(ScreenshotPreviewStack::kExitDuration);
    EXPECT_FALSE(has(id));
    EXPECT_EQ(dismissingChanges, 2);
}

TEST_F(StackTest, WritingAnEqualValueNotifiesNobody) {
    int notified = 0;
    const auto count = [&] { ++notified; };
    QObject::connect(&m_stack, &ScreenshotPreviewStack::isCollapsedChanged, count);
    QObject::connect(&m_stack, &ScreenshotPreviewStack::hoveredItemIDChanged, count);
    QObject::connect(&m_stack, &ScreenshotPreviewStack::interactiveRectsChanged, count);
    QObject::connect(&m_stack, &ScreenshotPreviewStack::itemsChanged, count);
    const Uuid id = addCard();
    EXPECT_EQ(notified, 1);
    m_stack.setItems(m_stack.items());
    m_stack.setCollapsed(false);
    m_stack.setHovered(id, false);
    m_stack.setInteractiveRects({});
    EXPECT_EQ(notified, 1);
    m_stack.setInteractiveRects({QRectF(0, 0, 10, 10)});
    m_stack.setInteractiveRects({QRectF(0, 0, 10, 10)});
    EXPECT_EQ(notified, 2);
}

TEST_F(StackTest, DismissByFolderOrMatchTouchesOnlyMovieCardsOfThatFolderOrFile) {
    const fs::path recordings = root() / "Recordings";
    const fs::path session = recordings / "Kestrelcapture_1.zephyrsnaprec";
    writeFile(session / "screen.mov", "movie");
    const fs::path sibling = recordings / "Kestrelcapture_1.zephyrsnaprec-copy";
    writeFile(sibling / "screen.mov", "movie");

    const Uuid inSession = addCard(PreviewMediaKind::video, session / "screen.mov");
    const Uuid inSibling = addCard(PreviewMediaKind::video, sibling / "screen.mov");
    const Uuid picture = addCard(PreviewMediaKind::image, session / "poster.png");

    m_stack.dismissItemsInFolder(fs::path(session.string() + "/"));
    EXPECT_TRUE(leaving(inSession));
    EXPECT_FALSE(leaving(inSibling)) << "a folder whose name merely begins the same is another folder";
    EXPECT_FALSE(leaving(picture));
    m_clock.advance(1);

    struct Case {
        const char* name;
        fs::path url;
    };
    for (const Case& c : {Case{"the session folder", session}, Case{"a file in it", session / "screen.mov"},
                          Case{"the movie itself", root() / "movie.mp4"}}) {
        SCOPED_TRACE(c.name);
        const fs::path movie = c.url == session ? session / "screen.mov" : c.url;
        const Uuid video = addCard(PreviewMediaKind::video, movie);
        const Uuid image = addCard(PreviewMediaKind::image, movie);
        m_stack.dismissItemsMatching(c.url);
        EXPECT_TRUE(leaving(video));
        EXPECT_FALSE(leaving(image));
        m_clock.advance(1);
        m_stack.remove(image);
    }
}

TEST_F(StackTest, RemoveForgetsEverythingKeptForTheCard) {
    const Uuid id = addCard();
    m_stack.heldItemIDs().insert(id);
    m_stack.linkingItemIDs().insert(id);
    m_stack.setPreparingItemIDs({id});
    m_stack.setHovered(id, true);
    m_stack.remove(id);
    EXPECT_FALSE(has(id));
    EXPECT_TRUE(m_stack.heldItemIDs().empty());
    EXPECT_TRUE(m_stack.linkingItemIDs().empty());
    EXPECT_TRUE(m_stack.preparingItemIDs().empty());
    EXPECT_FALSE(m_stack.hoveredItemID().has_value());
    EXPECT_FALSE(m_stack.hasAutoDismissTask(id));
    EXPECT_EQ(m_clock.pendingCount(), 0);
}

}  // namespace
}  // namespace preview
