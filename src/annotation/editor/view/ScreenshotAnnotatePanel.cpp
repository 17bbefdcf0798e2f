#include "annotation/editor/view/ScreenshotAnnotatePanel.h"

#include <algorithm>

#include <QGridLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "annotation/editor/AnnotationEditorModel.h"
#include "annotation/editor/view/AnnotationStylePanel.h"
#include "ui/DesignTokens.h"
#include "ui/SymbolIcons.h"
#include "ui/widgets/InspectorViews.h"

namespace annotation {

namespace {

// The ink of the tiles: #1D1D1F light, #F2F2F3 dark.
QColor tileInk(const QWidget* widget) { return ui::tokens::textPrimary.resolve(widget); }

// The tiles' spring, 0.26 s with a damping of 0.78, as an eased run of the same length.
constexpr ui::SpringCurve kTileSpring{0.26, 0.78, 0.0};
constexpr double kFrameSeconds = 1.0 / 60;

}  // namespace

const std::vector<ToolTileEntry>& toolGridOrder() {
    static const std::vector<ToolTileEntry> kOrder{
        {AnnotationTool::select, "Select"},         {AnnotationTool::arrow, "Arrow"},
        {AnnotationTool::line, "Line"},             {AnnotationTool::freehand, "Pen"},
        {AnnotationTool::marker, "Marker"},         {AnnotationTool::rectangle, "Box"},
        {AnnotationTool::filledRectangle, "Fill"},  {AnnotationTool::ellipse, "Ellipse"},
        {AnnotationTool::text, "Text"},             {AnnotationTool::callout, "Callout"},
        {AnnotationTool::numberedCircle, "Number"}, {AnnotationTool::highlight, "Spotlight"},
        {AnnotationTool::magnifier, "Magnify"},     {AnnotationTool::blur, "Blur"},
        {AnnotationTool::pixelate, "Pixelate"},
    };
    return kOrder;
}

namespace {
const std::string kShiftSign = "\u21E7";
}

std::string toolKeyLabel(AnnotationTool tool) {
    std::string key(shortcut(tool));
    if (key.starts_with(kShiftSign)) key = "Shift+" + key.substr(kShiftSign.size());
    return key;
}

std::string toolTileHelp(AnnotationTool tool) {
    // Modifier keys read as words in what the user sees ("hold Shift for a straight line").
    std::string text(help(tool));
    for (auto at = text.find(kShiftSign); at != std::string::npos; at = text.find(kShiftSign, at))
        text.replace(at, kShiftSign.size(), "Shift");
    return text + "  " + toolKeyLabel(tool);
}

// --- tile --------------------------------------------------------------------------------

ToolTile::ToolTile(const ToolTileEntry& entry, QWidget* parent)
    : QAbstractButton(parent), m_tool(entry.tool), m_caption(entry.caption), m_press(0.95, this) {
    setFocusPolicy(Qt::NoFocus);
    setMinimumHeight(54);
    setMaximumHeight(54);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setToolTip(QString::fromStdString(toolTileHelp(m_tool)));
    setAccessibleName(QString::fromStdString(std::string(title(m_tool))));
    m_press.follow(this);
    m_tick.setInterval(int(kFrameSeconds * 1000));
    connect(&m_tick, &QTimer::timeout, this, [this] { stepMotion(kFrameSeconds); });
}

void ToolTile::setSelected(bool selected) {
    if (selected == m_selected) return;
    m_selected = selected;
    setAccessibleDescription(selected ? QStringLiteral("selected") : QString());
    moveTo(m_selection, selected ? 1 : 0);
}

void ToolTile::moveTo(ui::SpringValue& value, double target) {
    // A tile not on screen yet, or reduce motion: it is there at once.
    if (ui::editorReduceMotion() || !isVisible()) value.jumpTo(target);
    else value.setTarget(target);
    if (isMoving()) m_tick.start();
    update();
}

void ToolTile::stepMotion(double seconds) {
    m_selection.step(seconds, kTileSpring);
    m_hover.step(seconds, kTileSpring);
    if (!isMoving()) m_tick.stop();
    update();
}

double ToolTile::keyBadgeOpacity() const {
    return std::clamp(std::max(m_selection.value(), m_hover.value()), 0.0, 1.0);
}

double ToolTile::fillOpacity() const {
    const double base = ui::isDark(this) ? 0.07 : 0.045;
    return base + (m_selected ? 0.06 : m_hovered ? 0.04 : 0);
}

void ToolTile::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    m_press.applyTo(p, QRectF(rect()).center());
    const QRectF tile = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(tile, 10, 10);
    // Drawn between rest, hover and selection as far as each has come.
    const double selection = std::clamp(m_selection.value(), 0.0, 1.0);
    const double hover = std::clamp(m_hover.value(), 0.0, 1.0);
    const double base = ui::isDark(this) ? 0.07 : 0.045;
    const double fill = base + 0.06 * selection + 0.04 * hover * (1 - selection);
    p.fillPath(shape, ui::alpha(ui::tokens::textPrimary.resolve(this), fill));
    const QColor ink = tileInk(this);
    if (selection > 0.001) {
        QPainterPath ring;
        ring.addRoundedRect(tile.adjusted(0.75, 0.75, -0.75, -0.75), 9.25, 9.25);
        p.strokePath(ring, QPen(ui::alpha(ink, 0.9 * selection), 1.5));
    }

    const QColor content = ui::alpha(ink, 0.7 + 0.3 * keyBadgeOpacity());
    const double top = (height() - (18 + 4 + 13)) / 2.0;
    ui::paintSymbol(p, systemImage(m_tool), QRectF(width() / 2.0 - 8, top + 1, 16, 16), content,
                    m_selected ? ui::kSymbolSemibold : ui::kSymbolRegular);
    QFont caption = ui::interfaceFont(10, QFont::Medium);
    const QString text = QString::fromStdString(m_caption);
    const double room = width() - 6;
    const double natural = QFontMetricsF(caption).horizontalAdvance(text);
    if (natural > room && natural > 0) caption.setPixelSize(std::max(8, static_cast<int>(10 * std::max(0.8, room / natural))));
    p.setFont(caption);
    p.setPen(content);
    p.drawText(QRectF(0, top + 22, width(), 13), Qt::AlignHCenter | Qt::AlignVCenter, text);

    if (const double badgeOpacity = keyBadgeOpacity(); badgeOpacity > 0.001) {
        QFont badge = ui::interfaceFont(8, QFont::Bold);
        p.setFont(badge);
        p.setPen(ui::alpha(ui::tokens::textTertiary.resolve(this), ui::tokens::textTertiary.resolve(this).alphaF() * badgeOpacity));
        p.drawText(QRectF(0, 4, width() - 5, 10), Qt::AlignRight | Qt::AlignTop, QString::fromStdString(toolKeyLabel(m_tool)));
    }
}

void ToolTile::enterEvent(QEnterEvent* event) {
    QAbstractButton::enterEvent(event);
    m_hovered = true;
    moveTo(m_hover, 1);
}

void ToolTile::leaveEvent(QEvent* event) {
    QAbstractButton::leaveEvent(event);
    m_hovered = false;
    moveTo(m_hover, 0);
}

// --- panel -------------------------------------------------------------------------------

ScreenshotAnnotatePanel::ScreenshotAnnotatePanel(AnnotationEditorModel& model, std::function<void()> onEditorAction,
                                                 const ui::InspectorContext& context, QWidget* parent, int columns)
    : QWidget(parent), m_model(model) {
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);

    auto* tools = new ui::InspectorGroup("Tools", context, nullptr, this);
    auto* grid = new QWidget(tools);
    auto* cells = new QGridLayout(grid);
    cells->setContentsMargins(0, 0, 0, 0);
    cells->setHorizontalSpacing(2);
    cells->setVerticalSpacing(6);
    columns = std::max(1, columns);
    const auto& order = toolGridOrder();
    for (std::size_t i = 0; i < order.size(); ++i) {
        auto* tile = new ToolTile(order[i], grid);
        const AnnotationTool tool = order[i].tool;
        connect(tile, &QAbstractButton::clicked, this, [this, tool, onEditorAction] {
            if (onEditorAction) onEditorAction();
            m_model.selectTool(tool);
        });
        cells->addWidget(tile, static_cast<int>(i) / columns, static_cast<int>(i) % columns);
        m_tiles.push_back(tile);
    }
    for (int c = 0; c < columns; ++c) cells->setColumnStretch(c, 1);
    tools->addWidget(grid);
    stack->addWidget(tools);

    m_style = new AnnotationStylePanel(m_model, std::move(onEditorAction), context, this);
    stack->addWidget(m_style);

    connect(&m_model, &AnnotationEditorModel::propertyChanged, this, [this](EditorProperty property) {
        if (property == EditorProperty::selectedTool) refresh();
    });
    refresh();
}

ToolTile* ScreenshotAnnotatePanel::tile(AnnotationTool tool) const {
    for (ToolTile* tile : m_tiles)
        if (tile->tool() == tool) return tile;
    return nullptr;
}

void ScreenshotAnnotatePanel::refresh() {
    for (ToolTile* tile : m_tiles) tile->setSelected(tile->tool() == m_model.selectedTool());
}

}  // namespace annotation
