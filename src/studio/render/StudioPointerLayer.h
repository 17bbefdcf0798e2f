#pragma once

#include <QImage>
#include <QRectF>
#include <map>
#include <optional>
#include <string>

#include "recorder/KeystrokeCaptionTimeline.h"
#include "recorder/PointerTimeline.h"
#include "studio/document/CursorStyle.h"
#include "studio/document/RecordingStudioLayout.h"

class QPainter;

namespace studio::render {

// How the export redraws the recorded pointer: the style's cursor and ripple settings.
struct PointerLook {
    CursorStyle style = CursorStyle::mac;
    double pointerScale = 1.7;   // the style's cursor scale
    double rippleScale = 1;      // the style's click ripple size
    bool showsPressEffects = true;
    bool tilts = true;
    bool squishes = true;
    // Canvas pixels per point of the frame's `blurRadius`; 0 draws the cursor sharp whatever
    // the frame says (the export does).
    double blurScale = 0;
};

// The click ripple at one moment: a dot that swells and fades in the first 0.12 s and a ring
// that starts at 0.06 s and has grown to 1.55 × the base size and faded out by 0.4 s.
struct RippleShape {
    double dotRadius = 0;
    double dotAlpha = 0;
    double ringRadius = 0;
    double ringAlpha = 0;
    double ringWidth = 1;
};
// `progress` 0…1 through the click animation; `base` the ripple's base size in pixels.
RippleShape rippleShape(double progress, double base, double rippleScale);

// The cursor picture's placement: hot spot as fractions (top-left origin), aspect w / h and the
// height factor (reference height / 16, held to 0.75…2.5).
struct ArtworkPlacement {
    QPointF hotSpot;
    double aspect = 1;
    double heightFactor = 1;
};
ArtworkPlacement artworkPlacement(const recorder::PointerArtwork& artwork);

// Draws the pointer with its ripple over the screen rect it was recorded in, clipped to the
// card, and keeps the decoded cursor pictures of one compositor. One thread at a time.
class StudioPointerLayer {
public:
    // `screenRect`: where the whole recording lies on the canvas this frame (zoom and pan).
    void draw(QPainter& painter, const recorder::PointerTimeline& timeline, const PointerLook& look,
              const RecordingStudioLayout& layout, const QRectF& screenRect, double editorTime);

    // How many cursor pictures were decoded (for tests).
    int artworkDecodeCount() const { return m_artworkDecodes; }

private:
    const QImage* decodedArtwork(const recorder::PointerArtwork& artwork);
    // The cursor alone (artwork or drawn shape), its hot spot at `at`.
    void drawCursor(QPainter& painter, const recorder::PointerTimeline& timeline, const PointerLook& look,
                    const recorder::PointerFrame& frame, QPointF at, double contentHeight, double scale, double tilt);

    // Decoded once per identifier and picture: new artwork under an old identifier is decoded again.
    // Kept by each layer, not once for the whole program: the export's compositors draw on threads
    // of their own, and a cursor picture is small, so a compositor made anew decodes its few again
    // rather than every one sharing a locked store.
    std::map<std::string, QImage> m_artwork;
    int m_artworkDecodes = 0;
};

// The key of a decoded cursor picture: its `artworkID`, "-", and the hash of its bytes in decimal.
std::string cursorArtworkKey(const recorder::PointerArtwork& artwork);

// The keystroke pill's font size for a card height: 0.033 of it, at least 11.
double keystrokeFontSize(double cardHeight);
// Draws the caption pill for one caption frame on the card.
void drawKeystrokeCaption(QPainter& painter, const recorder::KeystrokeCaptionFrame& caption,
                          RecordingKeystrokePlacement placement, const QRectF& card);

}  // namespace studio::render
