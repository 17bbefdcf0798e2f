#pragma once

#include <QImage>
#include <QRectF>
#include <QSize>
#include <expected>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/GpuCompute.h"
#include "recorder/KeystrokeCaptionTimeline.h"
#include "recorder/PointerTimeline.h"
#include "studio/document/RecordingCameraScene.h"
#include "studio/document/RecordingPieceLook.h"
#include "studio/document/RecordingStudioLayout.h"
#include "studio/document/RecordingStudioStyle.h"
#include "studio/render/GpuScreenRenderer.h"
#include "studio/render/ExportFraming.h"
#include "studio/render/StudioAnnotation.h"
#include "studio/render/StudioCameraBubble.h"
#include "studio/render/StudioCameraScaler.h"
#include "studio/render/StudioCardScreenLayer.h"
#include "studio/render/StudioColorGrading.h"
#include "studio/render/StudioFrameViewport.h"
#include "studio/render/StudioLookResources.h"
#include "studio/render/StudioPointerLayer.h"
#include "studio/render/StudioScreenLayerCache.h"
#include "studio/render/StudioSubtitleLayer.h"

namespace studio::render {

enum class StudioRenderError { writerFailed };
std::string_view describe(StudioRenderError error);

// Everything about an export that stays the same from frame to frame.
struct StudioFrameCompositorConfiguration {
    QSize canvasSize;                        // even sides
    QRectF videoCropRect{0, 0, 1, 1};        // unit coordinates of the recording
    RecordingStudioStyle style;              // the base look
    std::optional<StudioLookTrack> lookTrack;  // per-clip looks over editor time
    RecordingStudioLayout::LayoutInputs layoutInputs;
    // The card is laid out by the base look and drawn flat whatever the look moment is, which
    // still gives the backdrop and the shadow (the preview while the crop is edited).
    bool laysOutByBaseStyle = false;
    std::shared_ptr<const StudioFrameViewport> viewport;  // none: the recording at rest
    std::shared_ptr<const recorder::PointerTimeline> pointer;  // none: the pointer is hidden
    bool showsPressEffects = true;  // the click ripples under the pointer
    // Canvas pixels per point of the pointer frames' blur; 0 keeps the cursor sharp (exports).
    double pointerBlurScale = 0;
    std::shared_ptr<const recorder::KeystrokeCaptionTimeline> keystrokes;
    RecordingKeystrokePlacement keystrokePlacement = RecordingKeystrokePlacement::bottomCenter;
    std::vector<StudioAnnotation> annotations;
    std::optional<foundation::Uuid> emphasizedAnnotationID;  // shown at rest within its span
    SubtitleLayerInputs subtitles;
    std::shared_ptr<StudioCameraCutout> cameraCutout;  // none: plain bubbles only
    std::vector<RecordingCameraScene> cameraScenes;
    std::optional<RecordingCameraScene::Span> cameraSceneSpan;
    RecordingExportTiming timing;  // the frame rate and the motion blur
    bool bypassScreenCache = false;
    // A screen picture more than twice the largest sample is halved (2 × 2 means) for as long as
    // it stays at least that sample's size, in place of its area reduction to twice the sample:
    // a tenth of the cost, for the preview, which reduces a new picture on every frame it paints.
    bool reducesScreenByHalves = false;
    // The screen-layer copy shared by the compositors of one export (siblings share it); none:
    // the compositor makes its own.
    std::shared_ptr<StudioScreenLayerCache> screenLayerCache;
    // The device that draws the screen layer of frames that allow it (GpuScreenRenderer);
    // none: the CPU draws every frame.
    std::shared_ptr<platform::GpuComputeDevice> gpuDevice;
    // The CPU draws every screen layer whatever the device (the export's renderer switch).
    bool forceCpuRenderer = false;
    // Output frames between two frames of one compositor: the number of compositors.
    int frameStep = 1;
};

// A camera picture whose live effect was made ahead of drawing (the preview's frame pump): the
// person cut out onto clear, or the picture with its background blurred. Ungraded.
struct StudioProcessedCamera {
    QImage picture;
    std::optional<RecordingCameraBackgroundBlur> blur;  // none: the person cut-out
    // The person's pop-out layer made from `picture` with it, for the placement the last frame
    // drew it at; drawn as it is while the frame's placement is the same.
    std::optional<StudioPopOutLayer> popOut;
};

// What a destination drawn into again still holds from the last frame drawn into it, kept
// with the buffer by whoever reuses it: whether that frame left the backdrop alone away from
// the card, and for which backdrop and card.
struct StudioCanvasMemo {
    bool holdsBackdrop = false;
    qint64 backdropKey = 0;
    QSize canvas;
    QRectF card;
    double cornerRadius = 0;
    QRect changing;  // while it holds the backdrop, the only pixels a frame may change

    // Whether the two are the same backdrop away from the same card (`holdsBackdrop` aside).
    bool sameBackdropAs(const StudioCanvasMemo& other) const;
};

// The number of motion-blur samples for a screen that moves `travel` pixels within one frame:
// 1 up to 1.5 pixels, else one every 2 pixels, 2 … 24.
int motionBlurSampleCount(double travel);

// Draws finished output frames of one Studio export on the CPU: backdrop, card shadow, the
// graded, zoomed, motion-blurred screen on its rounded card, pointer and ripples, keystroke
// caption and the camera bubble. Keeps its caches (look resources, the last graded screen, the
// scaled camera) from frame to frame, so an export runs several compositors side by side, each
// rendering one frame at a time on its own thread; the screen-layer copy is one for all of them.
class StudioFrameCompositor {
public:
    using LayoutInputs = RecordingStudioLayout::LayoutInputs;

    explicit StudioFrameCompositor(StudioFrameCompositorConfiguration configuration);

    // Another compositor of this configuration, to draw other frames of the same export on
    // another thread. Until a look track has moved this one on, it shares this one's first
    // look: the backdrop (a decoded, blurred wallpaper, say) is not drawn again.
    [[nodiscard]] std::unique_ptr<StudioFrameCompositor> makeSibling() const;

    // Draws one frame into `destination` (canvas-sized, ARGB32 premultiplied). `screen` is
    // the recording's picture for the frame, `camera` the camera's or null. `sourceRepeats`:
    // the same screen picture comes to this compositor again with its next frame. `memo`, when
    // given, says what `destination` holds from its last frame and is brought up to date, so a
    // backdrop that is already there away from the card is not drawn again.
    [[nodiscard]] std::expected<void, StudioRenderError> render(const QImage& screen, const QImage* camera,
                                                                bool sourceRepeats, QImage& destination,
                                                                double editorTime, double sourceTime,
                                                                StudioCanvasMemo* memo = nullptr);

    // The preview's newest processed camera picture. While one is set the compositor draws it
    // for a cut-out or blurred camera of the same kind and never segments a picture itself.
    void setProcessedCamera(std::optional<StudioProcessedCamera> camera) { m_processedCamera = std::move(camera); }
    // Whether such pictures come from a pump: then a cut-out camera whose person is not cut out
    // yet (or whose picture is of another effect) shows its backdrop alone, never the plain
    // camera, and the compositor segments nothing itself.
    void setCameraIsPumped(bool pumped) { m_cameraIsPumped = pumped; }
    // The size, in canvas pixels, the camera picture was drawn at in the last frame (the pop-out
    // person's or the bubble's); empty when no camera was drawn.
    QSizeF lastCameraDrawSize() const { return m_lastCameraDrawSize; }
    // Where the last frame placed a pop-out person; none when it drew none.
    const std::optional<StudioPopOutPlacement>& lastPopOutPlacement() const { return m_lastPopOutPlacement; }

    // Where the whole recording lies on the canvas at `editorTime` under the current layout.
    QRectF screenRect(double editorTime) const;
    const RecordingStudioLayout& layout() const { return m_layout; }
    // The layout the frame at `editorTime` is drawn in (the last look rendered): the card
    // grown toward the whole canvas as far as a zoom that fills the frame has come. What lies
    // over a rendered frame (the preview's handles) is placed by it, with screenRect(editorTime)
    // under it: `withLayout` gives where the recording lies under another layout.
    RecordingStudioLayout drawnLayout(double editorTime) const;
    QRectF screenRect(double editorTime, const RecordingStudioLayout& withLayout) const;
    int reusedScreenFrameCount() const { return m_reusedScreenFrameCount; }
    // The frames whose screen layer the GPU drew.
    int gpuFrameCount() const { return m_gpuFrameCount; }
    // The GPU failed once: this compositor draws every later frame on the CPU.
    bool gpuFailed() const { return m_gpuFailed; }
    // The card can tilt at some moment of this export: its shadow is drawn per frame.
    bool hasAngles() const { return m_hasAngles; }
    // The card's angle at `editorTime`: the zoom's, or the fixed tilt of a camera beside it.
    zoom::CardAngle cardAngle(double editorTime) const;
    bool isInLookTransition() const { return m_isInLookTransition; }
    std::size_t cachedLookCount() const { return m_lookCache.size(); }

private:
    // How far a zoom that fills the frame has grown the card at `editorTime`, 0 to 1; 0 when
    // the look keeps the card as it is.
    double zoomFill(double editorTime) const;
    struct FirstLook {
        RecordingStudioLayout layout;
        QImage backdrop;
    };

public:
    // For makeSibling: a compositor starting from a look already made.
    StudioFrameCompositor(StudioFrameCompositorConfiguration configuration, FirstLook first);

private:
    void configure();
    // From this many motion-blur samples on they are averaged at half the card's size.
    static constexpr std::size_t kHalfSizeSamples = 4;

    void updateLook(double editorTime);
    LookResources makeLookResources(const StudioLookMoment& look) const;
    // The screen samples of this frame: one rect, or the motion-blur spread.
    std::vector<QRectF> screenSamples(double editorTime) const;
    // The graded picture, area-reduced once when it is more than twice the largest sample.
    const QImage& screenSource(const QImage& graded, const std::vector<QRectF>& samples);
    // The graded picture halved for as long as it stays at least `sample` (reducesScreenByHalves).
    const QImage& halvedScreenSource(const QImage& graded, QSizeF sample);
    // `area`: what the painter's picture covers, in canvas coordinates.
    void drawScreen(QPainter& painter, const QImage& source, const std::vector<QRectF>& samples, const QRect& area);
    // The screen layer drawn by the flat or the tilted card's GPU renderer into `into` (the
    // frame, or the tilted card's layer); false, with the GPU off from then on, when it can't.
    bool drawScreenOnGpu(const QImage& graded, const std::vector<QRectF>& samples, QImage& into, bool tilted);
    // The look shows the camera, the look being blended from showed it, or a camera moment
    // covers the moment.
    bool showsCamera(double sourceTime) const;
    void drawCamera(QPainter& painter, const QImage& camera, double editorTime, double sourceTime);
    // The flat card's screen layer (the backdrop and the screen, drawn without a painter) for
    // the current layout, made again when the layout changed.
    StudioCardScreenLayer& cardScreenLayer();
    // The card's shadow for a tilt, drawn at reduced resolution and kept while nothing about it changes.
    void drawCardShadow(QPainter& painter, const zoom::CardAngle& angle);
    // The flat screen layer (its top left at `origin` on the canvas) mapped onto the tilted card.
    void drawProjectedCard(QPainter& painter, const QImage& layer, QPoint origin, const zoom::CardAngle& angle) const;

    StudioFrameCompositorConfiguration m_config;
    RecordingStudioLayout m_layout;
    RecordingStudioStyle m_style;  // the current look's style
    QImage m_backdrop;
    std::optional<StudioLookMoment> m_currentLook;
    LookResourceCache m_lookCache;
    bool m_isInLookTransition = false;
    bool m_hasAngles = false;
    double m_cameraFillMix = 1.0;
    bool m_cameraFromIsVisible = false;  // the look being blended from shows the camera

    std::optional<StudioProcessedCamera> m_processedCamera;
    bool m_cameraIsPumped = false;
    QSizeF m_lastCameraDrawSize;
    std::optional<StudioPopOutPlacement> m_lastPopOutPlacement;
    StudioColorGrader m_screenGrader;
    StudioColorGrader m_cameraGrader;
    StudioColorGrader m_processedCameraGrader;
    StudioCameraScaler m_cameraScaler;
    std::shared_ptr<StudioScreenLayerCache> m_screenLayerCache;  // m_config's
    StudioPointerLayer m_pointerLayer;
    StudioSubtitleLayer m_subtitleLayer;
    StudioCameraBubble m_cameraBubble;
    struct Reduced {
        qint64 sourceKey = 0;
        QImage image;
        std::vector<QImage> halves;  // reducesScreenByHalves: each halving of the picture
    } m_reduced;
    struct CardShadowKey {
        zoom::CardAngle angle;
        double shadow = 0;
        QRectF card;
        double radius = 0;
        CardShadow parameters;
        bool operator==(const CardShadowKey& other) const {
            return angle == other.angle && shadow == other.shadow && card == other.card && radius == other.radius &&
                   parameters.radius == other.parameters.radius && parameters.offsetX == other.parameters.offsetX &&
                   parameters.offsetY == other.parameters.offsetY && parameters.opacity == other.parameters.opacity;
        }
    };
    struct CardShadowImage {
        CardShadowKey key;
        QRectF rect;
        QImage image;
    };
    std::optional<CardShadowImage> m_cardShadowImage;
    std::optional<StudioCardScreenLayer> m_cardScreenLayer;  // for the current card
    QImage m_tiltLayer;  // the flat screen layer of a tilted card (canvas and card), cleared every frame
    QImage m_blurAccumulator;  // half the card's size, for four samples and more
    int m_reusedScreenFrameCount = 0;
    std::shared_ptr<GpuScreenRenderer> m_gpuRenderer;      // the flat card's, into the frame
    std::shared_ptr<GpuScreenRenderer> m_cardGpuRenderer;  // the tilted card's, onto clear
    bool m_gpuFailed = false;
    int m_gpuFrameCount = 0;
};

}  // namespace studio::render
