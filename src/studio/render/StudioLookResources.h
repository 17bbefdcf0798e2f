#pragma once

#include <QImage>
#include <QPainterPath>
#include <QRectF>
#include <QSize>
#include <filesystem>
#include <list>
#include <memory>
#include <optional>

#include "studio/document/RecordingPieceLook.h"
#include "studio/document/RecordingStudioLayout.h"
#include "studio/document/RecordingStudioStyle.h"

class QPainter;

namespace studio::render {

// The rectangle's path with corners of `radius` held to half the shorter side; a plain
// rectangle when that is 0.5 or less (or not a number). Canvas coordinates, y down. Used for
// the card, the camera bubble and the turn area.
QPainterPath roundedRectPath(const QRectF& rect, double radius);

// The longer side a wallpaper of `pixelSize` (as stored) decodes at to cover `target`: never
// larger than needed, never larger than the file. Rotated orientations (5…8) swap the sides.
int wallpaperDecodeMaxPixelSize(QSize pixelSize, int exifOrientation, QSizeF target);
// The blur of a wallpaper backdrop in canvas pixels: min side × blur (held to 0…1) × 0.035.
double backdropBlurRadius(QSizeF canvas, double backgroundBlur);

// The card's shadow strength of a look: the style's `shadow` above 0.01 with a backdrop, else 0.
double cardShadowStrength(const RecordingStudioStyle& style);

// One backdrop picture of the canvas size: the colour, gradient or wallpaper (covering, blurred
// by the look's blur), grey 0.04 for none or an unreadable wallpaper; with `includesCardShadow`
// the flat card's shadow and the card itself in black under where the screen goes.
// Pure; any thread. A null image when no memory can be had.
enum class CardShadowInBackdrop { included, left_out };
QImage renderBackdrop(const RecordingStudioLayout& layout, const RecordingStudioStyle& style,
                      CardShadowInBackdrop shadow, QSize size);

// Draws the flat card's shadow (and the card in black) for a style into the painter.
void drawFlatCardShadow(QPainter& painter, const RecordingStudioLayout& layout, const RecordingStudioStyle& style,
                        QSizeF canvas);

class GpuScreenRenderer;

// What one look needs to draw its frames.
struct LookResources {
    RecordingStudioLayout layout;
    QImage backdrop;  // with the flat card's shadow
    // The look's GPU screen renderers, kept while another look is shown: the flat card's and
    // the tilted card's. Made on first use.
    std::shared_ptr<GpuScreenRenderer> gpuRenderer;
    std::shared_ptr<GpuScreenRenderer> cardGpuRenderer;
};

// The resources of settled looks already met in an export, least recently used first out, at
// most `kCapacity` of them: each holds a canvas-sized backdrop (36 MB at 4096 × 2304), so an
// export with many per-clip looks can't grow without bound. One compositor, one thread.
class LookResourceCache {
public:
    static constexpr std::size_t kCapacity = 4;

    // The resources of `look`, moved to the front; none when not kept.
    LookResources* find(const StudioLookMoment& look);
    const LookResources& insert(const StudioLookMoment& look, LookResources resources);
    std::size_t size() const { return m_entries.size(); }

private:
    std::list<std::pair<StudioLookMoment, LookResources>> m_entries;  // most recent first
};

}  // namespace studio::render
