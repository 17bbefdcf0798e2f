#include "annotation/editor/view/LookPanelPads.h"

#include <algorithm>

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>
#include <QPointer>
#include <array>
#include <vector>

#include "ui/DesignTokens.h"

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

namespace {

// One cell of the pad as a screen reader meets it: a button named by its title, selected while
// it is the pad's choice, pressed to choose it.
class AlignmentCellAccessible final : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    AlignmentCellAccessible(AlignmentPad* pad, AnnotationBackgroundAlignment cell) : m_pad(pad), m_cell(cell) {}

    bool isValid() const override { return m_pad; }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_pad ? m_pad->window()->windowHandle() : nullptr; }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(m_pad); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Name || kind == QAccessible::Help) return QString::fromUtf8(alignmentTitle(m_cell));
        return {};
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        if (!m_pad) return {};
        const QRect cell = AlignmentPad::cellRect(m_cell).toAlignedRect();
        return QRect(m_pad->mapToGlobal(cell.topLeft()), cell.size());
    }
    QAccessible::Role role() const override { return QAccessible::Button; }
    QAccessible::State state() const override {
        QAccessible::State state;
        if (!m_pad) return state;
        state.selectable = true;
        state.selected = m_pad->selection() == m_cell;
        state.disabled = !m_pad->isEnabled();
        state.invisible = !m_pad->isVisible();
        return state;
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& action) override {
        if (action == pressAction() && m_pad && m_pad->isEnabled() && m_pad->onSelect) m_pad->onSelect(m_cell);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QPointer<AlignmentPad> m_pad;
    AnnotationBackgroundAlignment m_cell;
};

// The pad, "Position", holding its nine cells in reading order.
class AlignmentPadAccessible final : public QAccessibleWidget {
public:
    explicit AlignmentPadAccessible(AlignmentPad* pad) : QAccessibleWidget(pad, QAccessible::Grouping) {
        for (const A cell : kCells) {
            auto* child = new AlignmentCellAccessible(pad, cell);
            QAccessible::registerAccessibleInterface(child);
            m_cells.push_back(child);
        }
    }
    ~AlignmentPadAccessible() override {
        for (QAccessibleInterface* cell : m_cells) QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(cell));
    }

    int childCount() const override { return int(m_cells.size()); }
    QAccessibleInterface* child(int index) const override {
        return index >= 0 && index < childCount() ? m_cells[std::size_t(index)] : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        for (std::size_t i = 0; i < m_cells.size(); ++i)
            if (m_cells[i] == child) return int(i);
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        for (QAccessibleInterface* cell : m_cells)
            if (cell->rect().contains(x, y)) return cell;
        return nullptr;
    }

private:
    std::vector<QAccessibleInterface*> m_cells;
};

QAccessibleInterface* padAccessible(const QString&, QObject* object) {
    auto* pad = qobject_cast<AlignmentPad*>(object);
    return pad ? new AlignmentPadAccessible(pad) : nullptr;
}

}  // namespace

AlignmentPad::AlignmentPad(AnnotationBackgroundAlignment selection, QWidget* parent)
    : QWidget(parent), m_selection(selection) {
    static const bool accessible = (QAccessible::installFactory(padAccessible), true);
    (void)accessible;
    setFixedSize(64, 64);
    setAccessibleName(QStringLiteral("Position"));
}

void AlignmentPad::setSelection(AnnotationBackgroundAlignment selection) {
    if (selection == m_selection) return;
    const A before = m_selection;
    m_selection = selection;
    update();
    // A running screen reader hears the two cells change.
    if (!QAccessible::isActive()) return;
    QAccessibleInterface* pad = QAccessible::queryAccessibleInterface(this);
    for (const A cell : {before, selection}) {
        const auto index = std::find(kCells.begin(), kCells.end(), cell) - kCells.begin();
        if (QAccessibleInterface* element = pad ? pad->child(int(index)) : nullptr) {
            QAccessible::State changed;
            changed.selected = true;
            QAccessibleStateChangeEvent event(element, changed);
            QAccessible::updateAccessibility(&event);
        }
    }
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
