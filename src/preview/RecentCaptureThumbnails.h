#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <QImage>
#include <QObject>
#include <QSizeF>

#include "foundation/BackgroundTask.h"
#include "library/ScreenshotHistoryItem.h"

namespace foundation {
class SerialQueue;
}

namespace preview {

// Small pictures of the most recent picture captures, for the tray menu's recent-capture
// entries. load() is given the history's recent rows; the pictures are decoded at most 96 px
// on a queue of their own and published on the main thread, keyed by thumbnailKey(). Main
// thread only.
class RecentCaptureThumbnails : public QObject {
    Q_OBJECT

public:
    static constexpr int kMaxPixelSize = 96;
    // The box a thumbnail is shown in, in points.
    static constexpr double kBoxWidth = 34;
    static constexpr double kBoxHeight = 22;

    explicit RecentCaptureThumbnails(QObject* parent = nullptr);
    ~RecentCaptureThumbnails() override;

    // "<UUID>-<updatedAt as seconds since 2001-01-01, shortest text, at least one decimal>".
    static std::string thumbnailKey(const library::ScreenshotHistoryItem& item);
    // The point size a thumbnail of `pixelWidth` x `pixelHeight` is shown at, to fit 34 x 22.
    static QSizeF displaySize(int pixelWidth, int pixelHeight);

    // Keeps the pictures of these rows (movies get none), drops every other one, and starts
    // the missing ones. Returns at once.
    void load(const std::vector<library::ScreenshotHistoryItem>& items);

    // By thumbnail key; each image's device pixel ratio makes it show at displaySize().
    const std::map<std::string, QImage>& images() const { return m_images; }
    bool isPending(const std::string& key) const { return m_pending.contains(key); }

signals:
    void imagesChanged();

private:
    void setImages(std::map<std::string, QImage> images);

    std::map<std::string, QImage> m_images;
    std::set<std::string> m_pending;
    foundation::Lifetime m_lifetime;
    std::unique_ptr<foundation::SerialQueue> m_queue;
};

}  // namespace preview
