#pragma once

#include <functional>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QTimer>
#include <QWidget>

#include "annotation/engine/AnnotationTool.h"
#include "ui/Motion.h"
#include "ui/widgets/EditorChrome.h"
#include "ui/widgets/InspectorContext.h"

namespace annotation {

class AnnotationEditorModel;
class AnnotationStylePanel;

// One tile of the tool grid: the tool's caption under its symbol.
struct ToolTileEntry {
    AnnotationTool tool;
    std::string caption;
};
// The fifteen tools in the grid's order, filled row by row: pointer, lines and freehand;
// closed shapes and text; numbering, spotlight, magnifier and the two redactions.
const std::vector<ToolTileEntry>& toolGridOrder();
// The key as the tile shows it: modifiers in words ("Shift+R").
std::string toolKeyLabel(AnnotationTool tool);
// The tile's tooltip: the help text, two spaces, the key.
std::string toolTileHelp(AnnotationTool tool);

// A pressable tile of the tool grid, 54 high: symbol over caption, a key badge while hovered or
// selected, a faint fill that deepens when selected or hovered and a ring when selected.
class ToolTile : public QAbstractButton {
    Q_OBJECT

public:
    ToolTile(const ToolTileEntry& entry, QWidget* parent = nullptr);
    AnnotationTool tool() const { return m_tool; }
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    bool isHovered() const { return m_hovered; }
    bool showsKeyBadge() const { return m_hovered || m_selected; }
    // The fill's opacity it settles at: 0.07 dark or 0.045 light, plus 0.06 selected or 0.04
    // hovered.
    double fillOpacity() const;
    // How far the selection and the hover have come in, 0 … 1 (the spring may overshoot);
    // both follow a spring (response 0.26, damping fraction 0.78), at once with reduce motion.
    // The key badge fades with them. Its frames tick by themselves; tests step them by hand.
    double selection() const { return m_selection.value(); }
    double hover() const { return m_hover.value(); }
    double keyBadgeOpacity() const;
    bool isMoving() const { return m_selection.isMoving() || m_hover.isMoving(); }
    void stepMotion(double seconds);
    QSize sizeHint() const override { return {56, 54}; }
    QSize minimumSizeHint() const override { return {10, 54}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void moveTo(ui::SpringValue& value, double target);

    AnnotationTool m_tool;
    std::string m_caption;
    bool m_selected = false;
    bool m_hovered = false;
    ui::SpringValue m_selection{0};
    ui::SpringValue m_hover{0};
    QTimer m_tick;
    ui::EditorPressFeedback m_press;
};

// The Annotate tab: a "Tools" group with the tool grid (five columns, 2 apart, 6 between rows)
// above the style panel. A tile tells the owner through `onEditorAction`, then picks its tool
// in the model, also when it is the tool already picked.
class ScreenshotAnnotatePanel : public QWidget {
    Q_OBJECT

public:
    static constexpr int kDefaultColumns = 5;
    ScreenshotAnnotatePanel(AnnotationEditorModel& model, std::function<void()> onEditorAction,
                            const ui::InspectorContext& context, QWidget* parent = nullptr,
                            int columns = kDefaultColumns);

    const std::vector<ToolTile*>& tiles() const { return m_tiles; }
    ToolTile* tile(AnnotationTool tool) const;
    AnnotationStylePanel* stylePanel() const { return m_style; }

private:
    void refresh();

    AnnotationEditorModel& m_model;
    std::vector<ToolTile*> m_tiles;
    AnnotationStylePanel* m_style = nullptr;
};

}  // namespace annotation
