#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include <QWidget>

#include "ui/widgets/InspectorContext.h"

class QLabel;
class QVBoxLayout;

namespace ui {
class InspectorGroup;
class InspectorMenuRow;
class LookChips;
class RichSlider;
}  // namespace ui

namespace annotation {

class AnnotationEditorModel;
class AnnotationTextStyleControls;
class MarkerSwatchRow;
class StepControls;
class StepRenumberBlock;
class StyleSwatchGrid;

// What the style panel shows for the model as it stands: the group's title and accessory,
// which of the three contents, and which option rows. Two equal layouts draw the same
// widgets; only their values may differ.
struct StylePanelLayout {
    enum class Content { text, note, options };

    std::string title;
    std::optional<std::string> accessory;
    Content content = Content::note;
    bool color = false;
    bool markerColor = false;
    bool sizes = false;
    bool shape = false;
    bool heads = false;
    bool corners = false;
    bool line = false;
    bool zoom = false;
    bool steps = false;
    bool strength = false;
    std::optional<std::int64_t> renumberCount;  // the renumber block, for this many badges

    bool operator==(const StylePanelLayout&) const = default;
};
StylePanelLayout stylePanelLayout(const AnnotationEditorModel& model);

// The stroke widths of the size chips, and the chip of a width (none for another width).
inline constexpr double kStyleStrokeWidths[] = {2, 4, 6, 8, 12};
std::optional<int> strokeWidthChip(double width);
// The magnifier zooms offered and their titles: "2×" for a whole number, else "1.5×".
inline constexpr double kMagnifierZooms[] = {1.5, 2, 3, 4};
std::string magnifierZoomTitle(double zoom);

// The lower half of the Annotate tab: one group with the options of the tool about to be used
// or of the selected marks (colour, size, shape, heads, corners, line, zoom, steps, strength),
// the text section for one selected text, or a note when nothing applies. Each choice tells
// the owner through `onEditorAction` first, then goes to the model, which stores it, passes it
// to the engine for new marks, remembers it and applies it to the selection.
class AnnotationStylePanel : public QWidget {
    Q_OBJECT

public:
    AnnotationStylePanel(AnnotationEditorModel& model, std::function<void()> onEditorAction,
                         const ui::InspectorContext& context, QWidget* parent = nullptr);

    const StylePanelLayout& layout() const { return m_layout; }
    ui::InspectorGroup* group() const { return m_group; }
    QLabel* accessoryLabel() const { return m_accessory; }
    QLabel* note() const { return m_note; }
    AnnotationTextStyleControls* textControls() const { return m_text; }
    StyleSwatchGrid* swatches() const { return m_swatches; }
    MarkerSwatchRow* markerSwatches() const { return m_marker; }
    ui::LookChips* sizeChips() const { return m_sizes; }
    ui::InspectorMenuRow* shapeRow() const { return m_shape; }
    ui::InspectorMenuRow* headsRow() const { return m_heads; }
    ui::InspectorMenuRow* cornersRow() const { return m_corners; }
    ui::InspectorMenuRow* lineRow() const { return m_line; }
    ui::InspectorMenuRow* zoomRow() const { return m_zoom; }
    StepControls* stepControls() const { return m_steps; }
    StepRenumberBlock* renumberBlock() const { return m_renumber; }
    ui::RichSlider* strengthSlider() const { return m_strength; }

private:
    void refresh();
    void rebuild();
    void refreshValues();
    void act(const std::function<void()>& change);

    AnnotationEditorModel& m_model;
    std::function<void()> m_onEditorAction;
    ui::InspectorContext m_context;
    QVBoxLayout* m_stack;
    StylePanelLayout m_layout;
    bool m_built = false;
    ui::InspectorGroup* m_group = nullptr;
    QLabel* m_accessory = nullptr;
    QLabel* m_note = nullptr;
    AnnotationTextStyleControls* m_text = nullptr;
    StyleSwatchGrid* m_swatches = nullptr;
    MarkerSwatchRow* m_marker = nullptr;
    ui::LookChips* m_sizes = nullptr;
    ui::InspectorMenuRow* m_shape = nullptr;
    ui::InspectorMenuRow* m_heads = nullptr;
    ui::InspectorMenuRow* m_corners = nullptr;
    ui::InspectorMenuRow* m_line = nullptr;
    ui::InspectorMenuRow* m_zoom = nullptr;
    StepControls* m_steps = nullptr;
    StepRenumberBlock* m_renumber = nullptr;
    ui::RichSlider* m_strength = nullptr;
};

}  // namespace annotation
