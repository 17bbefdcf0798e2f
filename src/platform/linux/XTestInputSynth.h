#pragma once

#include <memory>

#include "platform/InputSynth.h"

namespace platform {

class X11Connection;
class X11Desktop;

// Synthetic input through the XTest extension on a private connection: wheel clicks are
// presses and releases of buttons 4 (up) and 5 (down), pointer moves are fake motion events
// on the root window. Logical points are turned into root pixels on the display that holds
// them, as the screen source does. Each call flushes and syncs, so the server has the events
// when it returns.
class XTestInputSynth final : public InputSynth {
public:
    // Opens the display named by $DISPLAY. Without a server or without XTest every call
    // fails with `unavailable`.
    XTestInputSynth();
    ~XTestInputSynth() override;
    XTestInputSynth(const XTestInputSynth&) = delete;
    XTestInputSynth& operator=(const XTestInputSynth&) = delete;

    [[nodiscard]] bool mayPostEvents() const override;
    [[nodiscard]] std::expected<void, InputSynthError> scroll(ScrollDirection direction, int clicks,
                                                              QPointF point) override;
    [[nodiscard]] std::expected<void, InputSynthError> movePointer(QPointF point) override;
    [[nodiscard]] QPointF pointerLocation() const override;

private:
    // Posts the motion; call with the connection locked.
    bool postMotion(QPointF point);

    std::unique_ptr<X11Connection> m_connection;
    std::unique_ptr<X11Desktop> m_desktop;
    bool m_hasXTest = false;
};

}  // namespace platform
