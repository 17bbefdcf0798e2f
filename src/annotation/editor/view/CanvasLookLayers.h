#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <functional>
#include <optional>

#include <QElapsedTimer>
#include <QImage>
#include <QPolygonF>
#include <QRectF>

#include "annotation/editor/look/AnnotationBackgroundSettings.h"
#include "annotation/editor/look/AnnotationCameraProjection.h"
#include "annotation/editor/look/AnnotationShadowStyle.h"
#include "annotation/editor/look/ScreenshotFrameGeometry.h"
#include "foundation/BackgroundTask.h"

class QFileSystemWatcher;
class QPainter;
class QTimer;

// The look drawn live on the editor canvas while the user edits, with cheap layers instead of
// the full renderer: the ground shadow of a tilted card, the card behind the picture, and the
// backdrop fill. Each builder reads the look in force and the pass geometry, in the canvas
// view's coordinates. Main thread only.

namespace annotation {

struct CanvasPass;

// The shadow under a tilted card: the caster's projected corners, dropped and blurred by the
// look's tilt shadow. None while cropping, when a corner falls behind the camera, or when the
// look's own camera is at rest or casts no shadow.
struct CanvasTiltShadow {
    QPolygonF quad;
    AnnotationShadowParameters parameters;
    QRectF clip;  // the canvas frame
};
std::optional<CanvasTiltShadow> canvasTiltShadow(const AnnotationBackgroundSettings& settings,
                                                 const AnnotationScreenshotFrameGeometry& geometry,
                                                 const AnnotationCameraProjection& projection,
                                                 const QRectF& canvasFrame, bool isCropping);

// What sits under the picture in the projected scene.
enum class CanvasBackdrop {
    none,           // a flat picture without backdrop casts no card shadow
    pictureShadow,  // the shadow of the picture's own rounded shape
    drawnCard,      // the card with its shadow, border fill and frame chrome
};
CanvasBackdrop canvasBackdrop(const AnnotationBackgroundSettings& settings,
                              const AnnotationScreenshotFrameGeometry& geometry);

// The live stand-in of a bleeding blur: copy k of 3 is blurred by (k + 1) / 3 of this radius,
// max(0.5, shorter side of the canvas frame × strength / 1000), in view points.
double canvasBleedBlurRadius(QSizeF canvasFrame, double strength);

// Whether the stage fill of `style` covers its frame with opaque pixels: a solid colour, or a
// gradient, with no translucent stop. A wallpaper isn't counted.
bool isOpaqueBackdrop(const AnnotationBackgroundStyle& style);

// The pixel ratio of a layer drawn through a tilt of magnification `magnification` (display
// scale included): `displayScale` times a power of √2, the least within 10 % of the
// magnification. A ratio `current` that is one step too fine is kept, so a camera moving about a
// step doesn't redraw the layer at every frame.
double steppedLayerRatio(double current, double displayScale, double magnification);

// A drawn layer kept until its inputs change: `key` hashes them; `draw` paints into an image
// of `area` (view points) at `pixelRatio`. Cheap to ask again with the same key.
class CanvasLayerCache {
public:
    const QImage& image(std::uint64_t key, const QRectF& area, double pixelRatio,
                        const std::function<void(QPainter&)>& draw);
    QRectF area() const { return m_area; }
    void clear();

private:
    std::optional<std::uint64_t> m_key;
    QRectF m_area;
    QImage m_image;
};

// The card layer of the projected scene for a pass (in flat scene coordinates), with the
// preview picture deciding an automatic frame tone.
void drawCanvasBackdrop(QPainter& painter, const CanvasPass& pass, const QImage* preview);
std::uint64_t canvasBackdropKey(const CanvasPass& pass, const QImage* preview);

// The backdrop fill of a look on the canvas frame: colour, gradient or wallpaper, blurred
// (wallpapers only) and with its grain. Wallpapers load as previews of at most 2048 pixels
// through the shared preview store, off the main thread; meanwhile the frame shows the control
// fill with a spinner (a still one when motion is reduced), and a wallpaper that can't be read
// shows black with a warning sign. A wallpaper loads again when its file changes, not only its
// path.
class AnnotationBackgroundStageFill {
public:
    enum class WallpaperState { none, loading, shown, failed };

    // `changed` runs on the main thread with the area (view points) to paint again: the
    // spinner's while it turns, an empty rectangle (everything) when a wallpaper arrives or its
    // file changes.
    AnnotationBackgroundStageFill(foundation::MainThreadPoster& poster,
                                  std::function<void(const QRectF& area)> changed);
    ~AnnotationBackgroundStageFill();

    // Paints the fill of `style` over `frame`; starts a wallpaper load when needed.
    void paint(QPainter& painter, const AnnotationBackgroundStyle& style, double blur, double grain,
               const QRectF& frame, double pixelRatio, const QColor& controlFill,
               const QColor& spinnerInk);
    WallpaperState wallpaperState() const { return m_state; }
    // Whether the loading spinner turns (at most 30 frames a second, only while loading).
    bool isSpinnerTurning() const;
    // Lets go of the preview, the lease and any load under way.
    void reset();

private:
    void load(const AnnotationCustomWallpaper& wallpaper, std::string key);
    void stopSpinner();
    void watch(const std::filesystem::path& file);

    foundation::MainThreadPoster& m_poster;
    std::function<void(const QRectF&)> m_changed;
    std::optional<AnnotationCustomWallpaper> m_wallpaper;
    std::string m_wallpaperKey;  // path, size and file signature of the shown or loading preview
    WallpaperState m_state = WallpaperState::none;
    std::optional<QImage> m_preview;
    foundation::CancellationSeries m_loads;
    foundation::Lifetime m_lifetime;
    std::shared_ptr<void> m_lease;
    CanvasLayerCache m_layer;
    std::unique_ptr<QTimer> m_spinnerTick;
    QElapsedTimer m_spinnerClock;
    QRectF m_spinnerRect;
    std::unique_ptr<QFileSystemWatcher> m_watcher;
};

}  // namespace annotation
