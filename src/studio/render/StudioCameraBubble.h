#pragma once

#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <memory>
#include <optional>

#include "studio/document/RecordingStudioStyle.h"
#include "studio/document/StudioColorGrade.h"

class QPainter;

namespace studio::render {

// Where and how a pop-out person is drawn: all its layer depends on besides the picture.
struct StudioPopOutPlacement {
    bool mirrored = false;
    bool hasBackdrop = false;
    QRectF bubble;
    QRectF popOutRect;
    QSizeF canvas;
    StudioColorGrade grade;

    bool operator==(const StudioPopOutPlacement&) const = default;
};

// The pop-out person ready to draw: the graded, clipped person and its soft black copy, made
// away from the drawing (the preview's camera pump makes it on its worker).
struct StudioPopOutLayer {
    StudioPopOutPlacement placement;
    QImage layer;   // drawn at `at`
    QImage shadow;  // drawn at `at` moved down by `drop`
    QPoint at;
    double drop = 0;

    // `person` is the ungraded cut-out; none when nothing could be made.
    static std::optional<StudioPopOutLayer> make(const QImage& person, const StudioPopOutPlacement& placement);
};

// The person cut-out of camera pictures, from the camera's segmentation service. Without a
// segmentation model there is none, and the renderer draws the plain bubble.
class StudioCameraCutout {
public:
    virtual ~StudioCameraCutout() = default;
    // The picture with the background behind the person blurred (sigma = shorter side × fraction).
    virtual std::optional<QImage> backgroundBlurImage(const QImage& camera, double blurFraction) = 0;
    // The person alone on a clear background.
    virtual std::optional<QImage> personCutout(const QImage& camera) = 0;
    // A cut-out of the same kind for another compositor of the export, so that their frames do
    // not wait on each other's; none: the compositors share this one (it must then be safe to
    // call from their threads).
    virtual std::shared_ptr<StudioCameraCutout> sibling() const { return nullptr; }
};

// The blur of the bubble's background as a share of the camera picture's shorter side.
double backgroundBlurFraction(RecordingCameraBackgroundBlur blur);
// The shared fade masks of a free-standing cut-out, 128 × 256 coverage values (Alpha8, 255
// fully shown): sides fade over 7 % of the width, and with `bottomFade` 0.2 the lowest fifth
// fades too. Made once per process.
const QImage& popOutEdgeMask(double bottomFade);

// The camera bubble's pieces for one compositor: the background-blurred picture and the bubble's
// shadow, each kept in a one-entry cache while its inputs repeat, and the pop-out camera.
// One compositor, one thread at a time.
class StudioCameraBubble {
public:
    // The bubble picture with the background blurred; none when the look asks for no blur,
    // the camera is cut out, or the cut-out service has no answer. `source` is the camera's
    // own frame (compared by cacheKey()), `scaled` the graded picture at `size`.
    std::optional<QImage> blurredBubbleImage(StudioCameraCutout* cutout, const RecordingCameraBubbleSettings& camera,
                                             const QImage& source, const QImage& scaled, QSizeF size);
    int blurredImageCount() const { return m_blurredImageCount; }

    // The shadow under a bubble: a wide soft shadow and a tight contact shadow, `canvas`'s
    // shorter side setting their sizes. Kept while the bubble rect and radius repeat exactly.
    struct Shadow {
        QImage image;
        QRectF rect;
    };
    std::optional<Shadow> bubbleShadow(const QRectF& bubble, double radius, QSizeF canvas);

    // `picture` scaled to fit inside `area`, centred: the pop-out person's place in its rectangle.
    static QRectF fittedRect(QSizeF picture, const QRectF& area);

    // The person standing in a small gradient bubble with the head above its top edge, or with
    // no backdrop a free-standing cut-out with softened edges; a null `person` draws the
    // backdrop alone. The person's picture fits inside `popOutRect` whatever its shape. The
    // card's shadow is 0.022 × the canvas's shorter side.
    // The clipped person and its soft shadow are kept while the picture (compared by cacheKey())
    // and the places repeat, so a preview drawn faster than the camera changes blurs each
    // picture once.
    void drawPopOutCamera(QPainter& painter, const QImage& person, bool mirrored, RecordingPopOutBackdrop backdrop,
                          const QRectF& bubble, const QRectF& popOutRect, QSizeF canvas);
    // The same with the person's layer made ahead (for the same placement).
    void drawPopOutCamera(QPainter& painter, const StudioPopOutLayer& prepared, RecordingPopOutBackdrop backdrop);
    // How many times the person's layer and shadow were made.
    int popOutLayerCount() const { return m_popOutLayerCount; }

private:
    struct Blurred {
        QImage source;
        QSizeF size;
        RecordingCameraBackgroundBlur blur = RecordingCameraBackgroundBlur::off;
        StudioColorGrade grade;
        QImage image;
    };
    std::optional<Blurred> m_blurred;
    int m_blurredImageCount = 0;
    // Rects compare side by side and exactly (QRectF's == allows for rounding).
    struct BubbleShadowKey {
        QRectF bubble;
        double radius = 0;
        bool operator==(const BubbleShadowKey& other) const {
            return bubble.x() == other.bubble.x() && bubble.y() == other.bubble.y() &&
                   bubble.width() == other.bubble.width() && bubble.height() == other.bubble.height() &&
                   radius == other.radius;
        }
    };
    struct KeptShadow {
        BubbleShadowKey key;
        Shadow shadow;
    };
    std::optional<KeptShadow> m_shadow;
    struct KeptPopOut {
        qint64 person = 0;
        StudioPopOutLayer made;  // its placement's grade unused: the person came graded
    };
    std::optional<KeptPopOut> m_popOut;
    int m_popOutLayerCount = 0;
};

}  // namespace studio::render
