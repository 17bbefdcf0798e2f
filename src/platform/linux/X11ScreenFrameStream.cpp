#include "platform/linux/X11ScreenFrameStream.h"

#include <bit>
#include <chrono>
#include <cmath>
#include <cstring>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <QPainter>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <X11/extensions/XShm.h>

#include "foundation/Clock.h"
#include "platform/linux/X11Connection.h"
#include "platform/linux/X11DisplayLoss.h"
#include "platform/linux/X11FramePool.h"

namespace platform {

// What the grab thread reads: a fixed rectangle of the root window, or a window's frame.
struct X11ScreenFrameStream::Region {
    QRect native;             // root pixels, for a display or area
    Window frame = 0;         // the window manager's frame of a followed window, else 0
    Window client = 0;        // the followed window itself, else 0
    QSize pixelSize;          // the frames' size
    double scale = 1;         // root pixels per logical point
    std::vector<X11Display> displays;  // as they were at the start, to map pixels to points
    int maximumFrameRate = 60;
    bool waitsForStillScreen = false;
};

namespace {

// A screen that shows no change for this long has finished drawing what was exposed.
constexpr std::chrono::milliseconds kStillScreen(150);
// The first frame waits for a still screen no longer than this after the start (a screen
// playing a video is never still).
constexpr std::chrono::milliseconds kStillScreenLimit(1000);

// The top-level window holding `window`: its ancestor just below the root.
Window topLevelOf(Display* display, Window window)
{
    Window current = window;
    while (true) {
        Window root = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(display, current, &root, &parent, &children, &count)) return 0;
        if (children) XFree(children);
        if (parent == root || parent == 0) return current;
        current = parent;
    }
}

// Where a followed window's frame is now, in root pixels. Nothing while the window is unmapped
// but still there (minimised, or on another desktop, whose windows the window manager unmaps):
// the recording waits for it to come back. An error once the window is gone.
std::expected<std::optional<QRect>, CaptureError> frameGeometry(const X11Connection& connection,
                                                                Window frame, Window client)
{
    Display* display = connection.display();
    XWindowAttributes attributes{};
    const Status got = XGetWindowAttributes(display, frame, &attributes);
    if (connection.checkErrors() || !got) return std::unexpected(CaptureError::windowUnavailable);
    if (attributes.map_state != IsViewable) {
        XWindowAttributes clientAttributes{};
        const Status exists = XGetWindowAttributes(display, client, &clientAttributes);
        if (connection.checkErrors() || !exists)
            return std::unexpected(CaptureError::windowUnavailable);
        return std::nullopt;
    }
    return QRect(attributes.x, attributes.y, attributes.width + 2 * attributes.border_width,
                 attributes.height + 2 * attributes.border_width);
}

// True when a region of `region` pixels goes into frames of `frame` pixels as it is, with at
// most one column and one row more: the frames' even sides around a region of odd ones.
bool fitsUnscaled(QSize region, QSize frame)
{
    const QSize more = frame - region;
    return more.width() >= 0 && more.width() <= 1 && more.height() >= 0 && more.height() <= 1;
}

// The region's pixels as a BGRA picture of `size`, the region's own or one that fits it
// unscaled: the region at the top left, its last column and row repeated into the rest, so the
// frame's edge looks like the region's. Rows are copied as they are when the server's layout
// already is BGRA, which it is on every little-endian 24- or 32-bit TrueColor screen.
QImage copyPixels(XImage* image, QSize size)
{
    QImage picture(size, QImage::Format_RGB32);
    if (picture.isNull() || image->width < 1 || image->height < 1) return picture;
    const bool direct = image->bits_per_pixel == 32 && image->red_mask == 0xff0000 &&
                        image->green_mask == 0xff00 && image->blue_mask == 0xff &&
                        (image->byte_order == LSBFirst) == (std::endian::native == std::endian::little);
    for (int y = 0; y < size.height(); ++y) {
        auto* out = reinterpret_cast<std::uint32_t*>(picture.scanLine(y));
        if (y >= image->height) {
            std::memcpy(out, picture.constScanLine(image->height - 1), std::size_t(size.width()) * 4);
            continue;
        }
        if (direct) {
            std::memcpy(out, image->data + std::ptrdiff_t(y) * image->bytes_per_line,
                        std::size_t(image->width) * 4);
        } else {
            for (int x = 0; x < image->width; ++x) {
                const unsigned long pixel = XGetPixel(image, x, y);
                const auto channel = [&](unsigned long mask) {
                    if (!mask) return 0u;
                    const unsigned long value = (pixel & mask) >> std::countr_zero(mask);
                    const unsigned long maximum = (1UL << std::popcount(mask)) - 1;
                    return unsigned((value * 255 + maximum / 2) / maximum);
                };
                out[x] = 0xff000000u | channel(image->red_mask) << 16 |
                         channel(image->green_mask) << 8 | channel(image->blue_mask);
            }
        }
        std::fill(out + image->width, out + size.width(), out[image->width - 1]);
    }
    return picture;
}

// `picture` fitted into `size` (aspect kept, centred on black); where it landed.
QImage fitted(const QImage& picture, QSize size, QRectF& content)
{
    if (picture.size() == size) {
        content = QRectF(QPointF(0, 0), QSizeF(size));
        return picture;
    }
    QImage canvas(size, QImage::Format_RGB32);
    canvas.fill(Qt::black);
    const QSize inside = picture.size().scaled(size, Qt::KeepAspectRatio);
    const QPoint origin((size.width() - inside.width()) / 2, (size.height() - inside.height()) / 2);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRect(origin, inside), picture);
    content = QRectF(origin, QSizeF(inside));
    return canvas;
}

}  // namespace

X11ScreenFrameStream::X11ScreenFrameStream(std::shared_ptr<X11Connection> connection)
    : m_connection(std::move(connection)), m_desktop(*m_connection)
{
}

X11ScreenFrameStream::~X11ScreenFrameStream()
{
    stop();
    if (m_wakeFd >= 0) close(m_wakeFd);
}

std::expected<void, CaptureError> X11ScreenFrameStream::start(const ScreenStreamRequest& request,
                                                              FrameHandler onFrame,
                                                              ErrorHandler onError)
{
    stop();
    auto region = std::make_unique<Region>();
    region->maximumFrameRate = std::clamp(request.maximumFrameRate, 1, 240);
    region->waitsForStillScreen = request.waitsForStillScreen;
    region->displays = m_desktop.displays();
    const std::vector<X11Display>& displays = region->displays;
    if (request.windowID != 0) {
        std::optional<QRect> native;
        for (const X11Window& window : m_desktop.windows(displays))
            if (window.window.info.windowID == request.windowID) native = window.native;
        if (!native) return std::unexpected(CaptureError::windowUnavailable);
        const auto guard = m_connection->lock();
        region->client = Window(request.windowID);
        region->frame = topLevelOf(m_connection->display(), region->client);
        if (m_connection->checkErrors() || region->frame == 0)
            return std::unexpected(CaptureError::windowUnavailable);
        const X11Display* holder = X11Desktop::displayHolding(*native, displays);
        region->scale = holder ? std::max(1.0, holder->screen.scaleFactor) : 1.0;
    } else {
        const X11Display* display = nullptr;
        for (const X11Display& candidate : displays)
            if (request.displayID && candidate.screen.displayID == *request.displayID)
                display = &candidate;
        if (!display) return std::unexpected(CaptureError::displayUnavailable);
        region->native = request.area.isEmpty()
                             ? display->native
                             : X11Desktop::toNative(request.area, *display).intersected(display->native);
        if (region->native.isEmpty()) return std::unexpected(CaptureError::grabFailed);
        region->scale = std::max(1.0, display->screen.scaleFactor);
    }
    region->pixelSize = request.pixelSize.isEmpty()
                            ? (region->frame ? QSize(2, 2) : region->native.size())
                            : request.pixelSize;

    std::unique_ptr<X11Connection> own = X11Connection::open();
    if (!own) return std::unexpected(CaptureError::grabFailed);
    if (m_wakeFd < 0) m_wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_wakeFd < 0) return std::unexpected(CaptureError::grabFailed);
    std::uint64_t stale = 0;
    while (read(m_wakeFd, &stale, sizeof stale) > 0) {
    }
    {
        std::lock_guard lock(m_mutex);
        m_stopping = false;
    }
    m_droppedFrames = 0;
    m_thread = std::thread([this, own = std::move(own), region = std::move(region),
                            onFrame = std::move(onFrame), onError = std::move(onError)]() mutable {
        run(std::move(own), std::move(region), std::move(onFrame), std::move(onError));
    });
    return {};
}

void X11ScreenFrameStream::stop()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    if (m_wakeFd >= 0) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = write(m_wakeFd, &one, sizeof one);
    }
    if (m_thread.joinable()) m_thread.join();
}

int X11ScreenFrameStream::droppedFrameCount() const
{
    return m_droppedFrames.load(std::memory_order_relaxed);
}

void X11ScreenFrameStream::run(std::unique_ptr<X11Connection> connection,
                               std::unique_ptr<Region> region, FrameHandler onFrame,
                               ErrorHandler onError)
{
    const foundation::SystemClock clock;
    auto guard = connection->lock();
    Display* display = connection->display();
    const Window root = connection->root();
    XWindowAttributes rootAttributes{};
    XGetWindowAttributes(display, root, &rootAttributes);

    int damageEvent = 0;
    int damageError = 0;
    Damage damage = 0;
    if (XDamageQueryExtension(display, &damageEvent, &damageError))
        damage = XDamageCreate(display, root, XDamageReportNonEmpty);
    std::shared_ptr<X11FramePool> pool;
    bool first = true;
    // A change on screen that found every frame of the pool still held: grabbed again one
    // interval later, once a frame is free, even if nothing changes again.
    bool missed = false;
    std::optional<CaptureError> failure;

    using Clock = std::chrono::steady_clock;
    const auto interval = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(1.0 / region->maximumFrameRate));
    // How often a still screen is looked at again, for a display taken away meanwhile.
    constexpr std::chrono::milliseconds idleCheck(100);
    const int serverFd = ConnectionNumber(display);
    auto earliest = Clock::now();  // the next grab comes no sooner, one interval after the last
    bool changed = true;
    // Until the first grab of a stream that waits for a still screen: when it started, and when
    // the screen last changed.
    const auto startedAt = Clock::now();
    auto lastChange = startedAt;
    bool settling = region->waitsForStillScreen && damage != 0;
    while (!failure) {
        {
            std::lock_guard lock(m_mutex);
            if (m_stopping) break;
        }
        if (isDisplayLost()) {
            failure = CaptureError::displayUnavailable;
            break;
        }
        bool damaged = false;
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (damage && event.type == damageEvent + XDamageNotify) damaged = true;
        }
        changed = changed || damaged;
        if (settling) {
            const auto now = Clock::now();
            if (damaged) {
                lastChange = now;
                // Cleared, so the next change is reported too.
                XDamageSubtract(display, damage, 0, 0);
            }
            const auto stillAt = std::min(lastChange + kStillScreen, startedAt + kStillScreenLimit);
            if (now < stillAt) {
                guard.unlock();
                pollfd waits[] = {{serverFd, POLLIN, 0}, {m_wakeFd, POLLIN, 0}};
                const auto wait = std::chrono::ceil<std::chrono::milliseconds>(stillAt - now);
                poll(waits, 2, int(std::max<std::int64_t>(wait.count(), 1)));
                guard.lock();
                continue;
            }
            settling = false;
        }
        // Without XDamage every interval counts as a change.
        changed = changed || first || missed || damage == 0;
        const auto now = Clock::now();
        if (!changed || now < earliest) {
            // Wait for the server's next event (a change on screen), the stop, or the end of
            // the interval; a change is grabbed as soon as it comes, not at the next tick.
            const auto wait = changed ? std::chrono::ceil<std::chrono::milliseconds>(earliest - now)
                                      : idleCheck;
            guard.unlock();
            pollfd waits[] = {{serverFd, POLLIN, 0}, {m_wakeFd, POLLIN, 0}};
            poll(waits, 2, int(std::max<std::int64_t>(wait.count(), 1)));
            guard.lock();
            continue;
        }
        earliest = std::max(earliest + interval, now);
        changed = false;
        if (damage) XDamageSubtract(display, damage, 0, 0);

        QRect native = region->native;
        if (region->frame) {
            const auto now = frameGeometry(*connection, region->frame, region->client);
            if (!now) {
                failure = now.error();
                break;
            }
            // Hidden for now: no frames until it is shown again (the movie holds its last one).
            if (!*now) continue;
            native = (*now)->intersected(QRect(0, 0, rootAttributes.width, rootAttributes.height));
            if (first && region->pixelSize == QSize(2, 2)) region->pixelSize = native.size();
            if (native.isEmpty()) continue;  // moved wholly off screen: nothing to show
        }
        if (!pool || pool->size() != native.size()) {
            if (pool) pool->detachFromServer();
            pool = X11FramePool::make(*connection, rootAttributes.visual, rootAttributes.depth,
                                      native.size(), X11FramePool::slotCountFor(native.size()));
            if (!pool) {
                failure = CaptureError::grabFailed;
                break;
            }
        }
        const std::optional<int> slot = pool->acquire();
        missed = !slot;
        if (!slot) {
            // Every frame is still with the consumer: this one is dropped, never waited for.
            m_droppedFrames.fetch_add(1, std::memory_order_relaxed);
            continue;
        }
        const double uptime = clock.uptime();
        if (!XShmGetImage(display, root, pool->image(*slot), native.x(), native.y(), AllPlanes) ||
            connection->checkErrors()) {
            pool->release(*slot);
            // The region left the root window: its display was taken away.
            failure = region->frame ? CaptureError::windowUnavailable
                                    : CaptureError::displayUnavailable;
            break;
        }
        first = false;
        ScreenFrame frame;
        frame.uptime = uptime;
        if (pool->isDirectLayout() && native.size() == region->pixelSize) {
            // The segment itself goes on; the slot is free again when the consumer lets go.
            frame.image = pool->handOut(*slot);
            frame.contentRect = QRectF(QPointF(0, 0), QSizeF(native.size()));
        } else if (fitsUnscaled(native.size(), region->pixelSize)) {
            frame.image = copyPixels(pool->image(*slot), region->pixelSize);
            frame.contentRect = QRectF(QPointF(0, 0), QSizeF(native.size()));
            pool->release(*slot);
        } else {
            frame.image = fitted(copyPixels(pool->image(*slot), native.size()), region->pixelSize,
                                 frame.contentRect);
            pool->release(*slot);
        }
        frame.screenRect = X11Desktop::toLogical(native, region->displays);
        frame.scale = frame.contentRect.width() / std::max(1.0, frame.screenRect.width());
        guard.unlock();
        if (onFrame) onFrame(std::move(frame));
        guard.lock();
    }
    if (!guard.owns_lock()) guard.lock();
    if (pool) pool->detachFromServer();
    pool.reset();
    if (!isDisplayLost()) {
        if (damage) XDamageDestroy(display, damage);
        XSync(display, False);
    }
    guard.unlock();
    if (failure && onError) onError(*failure);
}

}  // namespace platform
