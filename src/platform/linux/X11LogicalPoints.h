#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include <QPointF>

#include "platform/linux/X11Desktop.h"

namespace platform {

class X11Connection;

// Root-window pixels as the desktop's global logical points, for the backends that read the
// pointer on a connection of their own (the input monitor, the cursor source): at a scale of 2
// the pointer over a display's last pixel is at its last point, where windows and displays are.
// The displays are read on a private connection and kept for a second, so a pointer read costs
// no extra requests and a changed layout is seen within that second. Their scales come from Qt's
// screens, which only the main thread reads: on another thread the list read last serves.
class X11LogicalPoints {
public:
    X11LogicalPoints();
    ~X11LogicalPoints();
    X11LogicalPoints(const X11LogicalPoints&) = delete;
    X11LogicalPoints& operator=(const X11LogicalPoints&) = delete;

    // The point of the root pixel (x, y); the pixel's own coordinates where no display holds it.
    [[nodiscard]] QPointF fromRoot(int x, int y) const;

private:
    mutable std::mutex m_mutex;
    // Guarded by m_mutex:
    mutable std::unique_ptr<X11Connection> m_connection;  // opened at the first read
    mutable std::vector<X11Display> m_displays;
    mutable double m_readAt = 0;
    mutable bool m_hasRead = false;
};

}  // namespace platform
