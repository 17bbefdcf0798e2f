#include "notch/view/NotchPanel.h"

#include <gtest/gtest.h>

#include "support/QtTestApplication.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QWindow>

#include "ui/DesignTokens.h"
#include "foundation/Clock.h"
#include "notch/NotchPresenter.h"
#include "notch/NotchState.h"
#include "platform/WindowShape.h"
#include "support/X11WindowStates.h"
#include "support/WindowBelow.h"

namespace notch {
namespace {

QApplication& application() { return testing_support::ensureApplication(); }

// Runs the event loop until `done` holds or the X server has had ample time to answer.
bool processUntil(const std::function<bool()>& done) {
    return testing_support::processEventsUntil(done, std::chrono::seconds(5));
}

class RecordingDelegate final : public NotchPanelDelegate {
public:
    EventDisposition handleEscapeKey(KeyFocus) override {
        ++escapes;
        return EventDisposition::deliver;
    }
    void handleMouseDown(ClickTarget target) override { mouseDowns.push_back(target); }

    int escapes = 0;
    std::vector<ClickTarget> mouseDowns;
};

class NotchPanelTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { application(); }

    void SetUp() override {
        panel.orderOut();
        below.receivedPress();
    }

    // Shows the notice the way the presenter does: state first, then frame, then front.
    void show(NotchNotice notice) {
        const QScreen* screen = QGuiApplication::primaryScreen();
        const NotchGeometry geometry{.screenFrame = QRectF(screen->geometry())};
        const NotchSurface surface = NotchSurface::notice(std::move(notice));
        state.setGeometry(geometry);
        state.setSurface(surface);
        state.setPresented(true);
        panel.setFrame(NotchPresenter::panelFrame(NotchPresenter::panelSize(surface, geometry),
                                                  geometry));
        panel.orderFrontRegardless();
        ASSERT_TRUE(processUntil([this] {
            return panel.windowHandle() && panel.windowHandle()->isExposed() &&
                   !(state.interactiveRects().empty() && hasButtons());
        }));
        // Let the input shape and the outline mask reach the server.
        processUntil([] { return true; });
        XSync(below.display(), False);
    }

    bool hasButtons() const {
        const auto& surface = state.surface();
        return surface && surface->asNotice() && !surface->asNotice()->actions.empty();
    }

    NotchNotice noticeWithAction() {
        NotchNotice notice{.symbol = "checkmark.circle.fill",
                           .title = "Screenshot copied",
                           .detail = "Saved to Pictures/Kestrel Capture",
                           .duration = std::chrono::seconds(4)};
        notice.actions = {{.title = "Show", .isPrimary = true, .perform = [this] { log.push_back("perform"); }}};
        return notice;
    }

    // Made before the panel, so the panel stacks above it.
    testing_support::WindowBelow below{600, qRgb(0x80, 0x80, 0x80)};
    foundation::FakeClock clock;
    NotchState state;
    RecordingDelegate delegate;
    std::unique_ptr<platform::WindowShape> windowShape = platform::makeWindowShape();
    std::vector<std::string> log;
    NotchPanel panel{state, delegate, *windowShape,
                     NotchShellView::Actions{.dismissNotice = [this](const foundation::Uuid&) {
                         log.push_back("dismiss");
                     }},
                     clock};
};

TEST_F(NotchPanelTest, hangsFromTheTopCentreOfTheScreen) {
    show(noticeWithAction());
    // A notice with actions is 380 x 56; the panel adds 64 x 32 around it.
    const QRect expected((2560 - 444) / 2, 0, 444, 88);
    EXPECT_EQ(panel.geometry(), expected);

    int x = -1;
    int y = -1;
    unsigned width = 0;
    unsigned height = 0;
    Window child;
    XWindowAttributes attributes;
    XGetWindowAttributes(below.display(), panel.winId(), &attributes);
    XTranslateCoordinates(below.display(), panel.winId(), DefaultRootWindow(below.display()), 0, 0,
                          &x, &y, &child);
    width = static_cast<unsigned>(attributes.width);
    height = static_cast<unsigned>(attributes.height);
    EXPECT_EQ(QRect(x, y, static_cast<int>(width), static_cast<int>(height)), expected);
    EXPECT_TRUE(panel.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(QApplication::activeWindow(), nullptr);  // shown without taking the keyboard
}

TEST_F(NotchPanelTest, clicksOutsideTheReportedRectanglesReachTheWindowBelow) {
    show(noticeWithAction());
    ASSERT_EQ(state.interactiveRects().size(), 1u);
    const QRectF button = state.interactiveRects().front();
    const QPoint origin = panel.geometry().topLeft();

    // Three points left of the button: inside the black outline, outside the grown rectangle.
    below.click(origin + QPoint(qFloor(button.left()) - 3, qRound(button.center().y())));
    EXPECT_TRUE(processUntil([this] { return below.receivedPress(); }));
    EXPECT_TRUE(log.empty());

    below.click(origin + button.center().toPoint());
    EXPECT_TRUE(processUntil([this] { return log.size() == 2; }));
    EXPECT_EQ(log, (std::vector<std::string>{"dismiss", "perform"}));
    EXPECT_FALSE(below.receivedPress());
}

using testing_support::netWmStates;

TEST_F(NotchPanelTest, isOutOfTheTaskbarFromItsFirstMap) {
    // No window manager runs here: what the panel asks of one after the map goes nowhere, so
    // the state a later window manager finds on the window is what it had when mapped.
    const auto skipsTaskbar = [this] {
        const auto states = netWmStates(below.display(), panel.winId());
        return std::ranges::find(states, "_NET_WM_STATE_SKIP_TASKBAR") != states.end() &&
               std::ranges::find(states, "_NET_WM_STATE_SKIP_PAGER") != states.end();
    };
    show(noticeWithAction());
    EXPECT_TRUE(skipsTaskbar());
    const auto states = netWmStates(below.display(), panel.winId());
    EXPECT_NE(std::ranges::find(states, "_NET_WM_STATE_ABOVE"), states.end())
        << "Qt's own states are kept beside ours";

    // A window manager may drop the state of a hidden window; the next show sets it again.
    panel.orderOut();
    ASSERT_TRUE(processUntil([this] { return !panel.windowHandle()->isExposed(); }));
    XDeleteProperty(below.display(), panel.winId(),
                    XInternAtom(below.display(), "_NET_WM_STATE", False));
    XSync(below.display(), False);
    show(noticeWithAction());
    EXPECT_TRUE(skipsTaskbar());
}

TEST_F(NotchPanelTest, compositorIsTheOwnerOfTheManagerSelection) {
    EXPECT_FALSE(windowShape->hasCompositor());
    Display* display = below.display();
    const Window owner = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    const Atom selection = XInternAtom(display, "_NET_WM_CM_S0", False);
    XSetSelectionOwner(display, selection, owner, CurrentTime);
    XSync(display, False);
    EXPECT_TRUE(windowShape->hasCompositor());
    XDestroyWindow(display, owner);  // the selection goes with its owner
    XSync(display, False);
    EXPECT_FALSE(windowShape->hasCompositor());
}

TEST_F(NotchPanelTest, drawsTheNoticeInsideTheOutlineInEitherAppearance) {
    const char* shotDir = std::getenv("KC_NOTCH_SHOT_DIR");
    NotchNotice plain{.symbol = "exclamationmark.triangle", .title = "Couldn't capture the screen",
                      .detail = "The display was disconnected.",
                      .duration = std::chrono::seconds(4)};
    NotchNotice prompt{.symbol = "lock.shield", .title = "Kestrel Capture needs screen access",
                       .detail = "Allow screen recording for Kestrel Capture in system settings, "
                                 "then capture again. Without it every capture is blank.",
                       .isPrompt = true};
    prompt.actions = {{.title = "Later", .isPrimary = false, .perform = {}},
                      {.title = "Open system settings", .isPrimary = true, .perform = {}}};
    const struct {
        const char* name;
        NotchNotice notice;
    } notices[] = {{"plain", plain}, {"action", noticeWithAction()}, {"prompt", prompt}};

    for (const ui::Appearance appearance : {ui::Appearance::light, ui::Appearance::dark}) {
        ui::setAppAppearance(appearance);
        const QRgb backdrop = ui::tokens::canvasBackground.resolve(appearance).rgb();
        below.setColour(backdrop);
        for (const auto& entry : notices) {
            const std::string name = std::string(entry.name) +
                                     (appearance == ui::Appearance::dark ? "-dark" : "-light");
            SCOPED_TRACE(name);
            show(entry.notice);
            const QRect frame = panel.geometry();
            const QImage shot = QGuiApplication::primaryScreen()
                                    ->grabWindow(0, frame.x() - 40, 0, frame.width() + 80,
                                                 frame.height() + 40)
                                    .toImage();
            const QPoint panelOrigin(40, 0);
            // Inside the outline the notch is near black whatever the appearance.
            const QColor body = shot.pixelColor(panelOrigin + QPoint(frame.width() / 2, 8));
            EXPECT_LT(body.lightness(), 30);
            // The panel's margins beside and below the outline show the window below.
            EXPECT_EQ(shot.pixel(panelOrigin + QPoint(4, frame.height() - 4)), backdrop | 0xFF000000);
            EXPECT_EQ(shot.pixel(panelOrigin + QPoint(frame.width() / 2, frame.height() - 6)),
                      backdrop | 0xFF000000);
            if (shotDir)
                shot.save(QDir(shotDir).filePath(QString::fromStdString("notice-" + name + ".png")));
        }
    }
    ui::setAppAppearance(ui::Appearance::light);
}

}  // namespace
}  // namespace notch
