// The recording pill and the peek strip on the real panel of a real X server, put up by the
// presenter from a fake recording, fake screens and a fake clock, and clicked through XTest.
// KC_NOTCH_SHOT_DIR names a folder to keep pictures of the top of the screen in.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QScreen>
#include <QWindow>

#include "foundation/Clock.h"
#include "notch/NotchPresenter.h"
#include "notch/NotchRecordingLink.h"
#include "notch/view/NotchPanel.h"
#include "notch/view/NotchShellView.h"
#include "platform/Defaults.h"
#include "platform/ScreenLookup.h"
#include "platform/WindowShape.h"
#include "platform/fake/FakeScreenProvider.h"
#include "support/QtTestApplication.h"
#include "support/WindowBelow.h"

namespace notch {
namespace {

constexpr QRgb kDesktop = 0xff5a8cc8;

class FakeRecording final : public NotchRecordingLink {
public:
    NotchRecordingState state() const override { return current; }
    double elapsedTime() const override { return 65.9; }
    NotchRecordingPurpose purpose() const override { return NotchRecordingPurpose::video; }
    std::optional<std::string> sourceLabel() const override { return "Screen · 2560 × 1440"; }
    std::string sourceSymbol() const override { return "display"; }
    void stop() override { calls.push_back("stop"); }
    void restart() override { calls.push_back("restart"); }
    void pause() override { calls.push_back("pause"); }
    void resume() override { calls.push_back("resume"); }
    void discard() override { calls.push_back("discard"); }

    void set(NotchRecordingState state) {
        current = state;
        emit recordingChanged();
    }

    NotchRecordingState current = NotchRecordingState::recording;
    std::vector<std::string> calls;
};

QImage topOfScreen() {
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, screen.center().x() - 500, 0, 1000, 160)
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

class NotchPillPeekOnScreenTest : public ::testing::Test {
protected:
    static QRect screenRect() { return QGuiApplication::primaryScreen()->geometry(); }

    NotchPillPeekOnScreenTest() {
        below.setColour(kDesktop);
        useScreen(0);
    }
    ~NotchPillPeekOnScreenTest() override {
        presenter.hideRecordingIndicator();
        presenter.hidePeek();
        settle();
    }

    // One display the size of the X screen; `housing` > 0 gives it a camera housing that tall.
    void useScreen(double housing) {
        const QRectF frame(screenRect());
        screens.setScreens({platform::Screen{.displayID = 7,
                                             .name = "X-1",
                                             .frame = frame,
                                             .visibleFrame = frame,
                                             .safeAreaTopInset = housing}});
        screens.setPointerLocation(frame.center());
    }

    // Lets the presenter's steps and the panel's motion run their course on the fake clock,
    // and the X server show the result.
    void settle() {
        for (int i = 0; i < 90; ++i) {
            clock.advance(1.0 / 60);
            QApplication::processEvents();
            // The shell's motion timer runs on real time; each step of the fake clock gets its tick.
            for (QWidget* widget : QApplication::allWidgets()) {
                if (auto* shell = qobject_cast<NotchShellView*>(widget); shell && shell->isAnimating()) shell->tick();
            }
        }
        testing_support::processEventsUntil([] { return true; });
        XSync(below.display(), False);
        // The server has drawn what was sent once two grabs in a row agree.
        QImage last = topOfScreen();
        testing_support::processEventsUntil([&last] {
            QImage now = topOfScreen();
            const bool same = now == last;
            last = std::move(now);
            return same;
        });
    }

    NotchPanel* panel() const { return static_cast<NotchPanel*>(presenter.panel()); }
    bool panelShows() const { return panel() && panel()->isVisible() && panel()->windowHandle()->isExposed(); }

    // The x of the screen's middle in topOfScreen()'s pictures.
    static int middle() { return 500; }

    QAbstractButton* button(const QString& name) const {
        if (!panel()) return nullptr;
        for (auto* each : panel()->findChildren<QAbstractButton*>()) {
            if (each->accessibleName() == name && each->isVisible()) return each;
        }
        return nullptr;
    }

    // Clicks the button through the X server and waits until `done` holds.
    bool click(QAbstractButton* target, const std::function<bool()>& done) {
        below.click(target->mapToGlobal(target->rect().center()));
        return testing_support::processEventsUntil(done);
    }

    void keep(const QImage& image, const std::string& name) {
        if (const char* folder = std::getenv("KC_NOTCH_SHOT_DIR"))
            image.save(QDir(QString::fromUtf8(folder)).filePath(QString::fromStdString(name + ".png")));
    }

    bool m_application = (testing_support::ensureApplication(), true);
    // Made before the panel, so the panel stacks above it.
    testing_support::WindowBelow below{600, qRgb(0x80, 0x80, 0x80)};
    foundation::FakeClock clock;
    platform::FakeScreenProvider screens;
    platform::ScreenLookup lookup{screens};
    platform::Defaults defaults;
    std::unique_ptr<platform::WindowShape> windowShape = platform::makeWindowShape();
    FakeRecording recording;
    std::vector<NotchPeekItem> items;
    std::vector<std::string> broughtBack;
    NotchPresenter presenter{{
        .clock = clock,
        .scheduler = clock,
        .screens = lookup,
        .defaults = defaults,
        .makePanel = makeNotchPanelFactory(
            *windowShape,
            {.recording = &recording,
             .defaults = &defaults,
             .scheduler = &clock,
             .presenter = &presenter,
             .libraryItems = [this] { return items; },
             .bringBack = [this](const NotchPeekItem& item) { broughtBack.push_back(item.id); }},
            clock),
    }};
};

TEST_F(NotchPillPeekOnScreenTest, ThePillHangsAtTheTopCentreWidensIntoItsControlsAndTakesTheirClicks) {
    presenter.showRecordingIndicator(std::nullopt);
    settle();
    // The server says the panel is exposed in an event of its own, which may come after the draw.
    ASSERT_TRUE(testing_support::processEventsUntil([this] { return panelShows(); }))
        << "the recording pill put up no panel";
    const QRect frame = panel()->geometry();
    EXPECT_EQ(frame.center().x(), screenRect().center().x());
    EXPECT_EQ(frame.top(), 0);

    // Compact: 236 x 30 without a housing, black at the top centre, the desktop beside it.
    QImage compact = topOfScreen();
    keep(compact, "screen-pill-compact");
    EXPECT_LT(compact.pixelColor(middle() - 100, 6).lightness(), 40);
    EXPECT_EQ(compact.pixel(middle() - 140, 6), kDesktop);
    EXPECT_EQ(compact.pixel(middle(), 60), kDesktop);

    // Expanded (as the hover tracking does it): 640 wide with the controls below the row.
    presenter.state().setRecordingPillExpanded(true);
    presenter.update();
    settle();
    QImage expanded = topOfScreen();
    keep(expanded, "screen-pill-expanded");
    EXPECT_LT(expanded.pixelColor(middle() - 300, 6).lightness(), 40);
    EXPECT_EQ(expanded.pixel(middle() - 340, 6), kDesktop);

    QAbstractButton* pause = button(QStringLiteral("Pause"));
    ASSERT_TRUE(pause) << "no Pause in the expanded pill";
    EXPECT_TRUE(click(pause, [this] { return !recording.calls.empty(); }));
    EXPECT_EQ(recording.calls, std::vector<std::string>{"pause"});
    recording.set(NotchRecordingState::paused);
    settle();
    keep(topOfScreen(), "screen-pill-paused-expanded");

    QAbstractButton* stop = button(QStringLiteral("Stop"));
    ASSERT_TRUE(stop) << "no Stop in the expanded pill";
    EXPECT_TRUE(click(stop, [this] { return recording.calls.size() == 2; }));
    EXPECT_EQ(recording.calls, (std::vector<std::string>{"pause", "stop"}));

    // Beside the controls the click goes to the window below.
    below.receivedPress();
    below.click(QPoint(frame.left() + 4, frame.bottom() - 4));
    EXPECT_TRUE(testing_support::processEventsUntil([this] { return below.receivedPress(); }));

    recording.set(NotchRecordingState::finishing);
    settle();
    keep(topOfScreen(), "screen-pill-finishing-expanded");
    presenter.state().setRecordingPillExpanded(false);
    presenter.update();
    settle();
    keep(topOfScreen(), "screen-pill-finishing");

    presenter.hideRecordingIndicator();
    settle();
    EXPECT_FALSE(panelShows());
    EXPECT_EQ(topOfScreen().pixel(middle(), 6), kDesktop);
}

TEST_F(NotchPillPeekOnScreenTest, ThePeekHangsBesideAHousingAndBringsTheLastCaptureBack) {
    // The chip reads its date against the wall clock.
    const foundation::Date now = foundation::Date::now();
    items = {{.id = "older", .displayTitle = "Older", .createdAt = now.addingSeconds(-3 * 86400.0)},
             {.id = "newest", .displayTitle = "Newest", .createdAt = now.addingSeconds(-86400.0)}};

    useScreen(32);
    presenter.showPeek(std::nullopt);
    settle();
    ASSERT_TRUE(testing_support::processEventsUntil([this] { return panelShows(); })) << "no peek beside a housing";
    // The strip: the housing's 200 plus 548, 32 high.
    const QImage strip = topOfScreen();
    keep(strip, "screen-peek-housing");
    EXPECT_LT(strip.pixelColor(middle() - 360, 8).lightness(), 40);
    EXPECT_EQ(strip.pixel(middle() - 400, 8), kDesktop);
    EXPECT_EQ(strip.pixel(middle(), 60), kDesktop);

    QAbstractButton* chip = button(QStringLiteral("Last capture, Newest"));
    ASSERT_TRUE(chip) << "no chip for the newest capture";
    EXPECT_EQ(chip->text(), QStringLiteral("Yesterday"));
    // The card comes back once the peek is out of the way, on the clock.
    EXPECT_TRUE(click(chip, [this] {
        clock.advance(1.0 / 60);
        return !broughtBack.empty();
    }));
    settle();
    EXPECT_EQ(broughtBack, std::vector<std::string>{"newest"});
    EXPECT_FALSE(panelShows()) << "the peek stays after bringing a card back";
}

}  // namespace
}  // namespace notch
