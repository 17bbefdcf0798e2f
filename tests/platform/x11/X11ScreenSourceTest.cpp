// The ScreenSource contract on the real X server, with icewm framing windows of a second
// client. Run under xvfb-run; a missing server or window manager fails the tests.
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>

#include <QTemporaryDir>

#include <X11/extensions/Xcomposite.h>

#include "platform/ScreenSourceContract.h"
#include "platform/linux/X11Connection.h"
#include "platform/linux/X11ScreenSource.h"
#include "support/QtTestApplication.h"
#include "support/X11TestDesktop.h"
#include "support/X11ModeSwitch.h"

namespace {

using screen_source_contract::ShownWindow;

class X11Desktop {
public:
    X11Desktop()
    {
        x11_test::ensureGuiApplication();
        m_windowManager = std::make_unique<x11_test::WindowManager>();
        std::shared_ptr<platform::X11Connection> connection = platform::X11Connection::open();
        EXPECT_NE(connection, nullptr) << "no X server: run under xvfb-run";
        m_source = std::make_unique<platform::X11ScreenSource>(std::move(connection));
    }
    ~X11Desktop() { m_client.closeAll(); }

    platform::ScreenSource& source() { return *m_source; }

    // Xvfb runs at scale 1, so logical coordinates are root pixels.
    ShownWindow show(const QRect& client, QColor colour, const std::string& title)
    {
        const auto [window, placed] = m_client.show(client, colour, title);
        return {window, placed};
    }

    void close(std::uint64_t id) { m_client.close(id); }

private:
    std::unique_ptr<x11_test::WindowManager> m_windowManager;
    x11_test::TestClient m_client;
    std::unique_ptr<platform::X11ScreenSource> m_source;
};

}  // namespace

namespace screen_source_contract {
INSTANTIATE_TYPED_TEST_SUITE_P(X11, ScreenSourceContract, X11Desktop);
}  // namespace screen_source_contract

namespace {

using screen_source_contract::firstPixelNotOf;

class X11ScreenSourceGrabTest : public ::testing::Test {
protected:
    X11Desktop& desktop() { return m_desktop; }
    platform::ScreenSource& source() { return m_desktop.source(); }
    platform::Screen onlyDisplay()
    {
        const auto displays = source().displays();
        EXPECT_EQ(displays.size(), 1U);
        return displays.empty() ? platform::Screen{} : displays.front();
    }

private:
    X11Desktop m_desktop;
};

// The display's segment is made at its size: after RandR changes that size a grab must give
// the new one, and the old segment must not be read past its end or leave a stale picture.
TEST_F(X11ScreenSourceGrabTest, AGrabAfterARandrSizeChangeHasTheNewSize)
{
    const platform::Screen before = onlyDisplay();
    const QSize original = before.frame.size().toSize();
    const auto first = source().grabDisplay(before.displayID);
    ASSERT_TRUE(first.has_value()) << describe(first.error());
    EXPECT_EQ(first->size(), original);

    x11_test::TestClient randr;
    {
        x11_test::ModeSwitch modeSwitch(randr.display(), randr.root(), 1280, 720);
        ASSERT_TRUE(modeSwitch.switched()) << "Xvfb refused the RandR mode change";
        // The display's frame comes through Qt, which learns of the change from its own
        // connection.
        ASSERT_TRUE(testing_support::processEventsUntil(
            [&] { return onlyDisplay().frame.size().toSize() == QSize(1280, 720); },
            std::chrono::seconds(10)));
        const platform::Screen smaller = onlyDisplay();
        for (const char* round : {"remade", "reused"}) {
            SCOPED_TRACE(round);
            const auto picture = source().grabDisplay(smaller.displayID);
            ASSERT_TRUE(picture.has_value()) << describe(picture.error());
            EXPECT_EQ(picture->size(), QSize(1280, 720));
        }
        // The picture taken before the change is untouched by the grabs after it.
        EXPECT_EQ(first->size(), original);
    }
    ASSERT_TRUE(testing_support::processEventsUntil(
        [&] { return onlyDisplay().frame.size().toSize() == original; },
        std::chrono::seconds(10)));
    const auto after = source().grabDisplay(onlyDisplay().displayID);
    ASSERT_TRUE(after.has_value()) << describe(after.error());
    EXPECT_EQ(after->size(), original);
}

// Pictures use the segment's memory: a picture still held keeps its pixels when the next
// grab of the same display is made, and one let go frees the segment for the next grab.
TEST_F(X11ScreenSourceGrabTest, AHeldPictureKeepsItsPixelsThroughTheNextGrab)
{
    const platform::Screen display = onlyDisplay();
    const QRect client(display.frame.toRect().topLeft() + QPoint(300, 200), QSize(120, 90));
    const QColor red(220, 20, 40);
    const QColor blue(20, 60, 220);
    const auto redWindow = desktop().show(client, red, "Red");
    const QRectF area(QPointF(redWindow.client.topLeft()) + QPointF(10, 10), QSizeF(60, 40));

    auto grabbed = source().grabArea(display.displayID, area);
    ASSERT_TRUE(grabbed.has_value()) << describe(grabbed.error());
    std::optional<QImage> held = std::move(*grabbed);
    ASSERT_EQ(firstPixelNotOf(*held, held->rect(), red), "");

    desktop().close(redWindow.id);
    const auto blueWindow = desktop().show(client, blue, "Blue");
    const QRectF blueArea(QPointF(blueWindow.client.topLeft()) + QPointF(10, 10), QSizeF(60, 40));
    for (const char* round : {"while the red picture is held", "with the segment free again"}) {
        SCOPED_TRACE(round);
        const auto next = source().grabArea(display.displayID, blueArea);
        ASSERT_TRUE(next.has_value()) << describe(next.error());
        EXPECT_EQ(firstPixelNotOf(*next, next->rect(), blue), "");
        EXPECT_EQ(firstPixelNotOf(*held, held->rect(), red), "");
        EXPECT_EQ(held->format(), QImage::Format_ARGB32);
    }
    held.reset();
    const auto whole = source().grabDisplay(display.displayID);
    ASSERT_TRUE(whole.has_value()) << describe(whole.error());
    EXPECT_EQ(whole->pixel(client.center()), blue.rgba());
    desktop().close(blueWindow.id);
}

// Whether the server keeps a pixmap of `window`, as it does for a redirected window only.
bool isRedirected(x11_test::TestClient& client, Window window)
{
    static int errors = 0;
    errors = 0;
    const XErrorHandler previous = XSetErrorHandler([](Display*, XErrorEvent*) {
        ++errors;
        return 0;
    });
    const Pixmap pixmap = XCompositeNameWindowPixmap(client.display(), window);
    XSync(client.display(), False);
    if (errors == 0) {
        XFreePixmap(client.display(), pixmap);
        XSync(client.display(), False);
    }
    XSetErrorHandler(previous);
    return errors == 0;
}

// A compositing manager keeps the windows redirected: a grab reads the pixmap it keeps and
// leaves the window so. A window nothing redirects is redirected for the grab alone.
TEST_F(X11ScreenSourceGrabTest, AWindowIsGrabbedAloneAndLeftRedirectedAsItWas)
{
    const platform::Screen display = onlyDisplay();
    const QPoint corner = display.frame.toRect().topLeft();
    const QColor back(40, 160, 90);
    const QColor front(190, 30, 140);
    x11_test::TestClient other;
    for (const bool redirectedBefore : {false, true}) {
        SCOPED_TRACE(redirectedBefore ? "redirected by a compositor" : "redirected by no one");
        const ShownWindow covered =
            desktop().show(QRect(corner + QPoint(300, 260), QSize(200, 120)), back, "Covered");
        const ShownWindow cover =
            desktop().show(QRect(corner + QPoint(420, 330), QSize(200, 120)), front, "Cover");
        const Window frame = other.topLevelOf(covered.id);
        if (redirectedBefore) {
            XCompositeRedirectWindow(other.display(), frame, CompositeRedirectAutomatic);
            XSync(other.display(), False);
        }
        ASSERT_EQ(isRedirected(other, frame), redirectedBefore);

        const auto windows = source().windows();
        const auto* info = screen_source_contract::findWindow(windows, covered.id);
        ASSERT_NE(info, nullptr);
        const auto picture = source().grabWindow(covered.id);
        ASSERT_TRUE(picture.has_value()) << describe(picture.error());
        EXPECT_EQ(firstPixelNotOf(*picture,
                                  screen_source_contract::clientPixels(covered, info->info.frame, 1),
                                  back),
                  "");
        EXPECT_EQ(isRedirected(other, frame), redirectedBefore);

        if (redirectedBefore) {
            XCompositeUnredirectWindow(other.display(), frame, CompositeRedirectAutomatic);
            XSync(other.display(), False);
        }
        desktop().close(cover.id);
        desktop().close(covered.id);
    }
}

// The window pick names a window's application as the desktop does: its desktop entry's Name,
// else WM_CLASS's class (this program's windows carry "Kestrel Capture" there), never the
// executable's short name.
TEST_F(X11ScreenSourceGrabTest, WindowsAreNamedByTheirApplication)
{
    QTemporaryDir data;
    ASSERT_TRUE(data.isValid());
    const std::filesystem::path applications = std::filesystem::path(data.path().toStdString()) / "applications";
    std::filesystem::create_directories(applications / "example");
    std::ofstream(applications / "org.example.Notes.desktop")
        << "[Desktop Entry]\nType=Application\nName=Sticky Notes\nStartupWMClass=notes-app\n"
           "[Desktop Action New]\nName=New Note\n";
    std::ofstream(applications / "example" / "editor.desktop") << "[Desktop Entry]\nName = Text Editor\n";
    const QByteArray savedDataHome = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", data.path().toUtf8());

    struct Case {
        const char* name;
        std::int64_t pid;
        const char* instance;
        const char* className;
        const char* applicationID;
        std::string expected;
    };
    const Case cases[] = {
        {"this program's window", ::getpid(), "kestrelcapture", "Kestrel Capture", nullptr, "Kestrel Capture"},
        {"a class matching an entry's StartupWMClass", 4242, "notes", "Notes-App", nullptr, "Sticky Notes"},
        {"a window naming its entry", 4242, "editor", "Editor", "example-editor", "Text Editor"},
        {"a class with no entry", 4242, "xterm", "XTerm", nullptr, "XTerm"},
    };
    const platform::Screen display = onlyDisplay();
    x11_test::TestClient other;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto [window, placed] = other.show(
            QRect(display.frame.toRect().topLeft() + QPoint(300, 260), QSize(200, 120)), Qt::gray, "Window",
            {.pid = c.pid});
        std::string instance = c.instance;
        std::string className = c.className;
        XClassHint hint{instance.data(), className.data()};
        XSetClassHint(other.display(), window, &hint);
        if (c.applicationID) {
            XChangeProperty(other.display(), window, other.atom("_GTK_APPLICATION_ID"), other.atom("UTF8_STRING"), 8,
                            PropModeReplace, reinterpret_cast<const unsigned char*>(c.applicationID),
                            static_cast<int>(std::strlen(c.applicationID)));
        }
        XSync(other.display(), False);

        const auto windows = source().windows();
        const auto* info = screen_source_contract::findWindow(windows, window);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->ownerName, c.expected);
        other.close(window);
    }
    qputenv("XDG_DATA_HOME", savedDataHome);
}

}  // namespace
