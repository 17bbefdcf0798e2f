#include "annotation/engine/view/AnnoCanvasView.h"

#include <cmath>

#include <QGraphicsTextItem>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <set>

#include "annotation/engine/AnnoColor.h"
#include "annotation/engine/AnnoShapeDrawing.h"
#include "annotation/engine/ArrowPaths.h"
#include "annotation/engine/Geometry2d.h"
#include "annotation/engine/Mat.h"
#include "annotation/engine/PathQt.h"
#include "ui/DesignTokens.h"

namespace annotation {

namespace {

constexpr double kChromeLineWidth = 1.5;
constexpr double kHandleSize = 8;     // view points
constexpr double kRotateHandleSize = 7;  // view points, the disc's diameter
constexpr double kTextFrameInset = 4;  // view points

QColor toQColor(const AnnoColor& color) {
    return QColor::fromRgbF(static_cast<float>(color.red), static_cast<float>(color.green),
                            static_cast<float>(color.blue), static_cast<float>(color.alpha));
}

QTransform toQTransform(const Mat& m) { return QTransform(m.a, m.b, m.c, m.d, m.e, m.f); }

QPointF toPoint(const Vec& v) { return {v.x, v.y}; }

QPainterPath boxPath(const Box& box) {
    QPainterPath path;
    path.addRect(QRectF(box.x, box.y, box.w, box.h));
    return path;
}

struct ChromeColors {
    QColor accent;
    QColor handleFill;
    QColor marqueeFill;
};

ChromeColors chromeColors(const QWidget* widget) {
    const Appearance look =
        ui::appearanceFor(widget) == ui::Appearance::dark ? Appearance::dark : Appearance::light;
    return {toQColor(AnnoChromeColors::accent(look)), toQColor(AnnoChromeColors::handleFill(look)),
            toQColor(AnnoChromeColors::marqueeFill(look))};
}

QPen chromePen(const QColor& color, double width) {
    QPen pen(color, width);
    pen.setJoinStyle(Qt::MiterJoin);
    pen.setCapStyle(Qt::FlatCap);
    return pen;
}

}  // namespace

AnnoCanvasView::AnnoCanvasView(QWidget* parent)
    : QWidget(parent), m_redactionCache(std::make_unique<AnnoRedactionPreviewCache>()) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
    setAutoFillBackground(false);
    setFocusPolicy(Qt::NoFocus);
}

AnnoCanvasView::~AnnoCanvasView() { dismantle(); }

void AnnoCanvasView::dismantle() {
    removeTextOverlay();
    if (m_editor) m_editor->removeEditingTextObserver(this);
    m_observesEditing = false;
    m_editor = nullptr;
    m_sourceImage.reset();
    m_spotlightClip.reset();
    if (m_redactionCache) m_redactionCache->updateSource(std::nullopt, Box{});
}

void AnnoCanvasView::apply(const AnnoCanvasInputs& inputs) {
    m_hostsTextEditing = inputs.hostsTextEditing;
    m_surface = inputs.surface;
    m_textMetrics = inputs.textMetrics;
    if (m_editor != inputs.editor) {
        if (m_editor) m_editor->removeEditingTextObserver(this);
        m_observesEditing = false;
        removeTextOverlay();
        m_editor = inputs.editor;
    }
    // The observer is set once per editor while this view hosts the typing.
    const bool observes = m_editor && m_hostsTextEditing;
    if (observes && !m_observesEditing) {
        QPointer<AnnoCanvasView> self(this);
        m_editor->setEditingTextObserver(this, [self](const std::optional<AnnoShapeID>& id) {
            if (self) self->syncTextOverlay(id);
        });
    } else if (!observes && m_observesEditing) {
        m_editor->removeEditingTextObserver(this);
    }
    m_observesEditing = observes;
    if (m_editor) m_editor->setSurfaceMapping(inputs.surfaceMapping);

    m_sourceImage = inputs.sourceImage;
    m_sourceHoldsCovers = inputs.sourceHoldsCovers;
    const Box frame{inputs.imageFrame.x(), inputs.imageFrame.y(), inputs.imageFrame.width(),
                    inputs.imageFrame.height()};
    m_redactionCache->updateSource(m_sourceImage, frame);

    m_spotlightClip = inputs.spotlightClip;
    m_markClip = inputs.markClip;
    m_imageFrame = inputs.imageFrame;
    m_imageSize = inputs.imageSize;
    if (m_editor) {
        m_editor->setViewport({.imageFrame = frame,
                               .imageWidth = m_imageSize.width(),
                               .imageHeight = m_imageSize.height()});
    }
    if (m_hostsTextEditing && m_editor) {
        if (m_textOverlay || m_editor->editingTextId()) syncTextOverlay(m_editor->editingTextId());
        if (m_textOverlay) m_textOverlay->syncWithMark();
        deliverCaretRequest();
    } else {
        removeTextOverlay();
    }
    update();
}

void AnnoCanvasView::deliverCaretRequest() {
    const std::optional<AnnoCaretRequest> request = m_editor->caretRequest();
    if (!request) return;
    if (m_textOverlay && m_textOverlay->shapeId() == request->id) {
        std::optional<QPointF> at;
        if (request->pagePoint) at = pageToView().map(QPointF(request->pagePoint->x,
                                                               request->pagePoint->y));
        m_textOverlay->placeCaret(at, request->clickCount, request->extendsSelection);
        m_editor->setCaretRequest(std::nullopt);
    } else if (m_editor->editingTextId() != request->id) {
        m_editor->setCaretRequest(std::nullopt);  // its text is no longer edited
    }  // else its editor is not made yet: the request waits for the next update
}

void AnnoCanvasView::syncTextOverlay(const std::optional<AnnoShapeID>& editingId) {
    if (!m_editor) return;
    std::optional<AnnoShapeID> id = editingId;
    if (id) {
        const std::optional<AnnoShape> shape = m_editor->document().shape(*id);
        if (!shape || !belongs(*shape)) id.reset();
    }
    if (id && m_textOverlay && m_textOverlay->shapeId() == *id) return;
    removeTextOverlay();
    if (!id) return;
    AnnoTextMetrics& metrics = m_textMetrics ? *m_textMetrics : AnnoTextMetrics::shared();
    m_textOverlay = new AnnoTextEditorOverlay(*m_editor, *id, metrics, this);
    m_textOverlay->setDrawnByHost(m_drawsTextEditor);
    connect(m_textOverlay, &AnnoTextEditorOverlay::appearanceChanged, this,
            &AnnoCanvasView::textEditorChanged);
    m_textOverlay->setGeometry(rect());
    m_textOverlay->show();
    m_textOverlay->loadText();
    if (window()->isVisible()) m_textOverlay->placeCaret(std::nullopt, 1, false);
    update();
}

void AnnoCanvasView::setDrawsTextEditor(bool draws) {
    if (draws == m_drawsTextEditor) return;
    m_drawsTextEditor = draws;
    if (m_textOverlay) m_textOverlay->setDrawnByHost(draws);
    update();
}

void AnnoCanvasView::removeTextOverlay() {
    if (!m_textOverlay) return;
    // The keys go back to the canvas that holds the marks: hiding the focused text would move
    // them on to the next control as a Tab does, and that control would show its focus frame.
    if (m_textOverlay->hasFocus()) {
        QWidget* host = this;
        while (host->parentWidget() && host->focusPolicy() == Qt::NoFocus) host = host->parentWidget();
        host->setFocus(Qt::OtherFocusReason);
    }
    // It may be inside its own key handler (Escape): hide it now, delete it after.
    m_textOverlay->hide();
    m_textOverlay->deleteLater();
    m_textOverlay = nullptr;
}

void AnnoCanvasView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (m_textOverlay) m_textOverlay->setGeometry(rect());
}

void AnnoCanvasView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_textOverlay && !m_textOverlay->hasFocus())
        m_textOverlay->placeCaret(std::nullopt, 1, false);
}

bool AnnoCanvasView::belongs(const AnnoShape& shape) const {
    if (!m_surface) return true;
    return m_editor && m_editor->shapeSurface(shape) == *m_surface;
}

QTransform AnnoCanvasView::pageToView() const {
    const double scale = m_imageSize.width() > 0 && m_imageFrame.width() > 0
                             ? m_imageFrame.width() / m_imageSize.width()
                             : 1.0;
    QTransform transform;
    transform.translate(m_imageFrame.x(), m_imageFrame.y());
    transform.scale(scale, scale);
    return transform;
}

std::optional<QImage> AnnoCanvasView::sample(const QRectF& viewRect) const {
    if (!m_sourceImage || m_sourceImage->isNull()) return std::nullopt;
    if (!(m_imageFrame.width() > 0) || !(m_imageFrame.height() > 0)) return std::nullopt;
    const double kx = m_sourceImage->width() / m_imageFrame.width();
    const double ky = m_sourceImage->height() / m_imageFrame.height();
    const QRectF pixels((viewRect.x() - m_imageFrame.x()) * kx,
                        (viewRect.y() - m_imageFrame.y()) * ky, viewRect.width() * kx,
                        viewRect.height() * ky);
    // The smallest whole-pixel rectangle holding it, cut to the picture.
    const QRect integral = pixels.normalized().toAlignedRect() & m_sourceImage->rect();
    if (integral.width() < 1 || integral.height() < 1) return std::nullopt;
    return m_sourceImage->copy(integral);
}

void AnnoCanvasView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    render(painter);
}

void AnnoCanvasView::render(QPainter& painter) {
    if (!m_editor || !(m_imageSize.width() > 0) || !(m_imageFrame.width() > 0)) return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);

    AnnoShapeDrawing::Target target;
    target.transform = pageToView();
    target.pageSize = m_imageSize;
    target.sample = [this](const QRectF& rect) { return sample(rect); };
    target.spotlightClip = m_spotlightClip;
    target.redactionPreviewCache = m_redactionCache.get();
    target.redactionScale = 1;

    AnnoShapeIDSet hidden;
    AnnoShapeIDSet textless;
    AnnoDocument& document = m_editor->document();
    if (m_hostsTextEditing && m_editor->editingTextId()) {
        const AnnoShapeID& id = *m_editor->editingTextId();
        const std::optional<AnnoShape> edited = document.shape(id);
        const TextProps* text = edited ? edited->as<TextProps>() : nullptr;
        if (text && text->callout())
            textless.insert(id);
        else
            hidden.insert(id);
    }
    for (const AnnoShape& shape : document.shapes()) {
        if ((m_surface && !belongs(shape)) || (m_sourceHoldsCovers && shape.as<RedactionProps>())) hidden.insert(shape.id);
    }
    painter.save();
    if (m_markClip) painter.setClipRect(*m_markClip, Qt::IntersectClip);
    AnnoShapeDrawing::draw(document, painter, target, hidden, textless);
    if (m_drawsTextEditor && m_textOverlay && !m_textOverlay->isHidden()) {
        m_textOverlay->paintText(painter);
    }
    painter.restore();
    drawChrome(painter);
    painter.restore();
}

void AnnoCanvasView::drawChrome(QPainter& painter) {
    const ChromeColors colors = chromeColors(this);
    const QTransform toView = pageToView();
    const double scale = toView.m11();
    AnnoDocument& document = m_editor->document();

    if (const auto& hinted = m_editor->hintedBindingId()) {
        const std::optional<AnnoShape> shape = document.shape(*hinted);
        if (shape && belongs(*shape)) {
            if (const auto corners = document.pageCorners(*hinted)) {
                QPolygonF polygon;
                for (const Vec& corner : *corners) polygon << toView.map(toPoint(corner));
                QPainterPath path;
                path.addPolygon(polygon);
                path.closeSubpath();
                path.setFillRule(Qt::WindingFill);
                painter.strokePath(path, chromePen(colors.accent, kChromeLineWidth));
                painter.fillPath(path, colors.marqueeFill);
            }
        }
    }

    if (const auto& brush = m_editor->brush();
        brush && (!m_surface || *m_surface == m_editor->interactionSurface())) {
        const QRectF rect(toView.map(QPointF(brush->x, brush->y)),
                          toView.map(QPointF(brush->x + brush->w, brush->y + brush->h)));
        QPainterPath path;
        path.addRect(rect.normalized());
        painter.fillPath(path, colors.marqueeFill);
        painter.strokePath(path, chromePen(colors.accent, kChromeLineWidth));
    }

    if (const auto& editing = m_editor->editingTextId()) {
        const std::optional<AnnoShape> shape = document.shape(*editing);
        if (shape && belongs(*shape)) {
            Geometry2dRef geometry = document.geometry(*editing);
            if (!geometry) geometry = document.makeGeometry(*shape);
            if (geometry) {
                const Box bounds = geometry->bounds();
                const double grow = kTextFrameInset / scale;
                const QRectF rect(bounds.x - grow, bounds.y - grow, bounds.w + 2 * grow,
                                  bounds.h + 2 * grow);
                QPainterPath local;
                local.addRect(rect);
                const QTransform place =
                    toQTransform(Mat::shapeMatrix(shape->x, shape->y, shape->rotation)) * toView;
                QColor frame = colors.accent;
                frame.setAlphaF(0.7f);
                painter.strokePath(place.map(local), chromePen(frame, 1.0));
            }
        }
        return;  // no selection chrome while a text is edited
    }

    drawSelection(painter, toView, scale);
}

void AnnoCanvasView::drawSelection(QPainter& painter, const QTransform& toView, double scale) {
    if (m_editor->tool() != AnnotationTool::select || m_editor->selectedIds().empty()) return;
    const ChromeColors colors = chromeColors(this);
    const std::vector<AnnoShape> selected = m_editor->selectedShapes();
    std::set<AnnoShapeLayer> surfaces;
    for (const AnnoShape& shape : selected) surfaces.insert(m_editor->shapeSurface(shape));

    const auto placed = [&](const AnnoSelectionBounds& bounds, const QPainterPath& path) {
        return (toQTransform(bounds.transform) * toView).map(path);
    };

    if (surfaces.size() > 1) {
        // Marks on both surfaces: one outline per surface view, no handles.
        if (!m_surface) return;
        std::vector<AnnoShape> mine;
        std::copy_if(selected.begin(), selected.end(), std::back_inserter(mine),
                     [&](const AnnoShape& shape) {
                         return m_editor->shapeSurface(shape) == *m_surface;
                     });
        if (const auto bounds = m_editor->selectionBounds(mine))
            painter.strokePath(placed(*bounds, boxPath(bounds->box)),
                               chromePen(colors.accent, kChromeLineWidth));
        return;
    }
    const AnnoShapeLayer selectionSurface =
        surfaces.empty() ? AnnoShapeLayer::picture : *surfaces.begin();
    if (m_surface && *m_surface != selectionSurface) return;

    if (selected.size() == 1 && selected.front().as<ArrowProps>()) {
        if (const auto info = m_editor->document().arrowInfo(selected.front().id)) {
            drawArrowChrome(painter, selected.front(), *info, toView);
            return;
        }
    }
    const auto bounds = m_editor->selectionBounds(selected);
    if (!bounds) return;
    painter.strokePath(placed(*bounds, boxPath(bounds->box)),
                       chromePen(colors.accent, kChromeLineWidth));

    const double side = kHandleSize / scale;
    const Box& box = bounds->box;
    QPainterPath squares;
    squares.setFillRule(Qt::WindingFill);
    for (const QPointF corner : {QPointF(box.minX(), box.minY()), QPointF(box.maxX(), box.minY()),
                                 QPointF(box.maxX(), box.maxY()), QPointF(box.minX(), box.maxY())})
        squares.addRect(QRectF(corner.x() - side / 2, corner.y() - side / 2, side, side));
    const QPainterPath handles = placed(*bounds, squares);
    painter.fillPath(handles, colors.handleFill);
    painter.strokePath(handles, chromePen(colors.accent, kChromeLineWidth));

    // The rotate handles: small discs where a press turns the selection, the editor's distance
    // outside each corner, away from the box's centre. Without them nothing shows that a mark
    // can be turned at all.
    const QTransform toBoxView = toQTransform(bounds->transform) * toView;
    const QPointF centre = toBoxView.map(QPointF(box.x + box.w / 2, box.y + box.h / 2));
    QPainterPath discs;
    for (const QPointF corner : {QPointF(box.minX(), box.minY()), QPointF(box.maxX(), box.minY()),
                                 QPointF(box.maxX(), box.maxY()), QPointF(box.minX(), box.maxY())}) {
        const QPointF c = toBoxView.map(corner);
        const QPointF away = c - centre;
        const double length = std::hypot(away.x(), away.y());
        const QPointF at = length > 0 ? c + away * (AnnoEditor::kRotateHandleOffset / length) : c;
        discs.addEllipse(at, kRotateHandleSize / 2, kRotateHandleSize / 2);
    }
    painter.fillPath(discs, colors.handleFill);
    painter.strokePath(discs, chromePen(colors.accent, kChromeLineWidth));
}

void AnnoCanvasView::drawArrowChrome(QPainter& painter, const AnnoShape& arrow,
                                     const ArrowInfo& info, const QTransform& toView) {
    const ChromeColors colors = chromeColors(this);
    const QTransform place =
        toQTransform(Mat::shapeMatrix(arrow.x, arrow.y, arrow.rotation)) * toView;

    QColor guideColor = colors.accent;
    guideColor.setAlphaF(0.5f);
    QPen guide = chromePen(guideColor, 1.0);
    guide.setDashPattern({4, 4});  // in pen widths; the pen is 1 wide
    guide.setDashOffset(0);
    painter.strokePath(place.map(toQPainterPath(arrowHandlePath(info).path())), guide);

    for (const Vec& point : {info.start.handle, info.middle, info.end.handle}) {
        const QPointF centre = place.map(toPoint(point));
        QPainterPath circle;
        circle.addEllipse(centre, kHandleSize / 2, kHandleSize / 2);
        painter.fillPath(circle, colors.handleFill);
        painter.strokePath(circle, chromePen(colors.accent, kChromeLineWidth));
    }
}

}  // namespace annotation
