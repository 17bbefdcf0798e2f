#include <gtest/gtest.h>

#include "annotation/editor/EditorModelFixture.h"
#include "annotation/engine/ShapeFixtures.h"

namespace annotation {
namespace {

void select(AnnotationEditorModel& model, std::vector<AnnoShape> shapes) {
    AnnoShapeIDSet ids;
    for (const auto& shape : shapes) ids.insert(shape.id);
    model.engine().replaceDocument(std::move(shapes), {});
    model.engine().setTool(AnnotationTool::select);
    model.engine().setSelectedIds(ids);
}

struct Uses {
    bool color, marker, stroke, curve, heads, rounded, dash;
    bool operator==(const Uses&) const = default;
};

Uses usesOf(const AnnotationEditorModel& model) {
    return {model.usesColor(),      model.usesMarkerColor(),    model.usesStrokeWidth(),
            model.usesArrowCurve(), model.usesArrowHeads(),     model.usesRoundedCorners(),
            model.usesLineDash()};
}

TEST_F(EditorModelTest, StyleTargetsFollowTheSelectionOrTheTool) {
    m_model->selectTool(AnnotationTool::select);
    EXPECT_FALSE(m_model->styleTargetTool());
    EXPECT_EQ(usesOf(*m_model), (Uses{}));
    EXPECT_FALSE(m_model->usesRedactionDensity());

    AnnoShape filled = rectangleAt("f", 0, 0, 10, 10);
    std::get<GeoProps>(filled.kind).fill = AnnoFillStyle::solid;
    AnnoShape spotlight = shapeAt("h", 0, 0, HighlightProps{.w = 5, .h = 5});
    select(*m_model, {filled, spotlight});
    EXPECT_EQ(usesOf(*m_model), (Uses{.color = true, .rounded = true}));

    select(*m_model, {arrowAt("l", {0, 0}, {5, 5}, ArrowProps{.arrowheadEnd = Arrowhead::none})});
    EXPECT_EQ(usesOf(*m_model), (Uses{.color = true, .stroke = true, .curve = true, .dash = true}));

    select(*m_model, {shapeAt("m", 0, 0, DrawProps{.points = {{0, 0, 1}}, .isMarker = true})});
    EXPECT_EQ(usesOf(*m_model), (Uses{.marker = true, .stroke = true}));

    m_model->engine().setSelectedIds({});
    m_model->selectTool(AnnotationTool::blur);
    EXPECT_TRUE(m_model->usesRedactionDensity());
    EXPECT_FALSE(m_model->usesColor());
}

TEST_F(EditorModelTest, TextStyleShowsTheSelectedTextAndSetsIt) {
    AnnoShape text = shapeAt("t", 0, 0, TextProps{.text = "hi", .fontSize = 30, .isBold = true});
    select(*m_model, {text, rectangleAt("r", 0, 0, 5, 5)});
    EXPECT_FALSE(m_model->showsTextStyle());
    EXPECT_EQ(m_model->displayedTextFontSize(), 48);

    select(*m_model, {text});
    EXPECT_TRUE(m_model->showsTextStyle());
    EXPECT_EQ(m_model->displayedTextFontSize(), 30);
    m_model->setTextFontSize(2);
    EXPECT_EQ(m_model->textFontSize(), 4);
    EXPECT_EQ(m_model->engine().currentStyle().currentTextFontSize, 4);
    EXPECT_EQ(std::get<TextProps>(m_model->engine().document().shape({"t"})->kind).fontSize, 4);

    m_model->toggleTextBold();  // the mark is bold: bold goes off for it and for new text
    EXPECT_FALSE(std::get<TextProps>(m_model->engine().document().shape({"t"})->kind).isBold);
    EXPECT_FALSE(m_model->textIsBold());

    m_model->setTextAlignment(TextAlignment::right);
    EXPECT_EQ(m_model->engine().currentStyle().currentTextAlign, TextAlign::end);
    m_model->setTextAlignment(TextAlignment::justified);
    EXPECT_EQ(m_model->engine().currentStyle().currentTextAlign, TextAlign::start);

    m_model->engine().setSelectedIds({});
    const auto depth = m_model->engine().undoStack().size();
    m_model->setTextIsItalic(true);
    EXPECT_EQ(m_model->engine().undoStack().size(), depth);
    EXPECT_TRUE(m_model->engine().currentStyle().currentTextIsItalic);
}

}  // namespace
}  // namespace annotation
