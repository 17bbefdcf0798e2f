#include "studio/timeline/view/StudioAnnotationBlock.h"

#include <QFontMetricsF>
#include <QMenu>
#include <QPainter>

#include "studio/model/RecordingStudioModel.h"
#include "studio/render/StudioAnnotationPresentation.h"
#include "ui/DesignTokens.h"
#include "ui/InterfaceText.h"
#include "ui/SymbolIcons.h"

namespace studio {

StudioAnnotationBlock::StudioAnnotationBlock(RecordingStudioModel& model, QWidget* parent)
    : StudioLaneBlock(model, parent) {
    setQuickHoverAndPlainSelection(true);
    setGripInset((12 - 7) / 2.0);  // the 7-point grip centred in its 12-point handle
}

void StudioAnnotationBlock::setBlock(const RecordingAnnotationTimelineBlock& block, int row,
                                     const StudioTimelineScale& scale) {
    m_block = block;
    m_row = row;
    m_scale = scale;
    const auto frame = StudioLaneBlockFrame::place(scale, block.editorStart, block.editorEnd);
    setVisible(frame.has_value() || isDragging());
    if (frame) setFrame(*frame, row * kRowPitch + StudioLaneBlockFrame::kTop);
}

bool StudioAnnotationBlock::isSelected() const { return model().selectedAnnotationID() == m_block.annotation.id; }

QString StudioAnnotationBlock::tip() const {
    return QString::fromStdString(render::annotationLabelText(m_block.annotation));
}

StudioLaneBlockPaint StudioAnnotationBlock::blockPaint() const {
    StudioLaneBlockPaint paint;
    paint.color = render::tint(m_block.annotation.kind).resolve(this);
    paint.isSelected = isSelected();
    paint.isHovered = isHovered();
    paint.colorScheme = ui::appearanceFor(this);
    return paint;
}

// The symbol and the words, from 4 points after the start handle to the end handle, on one line.
void StudioAnnotationBlock::paintContent(QPainter& painter, const QRectF& block) {
    constexpr double kSymbol = 10;
    constexpr double kLeading = 4;
    constexpr double kSpacing = 6;
    const QRectF label(block.left() + kHandleWidth + kLeading, block.top(),
                       std::max(0.0, block.width() - 2 * kHandleWidth - kLeading), block.height());
    painter.save();
    painter.setClipRect(label, Qt::IntersectClip);
    const double midY = label.center().y();
    ui::paintSymbol(painter, render::symbolName(m_block.annotation.kind),
                    QRectF(label.left(), midY - kSymbol / 2, kSymbol, kSymbol), ui::alpha(Qt::white, 0.9),
                    ui::kSymbolSemibold);
    const QFont font = studioLaneFont(11.5, QFont::Medium);
    const ui::InterfaceTextMetrics metrics(font);
    painter.setFont(font);
    painter.setPen(Qt::white);
    // One line: breaks inside the words show as spaces.
    QString words = tip();
    words.replace(QChar('\n'), QChar(' '));
    ui::drawInterfaceText(painter, QPointF(label.left() + kSymbol + kSpacing, midY + (metrics.ascent() - metrics.descent()) / 2),
                     words, painter.font());
    painter.restore();
}

void StudioAnnotationBlock::beginDrag() {
    m_dragBase = m_block;
    model().selectAnnotation(m_block.annotation.id);
    if (!model().annotationEditSnapshot()) model().setAnnotationEditSnapshot(model().annotations());
}

void StudioAnnotationBlock::changeDrag(StudioLaneBlockPart part, double translation) {
    if (!m_dragBase) return;
    const RecordingAnnotationTimelineBlock& base = *m_dragBase;
    const TimeRange span =
        draggedSpan({{base.annotation.start, base.annotation.end}, base.editorStart, base.editorEnd}, part,
                    translation, kShortestTrim, m_scale);
    render::StudioAnnotation annotation = base.annotation;
    annotation.start = span.lower;
    annotation.end = span.upper;
    model().updateAnnotation(annotation);
}

void StudioAnnotationBlock::endDrag(StudioLaneBlockPart part) {
    m_dragBase.reset();
    model().commitAnnotationEdit(part == StudioLaneBlockPart::body ? "Move Annotation" : "Change Annotation Timing");
}

void StudioAnnotationBlock::click() { model().selectAnnotation(m_block.annotation.id); }

void StudioAnnotationBlock::fillMenu(QMenu& menu) {
    RecordingStudioModel* studio = &model();
    addRemoveItem(menu, [studio, id = m_block.annotation.id] { studio->removeAnnotation(id); });
}

}  // namespace studio
