#include "capture/view/CaptureChromeHostingView.h"
#include "capture/view/CaptureOverlayChrome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEnterEvent>
#include <QKeyEvent>
#include <QMouseEvent>

#include "ui/widgets/AppearTransition.h"
#include <QBackingStore>
#include <QWindow>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "capture/view/CaptureBarControls.h"
#include "capture/view/CaptureOverlayCanvas.h"
#include "capture/view/CaptureOverlayController.h"
#include "capture/view/CaptureOverlayMenus.h"
#include "capture/view/CaptureOverlayPanel.h"
#include "capture/view/ChromePieceMotion.h"
#include "platform/Defaults.h"
#include "platform/fake/FakeScreenSource.h"
#include "settings/Settings.h"
#include "support/QtTestApplication.h"
#include "ui/Motion.h"
#include "capture/TwoTestDisplays.h"

namespace capture {
namespace {


// Two displays side by side; the left one has a 30 pt taskbar at the bottom.
class ChromeFixture : public testing::Test {
public:
    ChromeFixture() {
        testing_support::ensureApplication();
        source.setDisplays({
            platform::Screen{kLeft, "DP-1", {0, 0, 1440, 900}, {0, 0, 1440, 870}, 1, 0},
            platform::Screen{kRight, "DP-2", {1440, 0, 800, 600}, {1440, 0, 800, 600}, 1, 0},
        });
        OverlayServices services{source, defaults, clock};
        services.pointerLocation = [this] { return pointer; };
        services.keyboardModifiers = [] { return Qt::KeyboardModifiers(); };
        services.previews.startMicrophonePreview = [this](const std::optional<std::string>& id) {
            calls.push_back("mic start " + id.value_or(""));
        };
        services.previews.availableDevices = [this](MediaKind kind) {
            return kind == MediaKind::camera ? cameras : microphones;
        };
        services.previews.isAccessAuthorized = [this](MediaKind) { return authorized; };
        services.previews.requestAccess = [this](MediaKind, std::function<void(bool)> done) {
            calls.push_back("ask");
            done(grant);
        };
        services.previews.microphoneHealth = [this] { return health; };
        services.previews.microphoneLevel = [this] { return MeterSample{level, 2.5}; };
        services.reduceMotion = [this] { return reduceMotion; };
        overlay = std::make_unique<CaptureOverlayController>(std::move(services));
    }

    void start(std::optional<CaptureAction> preset = std::nullopt) {
        overlay->run(preset, [this](std::optional<CaptureRequest> r) { results.push_back(r); });
    }

    CaptureOverlayChrome& chrome(std::uint32_t display) {
        return overlay->panel(display)->chromeHost().chrome();
    }

    // Drags an area on the left display in global coordinates, through the controller.
    void dragArea(QRectF area) {
        overlay->pointerPressed(area.topLeft(), 1);
        overlay->pointerDragged(area.center());
        overlay->pointerDragged(area.bottomRight());
        overlay->pointerReleased(area.bottomRight());
    }

    // Record's setup step for an area on the left display, with "Test Mic" chosen: its
    // microphone chip.
    SourceChip* recordStepWithTheTestMicrophone() {
        microphones = {{"remap", "Test Mic"}};
        settings::write(defaults, settings::recordingMicrophoneDevice, std::string("remap"));
        start();
        dragArea({100, 100, 400, 300});
        chrome(kLeft).actionTile(CaptureAction::record)->click();
        return chrome(kLeft).inputTiles()->microphoneChip();
    }

    platform::FakeScreenSource source;
    platform::Defaults defaults;
    foundation::FakeClock clock;
    QPointF pointer{300, 300};
    std::vector<std::string> calls;
    std::vector<CaptureDevice> cameras;
    std::vector<CaptureDevice> microphones;
    bool authorized = true;
    bool grant = true;
    MeterHealth health = MeterHealth::waiting;
    float level = 0;
    bool reduceMotion = false;
    std::vector<std::optional<CaptureRequest>> results;
    std::unique_ptr<CaptureOverlayController> overlay;
};

TEST_F(ChromeFixture, PickBarShowsOnThePointersDisplayOnly) {
    start();
    ASSERT_NE(chrome(kLeft).pickBar(), nullptr);
    EXPECT_EQ(chrome(kRight).pickBar(), nullptr);
    EXPECT_EQ(chrome(kLeft).pickBar()->y(), 0);
    EXPECT_EQ(chrome(kLeft).instruction(), "Drag an area, or click a window");
    EXPECT_FALSE(chrome(kLeft).sameAreaTile()->isVisible()) << "nothing remembered";
    EXPECT_EQ(overlay->chromeRects[kLeft].size(), 1u);
    EXPECT_TRUE(overlay->chromeRects[kRight].empty());

    overlay->pointerMoved({1600, 200});
    EXPECT_EQ(chrome(kLeft).pickBar(), nullptr);
    EXPECT_NE(chrome(kRight).pickBar(), nullptr);
}

TEST_F(ChromeFixture, TextPresetShowsHintStripsEverywhereAndNoPickBar) {
    start(CaptureAction::text);
    for (auto display : {kLeft, kRight}) {
        EXPECT_EQ(chrome(display).pickBar(), nullptr);
        EXPECT_EQ(chrome(display).hintTexts(),
                  (std::vector<QString>{"Drag over the text to copy", "cancel"}));
    }
    overlay->pointerPressed({100, 100}, 1);
    overlay->pointerDragged({200, 200});
    EXPECT_TRUE(chrome(kLeft).hintTexts().empty()) << "no drag hints for text";
}

TEST_F(ChromeFixture, DragHintsThenTheBarBesideTheSelection) {
    start();
    overlay->pointerPressed({100, 100}, 1);
    overlay->pointerDragged({300, 250});
    EXPECT_EQ(chrome(kLeft).hintTexts(), (std::vector<QString>{"hold to move", "square", "cancel"}));
    overlay->pointerDragged({900, 500});
    overlay->pointerReleased({900, 500});
    ASSERT_NE(chrome(kLeft).captureBar(), nullptr);
    EXPECT_EQ(chrome(kRight).captureBar(), nullptr);
    const QRect bar = chrome(kLeft).captureBar()->geometry();
    EXPECT_NEAR(bar.center().x(), overlay->selection().center().x(), 1);
    EXPECT_NEAR(bar.top(), overlay->selection().bottom() + 14, 1);
    EXPECT_EQ(overlay->chromeRects[kLeft], std::vector<QRectF>{QRectF(bar)});
}

TEST_F(ChromeFixture, ARememberedAreaGivesTheSameAreaTile) {
    start();
    dragArea({100, 100, 799.5, 600.4});
    overlay->perform(CaptureAction::screenshot);
    ASSERT_EQ(results.size(), 1u);
    start();
    auto& c = chrome(kLeft);
    ASSERT_TRUE(c.sameAreaTile()->isVisible());
    EXPECT_EQ(c.sameAreaTile()->look().title, "800 × 600");
    c.sameAreaTile()->click();
    EXPECT_EQ(overlay->phase(), Phase::adjusting);
}

TEST_F(ChromeFixture, RatioTileAndMenu) {
    start();
    auto& c = chrome(kLeft);
    EXPECT_EQ(c.ratioTile()->look().title, "Ratio");
    c.ratioTile()->click();
    ASSERT_TRUE(c.ratioMenu()->isVisible());
    EXPECT_TRUE(c.ratioTile()->look().isOn);
    EXPECT_EQ(overlay->chromeRects[kLeft].size(), 2u);
    c.ratioMenu()->row(AspectLock::square)->click();
    EXPECT_FALSE(c.ratioMenu()->isVisible());
    EXPECT_EQ(overlay->aspectLock(), AspectLock::square);
    EXPECT_EQ(c.ratioTile()->look().title, "1:1");
    EXPECT_EQ(c.ratioTile()->look().help, "Areas keep 1:1 - click to change (Shift)");

    // Choosing the current lock stores it again.
    defaults.remove(settings::captureAspectLock.key);
    c.ratioTile()->click();
    c.ratioMenu()->row(AspectLock::square)->click();
    EXPECT_EQ(settings::read(defaults, settings::captureAspectLock), AspectLock::square);
    EXPECT_TRUE(defaults.hasStoredValue(settings::captureAspectLock.key));

    // Window mode and a drag close the menu; window mode hides the tile.
    c.ratioTile()->click();
    c.windowTile()->click();
    EXPECT_FALSE(c.ratioMenu()->isVisible());
    EXPECT_FALSE(c.ratioTile()->isVisible());
    EXPECT_EQ(c.instruction(), "Click the window to capture");
    c.areaTile()->click();
    // Back in area mode the tile grows in from 0.9 of its size while it fades in.
    const auto* grow = c.ratioTile()->findChild<ui::AppearTransition*>();
    ASSERT_NE(grow, nullptr);
    EXPECT_TRUE(c.ratioTile()->isVisible());
    EXPECT_TRUE(grow->isMoving());
    EXPECT_NEAR(grow->scale(), 0.9, 0.01);
    c.ratioTile()->click();
    overlay->pointerPressed({100, 100}, 1);
    overlay->pointerDragged({300, 300});
    EXPECT_FALSE(c.isRatioMenuOpen());
}

// A ratio chosen for a drawn area reshapes it at once, and the area as drawn goes from its old
// shape to the new one with a quick ease.
TEST_F(ChromeFixture, AChosenRatioReshapesTheDrawnAreaFromItsOldShape) {
    start();
    dragArea({100, 100, 400, 200});
    const QRectF before = overlay->selection();
    overlay->chooseAspectLock(AspectLock::square);
    const QRectF after = overlay->selection();
    ASSERT_NE(after, before);
    EXPECT_DOUBLE_EQ(after.width(), after.height());
    EXPECT_EQ(overlay->shownSelection(), before) << "drawn at once in its new shape";
    EXPECT_TRUE(testing_support::processEventsUntil([&] { return overlay->shownSelection() == after; }))
        << "the reshape never ends";
}

// A hovered tile's key cap hangs at its top-trailing corner, 5 pt past its edge: a one-letter
// cap ("F") 10 pt above the tile, over its rounded corner; a word ("Shift") wholly above the
// tile, so it covers none of the button. It goes with the hover.
TEST_F(ChromeFixture, AHoveredTilesKeyCapHangsOffItsTopTrailingCorner) {
    start();
    clock.advance(1);
    auto* panel = overlay->panel(kLeft);
    struct Case {
        const char* name;
        BarTile* tile;
        int top;  // the cap's top, from the tile's top
        bool wide;
    };
    const Case cases[] = {
        {"Screen, F", chrome(kLeft).screenTile(), -10, false},
        {"Ratio, Shift", chrome(kLeft).ratioTile(), -16, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BarTile* tile = c.tile;
        ASSERT_TRUE(tile->isVisible());
        EXPECT_EQ(tile->keycap(), nullptr);
        const QPointF centre(tile->rect().center());
        QEnterEvent enter(centre, tile->mapTo(panel, centre), tile->mapToGlobal(centre));
        QCoreApplication::sendEvent(tile, &enter);
        const QWidget* cap = tile->keycap();
        ASSERT_NE(cap, nullptr);
        const QRect at(cap->mapTo(panel, QPoint(0, 0)), cap->size());
        const QRect bounds(tile->mapTo(panel, QPoint(0, 0)), tile->size());
        EXPECT_EQ(at.right() + 1, bounds.right() + 1 + 5);
        EXPECT_EQ(at.top(), bounds.top() + c.top);
        EXPECT_EQ(at.width() > 20, c.wide);
        if (c.wide) {
            EXPECT_LE(at.bottom() + 1, bounds.top());
        }
        EXPECT_EQ(cap->parentWidget(), panel);

        // It fades out as the pointer leaves, and is gone once it has.
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(tile, &leave);
        tile->settle();
        EXPECT_EQ(tile->keycap(), nullptr);
    }
}

// A tile and a chip are capsules: the pointer over a rounded-off corner of their rectangle
// neither hovers nor presses them; over the capsule it does both.
TEST_F(ChromeFixture, TilesAndChipsTakeThePointerOnlyOnTheirCapsule) {
    start();
    dragArea({100, 100, 400, 300});
    clock.advance(1);
    const auto send = [](BarButton* control, QEvent::Type type, QPointF at) {
        QMouseEvent event(type, at, control->mapToGlobal(at),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                          type == QEvent::MouseButtonRelease || type == QEvent::MouseMove ? Qt::NoButton
                                                                                          : Qt::LeftButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(control, &event);
    };
    BarButton* tile = chrome(kLeft).screenTile();
    ASSERT_FALSE(tile->rect().isEmpty());
    chrome(kLeft).actionTile(CaptureAction::record)->click();
    clock.advance(1);
    BarButton* chip = chrome(kLeft).inputTiles()->cameraChip();
    ASSERT_TRUE(chip->isVisible());
    for (BarButton* control : {tile, chip}) {
        SCOPED_TRACE(control->accessibleName().toStdString());
        int clicks = 0;
        control->setAction([&clicks] { ++clicks; });
        const QPointF corner(1, 1);
        send(control, QEvent::MouseMove, corner);
        EXPECT_FALSE(control->isHovered());
        send(control, QEvent::MouseButtonPress, corner);
        send(control, QEvent::MouseButtonRelease, corner);
        EXPECT_EQ(clicks, 0) << "a press outside the capsule is not the control's";
        const QPointF middle = QRectF(control->rect()).center();
        send(control, QEvent::MouseMove, middle);
        EXPECT_TRUE(control->isHovered());
        send(control, QEvent::MouseButtonPress, middle);
        send(control, QEvent::MouseButtonRelease, middle);
        EXPECT_EQ(clicks, 1);
        send(control, QEvent::MouseMove, corner);
        EXPECT_FALSE(control->isHovered()) << "leaving the capsule ends the hover";
    }
}

TEST_F(ChromeFixture, TimerTileMenuAndRecordSetup) {
    start();
    dragArea({100, 100, 400, 300});
    auto& c = chrome(kLeft);
    EXPECT_EQ(c.timerTile()->look().title, "Timer");
    EXPECT_EQ(c.timerTile()->look().help, "Add a timer");
    c.timerTile()->click();
    auto* menu = qobject_cast<TimerMenuList*>(c.openMenuWidget());
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->row(0)->isSelected());
    menu->row(10)->click();
    EXPECT_EQ(overlay->delaySeconds(), 10);
    EXPECT_FALSE(c.openMenu());
    EXPECT_EQ(c.timerTile()->look().title, "10s");
    EXPECT_EQ(c.timerTile()->look().help, "Starts 10 seconds after you choose");

    // A step change closes an open menu.
    c.timerTile()->click();
    ASSERT_TRUE(c.openMenu());
    c.actionTile(CaptureAction::record)->click();
    EXPECT_EQ(overlay->barStep(), BarStep::recordSetup);
    EXPECT_FALSE(c.openMenu());
    EXPECT_EQ(c.timerChip()->look().help, "Starts 10 seconds after you click Record");
    EXPECT_TRUE(c.inputTiles()->soundChip()->look().isActive) << "system sound on when unset";

    c.backButton()->click();
    EXPECT_EQ(overlay->barStep(), BarStep::actions);
    EXPECT_TRUE(c.cancelButton()->isVisible());
}

// Escape with a menu open closes the menu alone: the record step, or the run, stays.
TEST_F(ChromeFixture, EscapeClosesAnOpenMenuFirst) {
    const auto escape = [this] {
        const QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, 9, 9, 0);
        return overlay->handleKey(press);
    };
    start();
    auto& c = chrome(kLeft);
    c.ratioTile()->click();
    ASSERT_TRUE(c.isRatioMenuOpen());
    EXPECT_TRUE(escape());
    EXPECT_FALSE(c.isRatioMenuOpen());
    EXPECT_TRUE(overlay->isActive());
    EXPECT_TRUE(results.empty());

    dragArea({100, 100, 400, 300});
    c.actionTile(CaptureAction::record)->click();
    c.inputTiles()->cameraChip()->click();
    ASSERT_TRUE(c.openMenu());
    EXPECT_TRUE(escape());
    EXPECT_FALSE(c.openMenu());
    EXPECT_EQ(overlay->barStep(), BarStep::recordSetup);
    // With nothing open, Escape steps back as before, then cancels.
    EXPECT_TRUE(escape());
    EXPECT_EQ(overlay->barStep(), BarStep::actions);
    EXPECT_TRUE(escape());
    EXPECT_FALSE(overlay->isActive());
    ASSERT_EQ(results.size(), 1u);
    EXPECT_FALSE(results.front());
}

TEST_F(ChromeFixture, DeviceMenusListChooseAndStore) {
    microphones = {{"alsa_input.usb", "USB Microphone"}, {"remap", "Test Mic"}};
    cameras = {{"usb-cam", "Desk <b>Camera</b>"}};
    start();
    dragArea({100, 100, 400, 300});
    auto& c = chrome(kLeft);
    c.actionTile(CaptureAction::record)->click();
    auto* mic = c.inputTiles()->microphoneChip();
    EXPECT_EQ(mic->look().value, "Mic");
    EXPECT_FALSE(mic->look().isActive);

    mic->click();
    auto* menu = qobject_cast<DeviceMenuList*>(c.openMenuWidget());
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->options().size(), 3u);
    EXPECT_EQ(menu->selectedID(), std::optional<std::string>("")) << "Off with nothing stored";
    EXPECT_EQ(menu->listHeight(), 105);
    menu->choose("remap");
    EXPECT_FALSE(c.openMenu());
    EXPECT_EQ(settings::read(defaults, settings::recordingMicrophoneDevice), "remap");
    EXPECT_EQ(calls.back(), "mic start remap");
    c.inputTiles()->refresh();
    EXPECT_EQ(mic->look().value, "Test");
    // The bar grew with the chip: placed and reported at its new size.
    const QRect bar = c.captureBar()->geometry();
    EXPECT_EQ(bar.size(), c.captureBar()->sizeHint());
    EXPECT_NEAR(bar.center().x(), std::max(overlay->selection().center().x(), 14 + bar.width() / 2.0), 1);
    EXPECT_EQ(overlay->chromeRects[kLeft], std::vector<QRectF>{QRectF(bar)});
    EXPECT_TRUE(mic->look().showsMeter);
    EXPECT_EQ(mic->look().help, "Microphone: Test - the bars move when it hears you");

    // Unplugged: the half-second timeline turns the chip to "Not connected", the choice kept.
    microphones.clear();
    QElapsedTimer waited;
    waited.start();
    while (mic->look().value != "Not connected" && waited.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    EXPECT_EQ(mic->look().value, "Not connected");
    EXPECT_EQ(settings::read(defaults, settings::recordingMicrophoneDevice), "remap");
    EXPECT_FALSE(mic->look().showsMeter);

    // A refusal stores "".
    authorized = false;
    grant = false;
    c.inputTiles()->cameraChip()->click();
    auto* cameraMenu = qobject_cast<DeviceMenuList*>(c.openMenuWidget());
    ASSERT_NE(cameraMenu, nullptr);
    cameraMenu->choose("usb-cam");
    EXPECT_EQ(calls.back(), "ask");
    EXPECT_EQ(settings::read(defaults, settings::recordingCameraDevice), "");
}

// With no device of the kind the list holds Off alone, one row high; a camera found adds its row.
TEST_F(ChromeFixture, WithNoCameraTheCameraMenuHoldsOffAlone) {
    microphones = {{"remap", "Test Mic"}};
    start();
    dragArea({100, 100, 400, 300});
    auto& c = chrome(kLeft);
    c.actionTile(CaptureAction::record)->click();

    c.inputTiles()->cameraChip()->click();
    auto* none = qobject_cast<DeviceMenuList*>(c.openMenuWidget());
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->options().size(), 1u);
    EXPECT_EQ(none->listHeight(), 35);
    EXPECT_FALSE(none->scrolls()) << "more in the list than Off";
    c.inputTiles()->cameraChip()->click();

    cameras = {{"usb-cam", "Desk Camera"}};
    c.inputTiles()->cameraChip()->click();
    auto* one = qobject_cast<DeviceMenuList*>(c.openMenuWidget());
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->options().size(), 2u);
    EXPECT_EQ(one->listHeight(), 70);

    // A camera plugged in while the menu is open shows up in it, as the chips see it.
    cameras.push_back({"usb-cam-2", "Second Camera"});
    const auto shown = [&] {
        auto* menu = qobject_cast<DeviceMenuList*>(c.openMenuWidget());
        return menu ? menu->options().size() : 0u;
    };
    QElapsedTimer waited;
    waited.start();
    while (shown() != 3u && waited.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(shown(), 3u);
    EXPECT_TRUE(c.openMenu()) << "the menu stays open";
}

// The pieces come and go in motion while placement and hit regions already hold their final
// state: the pick bar slides down from the top edge and back, the capture bar grows from 0.96
// about its centre, and glides when a new step moves it.
TEST_F(ChromeFixture, PiecesComeGoAndGlide) {
    start();
    auto& c = chrome(kLeft);
    QWidget* pick = c.pickBar();
    ASSERT_NE(pick, nullptr);
    EXPECT_LT(c.pickBarMotion().opacity(), 1);
    EXPECT_LT(c.pickBarMotion().shift().y(), 0) << "above its place at first";
    EXPECT_EQ(overlay->chromeRects[kLeft], std::vector<QRectF>{QRectF(pick->geometry())});
    clock.advance(1);
    EXPECT_FALSE(c.pickBarMotion().isMoving());
    EXPECT_EQ(c.pickBarMotion().opacity(), 1);
    EXPECT_EQ(c.pickBarMotion().shift(), QPointF());
    EXPECT_EQ(pick->graphicsEffect(), nullptr) << "at rest the piece draws itself";

    // A drag sends the pick bar away: still drawn for a moment, but no longer clickable.
    overlay->pointerPressed({0, 100}, 1);
    overlay->pointerDragged({100, 200});
    EXPECT_EQ(c.pickBar(), nullptr);
    EXPECT_TRUE(pick->isVisible());
    EXPECT_TRUE(pick->testAttribute(Qt::WA_TransparentForMouseEvents));
    for (const QRectF& rect : overlay->chromeRects[kLeft]) EXPECT_NE(rect, QRectF(pick->geometry()));
    clock.advance(1);
    EXPECT_FALSE(pick->isVisible());

    overlay->pointerDragged({200, 300});
    overlay->pointerReleased({200, 300});
    QWidget* bar = c.captureBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_LT(c.captureBarMotion().scale(), 1);
    EXPECT_GE(c.captureBarMotion().scale(), 0.96);
    EXPECT_EQ(c.captureBarMotion().shift(), QPointF());
    clock.advance(1);
    EXPECT_EQ(c.captureBarMotion().scale(), 1);

    // At the display's left edge the wider record setup moves the bar's centre.
    const QPointF before = bar->geometry().center();
    c.actionTile(CaptureAction::record)->click();
    const QPointF moved = bar->geometry().center() - before;
    ASSERT_GT(moved.x(), 1);
    EXPECT_NEAR(c.captureBarMotion().shift().x(), -moved.x(), 0.01) << "drawn where it was";
    clock.advance(1);
    EXPECT_EQ(c.captureBarMotion().shift(), QPointF());
}

// The width a panel of `from` points reaches `seconds` after it is sent to `to` on the bars'
// spring (response 0.24 s, damping fraction 0.92), stepped as the motion steps it.
double sprungWidth(double from, double to, double seconds) {
    ui::SpringValue width(from);
    width.setTarget(to);
    for (int frame = 0; frame < static_cast<int>(std::lround(seconds * 60)); ++frame) {
        width.step(1.0 / 60, {0.24, 0.92, 0});
    }
    return width.value();
}

QRectF frameIn(const QWidget* widget, const QWidget* ancestor) {
    return {QPointF(widget->mapTo(ancestor, QPoint(0, 0))), QSizeF(widget->size())};
}

// The grey level on screen at the point `at` of `widget`: what its window shows there now,
// read from the window's backing store after a repaint, as the display server would get it.
int shownAt(QWidget& widget, QPointF at) {
    QWidget* window = widget.window();
    // The motion runs on the fake clock: events move nothing but the window's showing.
    for (int round = 0; round < 100 && !window->windowHandle()->isExposed(); ++round) {
        QCoreApplication::processEvents();
    }
    QCoreApplication::processEvents();
    const auto* image = dynamic_cast<const QImage*>(window->backingStore()->paintDevice());
    if (!image) {
        ADD_FAILURE() << "no picture of the window";
        return -1;
    }
    const QPoint pixel = (QPointF(widget.mapTo(window, at)) * image->devicePixelRatio()).toPoint();
    return qGray(image->pixel(pixel));
}

// Choosing Window narrows the pick bar: its hit rectangle is the new one at once, while its
// panel springs from the old width to the new about the middle of its top edge, the old
// content fades out as the new fades in, and the white highlight glides from Area to Window.
TEST_F(ChromeFixture, APickModeChangeSpringsThePanelAndGlidesTheHighlight) {
    // A white desktop: under the overlay's dimming it shows mid-grey, the panel black and the
    // highlight nearly white.
    QImage white(1440, 900, QImage::Format_ARGB32);
    white.fill(Qt::white);
    source.setPicture(kLeft, white);
    start();
    auto& c = chrome(kLeft);
    clock.advance(1);
    QWidget* pick = c.pickBar();
    const double oldWidth = pick->width();
    const QRectF areaTile = frameIn(c.areaTile(), pick);
    const QRectF windowTile = frameIn(c.windowTile(), pick);
    // Inside the left end of a tile's capsule, clear of its icon, with the tiles `lead` points
    // right of their place.
    const auto fillSpot = [&](const BarTile* tile, double lead) {
        return frameIn(tile, &c).center() - QPointF(tile->width() / 2.0 - 6 - lead, 0);
    };

    c.windowTile()->click();
    const double newWidth = pick->width();
    ASSERT_LT(newWidth, oldWidth - 20) << "the ratio tile went";
    EXPECT_EQ(overlay->chromeRects[kLeft], std::vector<QRectF>{QRectF(pick->geometry())});
    const auto& motion = c.pickBarMotion();
    ASSERT_TRUE(motion.isChangingContent());
    EXPECT_EQ(motion.panelRect(), QRectF((newWidth - oldWidth) / 2, 0, oldWidth, pick->height()));
    EXPECT_EQ(motion.contentFade(), 0);
    EXPECT_EQ(motion.highlightRect(), areaTile);
    // Drawn: the old, wider panel past the new right edge, and the tiles where they were, the
    // highlight still on Area.
    const QPointF pastNewEdge(pick->geometry().right() + (oldWidth - newWidth) / 4, pick->y() + 20);
    const double lead = (newWidth - oldWidth) / 2;
    EXPECT_LT(shownAt(c, pastNewEdge), 20);
    EXPECT_GT(shownAt(c, fillSpot(c.areaTile(), lead)), 200);
    EXPECT_LT(shownAt(c, fillSpot(c.windowTile(), lead)), 20);

    clock.advance(0.1);
    EXPECT_NEAR(motion.panelRect().width(), sprungWidth(oldWidth, newWidth, 0.1), 0.01);
    EXPECT_DOUBLE_EQ(motion.panelRect().center().x(), newWidth / 2) << "centred where it is placed";
    EXPECT_GT(motion.contentFade(), 0.2);
    EXPECT_LT(motion.contentFade(), 1);
    ASSERT_TRUE(motion.highlightRect());
    EXPECT_GT(motion.highlightRect()->x(), areaTile.x() + 5);
    EXPECT_LT(motion.highlightRect()->x(), windowTile.x() - 5);

    clock.advance(1);
    EXPECT_FALSE(motion.isMoving());
    EXPECT_EQ(motion.panelRect(), QRectF(pick->rect()));
    EXPECT_EQ(motion.highlightRect(), windowTile);
    EXPECT_EQ(pick->graphicsEffect(), nullptr);
    const int desktop = shownAt(c, pastNewEdge);
    EXPECT_GT(desktop, 100) << "the dimmed desktop";
    EXPECT_LT(desktop, 200);
    EXPECT_LT(shownAt(c, fillSpot(c.areaTile(), 0)), 20);
    EXPECT_GT(shownAt(c, fillSpot(c.windowTile(), 0)), 200);
}

// Record's setup step holds other controls: the old ones fade out as the new fade in, and the
// capsule springs from the old width to the new about the bar's centre.
TEST_F(ChromeFixture, AStepChangeCrossFadesAndSpringsTheBar) {
    start();
    dragArea({400, 100, 600, 300});
    auto& c = chrome(kLeft);
    clock.advance(1);
    QWidget* bar = c.captureBar();
    const double oldWidth = bar->width();
    c.actionTile(CaptureAction::record)->click();
    const double newWidth = bar->width();
    ASSERT_GT(std::abs(newWidth - oldWidth), 20);
    EXPECT_EQ(overlay->chromeRects[kLeft], std::vector<QRectF>{QRectF(bar->geometry())});
    const auto& motion = c.captureBarMotion();
    ASSERT_TRUE(motion.isChangingContent());
    EXPECT_EQ(motion.panelRect().width(), oldWidth);
    EXPECT_EQ(motion.contentFade(), 0);

    clock.advance(0.05);
    EXPECT_NEAR(motion.panelRect().width(), sprungWidth(oldWidth, newWidth, 0.05), 0.01);
    EXPECT_EQ(motion.panelRect().center(), QRectF(bar->rect()).center());
    const double halfway = motion.contentFade();
    EXPECT_GT(halfway, 0);
    EXPECT_LT(halfway, 1);
    clock.advance(0.05);
    EXPECT_GT(motion.contentFade(), halfway);

    clock.advance(1);
    EXPECT_FALSE(motion.isChangingContent());
    EXPECT_EQ(motion.panelRect(), QRectF(bar->rect()));
    EXPECT_EQ(bar->graphicsEffect(), nullptr);

    // Back again: the same, the other way.
    c.backButton()->click();
    EXPECT_TRUE(motion.isChangingContent());
    EXPECT_EQ(motion.panelRect().width(), newWidth);
}

// With reduce motion the pieces only fade: nothing slides, scales, springs or glides. A new
// step or pick mode cross-fades the whole old look into the new one at its final size.
TEST_F(ChromeFixture, ReduceMotionOnlyFades) {
    reduceMotion = true;
    start();
    auto& c = chrome(kLeft);
    EXPECT_LT(c.pickBarMotion().opacity(), 1);
    EXPECT_EQ(c.pickBarMotion().shift(), QPointF());
    clock.advance(1);
    c.windowTile()->click();
    EXPECT_EQ(c.pickBarMotion().panelRect(), QRectF(c.pickBar()->rect()));
    EXPECT_EQ(c.pickBarMotion().highlightRect(), frameIn(c.windowTile(), c.pickBar()));
    EXPECT_EQ(c.pickBarMotion().contentFade(), 0);
    clock.advance(1);
    EXPECT_FALSE(c.pickBarMotion().isMoving());
    c.areaTile()->click();

    dragArea({0, 100, 200, 200});
    EXPECT_LT(c.captureBarMotion().opacity(), 1);
    EXPECT_EQ(c.captureBarMotion().scale(), 1);
    clock.advance(1);
    c.actionTile(CaptureAction::record)->click();
    EXPECT_EQ(c.captureBarMotion().shift(), QPointF());
    EXPECT_EQ(c.captureBarMotion().panelRect(), QRectF(c.captureBar()->rect()));
    EXPECT_EQ(c.captureBarMotion().contentFade(), 0);
    clock.advance(0.1);
    EXPECT_GT(c.captureBarMotion().contentFade(), 0);
    clock.advance(1);
    EXPECT_FALSE(c.captureBarMotion().isMoving());
}

// The chip's meter draws the preview's level live while a connected microphone shows it.
// A new verdict on the microphone's sound fades in on its chip; the same verdict again stays.
TEST_F(ChromeFixture, ANewMicrophoneVerdictFadesInOnItsChip) {
    SourceChip* mic = recordStepWithTheTestMicrophone();
    auto& c = chrome(kLeft);
    for (const MeterHealth verdict : {MeterHealth::hearing, MeterHealth::silent}) {
        health = verdict;
        c.inputTiles()->refresh();
        ASSERT_TRUE(mic->look().status.has_value());
        EXPECT_LT(mic->statusOpacity(), 0.5) << mic->look().status->text.toStdString() << " came at once";
        ASSERT_TRUE(testing_support::processEventsUntil([&] { return mic->statusOpacity() == 1; }));
        c.inputTiles()->refresh();
        EXPECT_EQ(mic->statusOpacity(), 1) << "the same verdict faded in again";
    }
}

TEST_F(ChromeFixture, TheMicrophoneChipsMeterFollowsThePreviewLevel) {
    SourceChip* mic = recordStepWithTheTestMicrophone();
    auto& c = chrome(kLeft);
    ASSERT_TRUE(mic->look().showsMeter);
    EXPECT_TRUE(mic->isMeterTicking());
    const auto quiet = mic->meterBarHeights();
    for (const double h : quiet) EXPECT_DOUBLE_EQ(h, 3) << "silence: every bar at its least";
    level = 0.8f;
    const auto loud = mic->meterBarHeights();
    EXPECT_GT(*std::max_element(loud.begin(), loud.end()), 10);

    microphones.clear();
    c.inputTiles()->refresh();
    EXPECT_FALSE(mic->look().showsMeter);
    EXPECT_FALSE(mic->isMeterTicking()) << "no redraws for a meter that isn't shown";
    c.backButton()->click();
    EXPECT_FALSE(mic->isMeterTicking());
}

// Under the canvas's pointer grab, moves over the pick bar are routed to its controls and still
// reach the controller: the guides and the hovered window follow the pointer onto the bar rather
// than staying on the window it left.
TEST_F(ChromeFixture, ThePointerIsFollowedOntoTheBars) {
    platform::ShareableWindow window;
    window.info = {77, 999, "notes", QRectF(400, 200, 500, 400), 0, 1};
    source.setWindows({window});
    start();
    clock.advance(1);
    QCoreApplication::processEvents();
    auto* panel = overlay->panel(kLeft);
    auto& canvas = panel->canvas();
    QWidget* bar = chrome(kLeft).pickBar();
    ASSERT_NE(bar, nullptr);
    const auto move = [&canvas](QPointF at) {
        QMouseEvent event(QEvent::MouseMove, at, canvas.mapToGlobal(at), Qt::NoButton,
                          Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&canvas, &event);
    };
    move({600, 400});
    ASSERT_TRUE(overlay->hover().has_value());
    EXPECT_EQ(overlay->hover()->window.id, 77u);
    const QPointF onBar = bar->mapTo(panel, QPointF(bar->rect().center()));
    ASSERT_TRUE(std::ranges::any_of(overlay->chromeRects[kLeft],
                                    [&onBar](const QRectF& r) { return r.contains(onBar); }))
        << "the bar's frame was not reported";
    move(onBar);
    EXPECT_EQ(overlay->pointer(), onBar);
    EXPECT_FALSE(overlay->hover().has_value());
}

// The notch's panel, the capture bar and the menu cards cast blurred shadows beneath them:
// dark just past their lower edges and nothing further off, drawn though they take no clicks.
TEST_F(ChromeFixture, PanelsTheBarAndMenusCastBlurredShadows) {
    start();
    clock.advance(1);
    auto& c = chrome(kLeft);
    auto* panel = overlay->panel(kLeft);
    const auto alphaAt = [&](QPoint at) {
        QImage image(c.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        c.render(&image);
        return qAlpha(image.pixel(at));
    };
    const auto castsShadow = [&](const QWidget* piece, const char* name) {
        ASSERT_NE(piece, nullptr) << name;
        const QRect frame = piece->geometry();
        const QPoint under(frame.center().x(), frame.bottom() + 4);
        EXPECT_GT(alphaAt(under), 20) << name << " casts no shadow";
        EXPECT_LT(alphaAt(under + QPoint(0, 20)), alphaAt(under)) << name << "'s shadow fades with distance";
        EXPECT_NE(panel->childAt(under), &panel->canvas()) << name << "'s shadow is cut off";
    };
    castsShadow(c.pickBar(), "the pick bar");
    c.ratioTile()->click();
    clock.advance(1);
    castsShadow(c.ratioMenu(), "the ratio menu");
    c.ratioTile()->click();

    dragArea({100, 100, 400, 300});
    clock.advance(1);
    const QRect bar = c.captureBar()->geometry();
    castsShadow(c.captureBar(), "the capture bar");
    EXPECT_EQ(alphaAt(QPoint(bar.center().x(), bar.bottom() + 40)), 0) << "a radius of 12 reaches no further";
    c.actionTile(CaptureAction::record)->click();
    clock.advance(1);
    c.inputTiles()->cameraChip()->click();
    castsShadow(c.openMenuWidget(), "the camera menu");
}

TEST_F(ChromeFixture, ClicksOutsideTheChromeReachTheCanvas) {
    start();
    dragArea({100, 100, 400, 300});
    auto* panel = overlay->panel(kLeft);
    const QRect bar = chrome(kLeft).captureBar()->geometry();
    // A press at `from` and a drag from there, sent to whatever widget is there, as the window
    // would deliver them: a new area when the canvas takes them.
    const auto dragsANewArea = [&](QPoint from, QPoint by) {
        const QRectF before = overlay->selection();
        QWidget* hit = panel->childAt(from);
        if (!hit) return false;
        for (auto [type, at] : {std::pair{QEvent::MouseButtonPress, from}, std::pair{QEvent::MouseMove, from + by},
                                std::pair{QEvent::MouseButtonRelease, from + by}}) {
            const QPointF local = hit->mapFrom(panel, QPointF(at));
            QMouseEvent event(type, local, hit->mapToGlobal(local), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                              type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(hit, &event);
        }
        return overlay->selection() != before;
    };
    // While the bar still grows in, a press just beside it, where it may draw, is the canvas's.
    const QPoint beside(bar.left() - 3, bar.center().y());
    EXPECT_TRUE(dragsANewArea(beside, QPoint(-80, 60)));
    dragArea({100, 100, 400, 300});
    clock.advance(1);
    EXPECT_NE(panel->childAt(bar.center()), &panel->canvas());
    EXPECT_NE(panel->childAt(QPoint(bar.left() - 2, bar.center().y())), &panel->canvas());
    // At rest too, where only the bar's shadow falls.
    EXPECT_TRUE(dragsANewArea(beside, QPoint(-60, 40)));
    dragArea({100, 100, 400, 300});
    clock.advance(1);

    // Under the canvas's pointer grab every event reaches the canvas, which hands presses on
    // the bar to the control under them.
    auto& canvas = panel->canvas();
    auto* record = chrome(kLeft).actionTile(CaptureAction::record);
    const QPointF at = record->mapTo(panel, QPointF(record->rect().center()));
    for (auto type : {QEvent::MouseMove, QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, at, canvas.mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&canvas, &event);
        if (type == QEvent::MouseMove) { EXPECT_TRUE(record->isHovered()); }
    }
    EXPECT_EQ(overlay->barStep(), BarStep::recordSetup);
    EXPECT_EQ(overlay->phase(), Phase::adjusting) << "the canvas saw no press";

    // The other display's panel takes nothing.
    auto* other = overlay->panel(kRight);
    EXPECT_EQ(other->childAt(bar.center()), &other->canvas());
}

}  // namespace
}  // namespace capture
