#include "platform/linux/X11ScreenSource.h"

#include <poll.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstring>

#include <QPainter>
#include <QRegion>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xcomposite.h>
#include <X11/extensions/Xdamage.h>
#include <X11/extensions/shape.h>

#include "foundation/Parallel.h"
#include "platform/linux/X11Connection.h"
#include "platform/linux/X11SharedImage.h"

namespace platform {

namespace {

struct ImageDeleter {
    void operator()(XImage* image) const { XDestroyImage(image); }
};

// A channel of a pixel, scaled to 8 bits, for visuals of any mask.
std::uint32_t channel(unsigned long pixel, unsigned long mask)
{
    if (mask == 0) {
        return 0;
    }
    const int shift = std::countr_zero(mask);
    const int bits = std::popcount(mask);
    const unsigned long value = (pixel & mask) >> shift;
    const unsigned long maximum = (1UL << bits) - 1;
    return static_cast<std::uint32_t>((value * 255 + maximum / 2) / maximum);
}

// Whether the server's pixels already are native 0x??RRGGBB words, as on every little-endian
// 24- or 32-bit TrueColor screen.
bool isDirect(const XImage* image)
{
    const bool hostLittleEndian = std::endian::native == std::endian::little;
    return image->bits_per_pixel == 32 && image->red_mask == 0xff0000
           && image->green_mask == 0xff00 && image->blue_mask == 0xff
           && (image->byte_order == LSBFirst) == hostLittleEndian;
}

// The pixels of `image` as an ARGB32 picture. Opaque, unless `withAlpha`: then the top byte of
// each native pixel is its alpha, premultiplied as a 32-bit visual's pixels are by convention
// (a window of such a visual has see-through parts).
QImage toQImage(XImage* image, bool withAlpha = false)
{
    const bool direct = isDirect(image);
    if (withAlpha && direct) {
        QImage premultiplied(image->width, image->height, QImage::Format_ARGB32_Premultiplied);
        if (premultiplied.isNull()) {
            return premultiplied;
        }
        const auto rowBytes = static_cast<std::size_t>(image->width) * 4;
        for (int y = 0; y < image->height; ++y) {
            std::memcpy(premultiplied.scanLine(y),
                        image->data + static_cast<std::ptrdiff_t>(y) * image->bytes_per_line,
                        rowBytes);
        }
        return premultiplied.convertToFormat(QImage::Format_ARGB32);
    }
    QImage result(image->width, image->height, QImage::Format_ARGB32);
    if (result.isNull()) {
        return result;
    }
    for (int y = 0; y < image->height; ++y) {
        auto* out = reinterpret_cast<std::uint32_t*>(result.scanLine(y));
        if (direct) {
            const auto* in = reinterpret_cast<const std::uint32_t*>(
                image->data + static_cast<std::ptrdiff_t>(y) * image->bytes_per_line);
            for (int x = 0; x < image->width; ++x) {
                out[x] = in[x] | 0xff000000U;
            }
            continue;
        }
        for (int x = 0; x < image->width; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            out[x] = 0xff000000U | channel(pixel, image->red_mask) << 16
                     | channel(pixel, image->green_mask) << 8 | channel(pixel, image->blue_mask);
        }
    }
    return result;
}

bool isFinite(const QRectF& rect)
{
    return std::isfinite(rect.x()) && std::isfinite(rect.y()) && std::isfinite(rect.width())
           && std::isfinite(rect.height());
}

const X11Display* findDisplay(const std::vector<X11Display>& displays, std::uint32_t displayID)
{
    for (const X11Display& display : displays) {
        if (display.screen.displayID == displayID) {
            return &display;
        }
    }
    return nullptr;
}

double pictureScale(const X11Display* display)
{
    return display ? std::max(1.0, display->screen.scaleFactor) : 1.0;
}

// The bounding shape of `window` (its border included), moved by `origin`, the root position
// of the window's inside corner. The window's whole box when the server has no Shape extension.
QRegion boundingShape(Display* display, Window window, const QRect& box, QPoint origin)
{
    int count = 0;
    int ordering = 0;
    XRectangle* rectangles = XShapeGetRectangles(display, window, ShapeBounding, &count, &ordering);
    if (!rectangles) {
        return QRegion(box);
    }
    QRegion shape;
    for (int i = 0; i < count; ++i) {
        shape += QRect(rectangles[i].x, rectangles[i].y, rectangles[i].width, rectangles[i].height)
                     .translated(origin);
    }
    XFree(rectangles);
    return shape;
}

// The part of the top-level window `top`, whose box with its border is `outer` (root pixels),
// that the screen shows none of: what lies beyond the root window or under a window stacked
// above it.
QRegion hiddenPart(Display* display, Window root, Window top, const QRect& outer,
                   const QRect& rootRect)
{
    QRegion hidden = QRegion(outer) - QRegion(rootRect);
    Window rootReturn = None;
    Window parent = None;
    Window* list = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, root, &rootReturn, &parent, &list, &count)) {
        return QRegion(outer);
    }
    const std::vector<Window> stack(list, list + count);  // bottom to top
    XFree(list);
    const auto at = std::ranges::find(stack, top);
    for (auto above = at == stack.end() ? at : std::next(at); above != stack.end(); ++above) {
        XWindowAttributes attributes{};
        if (!XGetWindowAttributes(display, *above, &attributes)
            || attributes.map_state != IsViewable || attributes.c_class != InputOutput) {
            continue;
        }
        const int border = attributes.border_width;
        const QRect box(attributes.x, attributes.y, attributes.width + 2 * border,
                        attributes.height + 2 * border);
        if (box.intersects(outer)) {
            hidden += boundingShape(display, *above, box,
                                    QPoint(attributes.x + border, attributes.y + border))
                          .intersected(outer);
        }
    }
    return hidden;
}

// Waits until the window of `damage` (made to report raw rectangles) has drawn `hidden` again
// (in its pixels, `origin` being where its inside corner is) and then drawn nothing more for a
// moment: a program answers an exposure with a few drawings in a row. One that doesn't answer
// is given up on after half a second; what it didn't draw stays as the screen showed it.
void awaitRepaint(Display* display, Damage damage, int damageEvent, const QRegion& hidden,
                  QPoint origin)
{
    using Clock = std::chrono::steady_clock;
    constexpr auto kLimit = std::chrono::milliseconds(500);
    constexpr auto kStill = std::chrono::milliseconds(30);
    const auto start = Clock::now();
    auto lastDrawn = start;
    QRegion left = hidden;
    for (;;) {
        XEvent event;
        while (XCheckTypedEvent(display, damageEvent + XDamageNotify, &event)) {
            const auto& notify = reinterpret_cast<const XDamageNotifyEvent&>(event);
            if (notify.damage != damage) {
                continue;
            }
            left -= QRect(notify.area.x, notify.area.y, notify.area.width, notify.area.height)
                        .translated(origin);
            lastDrawn = Clock::now();
        }
        const auto now = Clock::now();
        const auto until = left.isEmpty() ? std::min(start + kLimit, lastDrawn + kStill)
                                          : start + kLimit;
        if (now >= until) {
            return;
        }
        pollfd readable{ConnectionNumber(display), POLLIN, 0};
        const auto wait = std::chrono::ceil<std::chrono::milliseconds>(until - now);
        ::poll(&readable, 1, static_cast<int>(wait.count()));
    }
}

}  // namespace

// A display's shared-memory segment. Every picture grabbed into it holds a reference, so it
// lives until the last of them is gone, on whatever thread that happens.
struct X11GrabBuffer {
    X11GrabBuffer(std::shared_ptr<X11Connection> owner, Visual* visual, int depth, QSize size)
        : connection(std::move(owner)),
          size(size),
          shared(std::make_unique<SharedImage>(*connection, visual, depth, size))
    {
    }
    ~X11GrabBuffer()
    {
        const auto guard = connection->lock();
        shared.reset();
    }
    X11GrabBuffer(const X11GrabBuffer&) = delete;
    X11GrabBuffer& operator=(const X11GrabBuffer&) = delete;

    std::shared_ptr<X11Connection> connection;  // declared first: outlives the segment
    QSize size;
    std::unique_ptr<SharedImage> shared;
};

namespace {

// Sets the byte the server leaves undefined in rows [first, end) to opaque. The fields come in
// as values, not through the image or a closure, so that writing pixels can't change them in
// the compiler's eyes: it would read them again for every pixel. Eight pixels a step, which
// the compiler turns into vector ORs at the optimisation level we build with.
void makeRowsOpaque(char* data, std::ptrdiff_t stride, int width, int first, int end)
{
    for (int y = first; y < end; ++y) {
        auto* const row = reinterpret_cast<std::uint32_t*>(data + y * stride);
        int x = 0;
        for (; x + 8 <= width; x += 8) {
            for (int k = 0; k < 8; ++k) {
                row[x + k] |= 0xff000000U;
            }
        }
        for (; x < width; ++x) {
            row[x] |= 0xff000000U;
        }
    }
}

// The grabbed pixels of `buffer` as a picture that uses the segment's memory for its own:
// the byte the server leaves undefined is made opaque in place, and the picture keeps the
// segment until it is dropped (or copied on its first change, as any QImage over foreign
// memory is).
QImage wrapSegment(std::shared_ptr<X11GrabBuffer> buffer, XImage* image)
{
    // A 4K grab is 33 MB: the pass runs in bands of rows on several cores, each band a few
    // hundred kilobytes so the cores share the work evenly. A thread for every 8 MB at most:
    // a smaller share is done sooner than a thread is started.
    constexpr int kBandBytes = 512 << 10;
    constexpr std::ptrdiff_t kBytesPerThread = 8 << 20;
    const std::ptrdiff_t stride = image->bytes_per_line;
    const int bandRows = static_cast<int>(std::max<std::ptrdiff_t>(1, kBandBytes / std::max<std::ptrdiff_t>(1, stride)));
    const int bands = (image->height + bandRows - 1) / bandRows;
    const auto threads = static_cast<int>(std::clamp<std::ptrdiff_t>(
        stride * image->height / kBytesPerThread, 1, foundation::pictureThreads()));
    foundation::runInParallel(static_cast<std::size_t>(bands), threads, [&](std::size_t band) {
        const int first = static_cast<int>(band) * bandRows;
        makeRowsOpaque(image->data, stride, image->width, first, std::min(image->height, first + bandRows));
    });
    auto holder = std::make_unique<std::shared_ptr<X11GrabBuffer>>(std::move(buffer));
    QImage picture(
        reinterpret_cast<uchar*>(image->data), image->width, image->height,
        image->bytes_per_line, QImage::Format_ARGB32,
        [](void* held) { delete static_cast<std::shared_ptr<X11GrabBuffer>*>(held); },
        holder.get());
    if (!picture.isNull()) {
        holder.release();  // now the picture's
    }
    return picture;
}

}  // namespace

X11ScreenSource::X11ScreenSource(std::shared_ptr<X11Connection> connection)
    : m_connection(std::move(connection)), m_desktop(*m_connection)
{
    constexpr int kKeepFreeBuffersMilliseconds = 10'000;
    m_releaseTimer.setSingleShot(true);
    m_releaseTimer.setInterval(kKeepFreeBuffersMilliseconds);
    m_releaseTimer.callOnTimeout([this] { releaseFreeBuffers(); });
}

void X11ScreenSource::releaseFreeBuffers()
{
    const auto guard = m_connection->lock();
    for (auto& [displayID, kept] : m_buffers) {
        std::erase_if(kept, [](const auto& buffer) { return buffer.use_count() == 1; });
    }
}

std::vector<Screen> X11ScreenSource::displays() const
{
    std::vector<Screen> result;
    for (X11Display& display : m_desktop.displays()) {
        result.push_back(std::move(display.screen));
    }
    return result;
}

std::vector<ShareableWindow> X11ScreenSource::windows() const
{
    std::vector<ShareableWindow> result;
    for (X11Window& window : m_desktop.windows(m_desktop.displays())) {
        result.push_back(std::move(window.window));
    }
    return result;
}

const std::vector<X11Display>& X11ScreenSource::grabLayout()
{
    const std::uint64_t stamp = m_desktop.layoutStamp();
    if (stamp == 0 || stamp != m_layoutStamp) {
        m_layout = m_desktop.displays();
        m_layoutStamp = stamp == 0 ? std::nullopt : std::optional(stamp);
    }
    return m_layout;
}

std::expected<QImage, CaptureError> X11ScreenSource::grabDisplay(std::uint32_t displayID)
{
    const std::vector<X11Display>& displays = grabLayout();
    const X11Display* display = findDisplay(displays, displayID);
    if (!display) {
        return std::unexpected(CaptureError::displayUnavailable);
    }
    auto picture = grabRoot(display->native, display, displays);
    if (picture) {
        picture->setDevicePixelRatio(pictureScale(display));
    }
    return picture;
}

std::expected<QImage, CaptureError> X11ScreenSource::grabArea(std::uint32_t displayID,
                                                             const QRectF& area)
{
    const std::vector<X11Display>& displays = grabLayout();
    const X11Display* display = findDisplay(displays, displayID);
    if (!display) {
        return std::unexpected(CaptureError::displayUnavailable);
    }
    if (!isFinite(area)) {
        return std::unexpected(CaptureError::grabFailed);
    }
    const QRect wanted = X11Desktop::toNative(area.normalized(), *display);
    const QRect inside = wanted.intersected(display->native);
    std::expected<QImage, CaptureError> picture;
    if (inside == wanted) {
        picture = grabRoot(wanted, display, displays);
    } else {
        QImage canvas(wanted.size(), QImage::Format_ARGB32);
        if (canvas.isNull()) {
            return std::unexpected(CaptureError::grabFailed);
        }
        canvas.fill(Qt::transparent);
        if (!inside.isEmpty()) {
            const auto part = grabRoot(inside, display, displays);
            if (!part) {
                return part;
            }
            QPainter painter(&canvas);
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            painter.drawImage(inside.topLeft() - wanted.topLeft(), *part);
        }
        picture = std::move(canvas);
    }
    if (picture) {
        picture->setDevicePixelRatio(pictureScale(display));
    }
    return picture;
}

std::expected<QImage, CaptureError> X11ScreenSource::grabWindow(std::uint64_t windowID)
{
    const std::vector<X11Display> displays = m_desktop.displays();
    for (const X11Window& window : m_desktop.windows(displays)) {
        if (window.window.info.windowID != windowID) {
            continue;
        }
        // Asked of the server: Xlib's cached screen size stays stale after a RandR change on a
        // connection that doesn't process RandR events, as this one doesn't.
        QRect rootRect;
        {
            const auto guard = m_connection->lock();
            Window rootReturn = 0;
            int x = 0;
            int y = 0;
            unsigned int width = 0;
            unsigned int height = 0;
            unsigned int border = 0;
            unsigned int depth = 0;
            if (!XGetGeometry(m_connection->display(), m_connection->root(), &rootReturn, &x, &y,
                              &width, &height, &border, &depth)) {
                return std::unexpected(CaptureError::grabFailed);
            }
            rootRect = QRect(0, 0, static_cast<int>(width), static_cast<int>(height));
        }
        const QRect visible = window.native.intersected(rootRect);
        if (visible.isEmpty()) {
            return std::unexpected(CaptureError::windowUnavailable);
        }
        const X11Display* holder = X11Desktop::displayHolding(window.native, displays);
        // Without Composite the server keeps no pixels of a window beyond what the screen
        // shows: the picture is then the screen inside the window's frame, cut to the desktop,
        // with whatever lies over the window.
        auto picture = hasComposite() ? grabOwnPixels(window, rootRect)
                                      : grabRoot(visible, holder, displays);
        if (picture) {
            picture->setDevicePixelRatio(pictureScale(holder));
        }
        return picture;
    }
    return std::unexpected(CaptureError::windowUnavailable);
}

bool X11ScreenSource::hasComposite()
{
    if (!m_composite) {
        const auto guard = m_connection->lock();
        Display* display = m_connection->display();
        int event = 0;
        int error = 0;
        int major = 0;
        int minor = 0;
        // Naming a window's pixmap came with version 0.2.
        m_composite = XCompositeQueryExtension(display, &event, &error)
                      && XCompositeQueryVersion(display, &major, &minor)
                      && (major > 0 || minor >= 2);
    }
    return *m_composite;
}

std::expected<QImage, CaptureError> X11ScreenSource::grabOwnPixels(const X11Window& window,
                                                                   const QRect& rootRect)
{
    const auto guard = m_connection->lock();
    Display* display = m_connection->display();
    const Window top = window.topLevel;
    (void)m_connection->checkErrors();  // count this grab's errors alone
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, top, &attributes) || m_connection->takeErrors()
        || attributes.map_state != IsViewable) {
        return std::unexpected(CaptureError::windowUnavailable);
    }
    // The window's pixmap holds its border too: its pixel (0, 0) is the border's outer corner.
    const int border = attributes.border_width;
    const QRect outer(attributes.x, attributes.y, attributes.width + 2 * border,
                      attributes.height + 2 * border);
    const QPoint inside(border, border);

    // A compositing manager keeps every window's pixels already. Where none runs (or it leaves
    // this window alone, as some do a full-screen one), the window is redirected for this grab
    // alone: the server then keeps all of its pixels, and has the program draw again the parts
    // the screen didn't show, which are waited for (as Damage reports them; a server without
    // Damage gives them as the screen showed them).
    Pixmap pixmap = XCompositeNameWindowPixmap(display, top);
    bool redirected = false;
    Damage damage = 0;
    int damageEvent = 0;
    if (m_connection->checkErrors()) {
        pixmap = None;
        const QRegion hidden =
            hiddenPart(display, m_connection->root(), top, outer, rootRect)
                .translated(-outer.topLeft());
        (void)m_connection->checkErrors();  // a window above that closed meanwhile
        int damageError = 0;
        if (!hidden.isEmpty() && XDamageQueryExtension(display, &damageEvent, &damageError)) {
            damage = XDamageCreate(display, top, XDamageReportRawRectangles);
        }
        XCompositeRedirectWindow(display, top, CompositeRedirectAutomatic);
        redirected = !m_connection->checkErrors();
        if (redirected) {
            if (damage) {
                awaitRepaint(display, damage, damageEvent, hidden, inside);
            }
            pixmap = XCompositeNameWindowPixmap(display, top);
            if (m_connection->checkErrors()) {
                pixmap = None;
            }
        }
    }

    std::unique_ptr<XImage, ImageDeleter> image;
    QRegion shape;
    if (pixmap != None) {
        image.reset(XGetImage(display, pixmap, 0, 0, static_cast<unsigned>(outer.width()),
                              static_cast<unsigned>(outer.height()), AllPlanes, ZPixmap));
        XFreePixmap(display, pixmap);
        int shaped = 0;
        int clipShaped = 0;
        int ignored = 0;
        unsigned int ignoredSize = 0;
        if (XShapeQueryExtents(display, top, &shaped, &ignored, &ignored, &ignoredSize,
                               &ignoredSize, &clipShaped, &ignored, &ignored, &ignoredSize,
                               &ignoredSize)
            && shaped) {
            shape = boundingShape(display, top, outer, outer.topLeft() + inside)
                        .translated(-outer.topLeft());
        }
    }
    if (redirected) {
        XCompositeUnredirectWindow(display, top, CompositeRedirectAutomatic);
    }
    if (damage) {
        XDamageDestroy(display, damage);
    }
    const bool failed = m_connection->checkErrors() || !image;
    if (damage) {
        XEvent event;
        while (XCheckTypedEvent(display, damageEvent + XDamageNotify, &event)) {
        }
    }
    if (failed) {
        XWindowAttributes still{};
        const bool gone = !XGetWindowAttributes(display, top, &still) || m_connection->takeErrors()
                          || still.map_state != IsViewable;
        return std::unexpected(gone ? CaptureError::windowUnavailable : CaptureError::grabFailed);
    }

    // The picture spans the window's frame as the window list gives it; a pixel of it the
    // window doesn't cover, or outside the window's shape, stays clear.
    // A pixmap's image comes without a visual: its colour masks are the window's.
    if (image->red_mask == 0 && attributes.visual) {
        image->red_mask = attributes.visual->red_mask;
        image->green_mask = attributes.visual->green_mask;
        image->blue_mask = attributes.visual->blue_mask;
    }
    QImage own = toQImage(image.get(), attributes.depth == 32);
    if (own.isNull()) {
        return std::unexpected(CaptureError::grabFailed);
    }
    const QRect wanted = window.native.translated(-outer.topLeft());
    if (wanted == own.rect() && shape.isEmpty()) {
        return own;
    }
    QImage picture(wanted.size(), QImage::Format_ARGB32);
    if (picture.isNull()) {
        return std::unexpected(CaptureError::grabFailed);
    }
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.translate(-wanted.topLeft());
    if (!shape.isEmpty()) {
        painter.setClipRegion(shape);
    }
    painter.drawImage(0, 0, own);
    painter.end();
    return picture;
}

std::shared_ptr<X11GrabBuffer> X11ScreenSource::keptBuffer(const X11Display& holder,
                                                           void* visual, int depth)
{
    // A picture grabbed before is often still held (on the clipboard, say): two segments
    // a display let the grab after it reuse memory too.
    constexpr std::size_t kKeptPerDisplay = 2;
    std::vector<std::shared_ptr<X11GrabBuffer>>& kept = m_buffers[holder.screen.displayID];
    // Segments of another size are from before a RandR change.
    std::erase_if(kept, [&holder](const auto& buffer) {
        return buffer->size != holder.native.size();
    });
    for (const std::shared_ptr<X11GrabBuffer>& buffer : kept) {
        if (buffer.use_count() == 1) {
            return buffer;
        }
    }
    if (kept.size() >= kKeptPerDisplay) {
        kept.erase(kept.begin());  // lives on with its picture
    }
    kept.push_back(
        std::make_shared<X11GrabBuffer>(m_connection, static_cast<Visual*>(visual), depth,
                                        holder.native.size()));
    return kept.back();
}

std::expected<QImage, CaptureError> X11ScreenSource::grabRoot(
    const QRect& native, const X11Display* holder, const std::vector<X11Display>& displays)
{
    const auto guard = m_connection->lock();
    Display* display = m_connection->display();
    const Window root = m_connection->root();
    // The root window's visual and depth are the default screen's, fixed for the connection.
    const ::Screen* const rootScreen = DefaultScreenOfDisplay(display);
    Visual* const rootVisual = rootScreen->root_visual;
    const int rootDepth = rootScreen->root_depth;
    // Segments of displays that went away are dropped (once their pictures are).
    std::erase_if(m_buffers, [&displays](const auto& entry) {
        return !findDisplay(displays, entry.first);
    });

    if (m_tryShm && XShmQueryExtension(display)) {
        m_releaseTimer.start();
        std::shared_ptr<X11GrabBuffer> buffer;
        const bool fitsDisplay = holder && holder->native.size().expandedTo(native.size())
                                               == holder->native.size();
        if (fitsDisplay) {
            buffer = keptBuffer(*holder, rootVisual, rootDepth);
        } else {
            // Larger than the display holding it (a window across displays): made for this
            // grab alone.
            buffer = std::make_shared<X11GrabBuffer>(m_connection, rootVisual, rootDepth,
                                                     native.size());
        }
        XImage* image = buffer->shared->attached() ? buffer->shared->imageSized(native.size())
                                                   : nullptr;
        if (image) {
            const Bool got =
                XShmGetImage(display, root, image, native.x(), native.y(), AllPlanes);
            if (got && !m_connection->takeErrors()) {
                QImage picture = isDirect(image) ? wrapSegment(std::move(buffer), image)
                                                 : toQImage(image);
                if (picture.isNull()) {
                    return std::unexpected(CaptureError::grabFailed);
                }
                return picture;
            }
        } else if (buffer->shared->made() && !buffer->shared->attached()) {
            // The server can't reach our memory (a remote display): stop trying.
            m_tryShm = false;
            m_buffers.clear();
        }
    }

    const std::unique_ptr<XImage, ImageDeleter> image(
        XGetImage(display, root, native.x(), native.y(), static_cast<unsigned>(native.width()),
                  static_cast<unsigned>(native.height()), AllPlanes, ZPixmap));
    if (m_connection->checkErrors() || !image) {
        return std::unexpected(CaptureError::grabFailed);
    }
    QImage picture = toQImage(image.get());
    if (picture.isNull()) {
        return std::unexpected(CaptureError::grabFailed);
    }
    return picture;
}

}  // namespace platform
