// The editor canvas's two background renders: the clipped-blur preview of the picture and the
// settled render of the whole scene.

#include <QHideEvent>
#include <QShowEvent>

#include "annotation/editor/AnnotationEditorModel.h"
#include "annotation/editor/look/AnnotationProgressiveBlurPreviewWorker.h"
#include "annotation/editor/view/AnnotationCanvas.h"
#include "annotation/editor/view/CanvasLookLayers.h"

namespace annotation {

namespace {

constexpr double kBlurPreviewDelay = 0.012;  // seconds
constexpr double kSettleDelay = 0.2;         // seconds

}  // namespace

void AnnotationCanvas::updateRenderTasks() {
    const CanvasPass& pass = *m_pass;
    if (m_blurKey != pass.blurKey) {
        m_blurKey = pass.blurKey;
        startBlurPreview(pass.blurKey);
    }
    if (m_settleTaskKey != pass.settleKey) {
        m_settleTaskKey = pass.settleKey;
        startSettle(pass.settleKey);
    }
}

void AnnotationCanvas::startBlurPreview(const AnnotationProgressiveBlurPreviewKey& key) {
    m_blurTask.cancel();
    const AnnotationProgressiveBlurSettings blur = m_pass->effectiveSettings.progressiveBlur;
    if (!progressiveBlurHolds(blur, AnnotationProgressiveBlurEdgeMode::clipped)) {
        m_progressivelyBlurredImage.reset();
        m_progressivelyBlurredSourceID.reset();
        return;
    }
    const foundation::CancellationToken token = m_blurTask.jobs.next();
    m_blurTask.delay = m_scheduler.schedule(kBlurPreviewDelay, [this, key, blur, token] {
        if (token.isCancelled()) return;
        const QImage picture = m_model.coveredPreviewImage();
        if (picture.isNull()) return;
        foundation::runOffMain(
            foundation::BackgroundTask{m_worker, m_poster, m_lifetime.handle(), token},
            [picture, blur, width = key.contentPixelWidth](const foundation::CancellationToken& t) {
                return AnnotationProgressiveBlurPreviewWorker::renderPreview(picture, blur, width, t);
            },
            [this, source = key.sourceID](std::optional<QImage> blurred) {
                if (blurred) {
                    m_progressivelyBlurredImage = std::move(blurred);
                    m_progressivelyBlurredSourceID = source;
                } else {
                    m_progressivelyBlurredImage.reset();
                    m_progressivelyBlurredSourceID.reset();
                }
                refresh();
            });
    });
}

void AnnotationCanvas::startSettle(const AnnotationSceneSettleKey& key) {
    m_settleTask.cancel();
    if (!key.isEligible) {
        if (m_settledScene) {
            m_settledScene.reset();
            m_settleFade.stop();
            update();
        }
        return;
    }
    const foundation::CancellationToken token = m_settleTask.jobs.next();
    m_settleTask.delay = m_scheduler.schedule(kSettleDelay, [this, key, token] {
        if (token.isCancelled()) return;
        const QImage picture = m_model.previewImage();
        if (picture.isNull()) return;
        // The marks live in the picture's own pixels, whatever the size of the working copy.
        const QSizeF markSpace = m_model.imageSize();
        const double ratio = displayScale();
        foundation::runOffMain(
            foundation::BackgroundTask{m_worker, m_poster, m_lifetime.handle(), token},
            [picture, markSpace, key](const foundation::CancellationToken& t) {
                return AnnotationProgressiveBlurPreviewWorker::renderSettledScene(
                    picture, markSpace, key.shapes, key.bindings, key.settings, key.contentPixelWidth, t);
            },
            [this, key, ratio](std::optional<QImage> image) {
                if (!image) return;  // the live look stays
                image->setDevicePixelRatio(ratio);
                m_settledScene = AnnotationSceneSettleResult{key, std::move(*image)};
                m_settleFade.stop();
                m_settleFade.start();
                refresh();
            });
    });
}

void AnnotationCanvas::dropRenders() {
    m_blurTask.cancel();
    m_settleTask.cancel();
    m_blurKey.reset();
    m_settleTaskKey.reset();
    m_progressivelyBlurredImage.reset();
    m_progressivelyBlurredSourceID.reset();
    m_settledScene.reset();
    m_settleFade.stop();
    m_stageFill->reset();
    if (m_pinching) {
        m_pinching = false;
        m_model.endCanvasPinch();
    }
    applyCursor(AnnotationCanvasCursor::arrow);
}

void AnnotationCanvas::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    refresh();
}

void AnnotationCanvas::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (event->spontaneous()) return;
    endDrag();
    dropRenders();
}

}  // namespace annotation
