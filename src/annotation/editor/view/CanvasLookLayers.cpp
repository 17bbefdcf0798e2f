#include "annotation/editor/view/CanvasLookLayers.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>
#include <string_view>

#include <QFileSystemWatcher>
#include <QPainter>
#include <QTimer>

#include "annotation/editor/CanvasPassGeometry.h"
#include "annotation/editor/look/AnnotationWallpaperPreviewCache.h"
#include "annotation/editor/look/BackdropDrawing.h"
#include "annotation/editor/look/CardDrawing.h"
#include "annotation/editor/look/WindowFrames.h"
#include "annotation/engine/BoundedImageCache.h"
#include "ui/SymbolIcons.h"
#include "ui/widgets/EditorChrome.h"
#include "ui/widgets/EditorSpinner.h"

namespace annotation {

namespace {

constexpr double kWallpaperPreviewSize = 2048;
constexpr double kSpinnerSide = 20;
constexpr int kSpinnerFrameMs = 34;  // under 30 frames a second

// FNV-1a over the inputs of a layer.
class KeyHasher {
public:
    KeyHasher& add(double value) {
        return bytes(std::bit_cast<std::uint64_t>(value == 0 ? 0.0 : value));
    }
    KeyHasher& add(const QRectF& r) { return add(r.x()).add(r.y()).add(r.width()).add(r.height()); }
    KeyHasher& add(std::string_view text) {
        for (char c : text) mix(static_cast<unsigned char>(c));
        return add(double(text.size()));
    }
    std::uint64_t value() const { return m_hash; }

private:
    KeyHasher& bytes(std::uint64_t v) {
        for (int i = 0; i < 8; ++i) mix((v >> (8 * i)) & 0xff);
        return *this;
    }
    void mix(unsigned value) {
        m_hash ^= value;
        m_hash *= 0x100000001b3ULL;
    }
    std::uint64_t m_hash = 0xcbf29ce484222325ULL;
};

void hashRadii(KeyHasher& hasher, const ui::PerCornerRadii& r) {
    hasher.add(r.topLeft).add(r.topRight).add(r.bottomLeft).add(r.bottomRight);
}

bool isShadowed(const AnnotationBackgroundSettings& settings) {
    return !settings.style.isNone() || settings.camera.isActive();
}

bool chromeIsDark(const AnnotationBackgroundSettings& settings, const QImage* preview) {
    return settings.windowFrame != AnnotationWindowFrame::none &&
           resolvesToDarkChrome(settings.windowFrameTone, preview);
}

}  // namespace

std::optional<CanvasTiltShadow> canvasTiltShadow(const AnnotationBackgroundSettings& settings,
                                                 const AnnotationScreenshotFrameGeometry& geometry,
                                                 const AnnotationCameraProjection& projection,
                                                 const QRectF& canvasFrame, bool isCropping) {
    if (isCropping) return std::nullopt;
    const QRectF caster = geometry.shadowCastingRect();
    if (!projection.isInFront(caster)) return std::nullopt;
    const auto parameters =
        tiltedCardShadowParameters(settings, std::min(caster.width(), caster.height()));
    if (!parameters) return std::nullopt;
    const auto corners = projection.projectedCorners(caster);
    return CanvasTiltShadow{QPolygonF({corners[0], corners[1], corners[2], corners[3]}),
                            *parameters, canvasFrame};
}

double canvasBleedBlurRadius(QSizeF frame, double strength) {
    return std::max(0.5, std::min(frame.width(), frame.height()) * strength / 1000);
}

bool isOpaqueBackdrop(const AnnotationBackgroundStyle& style) {
    if (const auto* color = style.solidColor()) return color->alpha >= 1;
    if (const auto* gradient = style.gradientValue()) {
        return std::ranges::all_of(gradient->colors,
                                   [](const auto& stop) { return stop.alpha >= 1; });
    }
    return false;
}

CanvasBackdrop canvasBackdrop(const AnnotationBackgroundSettings& settings,
                              const AnnotationScreenshotFrameGeometry& geometry) {
    if (geometry.hasChrome()) return CanvasBackdrop::drawnCard;
    return isShadowed(settings) ? CanvasBackdrop::pictureShadow : CanvasBackdrop::none;
}

double steppedLayerRatio(double current, double displayScale, double magnification) {
    double needed = displayScale;
    while (needed * 1.1 < magnification) needed *= std::numbers::sqrt2;
    const double kept = needed * std::numbers::sqrt2;
    return std::abs(current - kept) < 1e-9 * kept ? current : needed;
}

const QImage& CanvasLayerCache::image(std::uint64_t key, const QRectF& area, double pixelRatio,
                                      const std::function<void(QPainter&)>& draw) {
    KeyHasher hasher;
    hasher.add(double(key)).add(area).add(pixelRatio);
    if (m_key == hasher.value()) return m_image;
    m_key = hasher.value();
    m_area = area;
    const QSize pixels = (area.size() * pixelRatio).toSize();
    // A layer redrawn at every step of a moving camera keeps its memory: a fresh image of
    // this size each time costs more in page faults than the drawing.
    if (pixels.isEmpty() || m_image.size() != pixels) {
        m_image = QImage();
        if (pixels.isEmpty()) return m_image;
        m_image = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        if (m_image.isNull()) return m_image;
    }
    m_image.setDevicePixelRatio(pixelRatio);
    m_image.fill(Qt::transparent);
    QPainter painter(&m_image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.translate(-area.topLeft());
    draw(painter);
    return m_image;
}

void CanvasLayerCache::clear() {
    m_key.reset();
    m_image = QImage();
}

std::uint64_t canvasBackdropKey(const CanvasPass& pass, const QImage* preview) {
    const auto& s = pass.effectiveSettings;
    const auto& g = pass.frameGeometry;
    KeyHasher hasher;
    hasher.add(g.imageRect).add(g.cardRect).add(g.barRect).add(g.borderWidth);
    hashRadii(hasher, g.imageCornerRadii);
    hashRadii(hasher, g.cardCornerRadii);
    hasher.add(double(canvasBackdrop(s, g))).add(isShadowed(s) ? 1.0 : 0.0);
    hasher.add(s.shadow).add(double(s.shadowStyle)).add(double(s.windowFrame));
    hasher.add(chromeIsDark(s, preview) ? 1.0 : 0.0).add(s.browserAddress);
    hasher.add(s.border.color.red).add(s.border.color.green).add(s.border.color.blue);
    hasher.add(s.border.color.alpha).add(s.border.opacity);
    return hasher.value();
}

void drawCanvasBackdrop(QPainter& painter, const CanvasPass& pass, const QImage* preview) {
    const auto& settings = pass.effectiveSettings;
    if (canvasBackdrop(settings, pass.frameGeometry) == CanvasBackdrop::none) return;
    AnnotationBackgroundRenderer::drawCard(painter, settings, pass.frameGeometry,
                                           chromeIsDark(settings, preview), isShadowed(settings));
}

AnnotationBackgroundStageFill::AnnotationBackgroundStageFill(
    foundation::MainThreadPoster& poster, std::function<void(const QRectF&)> changed)
    : m_poster(poster), m_changed(std::move(changed)) {}

AnnotationBackgroundStageFill::~AnnotationBackgroundStageFill() {
    m_lifetime.end();
    m_loads.cancel();
}

void AnnotationBackgroundStageFill::reset() {
    m_loads.cancel();
    m_wallpaper.reset();
    m_wallpaperKey.clear();
    m_preview.reset();
    m_state = WallpaperState::none;
    m_lease.reset();
    m_layer.clear();
    m_watcher.reset();
    stopSpinner();
}

bool AnnotationBackgroundStageFill::isSpinnerTurning() const {
    return m_spinnerTick && m_spinnerTick->isActive();
}

void AnnotationBackgroundStageFill::stopSpinner() {
    if (m_spinnerTick) m_spinnerTick->stop();
}

void AnnotationBackgroundStageFill::watch(const std::filesystem::path& file) {
    if (!m_watcher) {
        m_watcher = std::make_unique<QFileSystemWatcher>();
        // A file replaced by a rename drops out of the watch: it is watched again, and the next
        // paint compares the file's signature and loads it again when it changed.
        QObject::connect(m_watcher.get(), &QFileSystemWatcher::fileChanged, m_watcher.get(),
                         [this](const QString& path) {
                             if (!m_watcher->files().contains(path)) m_watcher->addPath(path);
                             if (m_changed) m_changed(QRectF());
                         });
    }
    const QString path = QString::fromStdString(file.string());
    if (m_watcher->files() != QStringList{path}) {
        if (!m_watcher->files().isEmpty()) m_watcher->removePaths(m_watcher->files());
        m_watcher->addPath(path);
    }
}

void AnnotationBackgroundStageFill::load(const AnnotationCustomWallpaper& wallpaper,
                                         std::string key) {
    m_wallpaper = wallpaper;
    m_wallpaperKey = std::move(key);
    m_preview.reset();
    m_state = WallpaperState::loading;
    m_layer.clear();
    watch(wallpaper.url);
    if (!m_lease) {
        m_lease = std::make_shared<BoundedImageCache::Lease>(AnnotationWallpaperPreviewCache::shared().imageCache());
    }
    m_spinnerClock.start();
    if (!ui::editorReduceMotion()) {
        if (!m_spinnerTick) {
            m_spinnerTick = std::make_unique<QTimer>();
            m_spinnerTick->setInterval(kSpinnerFrameMs);
            QObject::connect(m_spinnerTick.get(), &QTimer::timeout, m_spinnerTick.get(), [this] {
                if (m_changed && !m_spinnerRect.isEmpty()) m_changed(m_spinnerRect);
            });
        }
        m_spinnerTick->start();
    }
    const foundation::CancellationToken token = m_loads.next();
    auto& poster = m_poster;
    const foundation::Lifetime::Handle receiver = m_lifetime.handle();
    AnnotationWallpaperPreviewCache::shared().image(
        wallpaper.url, kWallpaperPreviewSize, token,
        [this, &poster, receiver, token](std::optional<QImage> image) {
            foundation::deliverOnMain(
                poster, receiver, token,
                [this](std::optional<QImage> result) {
                    m_preview = std::move(result);
                    m_state = m_preview ? WallpaperState::shown : WallpaperState::failed;
                    m_layer.clear();
                    stopSpinner();
                    if (m_changed) m_changed(QRectF());
                },
                std::move(image));
        });
}

void AnnotationBackgroundStageFill::paint(QPainter& painter, const AnnotationBackgroundStyle& style,
                                          double blur, double grain, const QRectF& frame,
                                          double pixelRatio, const QColor& controlFill,
                                          const QColor& spinnerInk) {
    if (style.isNone() || frame.isEmpty()) return;
    const AnnotationCustomWallpaper* wallpaper = style.wallpaper();
    if (wallpaper) {
        // The key holds the file's size and time: an edited file loads again.
        std::string key = wallpaperCacheKey(wallpaper->url, kWallpaperPreviewSize);
        if (key != m_wallpaperKey) load(*wallpaper, std::move(key));
    } else if (m_wallpaper) {
        reset();
    }

    KeyHasher key;
    key.add(blur).add(grain).add(double(m_state));
    if (const auto* color = style.solidColor()) {
        key.add(color->red).add(color->green).add(color->blue).add(color->alpha);
    } else if (const auto* gradient = style.gradientValue()) {
        key.add(gradient->id);
        for (const auto& stop : gradient->colors) key.add(stop.red).add(stop.green).add(stop.blue).add(stop.alpha);
        key.add(gradient->startPoint.x).add(gradient->startPoint.y);
        key.add(gradient->endPoint.x).add(gradient->endPoint.y);
    } else if (wallpaper) {
        key.add(m_wallpaperKey);
    }
    m_spinnerRect = QRectF();
    if (wallpaper && m_state == WallpaperState::loading) {
        // The placeholder turns its spinner on every frame, so it is drawn here rather than
        // kept: the control fill, the spinner, and the grain over both.
        painter.fillRect(frame, controlFill);
        const double side = std::min(kSpinnerSide, std::min(frame.width(), frame.height()) / 3);
        m_spinnerRect = QRectF(0, 0, side, side);
        m_spinnerRect.moveCenter(frame.center());
        // Reduced motion: the same mark, standing still.
        const double turned = isSpinnerTurning()
                                  ? double(m_spinnerClock.elapsed() % ui::kSpinnerTurnMs) /
                                        ui::kSpinnerTurnMs * 360
                                  : 0;
        ui::paintSpinner(painter, m_spinnerRect, spinnerInk, turned);
        drawGrain(painter, grain, frame);
        return;
    }
    const QImage& layer = m_layer.image(key.value(), frame, pixelRatio, [&](QPainter& p) {
        if (!wallpaper) {
            fillBackdrop(p, style, frame, 0);
        } else if (m_state == WallpaperState::shown && m_preview) {
            drawWallpaperImage(p, *m_preview, frame, backdropBlurRadius(style, blur, frame.size()));
        } else {
            p.fillRect(frame, Qt::black);
            const double side = std::min(28.0, std::min(frame.width(), frame.height()) / 3);
            QRectF mark(0, 0, side, side);
            mark.moveCenter(frame.center());
            ui::paintSymbol(p, "exclamationmark.triangle", mark, QColor(255, 255, 255, 140));
        }
        drawGrain(p, grain, frame);
    });
    painter.drawImage(frame.topLeft(), layer);
}

}  // namespace annotation
