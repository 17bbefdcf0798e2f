#include "platform/linux/X11LogicalPoints.h"

#include <QCoreApplication>
#include <QRect>
#include <QThread>

#include "foundation/Clock.h"
#include "platform/linux/X11Connection.h"
#include "platform/linux/X11DisplayLoss.h"

namespace platform {

namespace {

constexpr double kDisplaysKeptFor = 1.0;  // seconds

bool onMainThread() {
    const QCoreApplication* application = QCoreApplication::instance();
    return application && QThread::currentThread() == application->thread();
}

}  // namespace

X11LogicalPoints::X11LogicalPoints() = default;
X11LogicalPoints::~X11LogicalPoints() = default;

QPointF X11LogicalPoints::fromRoot(int x, int y) const {
    std::lock_guard guard(m_mutex);
    const double now = foundation::SystemClock().uptime();
    if (onMainThread() && !isDisplayLost() && (!m_hasRead || now - m_readAt >= kDisplaysKeptFor)) {
        if (!m_connection) m_connection = X11Connection::open();
        if (m_connection) m_displays = X11Desktop(*m_connection).displays();
        m_readAt = now;
        m_hasRead = true;
    }
    return X11Desktop::toLogical(QRect(x, y, 1, 1), m_displays).topLeft();
}

}  // namespace platform
