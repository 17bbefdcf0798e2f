#include "preview/RecentCaptureThumbnails.h"

#include <charconv>
#include <cmath>

#include "foundation/SerialQueue.h"
#include "library/HistoryFiles.h"
#include "platform/QtMainThreadPoster.h"

namespace preview {

namespace {

// The shortest plain decimal text that reads back as the same double (never an exponent); a
// whole number keeps one decimal.
std::string shortestDecimal(double value) {
    char buffer[400];  // the longest fixed form of a double
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    std::string text(buffer, error == std::errc() ? end : buffer);
    if (text.find('.') == std::string::npos && text.find_first_not_of("-0123456789") == std::string::npos) {
        text += ".0";
    }
    return text;
}

}  // namespace

RecentCaptureThumbnails::RecentCaptureThumbnails(QObject* parent)
    : QObject(parent), m_queue(std::make_unique<foundation::SerialQueue>("RecentCaptureThumbnails")) {}

RecentCaptureThumbnails::~RecentCaptureThumbnails() = default;

std::string RecentCaptureThumbnails::thumbnailKey(const library::ScreenshotHistoryItem& item) {
    return item.id.toString() + "-" + shortestDecimal(item.updatedAt.secondsSinceReferenceDate());
}

QSizeF RecentCaptureThumbnails::displaySize(int pixelWidth, int pixelHeight) {
    const double w = pixelWidth;
    const double h = pixelHeight;
    const double aspect = h > 1 ? w / h : w;
    if ((h > 1 && aspect >= kBoxWidth / kBoxHeight) || (h <= 1 && w > 1)) {
        return {kBoxWidth, std::round(kBoxWidth / aspect)};
    }
    return {std::round(kBoxHeight * aspect), kBoxHeight};
}

void RecentCaptureThumbnails::setImages(std::map<std::string, QImage> images) {
    const bool same = images.size() == m_images.size() &&
                      std::equal(images.begin(), images.end(), m_images.begin(), [](const auto& a, const auto& b) {
                          return a.first == b.first && a.second.cacheKey() == b.second.cacheKey();
                      });
    if (same) return;
    m_images = std::move(images);
    emit imagesChanged();
}

void RecentCaptureThumbnails::load(const std::vector<library::ScreenshotHistoryItem>& items) {
    std::map<std::string, std::filesystem::path> wanted;
    for (const auto& item : items) {
        if (item.kind == PreviewMediaKind::video) continue;
        wanted[thumbnailKey(item)] = item.fileURL();
    }

    std::map<std::string, QImage> kept;
    for (const auto& [key, image] : m_images) {
        if (wanted.contains(key)) kept.emplace(key, image);
    }
    setImages(std::move(kept));

    for (const auto& [key, file] : wanted) {
        if (m_images.contains(key) || m_pending.contains(key)) continue;
        m_pending.insert(key);
        // A result that arrives after the object is gone is dropped.
        foundation::runOffMain(
            {.queue = *m_queue,
             .poster = platform::mainThreadPoster(),
             .receiver = m_lifetime.handle()},
            [file] { return library::downsampledImage(file, kMaxPixelSize); },
            [this, key](QImage thumbnail) {
                m_pending.erase(key);
                if (thumbnail.isNull()) return;
                const QSizeF size = displaySize(thumbnail.width(), thumbnail.height());
                // A picture has one pixel ratio for both sides: the width sets it, and the height
                // follows within a fraction of a point of the rounded one.
                thumbnail.setDevicePixelRatio(thumbnail.width() / size.width());
                auto images = m_images;
                images[key] = std::move(thumbnail);
                setImages(std::move(images));
            });
    }
}

}  // namespace preview
