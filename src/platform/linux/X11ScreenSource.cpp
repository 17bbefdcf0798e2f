#include "platform/linux/X11ScreenSource.h"

#include <bit>
#include <cmath>
#include <cstring>

#include <QPainter>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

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

QImage toQImage(XImage* image)
{
    QImage result(image->width, image->height, QImage::Format_ARGB32);
    if (result.isNull()) {
        return result;
    }
    const bool hostLittleEndian = std::endian::native == std::endian::little;
    const bool direct = image->bits_per_pixel == 32 && image->red_mask == 0xff0000
                        && image->green_mask == 0xff00 && image->blue_mask == 0xff
                        && (image->byte_order == LSBFirst) == hostLittleEndian;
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

X11ScreenSource::X11ScreenSource(std::shared_ptr<X11Connection> connection)
    : m_connection(std::move(connection)), m_desktop(*m_connection)
{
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

std::expected<QImage, CaptureError> X11ScreenSource::grabDisplay(std::uint32_t displayID)
{
    const std::vector<X11Display> displays = m_desktop.displays();
    const X11Display* display = findDisplay(displays, displayID);
    if (!display) {
        return std::unexpected(CaptureError::displayUnavailable);
    }
    auto picture = grabRoot(display->native);
    if (picture) {
        picture->setDevicePixelRatio(pictureScale(display));
    }
    return picture;
}

std::expected<QImage, CaptureError> X11ScreenSource::grabArea(std::uint32_t displayID,
                                                             const QRectF& area)
{
    const std::vector<X11Display> displays = m_desktop.displays();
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
        picture = grabRoot(wanted);
    } else {
        QImage canvas(wanted.size(), QImage::Format_ARGB32);
        if (canvas.isNull()) {
            return std::unexpected(CaptureError::grabFailed);
        }
        canvas.fill(Qt::transparent);
        if (!inside.isEmpty()) {
            const auto part = grabRoot(inside);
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
        auto picture = grabRoot(visible);
        if (picture) {
            picture->setDevicePixelRatio(
                pictureScale(X11Desktop::displayHolding(window.native, displays)));
        }
        return picture;
    }
    return std::unexpected(CaptureError::windowUnavailable);
}

std::expected<QImage, CaptureError> X11ScreenSource::grabRoot(const QRect& native)
{
    const auto guard = m_connection->lock();
    Display* display = m_connection->display();
    const Window root = m_connection->root();
    XWindowAttributes rootAttributes{};
    if (!XGetWindowAttributes(display, root, &rootAttributes)) {
        return std::unexpected(CaptureError::grabFailed);
    }

    if (m_tryShm && XShmQueryExtension(display)) {
        SharedImage shared(*m_connection, rootAttributes.visual, rootAttributes.depth,
                           native.size());
        if (shared.attached()) {
            const Bool got = XShmGetImage(display, root, shared.image(), native.x(), native.y(),
                                          AllPlanes);
            if (got && !m_connection->checkErrors()) {
                QImage picture = toQImage(shared.image());
                if (picture.isNull()) {
                    return std::unexpected(CaptureError::grabFailed);
                }
                return picture;
            }
        } else if (shared.made()) {
            // The server can't reach our memory (a remote display): stop trying.
            m_tryShm = false;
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
