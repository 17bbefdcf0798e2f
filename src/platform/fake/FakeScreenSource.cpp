#include "platform/fake/FakeScreenSource.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <QPainter>

namespace platform {

namespace {

double pictureScale(const Screen& display) { return std::max(1.0, display.scaleFactor); }

// Same rounding as the X11 source: origin and size to the nearest pixel, at least 1 × 1.
QRect devicePixels(const Screen& display, const QRectF& area)
{
    const double scale = display.scaleFactor > 0 ? display.scaleFactor : 1;
    const QPointF offset = area.topLeft() - display.frame.topLeft();
    return QRect(static_cast<int>(std::lround(offset.x() * scale)),
                 static_cast<int>(std::lround(offset.y() * scale)),
                 static_cast<int>(std::max(1L, std::lround(area.width() * scale))),
                 static_cast<int>(std::max(1L, std::lround(area.height() * scale))));
}

bool isFinite(const QRectF& rect)
{
    return std::isfinite(rect.x()) && std::isfinite(rect.y()) && std::isfinite(rect.width())
           && std::isfinite(rect.height());
}

}  // namespace

void FakeScreenSource::setDisplays(std::vector<Screen> displays)
{
    m_displays = std::move(displays);
    m_displayGrabs.clear();
}

void FakeScreenSource::setWindows(std::vector<ShareableWindow> windows)
{
    m_windows = std::move(windows);
}

void FakeScreenSource::setPicture(std::uint32_t displayID, QImage picture)
{
    m_pictures[displayID] = std::move(picture);
    m_displayGrabs.erase(displayID);
}

QImage FakeScreenSource::picture(std::uint32_t displayID) const
{
    if (const auto found = m_pictures.find(displayID); found != m_pictures.end()) {
        return found->second;
    }
    const Screen* display = findDisplay(displayID);
    if (!display) {
        return {};
    }
    QImage black(devicePixels(*display, display->frame).size(), QImage::Format_ARGB32);
    black.fill(Qt::black);
    return black;
}

void FakeScreenSource::setWindowPicture(std::uint64_t windowID, QImage picture)
{
    m_windowPictures[windowID] = std::move(picture);
}

void FakeScreenSource::failNextGrabWith(CaptureError error) { m_nextFailure = error; }

std::vector<Screen> FakeScreenSource::displays() const { return m_displays; }

std::vector<ShareableWindow> FakeScreenSource::windows() const { return m_windows; }

std::expected<QImage, CaptureError> FakeScreenSource::grabDisplay(std::uint32_t displayID)
{
    m_grabs.push_back({.kind = Grab::Kind::display, .displayID = displayID});
    if (const auto failure = takeFailure()) {
        return std::unexpected(*failure);
    }
    const Screen* display = findDisplay(displayID);
    if (!display) {
        return std::unexpected(CaptureError::displayUnavailable);
    }
    if (const auto cached = m_displayGrabs.find(displayID); cached != m_displayGrabs.end()) {
        return cached->second;
    }
    auto grabbed = cut(*display, display->frame);
    if (grabbed) {
        m_displayGrabs[displayID] = *grabbed;
    }
    return grabbed;
}

std::expected<QImage, CaptureError> FakeScreenSource::grabArea(std::uint32_t displayID,
                                                               const QRectF& area)
{
    m_grabs.push_back({.kind = Grab::Kind::area, .displayID = displayID, .area = area});
    if (const auto failure = takeFailure()) {
        return std::unexpected(*failure);
    }
    const Screen* display = findDisplay(displayID);
    if (!display) {
        return std::unexpected(CaptureError::displayUnavailable);
    }
    if (!isFinite(area)) {
        return std::unexpected(CaptureError::grabFailed);
    }
    return cut(*display, area.normalized());
}

std::expected<QImage, CaptureError> FakeScreenSource::grabWindow(std::uint64_t windowID)
{
    m_grabs.push_back({.kind = Grab::Kind::window, .windowID = windowID});
    if (const auto failure = takeFailure()) {
        return std::unexpected(*failure);
    }
    const auto window = std::ranges::find_if(
        m_windows, [windowID](const ShareableWindow& w) { return w.info.windowID == windowID; });
    if (window == m_windows.end()) {
        return std::unexpected(CaptureError::windowUnavailable);
    }
    const Screen* best = nullptr;
    double bestArea = 0;
    for (const Screen& display : m_displays) {
        const QRectF overlap = display.frame.intersected(window->info.frame);
        if (overlap.width() * overlap.height() > bestArea) {
            best = &display;
            bestArea = overlap.width() * overlap.height();
        }
    }
    if (!best) {
        return std::unexpected(CaptureError::windowUnavailable);
    }
    if (const auto own = m_windowPictures.find(windowID); own != m_windowPictures.end()) {
        QImage picture = own->second.convertToFormat(QImage::Format_ARGB32);
        picture.setDevicePixelRatio(pictureScale(*best));
        return picture;
    }
    return cut(*best, window->info.frame.intersected(best->frame));
}

const Screen* FakeScreenSource::findDisplay(std::uint32_t displayID) const
{
    const auto found = std::ranges::find_if(
        m_displays, [displayID](const Screen& s) { return s.displayID == displayID; });
    return found == m_displays.end() ? nullptr : &*found;
}

std::optional<CaptureError> FakeScreenSource::takeFailure()
{
    return std::exchange(m_nextFailure, std::nullopt);
}

std::expected<QImage, CaptureError> FakeScreenSource::cut(const Screen& display,
                                                          const QRectF& area) const
{
    QImage source = picture(display.displayID);
    source.setDevicePixelRatio(1);  // cut in device pixels, whatever the script said
    const QRect wanted = devicePixels(display, area);
    if (source.format() == QImage::Format_ARGB32 && source.rect().contains(wanted)) {
        // All inside the picture, already in the grab's format: one copy, as X11 makes.
        QImage result = source.copy(wanted);
        if (result.isNull()) {
            return std::unexpected(CaptureError::grabFailed);
        }
        result.setDevicePixelRatio(pictureScale(display));
        return result;
    }
    QImage result(wanted.size(), QImage::Format_ARGB32);
    if (result.isNull()) {
        return std::unexpected(CaptureError::grabFailed);
    }
    result.fill(Qt::transparent);
    const QRect inside = wanted.intersected(source.rect());
    if (!inside.isEmpty()) {
        QPainter painter(&result);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(inside.topLeft() - wanted.topLeft(), source, inside);
    }
    result.setDevicePixelRatio(pictureScale(display));
    return result;
}

}  // namespace platform
