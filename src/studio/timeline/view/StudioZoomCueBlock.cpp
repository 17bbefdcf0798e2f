#include "studio/timeline/view/StudioZoomCueBlock.h"

#include <algorithm>

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QMenu>
#include <QPainter>
#include <QStringList>

#include "annotation/editor/look/TiltPreset.h"
#include "studio/model/RecordingStudioModel.h"
#include "ui/DesignTokens.h"
#include "ui/InterfaceText.h"
#include "ui/ReadoutTexts.h"
#include "ui/SymbolIcons.h"

namespace studio {

namespace {

constexpr double kShortestZoom = 0.5;
constexpr double kCueLabelInset = 16;
// The least room kept between a short block's edge and its amount.
constexpr double kTightInset = 3;
constexpr double kCueLabelSpacing = 4;
constexpr double kSymbolThreshold = 64;
constexpr double kStyleThreshold = 120;
constexpr QChar kMiddleDot(0x00B7);

// The tooltip names the tilt as the zoom panel does.
QString tiltName(zoom::TiltPreset angle) {
    if (angle == zoom::TiltPreset::back) return QStringLiteral("lean");
    return QString::fromUtf8(annotation::title(angle)).toLower();
}

}  // namespace

zoom::ZoomStyle effectiveZoomStyle(const zoom::ZoomCue& cue) {
    return cue.skipsEasing ? zoom::ZoomStyle::cut : cue.style;
}

QString zoomAmountText(double amount) { return QString::fromStdString(ui::zoomAmountText(amount)); }

QString zoomStyleName(zoom::ZoomStyle style) {
    switch (style) {
    case zoom::ZoomStyle::smooth: return QStringLiteral("Smooth");
    case zoom::ZoomStyle::snappy: return QStringLiteral("Snappy");
    case zoom::ZoomStyle::drift: return QStringLiteral("Drift");
    case zoom::ZoomStyle::cut: return QStringLiteral("Cut");
    }
    return {};
}

double zoomEaseSeconds(zoom::ZoomStyle style) {
    switch (style) {
    case zoom::ZoomStyle::smooth: return 0.55;
    case zoom::ZoomStyle::snappy: return 0.40;
    case zoom::ZoomStyle::drift: return 0.60;
    case zoom::ZoomStyle::cut: return 0;
    }
    return 0;
}

QString zoomCueTip(const zoom::ZoomCue& cue) {
    QStringList parts{zoomAmountText(cue.zoom) + QStringLiteral(" zoom"), zoomStyleName(effectiveZoomStyle(cue))};
    if (cue.angle != zoom::TiltPreset::flat) parts << QStringLiteral("turned ") + tiltName(cue.angle);
    if (!cue.isEnabled) parts << QStringLiteral("skipped");
    return parts.join(QStringLiteral(" ") + kMiddleDot + QStringLiteral(" "));
}

StudioZoomCueBlock::StudioZoomCueBlock(RecordingStudioModel& model, QWidget* parent) : StudioLaneBlock(model, parent) {}

void StudioZoomCueBlock::setBlock(const RecordingZoomTimelineBlock& block, const StudioTimelineScale& scale) {
    m_block = block;
    m_scale = scale;
    if (const auto frame = StudioLaneBlockFrame::place(scale, block.editorStart, block.editorEnd)) {
        setFrame(*frame);
        show();
    } else {
        hide();
    }
}

bool StudioZoomCueBlock::isSelected() const { return model().selectedCueID() == m_block.cue.id; }

void StudioZoomCueBlock::setLabelRoom(double room) {
    if (room == m_labelRoom) return;
    m_labelRoom = room;
    update();
}

double StudioZoomCueBlock::labelRoom() const { return std::min(frame().width, m_labelRoom); }

bool StudioZoomCueBlock::showsLabel() const {
    const double text =
        QFontMetricsF(studioLaneFont(12.5, QFont::ExtraBold)).horizontalAdvance(zoomAmountText(m_block.cue.zoom));
    return text + 2 * kTightInset <= labelRoom();
}

StudioZoomCueBlock::LabelDetail StudioZoomCueBlock::labelDetail() const {
    const double w = labelRoom();
    if (w > kStyleThreshold) return LabelDetail::amountAndStyle;
    if (w > kSymbolThreshold) return LabelDetail::symbolAndAmount;
    return LabelDetail::amount;
}

double StudioZoomCueBlock::labelInset() const {
    const double w = labelRoom();
    if (labelDetail() != LabelDetail::amount) return kCueLabelInset;
    const double text =
        ui::InterfaceTextMetrics(studioLaneFont(12.5, QFont::ExtraBold)).horizontalAdvance(zoomAmountText(m_block.cue.zoom));
    if (2 * kCueLabelInset + text <= w) return kCueLabelInset;
    // A short block centres its amount in the room there is, so its depth still shows.
    return std::max(kTightInset, (w - text) / 2);
}

double StudioZoomCueBlock::easeWidth() const {
    return std::min(frame().width / 3, m_scale.pointsPerSecond() * zoomEaseSeconds(effectiveZoomStyle(m_block.cue)));
}

QString StudioZoomCueBlock::tip() const { return zoomCueTip(m_block.cue); }

StudioLaneBlockPaint StudioZoomCueBlock::blockPaint() const {
    StudioLaneBlockPaint paint;
    if (m_block.cue.isEnabled) {
        paint.color = QColor::fromRgbF(0.30f, 0.58f, 1.00f);
        paint.endColor = QColor::fromRgbF(0.20f, 0.38f, 0.95f);
    } else {
        paint.color = ui::tokens::textTertiary.resolve(this);
    }
    paint.isSelected = isSelected();
    paint.isHovered = isHovered();
    paint.colorScheme = ui::appearanceFor(this);
    return paint;
}

void StudioZoomCueBlock::paintContent(QPainter& painter, const QRectF& block) {
    const double e = easeWidth();
    if (e > 0) {
        const QColor shade = ui::alpha(Qt::white, 0.22);
        const QColor clear = ui::alpha(Qt::white, 0);
        QLinearGradient in(block.left(), 0, block.left() + e, 0);
        in.setColorAt(0, shade);
        in.setColorAt(1, clear);
        painter.fillRect(QRectF(block.left(), block.top(), e, block.height()), in);
        QLinearGradient out(block.right() - e, 0, block.right(), 0);
        out.setColorAt(0, clear);
        out.setColorAt(1, shade);
        painter.fillRect(QRectF(block.right() - e, block.top(), e, block.height()), out);
    }

    if (!showsLabel()) return;
    const LabelDetail detail = labelDetail();
    const double inset = labelInset();
    double x = block.left() + inset;
    const double right = block.left() + labelRoom() - inset;
    const double midY = block.center().y();
    painter.save();
    painter.setClipRect(QRectF(x, block.top(), std::max(0.0, right - x), block.height()), Qt::IntersectClip);
    if (detail != LabelDetail::amount) {
        constexpr double kSymbol = 11;
        ui::paintSymbol(painter, "plus.magnifyingglass", QRectF(x, midY - kSymbol / 2, kSymbol, kSymbol),
                        ui::alpha(Qt::white, 0.9), ui::kSymbolBold);
        x += kSymbol + kCueLabelSpacing;
    }
    const auto drawText = [&](const QString& text, QFont::Weight weight, double opacity) {
        const QFont font = studioLaneFont(12.5, weight);
        const ui::InterfaceTextMetrics metrics(font);
        painter.setFont(font);
        painter.setPen(ui::alpha(Qt::white, opacity));
        ui::drawInterfaceText(painter, QPointF(x, midY + (metrics.ascent() - metrics.descent()) / 2), text, painter.font());
        x += metrics.horizontalAdvance(text) + kCueLabelSpacing;
    };
    drawText(zoomAmountText(m_block.cue.zoom), QFont::ExtraBold, 1);
    if (detail == LabelDetail::amountAndStyle) {
        drawText(QString(kMiddleDot), QFont::DemiBold, 0.5);
        drawText(zoomStyleName(effectiveZoomStyle(m_block.cue)), QFont::Medium, 0.8);
    }
    painter.restore();
}

void StudioZoomCueBlock::beginDrag() {
    m_dragBase = m_block;
    if (!model().zoomEditSnapshot()) model().setZoomEditSnapshot(model().zoomCues());
    model().selectZoom(m_block.cue.id);
}

void StudioZoomCueBlock::changeDrag(StudioLaneBlockPart part, double translation) {
    if (!m_dragBase) return;
    const RecordingZoomTimelineBlock& base = *m_dragBase;
    const TimeRange span = draggedSpan({{base.cue.start, base.cue.end}, base.editorStart, base.editorEnd}, part,
                                       translation, kShortestZoom, m_scale);
    zoom::ZoomCue cue = base.cue;
    cue.start = span.lower;
    cue.end = span.upper;
    if (part == StudioLaneBlockPart::body) {
        model().moveZoomCue(cue);
    } else {
        model().updateZoomCue(cue);
    }
}

void StudioZoomCueBlock::endDrag(StudioLaneBlockPart part) {
    m_dragBase.reset();
    model().commitZoomEdit(part == StudioLaneBlockPart::body ? "Move Zoom" : "Resize Zoom");
}

void StudioZoomCueBlock::click() { model().selectZoom(m_block.cue.id); }

void StudioZoomCueBlock::fillMenu(QMenu& menu) {
    RecordingStudioModel* studio = &model();
    const foundation::Uuid id = m_block.cue.id;
    const QColor ink = palette().text().color();
    QAction* duplicate = menu.addAction(ui::symbolPixmap("plus.square.on.square", QSize(16, 16), ink),
                                        QStringLiteral("Duplicate"));
    connect(duplicate, &QAction::triggered, studio, [studio, id] { studio->duplicateZoom(id); });
    addRemoveItem(menu, [studio, id] { studio->removeZoom(id); });
}

}  // namespace studio
