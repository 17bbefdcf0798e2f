#include "preview/view/PreviewCardControls.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QEnterEvent>
#include <QScreen>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "preview/view/PreviewCardView.h"
#include "preview/PreviewFixture.h"
#include "support/AppearanceSwitch.h"
#include "support/PopupWatch.h"
#include "support/QtTestApplication.h"
#include "support/X11Settle.h"

namespace preview {
namespace {

using testing::FakeUploader;

// An uploader whose uploads fail when the test says so.
class FailingUploader final : public CloudUploadLink {
public:
    bool isConfigured() const override { return true; }
    bool isUploading(const foundation::Uuid&) const override { return false; }
    std::optional<double> uploadProgress(const foundation::Uuid&) const override {
        return std::nullopt;
    }
    std::optional<std::string> uploadedURL(const foundation::Uuid&) const override {
        return std::nullopt;
    }
    bool hasFailed(const foundation::Uuid& id) const override { return failed.contains(id); }
    bool defaultSocialEnabled() const override { return true; }
    void upload(const foundation::Uuid&, const fs::path&, const std::optional<std::string>&, bool, Completion) override {}
    void cancelUpload(const foundation::Uuid&) override {}
    void clearFailure(const foundation::Uuid& id) override {
        ++cleared;
        if (failed.erase(id)) emit uploadsChanged();
    }
    void resetUploadState(const foundation::Uuid&) override {}

    void fail(const foundation::Uuid& id) {
        failed.insert(id);
        emit uploadsChanged();
    }

    std::set<foundation::Uuid> failed;
    int cleared = 0;
};

class PreviewCardControlsViewTest : public testing::PreviewFixture {
protected:
    ScreenshotPreviewItem card(PreviewMediaKind kind, const char* name = "shot.png") {
        ScreenshotPreviewItem item;
        item.url = root() / name;
        item.kind = kind;
        item.previewImage = QImage(64, 40, QImage::Format_RGB32);
        item.previewImage.fill(Qt::darkCyan);
        stack().add(item);
        return item;
    }

    // The bar as the user reads it: each button's title (or "…" for the symbol-only More),
    // with "|" for the divider's place.
    static std::vector<std::string> bar(PreviewCardControls& controls) {
        std::vector<std::string> titles;
        for (HoverActionButton* button : controls.barButtons()) {
            if (button->objectName() == "more") titles.push_back("|");
            titles.push_back(button->text().isEmpty() ? "…" : button->text().toStdString());
        }
        return titles;
    }

    static std::vector<std::string> menu(const PreviewCardControls& controls) {
        std::vector<std::string> titles;
        for (const CardMenuEntry& entry : controls.menuEntries())
            titles.push_back(entry.title.empty() ? "---" : entry.title);
        return titles;
    }

    FakeUploader uploader;
};

TEST_F(PreviewCardControlsViewTest, eachKindOfCardOffersItsActions) {
    struct Case {
        std::string name;
        PreviewMediaKind kind;
        const char* file;
        std::vector<std::string> bar;
        std::vector<std::string> menu;
    };
    const std::vector<Case> cases{
        {"picture",
         PreviewMediaKind::image,
         "shot.png",
         {"Edit", "Save", "|", "…"},
         {"Copy", "Copy Text", "---", "Move to Trash"}},
        {"recording",
         PreviewMediaKind::video,
         "screen.mov",
         {"Edit", "|", "…"},
         {"Save", "Copy", "---", "Move to Trash"}},
        {"GIF in capitals",
         PreviewMediaKind::image,
         "loop.GIF",
         {"Play", "Save", "|", "…"},
         {"Copy", "Copy Text", "---", "Move to Trash"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PreviewCardControls controls(*m_cards);
        controls.setItem(card(c.kind, c.file));
        EXPECT_EQ(bar(controls), c.bar);
        EXPECT_EQ(menu(controls), c.menu);
    }
    PreviewCardControls controls(*m_cards);
    controls.setItem(card(PreviewMediaKind::video));
    const std::vector<HoverActionButton*> buttons = controls.barButtons();
    EXPECT_EQ(buttons.front()->toolTip(), "Open in Studio");
    EXPECT_EQ(buttons.back()->toolTip(), "More");
    EXPECT_EQ(buttons.back()->accessibleName(), "More actions");
    EXPECT_EQ(controls.dismissButton()->toolTip(), "Dismiss (Esc)");
}

TEST_F(PreviewCardControlsViewTest, theLinkButtonFollowsTheUpload) {
    makeCards(uploader);
    const ScreenshotPreviewItem picture = card(PreviewMediaKind::image);
    PreviewCardControls controls(*m_cards);
    controls.setItem(picture);
    EXPECT_EQ(bar(controls), (std::vector<std::string>{"Edit", "Save", "Link", "|", "…"}));

    controls.findChild<HoverActionButton*>("link")->click();
    ASSERT_TRUE(uploader.isUploading(picture.id));
    controls.rebuild();
    HoverActionButton* link = controls.findChild<HoverActionButton*>("link");
    EXPECT_EQ(link->text(), "50%");
    EXPECT_EQ(link->toolTip(), "Uploading - click to cancel");
    link->click();  // cancels
    EXPECT_FALSE(uploader.isUploading(picture.id));

    uploader.links[picture.id] = "https://example.invalid/s/1";
    controls.rebuild();
    EXPECT_EQ(controls.findChild<HoverActionButton*>("link")->text(), "Copy");

    ScreenshotPreviewItem movie = card(PreviewMediaKind::video, "screen.mov");
    controls.setItem(movie);
    EXPECT_EQ(menu(controls),
              (std::vector<std::string>{"Save", "Copy Link", "Copy", "---", "Move to Trash"}));
    uploader.links[movie.id] = "https://example.invalid/s/2";
    EXPECT_EQ(menu(controls), (std::vector<std::string>{"Save", "Copy Link Again", "Copy", "---",
                                                        "Move to Trash"}));
}

// A hovered card that moves (it slides in, shakes, or the stack settles under it) shows its
// controls where it stands: what reaches the screen is what the card draws, with no buttons
// left at an earlier place nor a hovered one drawn apart from its bar.
TEST_F(PreviewCardControlsViewTest, aCardThatMovesKeepsItsControlsOnIt) {
    makeCards(uploader);
    const ScreenshotPreviewItem picture = card(PreviewMediaKind::image);
    QWidget panel;
    panel.setWindowFlag(Qt::FramelessWindowHint);
    panel.resize(PreviewCardView::kEntryOffset + 400, 260);
    PreviewCardView view(*m_cards, m_clock, picture, &panel);
    view.setFront(true);
    view.setShowsControls(true);
    view.move(PreviewCardView::kEntryOffset, 20);
    panel.show();
    ASSERT_TRUE(testing_support::processEventsUntil(
        [&] { return panel.windowHandle() && panel.windowHandle()->isExposed(); }));
    const auto onScreen = [&] {
        QCoreApplication::processEvents();
        EXPECT_TRUE(testing_support::serverHasQtRequests());
        return panel.screen()->grabWindow(panel.winId()).toImage();
    };
    // The slide in, a step a frame, while the controls fade in under the pointer.
    for (int x = PreviewCardView::kEntryOffset; x > 0; x -= 24) {
        view.advance(1.0 / 60);
        view.move(x, 20);
        onScreen();
    }
    view.move(0, 20);
    for (int frame = 0; frame < 30; ++frame) view.advance(1.0 / 60);
    onScreen();
    // The pointer comes onto the link button, which alone draws again.
    HoverActionButton* link = view.findChild<HoverActionButton*>("link");
    ASSERT_NE(link, nullptr);
    QEnterEvent enter(QPointF(4, 4), link->mapTo(&panel, QPointF(4, 4)), link->mapToGlobal(QPointF(4, 4)));
    QCoreApplication::sendEvent(link, &enter);
    ASSERT_TRUE(testing_support::processEventsUntil([&] { return link->fillOpacity() >= 0.16 - 1e-9; }));
    const QImage shown = onScreen();
    const QImage drawnNow = panel.grab().toImage().convertToFormat(shown.format());
    EXPECT_LT(testing_support::differingShare(shown, drawnNow, 12), 0.002);
}

TEST_F(PreviewCardControlsViewTest, theMenuHoldsTheCardAndGivesItAFreshTimeAfter) {
    const ScreenshotPreviewItem picture = card(PreviewMediaKind::image);
    PreviewCardControls controls(*m_cards);
    controls.setItem(picture);
    m_clock.advance(7);  // close to leaving by itself

    bool heldWhileOpen = false;
    testing_support::PopupWatch whileOpen([&](QWidget& popup) {
        heldWhileOpen = stack().heldItemIDs().contains(picture.id);
        m_clock.advance(5);  // its first 8 seconds run out while the menu is open
        popup.close();       // closed without a choice
    });
    controls.popUpMenu();
    ASSERT_TRUE(whileOpen.acted()) << "the menu never opened";
    EXPECT_TRUE(heldWhileOpen);
    EXPECT_FALSE(stack().heldItemIDs().contains(picture.id));
    EXPECT_TRUE(stack().dismissingItemIDs().empty());
    m_clock.advance(7.9);
    EXPECT_TRUE(stack().dismissingItemIDs().empty());
    m_clock.advance(0.2);
    EXPECT_TRUE(stack().dismissingItemIDs().contains(picture.id));
}

TEST_F(PreviewCardControlsViewTest, onlyTheFrontCardShowsControlsAndNotWhilePrepared) {
    const ScreenshotPreviewItem movie = card(PreviewMediaKind::video, "screen.mov");
    PreviewCardView view(*m_cards, m_clock, movie);
    view.setShowsControls(true);
    EXPECT_FALSE(view.controlsShown());  // behind the front card
    EXPECT_TRUE(view.playBadgeShown());

    view.setFront(true);
    EXPECT_TRUE(view.controlsShown());
    EXPECT_FALSE(view.playBadgeShown());

    view.setPreparing(true);
    EXPECT_FALSE(view.controlsShown());
    EXPECT_TRUE(view.statusShown());
}

TEST_F(PreviewCardControlsViewTest, aCopiedCardAnnouncesItForTwoSecondsAndSlidesIn) {
    ScreenshotPreviewItem picture = card(PreviewMediaKind::image);
    picture.announcesCopy = true;
    PreviewCardView view(*m_cards, m_clock, picture);
    view.show();
    EXPECT_TRUE(view.showsCopied());
    EXPECT_FALSE(view.hasEntered());
    EXPECT_EQ(view.horizontalOffset(), PreviewCardView::kEntryOffset);

    m_clock.advance(0);  // the next turn
    EXPECT_TRUE(view.hasEntered());
    for (int frame = 0; frame < 60; ++frame) view.advance(1.0 / 60);
    EXPECT_EQ(view.horizontalOffset(), 0);

    m_clock.advance(PreviewCardView::kCopiedDuration);
    EXPECT_FALSE(view.showsCopied());
}

// A card on screen while Settings › Look switches the program draws as a card shown in the new
// appearance, and back again.
TEST_F(PreviewCardControlsViewTest, anOpenCardFollowsASwitchOfAppearance) {
    using testing_support::differingShare;
    using testing_support::drawn;
    const testing_support::AppearanceSwitchScope switchTo;
    const ScreenshotPreviewItem picture = card(PreviewMediaKind::image);
    const auto atRest = [&](PreviewCardView& view) {
        view.setFront(true);
        view.show();
        m_clock.advance(0);
        for (int frame = 0; frame < 60; ++frame) view.advance(1.0 / 60);
    };
    PreviewCardView open(*m_cards, m_clock, picture);
    atRest(open);
    const QImage light = drawn(open, "card-light");
    switchTo(ui::Appearance::dark);
    const QImage switched = drawn(open, "card-switched-dark");
    QImage dark;
    {
        PreviewCardView fresh(*m_cards, m_clock, picture);
        atRest(fresh);
        dark = drawn(fresh, "card-dark");
    }
    EXPECT_GT(differingShare(light, dark), 0.0);
    EXPECT_LT(differingShare(switched, dark), 0.001);
    switchTo(ui::Appearance::light);
    EXPECT_LT(differingShare(drawn(open, "card-switched-light"), light), 0.001);
}

TEST_F(PreviewCardControlsViewTest, eachUploadFailureShakesTheCardOnce) {
    FailingUploader failing;
    makeCards(failing);
    const ScreenshotPreviewItem picture = card(PreviewMediaKind::image);
    PreviewCardView view(*m_cards, m_clock, picture);
    for (int failure = 1; failure <= 2; ++failure) {
        SCOPED_TRACE(failure);
        failing.fail(picture.id);
        EXPECT_EQ(failing.cleared, failure);  // the card clears its own mark at once
        EXPECT_FALSE(failing.hasFailed(picture.id));
        double widest = 0;
        for (int frame = 0; frame < 40; ++frame) {
            m_clock.advance(1.0 / 120);
            view.advance(1.0 / 120);
            widest = std::max(widest, std::abs(view.shakeOffset()));
        }
        EXPECT_NEAR(widest, 8, 0.5);
        EXPECT_EQ(view.shakeOffset(), 0);  // always ends where it started
    }
}

}  // namespace
}  // namespace preview
