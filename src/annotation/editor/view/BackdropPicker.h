#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <QImage>
#include <QElapsedTimer>
#include <QPointer>
#include <QRectF>
#include <QTimer>
#include <QWidget>

#include "annotation/editor/look/AnnotationBackgroundSettings.h"
#include "annotation/editor/look/BackdropChoices.h"
#include "annotation/engine/BoundedImageCache.h"
#include "foundation/BackgroundTask.h"

class QAbstractButton;
class QPainter;
class QVBoxLayout;

namespace platform {
class Defaults;
}

namespace ui {
class BackdropTile;
class PillPicker;
class ChangeFade;
struct SpringCurve;
}

namespace annotation {

class AnnotationWallpaperPreviewCache;

// The Motion tab of a host that offers a moving backdrop.
struct BackdropMotionTab {
    bool isOn = false;
    std::function<void(bool)> setOn;
    // The host's, lent while the tab is on show: the picker gives it back to the parent it had
    // when the tab goes or the host drops or replaces it, and never deletes it. A host takes it
    // back itself before it deletes the picker.
    QWidget* content = nullptr;
};

// Where the user chooses the backdrop: built-in wallpapers by family with favourites and
// Shuffle, gradients, colours (and any colour from the shared panel), the user's pictures and
// the desktop picture, and the host's Motion tab. It reports choices through `onSelect` and
// stores only the favourites ("favoriteWallpaperIDs"); the host keeps the selection and hands
// it back with `setSelection`. Main thread only.
class BackdropPicker : public QWidget {
    Q_OBJECT

public:
    struct Host {
        std::function<void(const AnnotationBackgroundStyle&)> onSelect;
        std::function<void()> onPickImage;
        std::optional<BackdropMotionTab> motion;
        int columnCount = 6;
        // The desktop's background picture, asked each time the Image tab is drawn.
        std::function<std::optional<std::filesystem::path>()> desktopPicture;
        // Where pictures are decoded; the shared cache when none (benchmarks start cold).
        AnnotationWallpaperPreviewCache* previews = nullptr;
    };

    BackdropPicker(platform::Defaults& defaults, AnnotationBackgroundStyle selection,
                   std::vector<AnnotationCustomWallpaper> recentImages, Host host, QWidget* parent = nullptr);
    ~BackdropPicker() override;

    void setSelection(AnnotationBackgroundStyle selection);
    void setRecentImages(std::vector<AnnotationCustomWallpaper> images);
    // The host's motion backdrop turned on or off, or the tab dropped.
    void setMotion(std::optional<BackdropMotionTab> motion);

    BackdropKind kind() const { return m_kind; }
    void selectKind(BackdropKind kind);
    ui::PillPicker* tabs() const { return m_tabs; }
    // The tiles of the tab on show, in order.
    std::vector<ui::BackdropTile*> tiles() const;
    // Buttons of the Wallpaper tab by their text ("All 7", "Less", "Shuffle", "… more families").
    QAbstractButton* button(const QString& text) const;
    const WallpaperSections::State& wallpaperState() const { return m_state; }
    // Thumbnails still being decoded for the Wallpaper tab.
    int pendingThumbnails() const { return m_pendingThumbnails; }
    // Shuffle draws from this generator (tests seed it).
    void setRandomSource(std::mt19937 random) { m_random = random; }
    void pickRandomWallpaper();
    void toggleFavorite(const std::string& id);
    // The crossfade that shows a change of tab, section or favourites.
    ui::ChangeFade* changeFade() const { return m_change; }

signals:
    void thumbnailsSettled();

protected:
    // The tiles lease the preview store while the picker is on screen.
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void rebuild();
    // Rebuilds as a change that fades in along `spring` (at once under reduce motion).
    void rebuildAnimated(const ui::SpringCurve& spring);
    QWidget* buildWallpaperTab();
    QWidget* buildGradientTab();
    QWidget* buildColorTab();
    QWidget* buildImageTab();
    QWidget* grid(const std::vector<ui::BackdropTile*>& tiles, int columns, int spacing, QWidget* parent);
    enum class PictureBadge { none, desktop };
    ui::BackdropTile* pictureTile(const std::string& title, const std::filesystem::path& file, bool selected,
                                  QWidget* parent, PictureBadge badge = PictureBadge::none);
    void select(const AnnotationBackgroundStyle& style);
    void openColorPanel();
    void loadThumbnail(const std::string& key, const std::filesystem::path& file);
    AnnotationWallpaperPreviewCache& previews() const;
    void takePreviewLease();

    platform::Defaults& m_defaults;
    AnnotationBackgroundStyle m_selection;
    std::vector<AnnotationCustomWallpaper> m_recentImages;
    Host m_host;
    ui::ChangeFade* m_change;
    std::optional<BackdropKind> m_builtKind;  // the tab the tiles were made for
    BackdropKind m_kind = BackdropKind::wallpaper;
    WallpaperSections::State m_state;
    std::mt19937 m_random{std::random_device{}()};
    ui::PillPicker* m_tabs = nullptr;
    QVBoxLayout* m_stack = nullptr;
    QPointer<QWidget> m_content;
    QPointer<QWidget> m_lent;    // the host's Motion content while the picker shows it
    QPointer<QWidget> m_lender;  // its parent before that
    // A tile's picture by file path: decoding while the image is null and it has not failed.
    struct Thumbnail {
        QImage image;
        bool failed = false;
    };
    // `builtIn`: a wallpaper of the catalogue, else an image of the user's.
    void paintThumbnail(QPainter& painter, const QRectF& rect, const std::string& key, bool builtIn) const;

    std::map<std::string, Thumbnail> m_thumbnails;
    QTimer m_spinnerTick;  // turns the loading tiles' spinners
    QElapsedTimer m_spinnerClock;
    std::vector<QPointer<ui::BackdropTile>> m_tiles;
    int m_pendingThumbnails = 0;
    std::unique_ptr<BoundedImageCache::Lease> m_previewLease;  // none while hidden
    foundation::CancellationToken m_decodes;  // cancelled when the picker goes
    foundation::Lifetime m_lifetime;
};

}  // namespace annotation
