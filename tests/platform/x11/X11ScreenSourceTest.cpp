// The ScreenSource contract on the real X server, with icewm framing windows of a second
// client. Run under xvfb-run; a missing server or window manager fails the tests.
#include <memory>

#include "platform/ScreenSourceContract.h"
#include "platform/linux/X11Connection.h"
#include "platform/linux/X11ScreenSource.h"
#include "support/X11TestDesktop.h"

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
