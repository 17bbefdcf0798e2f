#pragma once

#include <QPointF>
#include <expected>
#include <string_view>

namespace platform {

enum class InputSynthError {
    unavailable,  // no display server, or it can't take synthetic input
    rejected,     // the server refused the events
};

// A sentence for the user, e.g. "The page couldn't be scrolled automatically."
std::string_view describe(InputSynthError error);

enum class ScrollDirection { up, down };

// Posts synthetic pointer input as if the user did it: wheel clicks over a point and pointer
// moves. Scrolling capture uses it to scroll a page by itself. A wheel click scrolls however
// far the application under the pointer chooses (often three lines), not a number of pixels.
// Points are in the desktop's global logical coordinates (as in Screen::frame). Main thread
// only.
class InputSynth {
public:
    virtual ~InputSynth() = default;

    // Whether this program may post synthetic input at all. There is no permission for it on
    // X11: the answer is whether the server offers the means.
    [[nodiscard]] virtual bool mayPostEvents() const = 0;

    // Moves the pointer to `point`, then turns the wheel `clicks` times towards `direction`
    // (down: towards the end of the page). The pointer stays at `point` afterwards. Clicks
    // below 1 post nothing.
    [[nodiscard]] virtual std::expected<void, InputSynthError> scroll(ScrollDirection direction,
                                                                      int clicks,
                                                                      QPointF point) = 0;
    // Moves the pointer to `point`.
    [[nodiscard]] virtual std::expected<void, InputSynthError> movePointer(QPointF point) = 0;
    // Where the pointer is now, whoever moved it.
    [[nodiscard]] virtual QPointF pointerLocation() const = 0;
};

}  // namespace platform
