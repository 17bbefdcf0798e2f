// The X11 screen provider against the real server: RandR displays (and the monitors of one
// output) checked against Qt's screens, and the window list, the active window and the pointer
// with icewm managing windows of a second client. Run under xvfb-run; a missing server or window manager fails the tests.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <vector>

#include <QColor>
#include <QScreen>

#include "platform/linux/X11Connection.h"
#include "platform/linux/X11Desktop.h"
#include "platform/linux/X11ScreenProvider.h"
#include "platform/linux/X11ScreenSource.h"
// Xlib's macros (None, Bool, Status) last, after every Qt and GoogleTest header.
#include "support/X11TestDesktop.h"
#include "support/QtTestApplication.h"
#include "support/X11ModeSwitch.h"

namespace {

using platform::X11Desktop;
using platform::X11ScreenProvider;

TEST(X11DisplayIDTest, FollowsTheMonitorNotTheConnector)
{
    const std::vector<std::uint8_t> edidA = {0x00, 0xff, 0xff, 0x10, 0xac, 0x01};
    const std::vector<std::uint8_t> edidB = {0x00, 0xff, 0xff, 0x10, 0xac, 0x02};
    const std::vector<std::uint8_t> none;
    const std::vector<std::uint8_t> nameBytes = {'D', 'P', '-', '1'};
    struct Case {
        const char* name;
        const std::vector<std::uint8_t>& edid1;
        const char* connector1;
        const std::vector<std::uint8_t>& edid2;
        const char* connector2;
        bool same;
    };
    const Case cases[] = {
        {"one monitor moved to another connector", edidA, "DP-1", edidA, "HDMI-1", true},
        {"two monitors on one connector, one after the other", edidA, "DP-1", edidB, "DP-1",
         false},
        {"no EDID: the connector decides", none, "DP-1", none, "DP-1", true},
        {"no EDID on two connectors", none, "DP-1", none, "DP-2", false},
        {"an EDID is not mistaken for a connector name", nameBytes, "X", none, "DP-1", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto first = X11Desktop::displayIDFor(c.edid1, c.connector1);
        const auto second = X11Desktop::displayIDFor(c.edid2, c.connector2);
        EXPECT_NE(first, 0U);
        EXPECT_NE(second, 0U);
        EXPECT_EQ(first == second, c.same);
    }
}

class X11ScreenProviderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        x11_test::ensureGuiApplication();
        m_windowManager = std::make_unique<x11_test::WindowManager>();
        m_connection = platform::X11Connection::open();
        ASSERT_NE(m_connection, nullptr) << "no X server: run under xvfb-run";
        m_provider = std::make_unique<X11ScreenProvider>(m_connection);
    }
    void TearDown() override { m_client.closeAll(); }

    X11ScreenProvider& provider() { return *m_provider; }
    x11_test::TestClient& client() { return m_client; }

    const platform::WindowInfo* find(const std::vector<platform::WindowInfo>& list,
                                     unsigned long window)
    {
        const auto found = std::ranges::find_if(
            list, [window](const platform::WindowInfo& w) { return w.windowID == window; });
        return found == list.end() ? nullptr : &*found;
    }

    std::shared_ptr<platform::X11Connection> m_connection;

private:
    std::unique_ptr<x11_test::WindowManager> m_windowManager;
    x11_test::TestClient m_client;
    std::unique_ptr<X11ScreenProvider> m_provider;
};

// Xvfb's single RandR output carries no EDID, so its identifier is the connector's hash; the
// rectangles are Qt's for the same output.
TEST_F(X11ScreenProviderTest, ScreensAgreeWithQtAndKeepTheirIdentifier)
{
    const auto screens = provider().screens();
    ASSERT_EQ(screens.size(), 1U);
    const platform::Screen& screen = screens.front();
    const QScreen* qtScreen = QGuiApplication::primaryScreen();
    ASSERT_NE(qtScreen, nullptr);
    EXPECT_EQ(screen.name, qtScreen->name().toStdString());
    EXPECT_EQ(screen.frame, QRectF(0, 0, 2560, 1440));
    EXPECT_EQ(screen.frame, QRectF(qtScreen->geometry()));
    EXPECT_EQ(screen.visibleFrame, QRectF(qtScreen->availableGeometry()));
    EXPECT_EQ(screen.scaleFactor, qtScreen->devicePixelRatio());
    EXPECT_EQ(screen.safeAreaTopInset, 0);

    Display* display = client().display();
    XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, client().root());
    ASSERT_NE(resources, nullptr);
    ASSERT_GE(resources->noutput, 1);
    int propertyCount = 0;
    Atom* properties = XRRListOutputProperties(display, resources->outputs[0], &propertyCount);
    const Atom edid = client().atom(RR_PROPERTY_RANDR_EDID);
    EXPECT_EQ(std::find(properties, properties + propertyCount, edid), properties + propertyCount)
        << "this Xvfb reports an EDID; the connector-name case isn't exercised";
    XFree(properties);
    XRRFreeScreenResources(resources);
    EXPECT_EQ(screen.displayID, X11Desktop::displayIDFor({}, screen.name));

    X11ScreenProvider another(platform::X11Connection::open());
    EXPECT_EQ(another.screens(), screens);
    EXPECT_EQ(provider().mainScreen(), screen);
}

TEST_F(X11ScreenProviderTest, WindowListDescribesEachWindowFrontToBack)
{
    const auto [plain, plainClient] =
        client().show(QRect(100, 120, 300, 200), Qt::red, "Grüße ☃", {.pid = 4242});
    const auto [legacy, legacyClient] =
        client().show(QRect(500, 120, 300, 200), Qt::blue, "Caf\xe9",
                      {.pid = 4343, .latin1TitleOnly = true, .opacity = 0x80000000UL});
    const auto [floating, floatingClient] =
        client().show(QRect(900, 120, 200, 100), Qt::green, "Floating", {.above = true});
    const auto [dock, dockClient] = client().show(
        QRect(0, 0, 2560, 30), Qt::gray, "Dock", {.windowType = "_NET_WM_WINDOW_TYPE_DOCK"});

    auto list = provider().windowList();
    const auto* plainInfo = find(list, plain);
    const auto* legacyInfo = find(list, legacy);
    const auto* floatingInfo = find(list, floating);
    const auto* dockInfo = find(list, dock);
    ASSERT_TRUE(plainInfo && legacyInfo && floatingInfo && dockInfo);
    EXPECT_LT(legacyInfo, plainInfo) << "shown later, so in front";

    EXPECT_EQ(plainInfo->title, "Grüße ☃");
    EXPECT_EQ(legacyInfo->title, "Café") << "Latin-1 WM_NAME read as UTF-8";
    EXPECT_EQ(plainInfo->ownerPID, 4242);
    EXPECT_EQ(legacyInfo->ownerPID, 4343);
    // The frame is the window manager's, decorations included.
    EXPECT_EQ(plainInfo->frame, QRectF(client().frameRect(plain)));
    EXPECT_EQ(legacyInfo->frame, QRectF(client().frameRect(legacy)));
    EXPECT_TRUE(plainInfo->frame.contains(QRectF(plainClient)));
    EXPECT_NE(plainInfo->frame, QRectF(plainClient)) << "icewm draws decorations";

    EXPECT_EQ(plainInfo->layer, 0);
    EXPECT_GT(floatingInfo->layer, 0);
    EXPECT_LT(floatingInfo->layer, 20) << "kept above, yet an ordinary window to pick";
    EXPECT_GE(dockInfo->layer, 20);
    EXPECT_EQ(plainInfo->alpha, 1.0);
    EXPECT_NEAR(legacyInfo->alpha, 0.5, 1e-6);

    client().activate(plain);
    list = provider().windowList();
    EXPECT_LT(find(list, plain), find(list, legacy)) << "raised, so in front";
    EXPECT_EQ(find(list, plain)->frame, QRectF(client().frameRect(plain)));
}

TEST_F(X11ScreenProviderTest, FrontmostApplicationIsAnotherProcessWithAnActiveWindow)
{
    const auto [other, otherClient] =
        client().show(QRect(100, 100, 200, 150), Qt::red, "Other", {.pid = 4242});
    const auto [own, ownClient] =
        client().show(QRect(400, 100, 200, 150), Qt::blue, "Own", {.pid = ::getpid()});

    client().activate(other);
    EXPECT_EQ(provider().frontmostApplicationPID(), 4242);
    EXPECT_EQ(provider().mainScreen(), provider().screens().front());

    client().activate(own);
    EXPECT_EQ(provider().frontmostApplicationPID(), std::nullopt) << "this process";
}

TEST_F(X11ScreenProviderTest, PointerIsInGlobalLogicalCoordinates)
{
    XWarpPointer(client().display(), None, client().root(), 0, 0, 0, 0, 321, 234);
    XSync(client().display(), False);
    EXPECT_EQ(provider().pointerLocation(), QPointF(321, 234));
}

}  // namespace

namespace {

TEST_F(X11ScreenProviderTest, ADisplayChangeIsPushedAndRead)
{
    int changes = 0;
    QObject::connect(&provider(), &platform::ScreenProvider::displaysChanged,
                     [&changes] { ++changes; });
    // Qt learns of the change from its own connection; wait until it has caught up.
    const auto settle = [&](const QRectF& frame) {
        EXPECT_TRUE(testing_support::processEventsUntil([&] {
            const auto screens = provider().screens();
            return changes > 0 && screens.size() == 1 && screens.front().frame == frame;
        }, std::chrono::seconds(10))) << "the screens never showed the new mode";
    };
    {
        x11_test::ModeSwitch modeSwitch(client().display(), client().root(), 1920, 1080);
        ASSERT_TRUE(modeSwitch.switched()) << "Xvfb refused the RandR mode change";
        settle(QRectF(0, 0, 1920, 1080));
        EXPECT_GT(changes, 0);
        ASSERT_EQ(provider().screens().size(), 1U);
        EXPECT_EQ(provider().screens().front().frame, QRectF(0, 0, 1920, 1080));
    }
    changes = 0;
    settle(QRectF(0, 0, 2560, 1440));
    EXPECT_GT(changes, 0);
    EXPECT_EQ(provider().screens().front().frame, QRectF(0, 0, 2560, 1440));
}

}  // namespace

namespace {

// One RandR output shown as two monitors side by side: the displays are the monitors, as
// Xinerama and Qt list them, each with an identifier of its own, and a grab of the second is
// its half of the screen.
TEST_F(X11ScreenProviderTest, HeadsOfOneOutputAreDisplaysOfTheirOwn)
{
    const QRect left(0, 0, 1280, 1440);
    const QRect right(1280, 0, 1280, 1440);
    std::optional<x11_test::MonitorSplit> split;
    split.emplace(client().display(), client().root(), std::vector<QRect>{left, right});
    ASSERT_TRUE(testing_support::processEventsUntil(
        [] { return QGuiApplication::screens().size() == 2; }, std::chrono::seconds(10)))
        << "Qt never saw the two monitors";

    const auto screens = provider().screens();
    ASSERT_EQ(screens.size(), 2U);
    EXPECT_EQ(screens[0].frame, QRectF(left));
    EXPECT_EQ(screens[1].frame, QRectF(right));
    EXPECT_NE(screens[0].displayID, screens[1].displayID);
    for (const platform::Screen& screen : screens) {
        const QList<QScreen*> qtScreens = QGuiApplication::screens();
        const auto qtScreen = std::ranges::find_if(qtScreens, [&](QScreen* s) {
            return QRectF(s->geometry()) == screen.frame;
        });
        ASSERT_NE(qtScreen, qtScreens.end()) << screen.name;
        EXPECT_EQ(screen.visibleFrame, QRectF((*qtScreen)->availableGeometry())) << screen.name;
    }
    X11ScreenProvider another(platform::X11Connection::open());
    EXPECT_EQ(another.screens(), screens) << "the same identifiers on another connection";

    // The right half shows a window of its own colour; the second display's picture is it.
    client().show(QRect(1300, 20, 1240, 1400), Qt::blue, "Right half");
    platform::X11ScreenSource source(m_connection);
    const auto picture = source.grabDisplay(screens[1].displayID);
    ASSERT_TRUE(picture.has_value());
    EXPECT_EQ(picture->size(), right.size());
    EXPECT_EQ(QColor(picture->pixel(640, 720)), QColor(Qt::blue));

    split.reset();
    ASSERT_TRUE(testing_support::processEventsUntil(
        [] { return QGuiApplication::screens().size() == 1; }, std::chrono::seconds(10)));
    EXPECT_EQ(provider().screens().size(), 1U);
}

// The monitors of one output rearranged while the program runs (a user's
// `xrandr --setmonitor`): the new displays are pushed and read at once, whether or not Qt
// follows. Before, a monitor left where Qt still had the old one kept the old frame until a
// restart.
TEST_F(X11ScreenProviderTest, MonitorsRearrangedWhileRunningArePushedAndRead)
{
    const auto frames = [this] {
        std::vector<QRectF> result;
        for (const platform::Screen& screen : provider().screens()) result.push_back(screen.frame);
        return result;
    };
    std::optional<x11_test::MonitorSplit> split;
    split.emplace(client().display(), client().root(),
                  std::vector<QRect>{QRect(0, 0, 1600, 1440), QRect(1600, 0, 960, 1440)});
    ASSERT_TRUE(testing_support::processEventsUntil(
        [&] { return frames() == std::vector<QRectF>{QRectF(0, 0, 1600, 1440), QRectF(1600, 0, 960, 1440)}; },
        std::chrono::seconds(10)))
        << "the first split never read";

    int changes = 0;
    QObject::connect(&provider(), &platform::ScreenProvider::displaysChanged,
                     [&changes] { ++changes; });
    for (const std::vector<QRect>& arrangement :
         {std::vector<QRect>{QRect(0, 0, 1280, 1440), QRect(1280, 0, 1280, 1440)},
          std::vector<QRect>{QRect(0, 0, 2000, 1440), QRect(2000, 0, 560, 1440)}}) {
        changes = 0;
        split.reset();
        split.emplace(client().display(), client().root(), arrangement);
        const std::vector<QRectF> wanted(arrangement.begin(), arrangement.end());
        EXPECT_TRUE(testing_support::processEventsUntil(
            [&] { return changes > 0 && frames() == wanted; }, std::chrono::seconds(10)))
            << "monitors split at " << arrangement[1].x() << " read as "
            << (frames().empty() ? -1.0 : frames().front().width()) << " wide first, after "
            << changes << " pushes";
    }
    split.reset();
    EXPECT_TRUE(testing_support::processEventsUntil(
        [&] { return frames() == std::vector<QRectF>{QRectF(0, 0, 2560, 1440)}; },
        std::chrono::seconds(10)));
}

}  // namespace
