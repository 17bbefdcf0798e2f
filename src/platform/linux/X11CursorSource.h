#pragma once

#include <memory>
#include <mutex>

#include "platform/CursorSource.h"
#include "platform/linux/X11LogicalPoints.h"

struct _XDisplay;

namespace platform {

// The pointer's place and buttons (XQueryPointer) and the cursor's picture (XFixes) on a connection of its
// own, guarded by a mutex so the screen stream's thread and the main thread may both ask. The
// arrow comes from the cursor theme's "left_ptr" (Xcursor); without a theme there is none.
class X11CursorSource final : public CursorSource {
public:
    // Opens the connection named by $DISPLAY; every answer is none when that fails.
    X11CursorSource();
    ~X11CursorSource() override;
    X11CursorSource(const X11CursorSource&) = delete;
    X11CursorSource& operator=(const X11CursorSource&) = delete;

    std::optional<QPointF> pointerLocation() const override;
    std::optional<PointerState> pointerState() const override;
    std::optional<CursorImage> currentCursor() const override;
    std::optional<CursorImage> arrowCursor() const override;

private:
    mutable std::mutex m_mutex;
    _XDisplay* m_display = nullptr;  // guarded by m_mutex
    bool m_hasFixes = false;
    mutable std::optional<CursorImage> m_arrow;  // guarded by m_mutex, loaded once
    mutable bool m_arrowLoaded = false;
    X11LogicalPoints m_points;
};

}  // namespace platform
