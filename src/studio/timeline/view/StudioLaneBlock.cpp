#include "studio/timeline/view/StudioLaneBlock.h"

#include <algorithm>
#include <cmath>

#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "studio/model/RecordingStudioModel.h"
#include "studio/timeline/view/StudioLanePainting.h"
#include "ui/DesignTokens.h"
#include "ui/SymbolIcons.h"
#include "ui/widgets/EditorChrome.h"

namespace studio {

namespace {

// The grey of the same brightness (sRGB luma weights).
QColor withoutSaturation(const QColor& color) {
    const double luma = 0.2126 * color.redF() + 0.7152 * color.greenF() + 0.0722 * color.blueF();
    return QColor::fromRgbF(float(luma), float(luma), float(luma), color.alphaF());
}

}  // namespace

StudioLaneBlock::StudioLaneBlock(RecordingStudioModel& model, QWidget* parent) : QWidget(parent), m_model(model) {
    setMouseTracking(true);
    setAttribute(Qt::WA_NoSystemBackground);
    m_ticker = new ui::MotionTicker(
        ui::motionClock(),
        [this](double seconds) {
            bool moving = m_quickHover ? m_hoverEase.step(seconds, ui::quickEase) : m_hoverAmount.step(seconds, kHoverSpring);
            moving = m_selectionAmount.step(seconds, kSelectionSpring) || moving;
            update();
            return moving;
        },
        this);
}

void StudioLaneBlock::follow(const StudioLaneBlockPaint& paint) {
    const double hover = paint.isHovered ? 1 : 0;
    const double selection = paint.isSelected ? 1 : 0;
    const double hoverTarget = m_quickHover ? m_hoverEase.target() : m_hoverAmount.target();
    if (hover == hoverTarget && selection == m_selectionAmount.target()) return;
    // The first picture and reduce motion show the state as it is.
    if (!m_hasPainted || m_statesJump || ui::editorReduceMotion()) {
        m_hoverAmount.jumpTo(hover);
        m_hoverEase.jumpTo(hover);
        m_selectionAmount.jumpTo(selection);
        return;
    }
    if (m_quickHover) {
        m_selectionAmount.jumpTo(selection);
        if (hover != m_hoverEase.target()) m_hoverEase.setTarget(hover);
        m_ticker->start();
        update();
        return;
    }
    m_hoverAmount.setTarget(hover);
    m_selectionAmount.setTarget(selection);
    m_ticker->start();
}

void StudioLaneBlock::setFrame(const StudioLaneBlockFrame& frame, double top) {
    m_frame = frame;
    const int left = static_cast<int>(std::floor(frame.x));
    const int right = static_cast<int>(std::ceil(frame.x + frame.width));
    const QRect placed(left, static_cast<int>(std::lround(top)) - kShadowMargin, std::max(1, right - left),
                       static_cast<int>(StudioLaneBlockFrame::kHeight) + 2 * kShadowMargin);
    if (placed != geometry()) setGeometry(placed);
    update();
}

QRectF StudioLaneBlock::blockRect() const {
    return {m_frame.x - std::floor(m_frame.x), double(kShadowMargin), m_frame.width, StudioLaneBlockFrame::kHeight};
}

std::optional<StudioLaneBlockPart> StudioLaneBlock::partAt(QPointF point) const {
    const QRectF block = blockRect();
    if (!laneBlockShape(block, StudioLaneBlockFrame::kCornerRadius).contains(point)) return std::nullopt;
    const double h = handleWidth();
    if (point.x() < block.left() + h) return StudioLaneBlockPart::startHandle;
    if (point.x() > block.right() - h) return StudioLaneBlockPart::endHandle;
    return StudioLaneBlockPart::body;
}

TimeRange StudioLaneBlock::draggedSpan(const StudioLaneItemOrigin& origin, StudioLaneBlockPart part,
                                       double translation, double shortest, const StudioTimelineScale& scale) const {
    const double p = scale.pointsPerSecond();
    const double delta = scale.duration > 0 && p > 0 ? translation / p : 0;
    if (part == StudioLaneBlockPart::body) {
        return movedLaneItem(origin, delta, m_model.duration(), m_model.sourceDuration(), m_model.clipTimeline());
    }
    return trimmedLaneItem(origin, part, delta, shortest, m_model.sourceDuration(), m_model.clipTimeline());
}

void StudioLaneBlock::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF block = blockRect();
    StudioLaneBlockPaint paint = blockPaint();
    paint.isSelected = paint.isSelected || isDragging();
    follow(paint);
    m_hasPainted = true;
    if (m_isMuted) {
        painter.setOpacity(0.55);
        paint.color = withoutSaturation(paint.color);
        if (paint.endColor) paint.endColor = withoutSaturation(*paint.endColor);
    }
    const bool dark = paint.colorScheme == ui::Appearance::dark;
    const QPainterPath shape = laneBlockShape(block, StudioLaneBlockFrame::kCornerRadius);
    paintLaneBlockShadow(painter, shape, ui::alpha(paint.color, dark ? 0.35 : 0.25), 1.5, QPointF(0, 1));
    // The face at rest, then its hovered lift faded in as far as hover and selection allow.
    StudioLaneBlockPaint rest = paint;
    rest.isHovered = false;
    rest.isSelected = false;
    painter.fillPath(shape, rest.fill(block));
    if (const double lift = hoverAmount() * (1 - selectionAmount()); lift > 0) {
        StudioLaneBlockPaint lifted = rest;
        lifted.isHovered = true;
        painter.save();
        painter.setOpacity(painter.opacity() * lift);
        painter.fillPath(shape, lifted.fill(block));
        painter.restore();
    }

    painter.save();
    painter.setClipPath(shape);
    paintContent(painter, block);
    constexpr double kGripFrame = 7;
    paintStudioBlockHandle(painter, QRectF(block.left() + m_gripInset, block.top(), kGripFrame, block.height()),
                           gripHeight());
    paintStudioBlockHandle(
        painter, QRectF(block.right() - m_gripInset - kGripFrame, block.top(), kGripFrame, block.height()),
        gripHeight());
    painter.restore();
    paintLaneBlockBorder(painter, block, StudioLaneBlockFrame::kCornerRadius, selectionAmount());
}

void StudioLaneBlock::mousePressEvent(QMouseEvent* event) { m_pointer.press(*event, partAt(event->position())); }

void StudioLaneBlock::mouseMoveEvent(QMouseEvent* event) {
    const bool wasDragging = m_pointer.isDragging();
    const auto translation = m_pointer.move(*this, *event, partAt(event->position()));
    if (!translation) return;
    if (!wasDragging) beginDrag();
    changeDrag(m_pointer.pressedPart(), *translation);
}

void StudioLaneBlock::mouseReleaseEvent(QMouseEvent* event) {
    switch (m_pointer.release(*event)) {
    case StudioBlockPointer::Release::drag: endDrag(m_pointer.pressedPart()); break;
    case StudioBlockPointer::Release::click: click(); break;
    case StudioBlockPointer::Release::none: return;
    }
    update();
}

void StudioLaneBlock::leaveEvent(QEvent*) { m_pointer.leave(*this); }

void StudioLaneBlock::addRemoveItem(QMenu& menu, std::function<void()> remove) {
    menu.addSeparator();
    QAction* item = menu.addAction(ui::symbolPixmap("trash", QSize(16, 16), ui::tokens::danger.resolve(this)),
                                   QStringLiteral("Remove"));
    connect(item, &QAction::triggered, &m_model, std::move(remove));
}

void StudioLaneBlock::contextMenuEvent(QContextMenuEvent* event) {
    if (!partAt(event->pos())) {
        event->ignore();
        return;
    }
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    fillMenu(*menu);
    m_menu = menu;
    menu->popup(event->globalPos());
}

bool StudioLaneBlock::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto& help = static_cast<QHelpEvent&>(*event);
        return showLaneTip(*this, help, partAt(help.pos()).has_value(), tip());
    }
    return QWidget::event(event);
}

void StudioLaneBlock::setMuted(bool muted) {
    if (m_isMuted == muted) return;
    m_isMuted = muted;
    update();
}

void paintStudioBlockHandle(QPainter& painter, const QRectF& frame, double height) {
    const double frameHeight = std::max(8.0, height);
    const double gripHeight = std::max(6.0, 0.42 * height);
    const QRectF box(frame.center().x() - 3.5, frame.center().y() - frameHeight / 2, 7, frameHeight);
    const QRectF grip(box.center().x() - 1.25, box.center().y() - gripHeight / 2, 2.5, gripHeight);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ui::alpha(Qt::white, 0.6));
    painter.drawRoundedRect(grip, 1.25, 1.25);
}

QFont studioLaneFont(double size, QFont::Weight weight) {
    return ui::interfaceFont(size, weight);
}

}  // namespace studio
