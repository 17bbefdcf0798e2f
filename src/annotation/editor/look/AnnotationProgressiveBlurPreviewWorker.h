#pragma once

#include <optional>
#include <vector>

#include <QImage>
#include <QSizeF>

#include "annotation/editor/look/AnnotationBackgroundSettings.h"
#include "annotation/engine/AnnoShape.h"
#include "annotation/engine/ArrowBinding.h"
#include "foundation/BackgroundTask.h"
#include "foundation/Log.h"
#include "foundation/SerialQueue.h"

namespace annotation {

// The one worker on which every editor canvas makes its background renders (the clipped-blur
// preview and the settled scene), one at a time, so renders of all windows never compete. The
// render functions are pure and run on the worker's thread; each checks its token before the
// costly step.
class AnnotationProgressiveBlurPreviewWorker {
public:
    static AnnotationProgressiveBlurPreviewWorker& shared();

    foundation::SerialQueue& queue() { return m_queue; }
    foundation::log::Signposter& signposter() { return m_signposter; }

    // The picture with the look's progressive blur, first reduced to `contentPixelWidth` pixels
    // across when it is wider (the full picture when reducing fails). None when cancelled or
    // when the blur fails. No colour space is passed: the QImage carries its own to the result.
    static std::optional<QImage> renderPreview(const QImage& image,
                                               const AnnotationProgressiveBlurSettings& settings,
                                               double contentPixelWidth,
                                               const foundation::CancellationToken& token);

    // The whole scene (backdrop, card, picture, marks, blur) rendered exactly, from the picture
    // reduced to `contentPixelWidth` pixels across when it is wider, never enlarged. The marks
    // are measured in `markSpace`, the size of the picture the editor's marks live in (the
    // working copy on screen may be smaller), so they land where flattening puts them. None
    // when cancelled, when reducing fails or when the renderer fails. The render is bracketed
    // by the interval "settleRender" on the shared worker's signposter.
    static std::optional<QImage> renderSettledScene(const QImage& picture, QSizeF markSpace,
                                                    const std::vector<AnnoShape>& shapes,
                                                    const std::vector<ArrowBinding>& bindings,
                                                    const AnnotationBackgroundSettings& settings,
                                                    double contentPixelWidth,
                                                    const foundation::CancellationToken& token);

    // Closes a "settleRender" interval (an error event when it was closed already).
    void endSettleInterval(foundation::log::Signposter::IntervalId id);

private:
    AnnotationProgressiveBlurPreviewWorker() = default;

    foundation::log::Signposter m_signposter{"com.quorvian.kestrelcapture", "SceneBlurPreview"};
    foundation::SerialQueue m_queue{"com.quorvian.kestrelcapture.annotation-canvas.render"};
};

}  // namespace annotation
