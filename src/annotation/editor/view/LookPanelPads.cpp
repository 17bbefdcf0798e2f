#include "annotation/editor/view/LookPanelPads.h"

#include <algorithm>

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>
#include <array>

#include "ui/DesignTokens.h"
#include "ui/widgets/AccessibleCells.h"

namespace annotation {

namespace {

using A = AnnotationBackgroundAlignment;
constexpr std::array kCells{A::topLeading,    A::top,    A::topTrailing,
                            A::leading,       A::center, A::trailing,
                            A::bottomLeading, A::bottom, A::bottomTrailing};

void strokeInside(QPainter& p, const QRectF& rect, double radius, double width, const QColor& color,
                  Qt::PenStyle style = Qt::SolidLine) {
    QPen pen(color, width);
    if (style == Qt::DashLine) {
        pen.setDashPattern({2.5 / width, 2 / width});
        pen.setCapStyle(Qt::FlatCap);
        pen.setJoinStyle(Qt::MiterJoin);
    }
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    const double h = width / 2;
    p.drawRoundedRect(rect.adjusted(h, h, -h, -h), std::max(0.0, radius - h),
                      std::max(0.0, radius - h));
}

// The window glyph's layers in a 30 × 20 frame; `pill` adds the browser's address pill.
void paintWindowGlyph(QPainter& p, const QRectF& frame, const QColor& color, bool pill) {
    strokeInside(p, frame, 3.5, 1.4, color);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawRect(QRectF(frame.left(), frame.top() + 6, frame.width(), 1.2));
    const double rowY = frame.top() + 6.5 / 2;
    double x = frame.left() + 3.5;
    for (int i = 0; i < 3; ++i) {
        p.drawEllipse(QPointF(x + 1.2, rowY), 1.2, 1.2);
        x += 2.4 + 1.6;
    }
    if (pill) {
        const QRectF address(x + 2, rowY - 1.3, 11, 2.6);
        p.drawRoundedRect(address, 1.3, 1.3);
    }
}

}  // namespace

const char* alignmentTitle(AnnotationBackgroundAlignment alignment) {
    switch (alignment) {
        case A::topLeading:
            return "Top left";
        case A::top:
            return "Top";
        case A::topTrailing:
            return "Top right";
        case A::leading:
            return "Left";
        case A::center:
            return "Center";
        case A::trailing:
            return "Right";
        case A::bottomLeading:
            return "Bottom left";
        case A::bottom:
            return "Bottom";
        case A::bottomTrailing:
            return "Bottom right";
    }
    return "";
}

AlignmentPad::AlignmentPad(AnnotationBackgroundAlignment selection, QWidget* parent)
    : QWidget(parent), m_selection(selection) {
    setFixedSize(64, 64);
    // A screen reader meets the nine cells by their titles, in reading order.
    ui::setAccessibleCells(this, {.count = [] { return int(kCells.size()); },
                                  .title = [](int i) { return QString::fromUtf8(alignmentTitle(kCells[std::size_t(i)])); },
                                  .rect = [](int i) { return cellRect(kCells[std::size_t(i)]).toAlignedRect(); },
                                  .isSelected = [this](int i) { return m_selection == kCells[std::size_t(i)]; },
                                  .press = [this](int i) {
                                      if (onSelect) onSelect(kCells[std::size_t(i)]);
                                  }});
    setAccessibleName(QStringLiteral("Position"));
}

void AlignmentPad::setSelection(AnnotationBackgroundAlignment selection) {
    if (selection == m_selection) return;
    const A before = m_selection;
    m_selection = selection;
    update();
    // A running screen reader hears the two cells change.
    const auto index = [](A cell) { return int(std::find(kCells.begin(), kCells.end(), cell) - kCells.begin()); };
    ui::announceCellSelection(this, index(before), index(selection));
}

QRectF AlignmentPad::cellRect(AnnotationBackgroundAlignment alignment) {
    const int index =
        static_cast<int>(std::find(kCells.begin(), kCells.end(), alignment) - kCells.begin());
    return {4.0 + (index % 3) * 20.0, 4.0 + (index / 3) * 20.0, 16, 16};
}

std::optional<AnnotationBackgroundAlignment> AlignmentPad::cellAt(QPointF point) const {
    for (const A cell : kCells)
        if (cellRect(cell).contains(point)) return cell;
    return std::nullopt;
}

void AlignmentPad::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    if (const auto cell = cellAt(event->position()); cell && onSelect) onSelect(*cell);
}

bool AlignmentPad::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const auto cell = cellAt(help->pos());
        QToolTip::showText(help->globalPos(),
                           cell ? QString::fromUtf8(alignmentTitle(*cell)) : toolTip(), this);
        return true;
    }
    return QWidget::event(event);
}

void AlignmentPad::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(drawnOpacity());
    QPainterPath ground;
    ground.addRoundedRect(QRectF(rect()), 9, 9);
    p.fillPath(ground, ui::tokens::controlFill.resolve(this));
    p.setPen(Qt::NoPen);
    for (const A cell : kCells) {
        p.setBrush(cell == m_selection ? ui::tokens::accent.resolve(this)
                                       : ui::alpha(ui::tokens::textPrimary.resolve(this), 0.14));
        const QRectF square = cellRect(cell).adjusted(2, 2, -2, -2);
        p.drawRoundedRect(square, 3, 3);
    }
}

const char* WindowFrameTile::title(AnnotationWindowFrame frame) {
    switch (frame) {
        case AnnotationWindowFrame::none:
            return "None";
        case AnnotationWindowFrame::window:
            return "Window";
        case AnnotationWindowFrame::browser:
            return "Browser";
        case AnnotationWindowFrame::macBook:
            return "Laptop";
    }
    return "";
}

WindowFrameTile::WindowFrameTile(AnnotationWindowFrame frame, bool isSelected, QWidget* parent)
    : ui::ChoiceTile(title(frame), "", isSelected, std::nullopt, parent), m_frame(frame) {
    setToolTip(QString::fromUtf8(title(frame)));
}

void WindowFrameTile::paintEvent(QPaintEvent* event) {
    ui::ChoiceTile::paintEvent(event);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink = isSelected() ? ui::tokens::textPrimary.resolve(this)
                                    : ui::tokens::textSecondary.resolve(this);
    paintWindowFrameGlyph(p, m_frame, QRectF(width() / 2.0 - 16, 7, 32, 20), ink);
}

void paintWindowFrameGlyph(QPainter& p, AnnotationWindowFrame frame, const QRectF& rect,
                           const QColor& color) {
    p.save();
    const QPointF centre = rect.center();
    const QRectF window(centre.x() - 15, centre.y() - 10, 30, 20);
    switch (frame) {
        case AnnotationWindowFrame::none:
            strokeInside(p, window, 2.5, 1.4, color, Qt::DashLine);
            break;
        case AnnotationWindowFrame::window:
            paintWindowGlyph(p, window, color, false);
            break;
        case AnnotationWindowFrame::browser:
            paintWindowGlyph(p, window, color, true);
            break;
        case AnnotationWindowFrame::macBook: {
            const double top = centre.y() - (17 + 2.6) / 2;
            const QRectF screen(centre.x() - 13, top, 26, 17);
            strokeInside(p, screen, 2.5, 2.2, color);
            p.setPen(Qt::NoPen);
            p.setBrush(color);
            QPainterPath notch;
            notch.addRoundedRect(QRectF(centre.x() - 2.5, top, 5, 2.6), 1, 1);
            notch.addRect(QRectF(centre.x() - 2.5, top, 5, 1.3));
            p.drawPath(notch.simplified());
            QPainterPath base;
            base.addRoundedRect(QRectF(centre.x() - 16, top + 17, 32, 2.6), 1.5, 1.5);
            base.addRect(QRectF(centre.x() - 16, top + 17, 32, 1.3));
            p.drawPath(base.simplified());
            break;
        }
    }
    p.restore();
}

}  // namespace annotation
