#include "notch/view/NotchPeekView.h"

#include <gtest/gtest.h>

#include "notch/NotchPeek.h"
#include "notch/NotchPresenterOnFakes.h"
#include "notch/view/NotchBarButtons.h"
#include "notch/view/NotchHoverButton.h"

namespace notch {
namespace {

foundation::Date utc(int year, int month, int day, int hour, int minute) {
    const QDateTime time(QDate(year, month, day), QTime(hour, minute), QTimeZone::utc());
    return foundation::Date::fromUnixSeconds(double(time.toSecsSinceEpoch()));
}

TEST(NotchPeekRulesTest, TheNewestCaptureWinsAndTheEarlierOneOnATie) {
    EXPECT_FALSE(peek::lastCapture({}).has_value());
    const std::vector<NotchPeekItem> items{
        {.id = "old", .createdAt = utc(2026, 12, 1, 9, 0)},
        {.id = "first", .createdAt = utc(2026, 12, 14, 9, 0)},
        {.id = "second", .createdAt = utc(2026, 12, 14, 9, 0)},
    };
    EXPECT_EQ(peek::lastCapture(items)->id, "first");
}

TEST(NotchPeekRulesTest, DateTextIsTheTimeTodayYesterdayOrTheDay) {
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const foundation::Date now = utc(2026, 12, 16, 10, 0);
    struct Case {
        foundation::Date created;
        const char* text;
    };
    for (const Case& c : {Case{utc(2026, 12, 16, 9, 41), "9:41 AM"},
                          Case{utc(2026, 12, 15, 23, 59), "Yesterday"},
                          Case{utc(2026, 12, 14, 8, 0), "Dec 14"}}) {
        QString text = peek::dateText(c.created, now, QTimeZone::utc(), english);
        text.replace(QChar(0x202f), QChar(' '));  // ICU versions differ in the space before AM
        EXPECT_EQ(text, QString::fromUtf8(c.text));
    }
    const NotchPeekItem item{.displayTitle = "Screenshot · Today"};
    EXPECT_EQ(peek::chipTooltip(item), "Screenshot · Today - bring its card back");
    EXPECT_EQ(peek::chipLabel(item), "Last capture, Screenshot · Today");
}

class NotchPeekViewTest : public ::testing::Test, public NotchPresenterOnFakes {
protected:
    void SetUp() override {
        screens.setScreens({platform::Screen{.displayID = 1,
                                             .frame = QRectF(0, 0, 1440, 900),
                                             .visibleFrame = QRectF(0, 24, 1440, 876)}});
    }

    std::unique_ptr<NotchPeekView> makePeek() {
        NotchSurfaceServices services{
            .defaults = &defaults,
            .presenter = &presenter,
            .toggleCapture = [this] { ++toggles; },
            .capture = [this](NotchCaptureAction a) { captures.push_back(a); },
            .libraryItems = [this] { return items; },
            .bringBack = [this](const NotchPeekItem& item) { broughtBack.push_back(item); },
        };
        return std::make_unique<NotchPeekView>(NotchGeometry{}, services, clock);
    }

    std::vector<NotchPeekItem> items;
    int toggles = 0;
    std::vector<NotchCaptureAction> captures;
    std::vector<NotchPeekItem> broughtBack;
};

TEST_F(NotchPeekViewTest, AnEmptyLibraryShowsNoChip) {
    auto peekView = makePeek();
    EXPECT_EQ(peekView->lastCaptureChip(), nullptr);
    EXPECT_EQ(peekView->captureButton()->keys(), (std::vector<std::string>{"Alt", "1"}));
    EXPECT_TRUE(peekView->recordButton()->drawsRecordDot());
}

TEST_F(NotchPeekViewTest, ButtonsWaitForThePeekToGoAndTheChipBringsTheCardBack) {
    items = {{.id = "movie", .createdAt = utc(2026, 12, 14, 9, 0), .isVideo = true,
              .fileURL = "/captures/Recording.mov"}};
    presenter.showPeek(std::nullopt);
    auto peekView = makePeek();
    ASSERT_NE(peekView->lastCaptureChip(), nullptr);
    peekView->lastCaptureChip()->click();
    EXPECT_FALSE(presenter.isPeekShown());
    EXPECT_TRUE(broughtBack.empty());
    clock.advance(NotchPresenter::kCollapseDelay);
    ASSERT_EQ(broughtBack.size(), 1u);
    EXPECT_TRUE(broughtBack[0].isVideo);

    // With the peek already gone, Record and Capture act at once.
    peekView->recordButton()->click();
    EXPECT_EQ(captures, std::vector<NotchCaptureAction>{NotchCaptureAction::record});
    peekView->captureButton()->click();
    EXPECT_EQ(toggles, 1);

    peekView->settingsButton()->click();
    EXPECT_EQ(presenter.expanded(), NotchSurface::settings());
}

}  // namespace
}  // namespace notch
