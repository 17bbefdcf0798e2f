#include "platform/linux/X11ScreenSource.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include <QPainter>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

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

QImage toQImage(XImage* image)
{
    QImage result(image->width, image->height, QImage::Format_ARGB32);
    if (result.isNull()) {
        return result;
    }
    const bool direct = isDirect(image);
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
        auto picture = grabRoot(visible, holder, displays);
        if (picture) {
            picture->setDevicePixelRatio(pictureScale(holder));
        }
        return picture;
    }
    return std::unexpected(CaptureError::windowUnavailable);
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
