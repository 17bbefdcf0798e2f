#include "studio/timeline/view/StudioExportPartBand.h"

#include <algorithm>
#include <cmath>

#include <QFontMetricsF>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QToolTip>

#include "studio/model/RecordingStudioModel.h"
#include "studio/timeline/view/StudioLaneBlock.h"
#include "ui/DesignTokens.h"
#include "ui/InterfaceText.h"
#include "ui/MonospacedDigits.h"
#include "ui/SymbolIcons.h"

namespace studio {

namespace {

constexpr double kChipHeight = 16;
constexpr double kChipLeading = 7;
constexpr double kChipTrailing = 3;
constexpr double kChipSpacing = 5;
constexpr double kChipSymbol = 9;
constexpr double kClearButton = 12;
constexpr double kHandleWidth = 7;
constexpr double kHandleBoxWidth = 18;

QFont chipFont() { return ui::monospacedDigits(studioLaneFont(10, QFont::DemiBold)); }

}  // namespace

// Draws what lies under the band's chip and handles and takes no input: the dimmed lanes, the
// part's edges and its stretch of the ruler. It follows the band's geometry, visibility and place
// in the stacking order.
class StudioExportPartShade final : public QWidget {
public:
    StudioExportPartShade(const StudioExportPartBand& band, QWidget* parent) : QWidget(parent), m_band(band) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        if (!m_band.part()) return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const StudioExportPartLayout layout = m_band.layout();
        const QColor shade = ui::alpha(ui::tokens::timelineTrack.resolve(this), 0.62);
        painter.fillRect(layout.shadeBefore, shade);
        painter.fillRect(layout.shadeAfter, shade);
        const QColor accent = ui::tokens::accent.resolve(this);
        const double top = m_band.m_rulerTop;
        for (const double x : {layout.startX, layout.endX}) {
            painter.fillRect(QRectF(x - 0.75, top, 1.5, std::max(0.0, height() - top)), ui::alpha(accent, 0.7));
        }
        QPainterPath lit;
        lit.addRoundedRect(QRectF(layout.startX, top, std::max(0.0, layout.endX - layout.startX), m_band.m_rulerHeight),
                           5, 5);
        painter.fillPath(lit, ui::alpha(accent, 0.16));
    }

private:
    const StudioExportPartBand& m_band;
};

StudioExportPartBand::StudioExportPartBand(RecordingStudioModel& model, QWidget* parent)
    : QWidget(parent), m_model(model) {
    setMouseTracking(true);
    setAttribute(Qt::WA_NoSystemBackground);
    if (parent) m_shade = new StudioExportPartShade(*this, parent);
    connect(&m_model, &RecordingStudioModel::propertyChanged, this, &StudioExportPartBand::modelChanged);
    sync();
}

StudioExportPartBand::~StudioExportPartBand() { delete m_shade.data(); }

QWidget* StudioExportPartBand::shade() const { return m_shade; }

void StudioExportPartBand::setTimeline(const StudioTimelineScale& scale, double scrollX) {
    m_scale = scale;
    m_scrollX = scrollX;
    sync();
}

void StudioExportPartBand::setRuler(double top, double height) {
    m_rulerTop = top;
    m_rulerHeight = height;
    sync();
}

void StudioExportPartBand::modelChanged(StudioProperty property) {
    if (property == StudioProperty::exportRange || property == StudioProperty::duration) sync();
}

void StudioExportPartBand::sync() {
    const auto& range = m_model.exportRange();
    m_part = range ? m_model.normalizedExportRange(range->lower, range->upper) : std::nullopt;
    // Without a parent it would show as a window of its own.
    if (parentWidget() || !m_part) setVisible(m_part.has_value());
    followGeometry();
    update();
}

StudioExportPartLayout StudioExportPartBand::layout() const {
    return StudioExportPartLayout::make(m_part.value_or(TimeRange{}), m_scale, m_scrollX, size(), m_rulerTop,
                                        m_rulerHeight);
}

QString StudioExportPartBand::chipText() const {
    const double length = m_part ? m_part->upper - m_part->lower : 0;
    return QStringLiteral("Part ") + QChar(0x00B7) + QStringLiteral(" ") + studioTimeLabel(length);
}

QRectF StudioExportPartBand::chipRect() const {
    const double width = kChipLeading + kChipSymbol + kChipSpacing + ui::InterfaceTextMetrics(chipFont()).horizontalAdvance(chipText()) +
                         kChipSpacing + kClearButton + kChipTrailing;
    const QPointF centre(layout().chipCenterX, m_rulerTop + m_rulerHeight / 2);
    return {centre.x() - width / 2, centre.y() - kChipHeight / 2, width, kChipHeight};
}

QRectF StudioExportPartBand::clearButtonRect() const {
    const QRectF chip = chipRect();
    return {chip.right() - kChipTrailing - kClearButton, chip.center().y() - kClearButton / 2, kClearButton,
            kClearButton};
}

QRectF StudioExportPartBand::handleBox(StudioExportPartEdge edge) const {
    const StudioExportPartLayout l = layout();
    const double x = edge == StudioExportPartEdge::start ? l.startX : l.endX;
    const double height = m_rulerHeight + 8;
    return {x - kHandleBoxWidth / 2, m_rulerTop + m_rulerHeight / 2 - height / 2, kHandleBoxWidth, height};
}

std::optional<StudioExportPartEdge> StudioExportPartBand::edgeAt(QPointF point) const {
    for (const auto edge : {StudioExportPartEdge::end, StudioExportPartEdge::start}) {
        if (handleBox(edge).contains(point)) return edge;
    }
    return std::nullopt;
}

// The input mask is the chip and the handle boxes; the shade layer beneath follows the band.
void StudioExportPartBand::followGeometry() {
    if (m_part) {
        QRegion hits = QRegion(chipRect().toAlignedRect());
        for (const auto edge : {StudioExportPartEdge::start, StudioExportPartEdge::end}) {
            hits += handleBox(edge).toAlignedRect();
        }
        setMask(hits);
    }
    if (!m_shade) return;
    m_shade->setGeometry(geometry());
    m_shade->setVisible(!isHidden());
    m_shade->stackUnder(this);
    m_shade->update();
}

void StudioExportPartBand::paintEvent(QPaintEvent*) {
    if (!m_part) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor accent = ui::tokens::accent.resolve(this);

    const QRectF chip = chipRect();
    painter.setPen(Qt::NoPen);
    painter.setBrush(accent);
    painter.drawRoundedRect(chip, kChipHeight / 2, kChipHeight / 2);
    double x = chip.left() + kChipLeading;
    const double midY = chip.center().y();
    ui::paintSymbol(painter, "selection.pin.in.out", QRectF(x, midY - kChipSymbol / 2, kChipSymbol, kChipSymbol),
                    Qt::white, ui::kSymbolBold);
    x += kChipSymbol + kChipSpacing;
    const QFont font = chipFont();
    const ui::InterfaceTextMetrics metrics(font);
    painter.setFont(font);
    painter.setPen(Qt::white);
    ui::drawInterfaceText(painter, QPointF(x, midY + (metrics.ascent() - metrics.descent()) / 2), chipText(), painter.font());
    const QRectF clear = clearButtonRect();
    painter.setPen(Qt::NoPen);
    painter.setBrush(ui::alpha(Qt::white, 0.25));
    painter.drawEllipse(clear);
    ui::paintSymbol(painter, "xmark", clear.adjusted(3, 3, -3, -3), Qt::white, ui::kSymbolBold);

    for (const auto edge : {StudioExportPartEdge::start, StudioExportPartEdge::end}) {
        const QPointF centre = handleBox(edge).center();
        const QRectF handle(centre.x() - kHandleWidth / 2, centre.y() - (m_rulerHeight + 4) / 2, kHandleWidth,
                            m_rulerHeight + 4);
        painter.setPen(Qt::NoPen);
        painter.setBrush(accent);
        painter.drawRoundedRect(handle, kHandleWidth / 2, kHandleWidth / 2);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(ui::alpha(Qt::white, 0.9), 1));
        painter.drawRoundedRect(handle.adjusted(0.5, 0.5, -0.5, -0.5), kHandleWidth / 2 - 0.5, kHandleWidth / 2 - 0.5);
    }
}

void StudioExportPartBand::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !m_part) {
        event->ignore();
        return;
    }
    if (clearButtonRect().contains(event->position())) {
        m_pressedClear = true;
    } else if (const auto edge = edgeAt(event->position())) {
        m_pressedEdge = edge;
        m_tracker.press(event->globalPosition());
    } else {
        event->ignore();
    }
}

void StudioExportPartBand::mouseMoveEvent(QMouseEvent* event) {
    if (!m_pressedEdge) {
        setCursor(edgeAt(event->position()) ? Qt::SplitHCursor : Qt::ArrowCursor);
        return;
    }
    const auto translation = m_tracker.move(event->globalPosition());
    if (!translation || !m_part) return;
    if (!m_dragBase) m_dragBase = m_part;
    m_model.setExportRange(draggedExportPart(*m_dragBase, *m_pressedEdge, *translation, m_scale));
}

void StudioExportPartBand::mouseReleaseEvent(QMouseEvent* event) {
    if (m_pressedClear && clearButtonRect().contains(event->position())) m_model.setExportRange(std::nullopt);
    m_pressedClear = false;
    m_pressedEdge.reset();
    m_dragBase.reset();
    m_tracker.cancel();
}

bool StudioExportPartBand::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::ParentChange:
        if (!m_shade && parentWidget()) m_shade = new StudioExportPartShade(*this, parentWidget());
        if (m_shade && m_shade->parentWidget() != parentWidget()) m_shade->setParent(parentWidget());
        followGeometry();
        break;
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::ZOrderChange:
        followGeometry();
        break;
    case QEvent::Hide:
        // Hidden in the middle of a drag (the part grew to the whole recording): the gesture ends.
        m_pressedClear = false;
        m_pressedEdge.reset();
        m_dragBase.reset();
        m_tracker.cancel();
        if (m_shade) m_shade->hide();
        break;
    case QEvent::ToolTip: {
        auto* help = static_cast<QHelpEvent*>(event);
        QString tip;
        if (clearButtonRect().contains(help->pos())) {
            tip = QStringLiteral("Export the whole video again");
        } else if (const auto edge = edgeAt(help->pos())) {
            tip = *edge == StudioExportPartEdge::start ? QStringLiteral("Where the part starts (I)")
                                                       : QStringLiteral("Where the part ends (O)");
        }
        if (tip.isEmpty()) {
            QToolTip::hideText();
        } else {
            QToolTip::showText(help->globalPos(), tip, this);
        }
        return true;
    }
    default:
        break;
    }
    return QWidget::event(event);
}

}  // namespace studio
