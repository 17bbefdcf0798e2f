#pragma once

#include <memory>

class QScreen;

#include "platform/ScreenProvider.h"
#include "platform/linux/X11Desktop.h"

namespace platform {

class X11Connection;

// ScreenProvider over RandR and the EWMH properties of the window manager. Displays agree
// with Qt's QScreen rectangles when Qt runs on xcb and knows the display as the server has it.
// displaysChanged() is pushed once the displays read differently: after the server reports a
// change of its outputs, of its monitors or of the work area (on a connection of the
// provider's own, as Qt doesn't hear of every one), and after Qt's screens change. It is only
// pushed while a QGuiApplication runs. Main thread only.
class X11ScreenProvider final : public ScreenProvider {
    Q_OBJECT

public:
    explicit X11ScreenProvider(std::shared_ptr<X11Connection> connection,
                               QObject* parent = nullptr);
    ~X11ScreenProvider() override;

    std::vector<Screen> screens() const override;
    // The display holding most of the active window, else the primary display.
    std::optional<Screen> mainScreen() const override;
    QPointF pointerLocation() const override;
    std::optional<std::int64_t> frontmostApplicationPID() const override;
    std::vector<WindowInfo> windowList() const override;

private:
    struct ChangeWatch;

    void watchScreen(QScreen* screen);
    void watchServer();
    void readServerEvents();
    // Pushes displaysChanged() when the displays read differently from the last push.
    void rereadDisplays();

    std::shared_ptr<X11Connection> m_connection;
    X11Desktop m_desktop;
    std::unique_ptr<ChangeWatch> m_watch;
    std::vector<Screen> m_reported;
};

}  // namespace platform
