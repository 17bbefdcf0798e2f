// Which style controls apply to what the user works on, and the text style they show.

#include <algorithm>

#include "annotation/editor/AnnotationEditorModel.h"

namespace annotation {

namespace {

using T = AnnotationTool;

bool oneOf(std::optional<AnnotationTool> tool, std::initializer_list<AnnotationTool> tools) {
    return tool && std::ranges::find(tools, *tool) != tools.end();
}

bool isMarker(const AnnoShape& shape) {
    const auto* draw = shape.as<DrawProps>();
    return draw && draw->marker();
}

bool outlined(const AnnoShape& shape) {
    const auto* geo = shape.as<GeoProps>();
    return geo && (geo->geo == GeoKind::ellipse || geo->fill != AnnoFillStyle::solid);
}

}  // namespace

std::optional<AnnotationTool> AnnotationEditorModel::styleTargetTool() const {
    const std::vector<AnnoShape> selected = m_engine.selectedShapes();
    if (!selected.empty()) return selected.front().tool();
    if (m_selectedTool == AnnotationTool::select) return std::nullopt;
    return m_selectedTool;
}

namespace {

// A mark rule over the selection when there is one, else the tool rule over the target tool.
template <typename MarkRule>
bool targetUses(const AnnoEditor& engine, std::optional<AnnotationTool> tool, MarkRule markRule,
                std::initializer_list<AnnotationTool> tools) {
    const std::vector<AnnoShape> selected = engine.selectedShapes();
    if (!selected.empty()) return std::ranges::any_of(selected, markRule);
    return oneOf(tool, tools);
}

}  // namespace

bool AnnotationEditorModel::usesColor() const {
    return targetUses(
        m_engine, styleTargetTool(),
        [](const AnnoShape& s) {
            return s.as<GeoProps>() || (s.as<DrawProps>() && !isMarker(s)) || s.as<ArrowProps>() ||
                   s.as<TextProps>() || s.as<NumberedProps>();
        },
        {T::rectangle, T::filledRectangle, T::ellipse, T::line, T::arrow, T::freehand,
         T::numberedCircle, T::text, T::callout});
}

bool AnnotationEditorModel::usesMarkerColor() const {
    return targetUses(m_engine, styleTargetTool(), isMarker, {T::marker});
}

bool AnnotationEditorModel::usesStrokeWidth() const {
    return targetUses(
        m_engine, styleTargetTool(),
        [](const AnnoShape& s) { return outlined(s) || s.as<DrawProps>() || s.as<ArrowProps>(); },
        {T::rectangle, T::ellipse, T::line, T::arrow, T::freehand, T::marker});
}

bool AnnotationEditorModel::usesArrowCurve() const {
    return targetUses(
        m_engine, styleTargetTool(), [](const AnnoShape& s) { return s.as<ArrowProps>() != nullptr; },
        {T::line, T::arrow});
}

bool AnnotationEditorModel::usesArrowHeads() const {
    return targetUses(
        m_engine, styleTargetTool(),
        [](const AnnoShape& s) {
            const auto* arrow = s.as<ArrowProps>();
            return arrow && (arrow->arrowheadStart != Arrowhead::none ||
                             arrow->arrowheadEnd != Arrowhead::none);
        },
        {T::arrow});
}

bool AnnotationEditorModel::usesRoundedCorners() const {
    return targetUses(
        m_engine, styleTargetTool(),
        [](const AnnoShape& s) {
            const auto* geo = s.as<GeoProps>();
            return geo && geo->geo == GeoKind::rectangle;
        },
        {T::rectangle, T::filledRectangle});
}

bool AnnotationEditorModel::usesLineDash() const {
    return targetUses(
        m_engine, styleTargetTool(),
        [](const AnnoShape& s) { return outlined(s) || s.as<ArrowProps>(); },
        {T::rectangle, T::ellipse, T::line, T::arrow});
}

bool AnnotationEditorModel::usesMagnifierZoom() const {
    return targetUses(
        m_engine, styleTargetTool(), [](const AnnoShape& s) { return s.as<MagnifierProps>() != nullptr; },
        {T::magnifier});
}

bool AnnotationEditorModel::usesNumberedSteps() const {
    return targetUses(
        m_engine, styleTargetTool(), [](const AnnoShape& s) { return s.as<NumberedProps>() != nullptr; },
        {T::numberedCircle});
}

bool AnnotationEditorModel::usesRedactionDensity() const {
    return targetUses(
        m_engine, styleTargetTool(), [](const AnnoShape& s) { return s.as<RedactionProps>() != nullptr; },
        {T::pixelate, T::blur});
}

std::optional<AnnoShape> AnnotationEditorModel::selectedTextShape() const {
    if (m_engine.selectedIds().size() != 1) return std::nullopt;
    const auto shape = m_engine.document().shape(*m_engine.selectedIds().begin());
    if (!shape || !shape->as<TextProps>()) return std::nullopt;
    return shape;
}

bool AnnotationEditorModel::showsTextStyle() const {
    if (!m_engine.selectedIds().empty()) return selectedTextShape().has_value();
    return m_selectedTool == T::text || m_selectedTool == T::callout;
}

double AnnotationEditorModel::displayedTextFontSize() const {
    const auto text = selectedTextShape();
    return text ? text->as<TextProps>()->fontSize : m_textFontSize;
}

AnnoFontFamily AnnotationEditorModel::displayedTextFontFamily() const {
    const auto text = selectedTextShape();
    return text ? text->as<TextProps>()->fontFamily : m_textFontFamily;
}

bool AnnotationEditorModel::displayedTextIsBold() const {
    const auto text = selectedTextShape();
    return text ? text->as<TextProps>()->isBold : m_textIsBold;
}

bool AnnotationEditorModel::displayedTextIsItalic() const {
    const auto text = selectedTextShape();
    return text ? text->as<TextProps>()->isItalic : m_textIsItalic;
}

bool AnnotationEditorModel::displayedTextIsUnderline() const {
    const auto text = selectedTextShape();
    return text ? text->as<TextProps>()->isUnderline : m_textIsUnderline;
}

}  // namespace annotation
