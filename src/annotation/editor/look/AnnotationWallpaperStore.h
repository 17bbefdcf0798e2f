#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QObject>

#include "annotation/editor/look/AnnotationBackgroundSettings.h"
#include "foundation/BackgroundTask.h"
#include "foundation/SerialQueue.h"

namespace platform {
class Defaults;
}

namespace annotation {

// A downloadable pack of wallpapers. The catalogue is empty: nothing is downloaded.
struct AnnotationWallpaperPack {
    std::string id;  // also the name of its folder
    std::string title;
    std::string subtitle;
    std::string remoteURL;
    std::string authorName;
    std::string authorURL;
    bool operator==(const AnnotationWallpaperPack&) const = default;
};

// The pictures the user chose as wallpapers before (most recent first, at most 24, kept in the
// settings by absolute path and used in place), and the pictures of installed packs. One store
// serves every editor window. Main thread only; the file checks of a refresh run on a worker.
class AnnotationWallpaperStore : public QObject {
    Q_OBJECT

public:
    static constexpr std::size_t kRecentLimit = 24;

    // The result of one scan.
    struct WallpaperURLSnapshot {
        std::vector<std::filesystem::path> recent;
        std::map<std::string, std::vector<std::filesystem::path>> installed;
    };

    // `storageRoot` holds the "Wallpapers" folder of packs. Refreshes once at once.
    AnnotationWallpaperStore(platform::Defaults& defaults, foundation::MainThreadPoster& poster,
                             std::filesystem::path storageRoot, QObject* parent = nullptr);
    ~AnnotationWallpaperStore() override;

    static const std::vector<AnnotationWallpaperPack>& availablePacks();
    // "bmp", "gif", "heic", "heif", "jpeg", "jpg", "png", "tif", "tiff", "webp".
    static const std::set<std::string>& acceptedImageExtensions();
    // An existing file with an accepted extension (any case), not an AppleDouble "._" file
    // and not inside a "__MACOSX" folder.
    static bool isUsableWallpaperFile(const std::filesystem::path& file);
    // The usable pictures under `folder` (recursively, hidden files skipped), in the file
    // manager's order of names (digits by value, case aside); empty for a missing folder.
    static std::vector<std::filesystem::path> wallpaperFiles(const std::filesystem::path& folder);

    const std::vector<AnnotationCustomWallpaper>& recentWallpapers() const { return m_recent; }
    const std::map<std::string, std::vector<AnnotationCustomWallpaper>>& installedWallpapersByPackID() const {
        return m_installed;
    }

    // Rescans: the recent list loses pictures that are gone (and is stored without them).
    void refresh();
    // Puts a picked picture at the front of the recent list; an unusable file or one already in
    // the list changes nothing.
    void rememberRecent(const std::filesystem::path& file);

    // The desktop's background picture, offered beside the recent ones; asked each time it is
    // shown, so a new desktop picture shows at once. None without a source or a picture.
    void setDesktopPictureSource(std::function<std::optional<std::filesystem::path>()> source);
    std::optional<std::filesystem::path> desktopPicture() const;

signals:
    void recentWallpapersChanged();
    void installedWallpapersChanged();
    // After a refresh has published its scan.
    void refreshed();

private:
    std::vector<std::string> storedRecentPaths() const;
    void publishRecent(const std::vector<std::filesystem::path>& files);

    platform::Defaults& m_defaults;
    foundation::MainThreadPoster& m_poster;
    std::filesystem::path m_storageRoot;
    std::vector<AnnotationCustomWallpaper> m_recent;
    std::map<std::string, std::vector<AnnotationCustomWallpaper>> m_installed;
    std::function<std::optional<std::filesystem::path>()> m_desktopPicture;
    foundation::Lifetime m_lifetime;
    // Last: finishes its work first.
    foundation::SerialQueue m_queue{"com.quorvian.kestrelcapture.wallpaper-store.scan"};
};

}  // namespace annotation
