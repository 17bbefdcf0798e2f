#include "notch/view/NotchPeekView.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>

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

// Stands in for the Library's change signal.
class LibraryChanges final : public QObject {
    Q_OBJECT
signals:
    void changed();
};

class NotchPeekViewTest : public ::testing::Test, public NotchPresenterOnFakes {
protected:
    void SetUp() override {
        screens.setScreens({platform::Screen{.displayID = 1,
                                             .frame = QRectF(0, 0, 1440, 900),
                                             .visibleFrame = QRectF(0, 24, 1440, 876)}});
    }

    std::unique_ptr<NotchPeekView> makePeek(const NotchGeometry& geometry = {}) {
        NotchSurfaceServices services{
            .defaults = &defaults,
            .presenter = &presenter,
            .toggleCapture = [this] { ++toggles; },
            .capture = [this](NotchCaptureAction a) { captures.push_back(a); },
            .libraryItems = [this] { return items; },
            .watchLibrary =
                [this](QObject* context, std::function<void()> changed) {
                    QObject::connect(&libraryChanges, &LibraryChanges::changed, context,
                                     std::move(changed));
                },
            .bringBack = [this](const NotchPeekItem& item) { broughtBack.push_back(item); },
            .makeThumbnail = [this](const NotchPeekItem& item, QWidget* parent) -> QWidget* {
                thumbnailsAskedFor.push_back(item.id);
                return new QWidget(parent);
            },
        };
        return std::make_unique<NotchPeekView>(geometry, services, clock, clock);
    }

    std::vector<NotchPeekItem> items;
    int toggles = 0;
    std::vector<NotchCaptureAction> captures;
    std::vector<NotchPeekItem> broughtBack;
    std::vector<std::string> thumbnailsAskedFor;
    LibraryChanges libraryChanges;
};

TEST_F(NotchPeekViewTest, AnEmptyLibraryShowsNoChip) {
    auto peekView = makePeek();
    EXPECT_EQ(peekView->lastCaptureChip(), nullptr);
    EXPECT_EQ(peekView->captureButton()->keys(), (std::vector<std::string>{"Alt", "1"}));
    EXPECT_TRUE(peekView->recordButton()->drawsRecordDot());
}

TEST_F(NotchPeekViewTest, NothingStandsInFrontOfTheHousingEvenWhenTheStripIsShort) {
    items = {NotchPeekItem{.id = "a", .displayTitle = "Screenshot"}};
    const NotchGeometry geometry{.screenFrame = QRectF(0, 0, 1512, 982), .notch = QSizeF(200, 32)};
    for (const int width : {748, 300}) {
        SCOPED_TRACE(width);
        auto peekView = makePeek(geometry);
        peekView->resize(width, 32);
        peekView->show();
        QApplication::processEvents();
        const int left = peekView->recordButton()->geometry().right() + 1;
        const int right = peekView->lastCaptureChip()->geometry().left();
        EXPECT_GE(right - left, 200);
    }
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

TEST_F(NotchPeekViewTest, ANewCaptureReplacesTheChipWhichFadesInWithItsThumbnail) {
    items = {{.id = "old", .createdAt = utc(2026, 12, 14, 9, 0), .fileURL = "/captures/a.png"}};
    auto peekView = makePeek();
    ASSERT_NE(peekView->lastCaptureChip(), nullptr);
    EXPECT_DOUBLE_EQ(peekView->chipFade(), 1) << "the chip shown with the peek is at rest";
    EXPECT_EQ(thumbnailsAskedFor, std::vector<std::string>{"old"});
    // The thumbnail sits in the chip, 36 by 22.
    auto* thumbnail = peekView->lastCaptureChip()->findChild<QWidget*>();
    ASSERT_NE(thumbnail, nullptr);
    EXPECT_EQ(thumbnail->size(), QSize(36, 22));

    // Nothing new: the chip stays as it is.
    QPointer<QWidget> chip = peekView->lastCaptureChip();
    emit libraryChanges.changed();
    EXPECT_EQ(peekView->lastCaptureChip(), chip.data());

    items.push_back({.id = "new", .createdAt = utc(2026, 12, 15, 9, 0), .fileURL = "/captures/b.png"});
    emit libraryChanges.changed();
    ASSERT_NE(peekView->lastCaptureChip(), nullptr);
    EXPECT_NE(peekView->lastCaptureChip(), chip.data());
    EXPECT_EQ(thumbnailsAskedFor.back(), "new");
    EXPECT_DOUBLE_EQ(peekView->chipFade(), 0);
    clock.advance(0.06);
    peekView->tickChipFade();
    EXPECT_GT(peekView->chipFade(), 0);
    EXPECT_LT(peekView->chipFade(), 1);
    clock.advance(0.0601);
    peekView->tickChipFade();
    EXPECT_DOUBLE_EQ(peekView->chipFade(), 1) << "the quick ease takes 0.12 s";

    // The Library emptied: the chip goes.
    items.clear();
    emit libraryChanges.changed();
    EXPECT_EQ(peekView->lastCaptureChip(), nullptr);
}

}  // namespace
}  // namespace notch

#include "NotchPeekTest.moc"
