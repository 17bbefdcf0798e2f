#pragma once

// The editor canvas over an editor model, shared by the canvas's test files: looks, marks, and
// pointer events sent to the canvas.

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>

#include "annotation/editor/EditorModelFixture.h"
#include "annotation/editor/look/TiltPreset.h"
#include "annotation/editor/view/AnnotationCanvas.h"
#include "annotation/engine/ShapeProps.h"
#include "foundation/Clock.h"
#include "foundation/SerialQueue.h"
#include "support/QtTestApplication.h"

namespace annotation {

inline AnnotationBackgroundSettings solidLook() {
    AnnotationBackgroundSettings look;
    look.style = AnnotationBackgroundStyle::solid({.id = "s", .title = "S", .blue = 0.6});
    return look;
}

inline AnnotationBackgroundSettings bleedLook(double strength = 18) {
    AnnotationBackgroundSettings look = solidLook();
    look.progressiveBlur.isEnabled = true;
    look.progressiveBlur.edgeMode = AnnotationProgressiveBlurEdgeMode::bleed;
    look.progressiveBlur.strength = strength;
    return look;
}

// Within rounding of the canvas's layers.
inline bool near(QRgb seen, QColor expected) {
    return std::abs(qRed(seen) - expected.red()) <= 2 && std::abs(qGreen(seen) - expected.green()) <= 2 &&
           std::abs(qBlue(seen) - expected.blue()) <= 2;
}

// "Iso left".
inline AnnotationBackgroundSettings isoLeftLook() {
    AnnotationBackgroundSettings look = solidLook();
    look.camera = camera(TiltPreset::isoLeft);
    return look;
}

inline AnnoShape filledBox(const std::string& id, double x, double y, double w, double h) {
    return AnnoShape{.id = {id},
                     .x = x,
                     .y = y,
                     .opacity = 1,
                     .kind = GeoProps{.w = w, .h = h, .fill = AnnoFillStyle::solid}};
}

class AnnotationCanvasTest : public EditorModelTest {
protected:
    void SetUp() override {
        testing_support::ensureApplication();
        EditorModelTest::SetUp();
        m_model->load(capture(400, 300));
    }
    void TearDown() override {
        m_canvas.reset();
        m_poster.drain();
        EditorModelTest::TearDown();
    }

    AnnotationCanvas& makeCanvas(QSize size = {800, 600}) {
        m_canvas = std::make_unique<AnnotationCanvas>(
            *m_model, AnnotationCanvasServices{m_poster, &m_clock, &m_worker});
        m_canvas->resize(size);
        m_canvas->show();
        return *m_canvas;
    }

    // A picture point where the canvas shows it (flat looks).
    QPointF viewPoint(QPointF picture) const {
        const QRectF frame = m_canvas->imageFrame();
        return frame.topLeft() + picture * (frame.width() / m_model->imageSize().width());
    }

    void mouse(QEvent::Type type, QPointF at, Qt::MouseButtons buttons, QWidget* target = nullptr) {
        const Qt::MouseButton button =
            type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, at, at, button, buttons, Qt::NoModifier);
        QApplication::sendEvent(target ? target : m_canvas.get(), &event);
    }
    void hover(QPointF at) { mouse(QEvent::MouseMove, at, Qt::NoButton); }

    QImage shot() {
        QImage image(m_canvas->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        m_canvas->render(painter);
        return image;
    }

    // Lets a render come back from the worker.
    bool deliverRender() {
        if (!m_poster.waitForPending(1, std::chrono::milliseconds(20000))) return false;
        m_poster.drain();
        return true;
    }

    foundation::FakeClock m_clock;
    foundation::SerialQueue m_worker{"test.canvas.render"};
    std::unique_ptr<AnnotationCanvas> m_canvas;
};

}  // namespace annotation
