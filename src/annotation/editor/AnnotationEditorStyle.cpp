// The tool style of the editor model: copying a selected mark's style, the style setters, the
// remembered style and the numbered steps.

#include <algorithm>
#include <cmath>

#include "annotation/editor/AnnotationEditorModel.h"
#include "annotation/editor/AnnotationStylePreset.h"

namespace annotation {

double stepScale(StepSize size) {
    switch (size) {
    case StepSize::small: return 0.028;
    case StepSize::medium: return 0.039;
    case StepSize::large: return 0.055;
    }
    return 0.039;
}

namespace {

TextAlignment alignmentOf(TextAlign align) {
    switch (align) {
    case TextAlign::middle: return TextAlignment::center;
    case TextAlign::end: return TextAlignment::right;
    case TextAlign::start: return TextAlignment::left;
    }
    return TextAlignment::left;
}

TextAlign engineAlign(TextAlignment alignment) {
    if (alignment == TextAlignment::center) return TextAlign::middle;
    if (alignment == TextAlignment::right) return TextAlign::end;
    return TextAlign::start;
}

bool finiteSwatch(const AnnotationSwatch& swatch) {
    return std::isfinite(swatch.red) && std::isfinite(swatch.green) && std::isfinite(swatch.blue) &&
           std::isfinite(swatch.alpha);
}

}  // namespace

void AnnotationEditorModel::updateEngineStyle(const std::function<void(AnnoCurrentStyle&)>& change) {
    AnnoCurrentStyle style = m_engine.currentStyle();
    change(style);
    m_engine.setCurrentStyle(style);
}

double AnnotationEditorModel::longerImageSide() const {
    return std::max(m_engine.viewport().imageWidth, m_engine.viewport().imageHeight);
}

double AnnotationEditorModel::strokePixels(double width) const {
    const double longer = longerImageSide();
    if (!(longer > 0)) return width;
    return std::max(1.0, width * longer / 900);
}

void AnnotationEditorModel::syncStyleFromSelection() {
    if (m_engine.selectedIds().size() != 1) return;
    const std::vector<AnnoShape> selected = m_engine.selectedShapes();
    if (selected.empty()) return;
    const AnnoShape& shape = selected.front();
    const AnnotationTool tool = shape.tool();

    const AnnotationSwatch* swatch = nullptr;
    double width = 0;
    if (const auto* p = shape.as<GeoProps>()) swatch = &p->swatch, width = p->strokeWidth;
    if (const auto* p = shape.as<DrawProps>()) swatch = &p->swatch, width = p->strokeWidth;
    if (const auto* p = shape.as<ArrowProps>()) swatch = &p->swatch, width = p->strokeWidth;
    if (const auto* p = shape.as<TextProps>()) swatch = &p->swatch;
    if (const auto* p = shape.as<NumberedProps>()) swatch = &p->swatch;

    using T = AnnotationTool;
    const bool coloured = tool == T::rectangle || tool == T::filledRectangle || tool == T::ellipse ||
                          tool == T::line || tool == T::arrow || tool == T::freehand ||
                          tool == T::numberedCircle || tool == T::text || tool == T::callout;
    if (swatch && coloured && finiteSwatch(*swatch)) {
        assign(m_selectedSwatch, *swatch, EditorProperty::selectedSwatch);
        updateEngineStyle([&](AnnoCurrentStyle& style) { style.currentSwatch = *swatch; });
    }
    const bool stroked = tool == T::rectangle || tool == T::ellipse || tool == T::line ||
                         tool == T::arrow || tool == T::freehand || tool == T::marker;
    if (stroked && width > 0 && std::isfinite(width)) {
        const auto* draw = shape.as<DrawProps>();
        double units = draw && draw->marker() ? width / 4.5 : width;
        if (const double longer = longerImageSide(); longer > 0) units = units * 900 / longer;
        assign(m_strokeWidth, units, EditorProperty::strokeWidth);
        updateEngineStyle([&](AnnoCurrentStyle& style) { style.currentStrokeWidth = units; });
    }

    if (const auto* p = shape.as<DrawProps>(); p && p->marker()) {
        assign(m_markerSwatch, p->swatch, EditorProperty::markerSwatch);
        updateEngineStyle([&](AnnoCurrentStyle& style) { style.currentMarkerSwatch = p->swatch; });
    } else if (const auto* p = shape.as<MagnifierProps>()) {
        assign(m_magnifierZoom, p->zoom, EditorProperty::magnifierZoom);
        updateEngineStyle([&](AnnoCurrentStyle& style) { style.currentMagnifierZoom = p->zoom; });
    } else if (const auto* p = shape.as<RedactionProps>()) {
        assign(m_redactionDensity, p->density, EditorProperty::redactionDensity);
        updateEngineStyle([&](AnnoCurrentStyle& style) { style.currentRedactionDensity = p->density; });
    } else if (const auto* p = shape.as<GeoProps>()) {
        if (p->fill == AnnoFillStyle::none) {
            assign(m_lineDash, p->dash, EditorProperty::lineDash);
            updateEngineStyle([&](AnnoCurrentStyle& style) { style.currentDash = p->dash; });
        }
        if (p->geo == GeoKind::rectangle) {
            const bool rounded = p->cornerRadius > 0.5;
            assign(m_boxIsRounded, rounded, EditorProperty::boxIsRounded);
            updateEngineStyle([&](AnnoCurrentStyle& style) { style.currentBoxRounded = rounded; });
        }
    } else if (const auto* p = shape.as<ArrowProps>()) {
        const bool curved = std::abs(p->bend) >= 8;
        assign(m_lineDash, p->dash, EditorProperty::lineDash);
        assign(m_arrowIsCurved, curved, EditorProperty::arrowIsCurved);
        updateEngineStyle([&](AnnoCurrentStyle& style) {
            style.currentDash = p->dash;
            style.currentArrowCurved = curved;
        });
        if (p->arrowheadEnd != Arrowhead::none) {
            const bool twoHeads = p->arrowheadStart != Arrowhead::none;
            assign(m_arrowHasTwoHeads, twoHeads, EditorProperty::arrowHasTwoHeads);
            updateEngineStyle([&](AnnoCurrentStyle& style) {
                style.currentArrowheadStart = twoHeads ? Arrowhead::arrow : Arrowhead::none;
            });
        }
    } else if (const auto* p = shape.as<TextProps>()) {
        assign(m_textFontFamily, p->fontFamily, EditorProperty::textFontFamily);
        assign(m_textFontSize, p->fontSize, EditorProperty::textFontSize);
        assign(m_textIsBold, p->isBold, EditorProperty::textIsBold);
        assign(m_textIsItalic, p->isItalic, EditorProperty::textIsItalic);
        assign(m_textIsUnderline, p->isUnderline, EditorProperty::textIsUnderline);
        assign(m_textAlignment, alignmentOf(p->align), EditorProperty::textAlignment);
    }
}

// --- style setters -------------------------------------------------------------------------

void AnnotationEditorModel::setSwatch(const AnnotationSwatch& swatch) {
    if (!finiteSwatch(swatch)) return;
    assign(m_selectedSwatch, swatch, EditorProperty::selectedSwatch);
    updateEngineStyle([&](AnnoCurrentStyle& style) { style.currentSwatch = swatch; });
    saveStylePreset();
    m_engine.setSelectedSwatch(swatch);
}

void AnnotationEditorModel::setMarkerSwatch(const AnnotationSwatch& swatch) {
    if (!finiteSwatch(swatch)) return;
    assign(m_markerSwatch, swatch, EditorProperty::markerSwatch);
    updateEngineStyle([&](AnnoCurrentStyle& style) { style.currentMarkerSwatch = swatch; });
    saveStylePreset();
    m_engine.setSelectedMarkerSwatch(swatch);
}

void AnnotationEditorModel::setStrokeWidth(double width) {
    if (!std::isfinite(width)) return;
    assign(m_strokeWidth, width, EditorProperty::strokeWidth);
    updateEngineStyle([&](AnnoCurrentStyle& style) { style.currentStrokeWidth = width; });
    saveStylePreset();
    m_engine.setSelectedStrokeWidth(strokePixels(width));
}

void AnnotationEditorModel::setLineDash(DashStyle dash) {
    assign(m_lineDash, dash, EditorProperty::lineDash);
    updateEngineStyle([&](AnnoCurrentStyle& style) { style.currentDash = dash; });
    saveStylePreset();
    // Filled shapes keep their edge: the dash only reaches outlines, lines and arrows.
    m_engine.setSelectedDash(dash);
}

void AnnotationEditorModel::setArrowIsCurved(bool curved) {
    assign(m_arrowIsCurved, curved, EditorProperty::arrowIsCurved);
    updateEngineStyle([&](AnnoCurrentStyle& style) { style.currentArrowCurved = curved; });
    saveStylePreset();
    m_engine.setSelectedArrowCurved(curved);
}

void AnnotationEditorModel::setArrowHasTwoHeads(bool twoHeads) {
    assign(m_arrowHasTwoHeads, twoHeads, EditorProperty::arrowHasTwoHeads);
    updateEngineStyle([&](AnnoCurrentStyle& style) {
        style.currentArrowheadStart = twoHeads ? Arrowhead::arrow : Arrowhead::none;
    });
    saveStylePreset();
    m_engine.setSelectedArrowTwoHeads(twoHeads);
}

void AnnotationEditorModel::setBoxIsRounded(bool rounded) {
    assign(m_boxIsRounded, rounded, EditorProperty::boxIsRounded);
    updateEngineStyle([&](AnnoCurrentStyle& style) { style.currentBoxRounded = rounded; });
    saveStylePreset();
    m_engine.setSelectedBoxRounded(rounded, std::max(6.0, longerImageSide() * 0.014));
}

void AnnotationEditorModel::setRedactionDensity(double density) {
    if (!std::isfinite(density)) return;
    assign(m_redactionDensity, density, EditorProperty::redactionDensity);
    updateEngineStyle([&](AnnoCurrentStyle& style) { style.currentRedactionDensity = density; });
    saveStylePreset();
    m_engine.setSelectedRedactionDensity(density);
}

void AnnotationEditorModel::setMagnifierZoom(double zoom) {
    if (!std::isfinite(zoom)) return;
    assign(m_magnifierZoom, zoom, EditorProperty::magnifierZoom);
    updateEngineStyle([&](AnnoCurrentStyle& style) { style.currentMagnifierZoom = zoom; });
    saveStylePreset();
    m_engine.setSelectedMagnifierZoom(zoom);
}

void AnnotationEditorModel::setTextFontFamily(AnnoFontFamily family) {
    assign(m_textFontFamily, family, EditorProperty::textFontFamily);
    updateEngineStyle([&](AnnoCurrentStyle& style) { style.currentFontFamily = family; });
    saveStylePreset();
    if (selectedTextShape()) m_engine.setSelectedFontFamily(family);
}

void AnnotationEditorModel::setTextFontSize(double size) {
    if (!std::isfinite(size)) return;
    size = std::max(4.0, size);
    assign(m_textFontSize, size, EditorProperty::textFontSize);
    updateEngineStyle([&](AnnoCurrentStyle& style) { style.currentTextFontSize = size; });
    saveStylePreset();
    if (selectedTextShape()) m_engine.setSelectedTextFontSize(size);
}

void AnnotationEditorModel::setTextIsBold(bool bold) {
    assign(m_textIsBold, bold, EditorProperty::textIsBold);
    updateEngineStyle([&](AnnoCurrentStyle& style) { style.currentTextIsBold = bold; });
    saveStylePreset();
    if (selectedTextShape()) m_engine.setSelectedTextBold(bold);
}

void AnnotationEditorModel::setTextIsItalic(bool italic) {
    assign(m_textIsItalic, italic, EditorProperty::textIsItalic);
    updateEngineStyle([&](AnnoCurrentStyle& style) { style.currentTextIsItalic = italic; });
    saveStylePreset();
    if (selectedTextShape()) m_engine.setSelectedTextItalic(italic);
}

void AnnotationEditorModel::setTextIsUnderline(bool underline) {
    assign(m_textIsUnderline, underline, EditorProperty::textIsUnderline);
    updateEngineStyle([&](AnnoCurrentStyle& style) { style.currentTextIsUnderline = underline; });
    saveStylePreset();
    if (selectedTextShape()) m_engine.setSelectedTextUnderline(underline);
}

void AnnotationEditorModel::toggleTextBold() { setTextIsBold(!displayedTextIsBold()); }
void AnnotationEditorModel::toggleTextItalic() { setTextIsItalic(!displayedTextIsItalic()); }
void AnnotationEditorModel::toggleTextUnderline() { setTextIsUnderline(!displayedTextIsUnderline()); }

void AnnotationEditorModel::setTextAlignment(TextAlignment alignment) {
    assign(m_textAlignment, alignment, EditorProperty::textAlignment);
    const TextAlign align = engineAlign(alignment);
    updateEngineStyle([&](AnnoCurrentStyle& style) { style.currentTextAlign = align; });
    saveStylePreset();
    if (!selectedTextShape()) return;
    m_engine.setSelectedTextAlign(align == TextAlign::middle ? Qt::AlignHCenter
                                  : align == TextAlign::end  ? Qt::AlignRight
                                                             : Qt::AlignLeft);
}

// --- remembered style ----------------------------------------------------------------------

void AnnotationEditorModel::saveStylePreset() {
    AnnotationStylePreset preset;
    preset.selectedToolRawValue = std::string(rawValue(m_selectedTool));
    preset.swatchID = m_selectedSwatch.id;
    const auto palette = AnnotationSwatch::palette();
    if (std::find(palette.begin(), palette.end(), m_selectedSwatch) == palette.end()) {
        preset.customSwatch = CodableSwatch::from(m_selectedSwatch);
    }
    preset.strokeWidth = m_strokeWidth;
    preset.redactionDensity = m_redactionDensity;
    preset.textFontName = std::string(foundation::json::enumName(m_textFontFamily));
    preset.textFontSize = m_textFontSize;
    preset.textIsBold = m_textIsBold;
    preset.textIsItalic = m_textIsItalic;
    preset.textIsUnderline = m_textIsUnderline;
    preset.textAlignmentRawValue = static_cast<std::int64_t>(m_textAlignment);
    preset.lineDashRawValue = std::string(foundation::json::enumName(m_lineDash));
    preset.arrowIsCurved = m_arrowIsCurved;
    preset.arrowHasTwoHeads = m_arrowHasTwoHeads;
    preset.boxIsRounded = m_boxIsRounded;
    preset.markerSwatchID = m_markerSwatch.id;
    preset.magnifierZoom = m_magnifierZoom;
    preset.save(m_services.defaults);
}

void AnnotationEditorModel::applyStoredStylePreset() {
    const AnnotationStylePreset preset = AnnotationStylePreset::load(m_services.defaults);
    const AnnoCurrentStyle style = preset.applied(m_engine.currentStyle());
    assign(m_selectedTool, preset.tool(), EditorProperty::selectedTool);
    assign(m_selectedSwatch, style.currentSwatch, EditorProperty::selectedSwatch);
    assign(m_strokeWidth, style.currentStrokeWidth, EditorProperty::strokeWidth);
    assign(m_redactionDensity, style.currentRedactionDensity, EditorProperty::redactionDensity);
    assign(m_textFontFamily, style.currentFontFamily, EditorProperty::textFontFamily);
    assign(m_textFontSize, style.currentTextFontSize, EditorProperty::textFontSize);
    assign(m_textIsBold, style.currentTextIsBold, EditorProperty::textIsBold);
    assign(m_textIsItalic, style.currentTextIsItalic, EditorProperty::textIsItalic);
    assign(m_textIsUnderline, style.currentTextIsUnderline, EditorProperty::textIsUnderline);
    // An alignment this editor has no case for reads as left, the engine's start.
    const auto alignment = preset.textAlignmentRawValue >= 0 && preset.textAlignmentRawValue <= 4
                               ? static_cast<TextAlignment>(preset.textAlignmentRawValue)
                               : TextAlignment::left;
    assign(m_textAlignment, alignment, EditorProperty::textAlignment);
    assign(m_lineDash, style.currentDash, EditorProperty::lineDash);
    assign(m_arrowIsCurved, style.currentArrowCurved, EditorProperty::arrowIsCurved);
    assign(m_arrowHasTwoHeads, preset.arrowHasTwoHeads.value_or(false), EditorProperty::arrowHasTwoHeads);
    assign(m_boxIsRounded, style.currentBoxRounded, EditorProperty::boxIsRounded);
    assign(m_markerSwatch, style.currentMarkerSwatch, EditorProperty::markerSwatch);
    assign(m_magnifierZoom, style.currentMagnifierZoom, EditorProperty::magnifierZoom);
    m_engine.setCurrentStyle(style);
}

// --- numbered steps ------------------------------------------------------------------------

namespace {

const NumberedProps* loneSelectedStep(const AnnoEditor& engine, const AnnoShape** shapeOut,
                                      std::vector<AnnoShape>& holder) {
    if (engine.selectedIds().size() != 1) return nullptr;
    holder = engine.selectedShapes();
    if (holder.size() != 1) return nullptr;
    if (shapeOut) *shapeOut = &holder.front();
    return holder.front().as<NumberedProps>();
}

}  // namespace

std::int64_t AnnotationEditorModel::displayedStepNumber() const {
    std::vector<AnnoShape> holder;
    if (const auto* step = loneSelectedStep(m_engine, nullptr, holder)) return step->value;
    return m_engine.nextNumberedValue();
}

std::int64_t AnnotationEditorModel::numberedStepCount() const {
    return std::ranges::count_if(m_engine.document().shapes(),
                                 [](const AnnoShape& shape) { return shape.as<NumberedProps>(); });
}

bool AnnotationEditorModel::stepsAreInOrder() const {
    std::int64_t expected = 1;
    for (const AnnoShape& shape : m_engine.document().shapes()) {
        if (const auto* step = shape.as<NumberedProps>()) {
            if (step->value != expected++) return false;
        }
    }
    return true;
}

void AnnotationEditorModel::adjustStepNumber(std::int64_t amount) {
    std::vector<AnnoShape> holder;
    if (loneSelectedStep(m_engine, nullptr, holder)) {
        m_engine.stepSelectedNumbers(amount);
        return;
    }
    amount = std::clamp<std::int64_t>(amount, -1000, 1000);
    const std::int64_t next = std::clamp<std::int64_t>(
        std::clamp<std::int64_t>(m_engine.nextNumberedValue(), -2000, 2000) + amount, 1, 999);
    m_engine.setNumberedStartValue(next);
    bumpRevision();
}

void AnnotationEditorModel::resetStepNumbering() {
    m_engine.setNumberedStartValue(std::nullopt);
    bumpRevision();
}

StepSize AnnotationEditorModel::numberedStepSize() const {
    double a = m_engine.currentStyle().currentNumberedScale;
    std::vector<AnnoShape> holder;
    const double longer = std::max(m_imageSize.width(), m_imageSize.height());
    if (const auto* step = loneSelectedStep(m_engine, nullptr, holder); step && longer > 0) {
        a = step->diameter / longer;
    }
    const double d0 = std::abs(a - 0.028);
    const double d1 = std::abs(a - 0.039);
    const double d2 = std::abs(a - 0.055);
    StepSize choice = d1 < d0 ? StepSize::medium : StepSize::small;
    if (d2 < (choice == StepSize::medium ? d1 : d0)) choice = StepSize::large;
    return choice;
}

void AnnotationEditorModel::setNumberedStepSize(StepSize size) {
    const double scale = stepScale(size);
    updateEngineStyle([&](AnnoCurrentStyle& style) { style.currentNumberedScale = scale; });
    const std::vector<AnnoShape> selected = m_engine.selectedShapes();
    const bool anyStep = std::ranges::any_of(
        selected, [](const AnnoShape& shape) { return shape.as<NumberedProps>() != nullptr; });
    if (anyStep) {
        m_engine.setSelectedNumberedDiameter(std::max(24.0, scale * longerImageSide()));
    } else {
        bumpRevision();
    }
}

}  // namespace annotation
