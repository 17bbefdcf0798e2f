#include "annotation/editor/view/AnnotationStylePanel.h"

#include <cmath>
#include <cstdio>

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "annotation/editor/AnnotationEditorModel.h"
#include "annotation/editor/view/AnnotationTextStyleControls.h"
#include "annotation/editor/view/CardRowTitle.h"
#include "annotation/editor/view/MarkerSwatchRow.h"
#include "annotation/editor/view/StepControls.h"
#include "annotation/editor/view/StyleSwatchGrid.h"
#include "ui/DesignTokens.h"
#include "ui/widgets/EditorKitLogic.h"
#include "ui/widgets/InspectorViews.h"
#include "ui/widgets/RichSlider.h"

namespace annotation {

namespace {

constexpr DashStyle kDashes[] = {DashStyle::solid, DashStyle::dashed, DashStyle::dotted};

std::optional<int> indexOf(DashStyle dash) {
    for (int i = 0; i < 3; ++i)
        if (kDashes[i] == dash) return i;
    return std::nullopt;
}

std::optional<int> zoomIndex(double zoom) {
    for (int i = 0; i < 4; ++i)
        if (kMagnifierZooms[i] == zoom) return i;
    return std::nullopt;
}

// A titled colour row: the title over the picker, 10 above and below. The grid takes the
// row's width; the marker row keeps its own.
QWidget* colourRow(QWidget* picker, Qt::Alignment alignment, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* stack = new QVBoxLayout(row);
    stack->setContentsMargins(0, 10, 0, 10);
    stack->setSpacing(8);
    stack->addWidget(new CardRowTitle("Color", row));
    picker->setParent(row);
    stack->addWidget(picker, 0, alignment);
    return row;
}

}  // namespace

std::optional<int> strokeWidthChip(double width) {
    for (int i = 0; i < 5; ++i)
        if (kStyleStrokeWidths[i] == width) return i;
    return std::nullopt;
}

std::string magnifierZoomTitle(double zoom) {
    if (std::isfinite(zoom) && zoom == std::round(zoom) && std::fabs(zoom) < 1e15)
        return std::to_string(static_cast<long long>(std::round(zoom))) + "\u00D7";
    char text[64];
    std::snprintf(text, sizeof text, "%.1f\u00D7", zoom);
    return text;
}

StylePanelLayout stylePanelLayout(const AnnotationEditorModel& model) {
    StylePanelLayout layout;
    const std::optional<AnnotationTool> tool = model.styleTargetTool();
    layout.title = tool ? std::string(title(*tool)) : std::string("Style");
    const std::size_t selected = model.engine().selectedIds().size();
    if (selected >= 2) layout.accessory = std::to_string(selected) + " selected";
    if (model.showsTextStyle()) {
        layout.content = StylePanelLayout::Content::text;
        return layout;
    }
    layout.color = model.usesColor();
    layout.markerColor = model.usesMarkerColor();
    layout.sizes = model.usesStrokeWidth();
    layout.shape = model.usesArrowCurve();
    layout.heads = layout.shape && model.usesArrowHeads();
    layout.corners = model.usesRoundedCorners();
    layout.line = model.usesLineDash();
    layout.zoom = model.usesMagnifierZoom();
    layout.steps = model.usesNumberedSteps();
    layout.strength = model.usesRedactionDensity();
    const bool anything = layout.color || layout.markerColor || layout.sizes || layout.strength ||
                          layout.zoom || layout.steps;
    if (!anything) {
        StylePanelLayout note;
        note.title = layout.title;
        note.accessory = layout.accessory;
        note.content = StylePanelLayout::Content::note;
        return note;
    }
    layout.content = StylePanelLayout::Content::options;
    if (layout.steps && offersRenumber(model.numberedStepCount(), model.stepsAreInOrder()))
        layout.renumberCount = model.numberedStepCount();
    return layout;
}

AnnotationStylePanel::AnnotationStylePanel(AnnotationEditorModel& model, std::function<void()> onEditorAction,
                                           const ui::InspectorContext& context, QWidget* parent)
    : QWidget(parent), m_model(model), m_onEditorAction(std::move(onEditorAction)), m_context(context) {
    m_stack = new QVBoxLayout(this);
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_stack->setSpacing(0);
    connect(&m_model, &AnnotationEditorModel::propertyChanged, this, [this](EditorProperty) { refresh(); });
    refresh();
}

void AnnotationStylePanel::act(const std::function<void()>& change) {
    if (m_onEditorAction) m_onEditorAction();
    change();
}

void AnnotationStylePanel::refresh() {
    StylePanelLayout layout = stylePanelLayout(m_model);
    if (!m_built || layout != m_layout) {
        m_layout = std::move(layout);
        rebuild();
    }
    refreshValues();
}

void AnnotationStylePanel::rebuild() {
    // The old group may hold the control being clicked right now: it goes once the event is over.
    if (m_group) {
        m_group->hide();
        m_stack->removeWidget(m_group);
        m_group->deleteLater();
    }
    m_built = true;
    m_note = nullptr;
    m_text = nullptr;
    m_swatches = nullptr;
    m_marker = nullptr;
    m_sizes = nullptr;
    m_shape = m_heads = m_corners = m_line = m_zoom = nullptr;
    m_steps = nullptr;
    m_renumber = nullptr;
    m_strength = nullptr;
    m_accessory = nullptr;

    if (m_layout.accessory) {
        m_accessory = new ui::TokenLabel(QString::fromStdString(*m_layout.accessory), ui::tokens::textSecondary);
        m_accessory->setFont(ui::interfaceFont(11, QFont::Normal));
    }
    m_group = new ui::InspectorGroup(m_layout.title, m_context, m_accessory, this);
    m_stack->addWidget(m_group);
    const ui::InspectorContext& inner = m_group->childContext();

    switch (m_layout.content) {
    case StylePanelLayout::Content::text:
        m_text = new AnnotationTextStyleControls(m_model, inner, m_group);
        m_group->addWidget(m_text);
        return;
    case StylePanelLayout::Content::note:
        m_note = ui::makeInspectorNote("Pick a tool above, or click a shape, to choose its color and size.", m_group);
        m_group->addWidget(m_note);
        return;
    case StylePanelLayout::Content::options: break;
    }

    auto* options = new QWidget(m_group);
    auto* column = new QVBoxLayout(options);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto* card = new ui::InspectorCard(inner, options);
    column->addWidget(card);
    m_group->addWidget(options);

    if (m_layout.color) {
        m_swatches = new StyleSwatchGrid;
        m_swatches->onSelect = [this](const AnnotationSwatch& swatch) { act([&] { m_model.setSwatch(swatch); }); };
        card->addRow(colourRow(m_swatches, {}, card));
    }
    if (m_layout.markerColor) {
        m_marker = new MarkerSwatchRow;
        m_marker->onSelect = [this](const AnnotationSwatch& swatch) { act([&] { m_model.setMarkerSwatch(swatch); }); };
        card->addRow(colourRow(m_marker, Qt::AlignLeft, card));
    }
    if (m_layout.sizes) {
        // Beside the title when the chips fit at their natural size, else under it.
        std::vector<std::string> titles;
        for (double width : kStyleStrokeWidths) titles.push_back(std::to_string(static_cast<int>(width)));
        auto* row = new ui::InspectorMenuRow("Size", std::move(titles), -1, card);
        m_sizes = row->chips();
        m_sizes->setGlyph([](QPainter& p, int index, const QRectF& frame, const QColor& color) {
            const double diameter = std::min(kStyleStrokeWidths[index] + 2, 13.0);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            p.setBrush(color);
            p.drawEllipse(QRectF(frame.center().x() - diameter / 2, frame.center().y() - diameter / 2, diameter, diameter));
        });
        m_sizes->onSelect = [this](int index) { act([&] { m_model.setStrokeWidth(kStyleStrokeWidths[index]); }); };
        card->addRow(row);
    }
    if (m_layout.shape) {
        m_shape = new ui::InspectorMenuRow("Shape", {"Straight", "Curved"}, 0, card);
        m_shape->chips()->onSelect = [this](int index) { act([&] { m_model.setArrowIsCurved(index == 1); }); };
        card->addRow(m_shape);
        if (m_layout.heads) {
            m_heads = new ui::InspectorMenuRow("Heads", {"One", "Both ends"}, 0, card);
            m_heads->chips()->onSelect = [this](int index) { act([&] { m_model.setArrowHasTwoHeads(index == 1); }); };
            card->addRow(m_heads);
        }
    }
    if (m_layout.corners) {
        m_corners = new ui::InspectorMenuRow("Corners", {"Square", "Rounded"}, 0, card);
        m_corners->chips()->onSelect = [this](int index) { act([&] { m_model.setBoxIsRounded(index == 1); }); };
        card->addRow(m_corners);
    }
    if (m_layout.line) {
        m_line = new ui::InspectorMenuRow("Line", {"Solid", "Dashed", "Dotted"}, 0, card);
        m_line->chips()->onSelect = [this](int index) { act([&] { m_model.setLineDash(kDashes[index]); }); };
        card->addRow(m_line);
    }
    if (m_layout.zoom) {
        std::vector<std::string> titles;
        for (double zoom : kMagnifierZooms) titles.push_back(magnifierZoomTitle(zoom));
        m_zoom = new ui::InspectorMenuRow("Zoom", std::move(titles), 0, card);
        m_zoom->chips()->onSelect = [this](int index) { act([&] { m_model.setMagnifierZoom(kMagnifierZooms[index]); }); };
        card->addRow(m_zoom);
    }
    if (m_layout.steps) {
        m_steps = new StepControls(m_model, m_onEditorAction, card->childContext(), card);
        card->addRow(m_steps);
    }
    if (m_layout.strength) {
        m_strength = new ui::RichSlider({.title = "Strength",
                                         .range = {0.15, 1.0},
                                         .defaultValue = 0.55,
                                         .valueText = [](double value) { return ui::percentText(value); },
                                         .fillOrigin = std::nullopt},
                                        m_model.redactionDensity(), card->childContext(), card);
        m_strength->onChange = [this] {
            if (m_onEditorAction) m_onEditorAction();
        };
        m_strength->setValueBinding = [this](double value) { m_model.setRedactionDensity(value); };
        card->addRow(m_strength);
    }
    if (m_layout.renumberCount) {
        m_renumber = new StepRenumberBlock(m_model, m_onEditorAction, options);
        column->addWidget(m_renumber);
    }
}

void AnnotationStylePanel::refreshValues() {
    if (m_swatches) m_swatches->setSelected(m_model.selectedSwatch());
    if (m_marker) m_marker->setSelected(m_model.markerSwatch());
    if (m_sizes) m_sizes->setSelected(strokeWidthChip(m_model.strokeWidth()).value_or(-1));
    if (m_shape) m_shape->chips()->setSelected(m_model.arrowIsCurved() ? 1 : 0);
    if (m_heads) m_heads->chips()->setSelected(m_model.arrowHasTwoHeads() ? 1 : 0);
    if (m_corners) m_corners->chips()->setSelected(m_model.boxIsRounded() ? 1 : 0);
    if (m_line) m_line->chips()->setSelected(indexOf(m_model.lineDash()).value_or(-1));
    if (m_zoom) m_zoom->chips()->setSelected(zoomIndex(m_model.magnifierZoom()).value_or(-1));
    if (m_steps) m_steps->refresh();
    if (m_strength) m_strength->setValue(m_model.redactionDensity());
}

}  // namespace annotation
