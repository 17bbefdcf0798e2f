#pragma once

#include <memory>

class QScreen;

#include "platform/ScreenProvider.h"
#include "platform/linux/X11Desktop.h"

namespace platform {

class X11Connection;

// ScreenProvider over RandR and the EWMH properties of the window manager. Displays agree
// with Qt's QScreen rectangles when Qt runs on xcb; displaysChanged() follows Qt's screen
// signals, so it is only pushed while a QGuiApplication runs. Main thread only.
class X11ScreenProvider final : public ScreenProvider {
    Q_OBJECT

public:
    explicit X11ScreenProvider(std::shared_ptr<X11Connection> connection,
                               QObject* parent = nullptr);

    std::vector<Screen> screens() const override;
    // The display holding most of the active window, else the primary display.
    std::optional<Screen> mainScreen() const override;
    QPointF pointerLocation() const override;
    std::optional<std::int64_t> frontmostApplicationPID() const override;
    std::vector<WindowInfo> windowList() const override;

private:
    void watchScreen(QScreen* screen);

    std::shared_ptr<X11Connection> m_connection;
    X11Desktop m_desktop;
};

}  // namespace platform
