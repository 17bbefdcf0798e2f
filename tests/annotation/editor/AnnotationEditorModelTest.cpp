#include "annotation/editor/AnnotationEditorModel.h"

#include <gtest/gtest.h>

#include "annotation/editor/AnnotationStylePreset.h"
#include "annotation/editor/EditorModelFixture.h"
#include "annotation/engine/ShapeFixtures.h"

namespace annotation {
namespace {

// Puts a picture size into the engine's viewport as a load would, without a file.
void showPicture(AnnotationEditorModel& model, double width, double height) {
    model.engine().setViewport({Box{}, width, height});
}

void select(AnnotationEditorModel& model, std::vector<AnnoShape> shapes) {
    AnnoShapeIDSet ids;
    for (const auto& shape : shapes) ids.insert(shape.id);
    model.engine().replaceDocument(std::move(shapes), {});
    model.engine().setTool(AnnotationTool::select);
    model.engine().setSelectedIds(ids);
}

TEST_F(EditorModelTest, NewModelDefaultsAndTheChangeOnlyRule) {
    EXPECT_EQ(m_model->selectedTool(), AnnotationTool::rectangle);
    EXPECT_EQ(m_model->selectedSwatch(), AnnotationSwatch::defaultRed());
    EXPECT_EQ(m_model->strokeWidth(), 4);
    EXPECT_EQ(m_model->redactionDensity(), 0.55);
    EXPECT_EQ(m_model->lineDash(), DashStyle::solid);
    EXPECT_EQ(m_model->markerSwatch().id, "yellow");
    EXPECT_EQ(m_model->magnifierZoom(), 2);
    EXPECT_EQ(m_model->textFontFamily(), AnnoFontFamily::pro);
    EXPECT_EQ(m_model->textFontSize(), 48);
    EXPECT_TRUE(m_model->textIsBold());
    EXPECT_EQ(m_model->textAlignment(), TextAlignment::left);
    EXPECT_EQ(m_model->cropRect(), QRectF(0, 0, 1, 1));
    EXPECT_FALSE(m_model->hasUnsavedChanges());

    m_model->setSwatch(AnnotationSwatch::defaultRed());
    EXPECT_EQ(count(EditorProperty::selectedSwatch), 0);
    m_model->selectTool(AnnotationTool::rectangle);
    EXPECT_EQ(count(EditorProperty::selectedTool), 0);
    EXPECT_EQ(count(EditorProperty::toolPickCount), 1);
    EXPECT_EQ(m_model->toolPickCount(), 1);
    // Every number checked where it enters.
    m_model->setStrokeWidth(std::nan(""));
    m_model->setTextFontSize(std::numeric_limits<double>::infinity());
    EXPECT_EQ(m_model->strokeWidth(), 4);
    EXPECT_EQ(m_model->textFontSize(), 48);
}

TEST_F(EditorModelTest, PointerEventsMapViewPointsToPicturePixels) {
    m_model->engine().setViewport({Box{50, 20, 1000, 600}, 2000, 1200});
    const PointerInfo plain = m_model->makePointerEvent(std::nullopt, {150, 120});
    EXPECT_EQ(plain.pagePoint, (Vec{200, 200, 1}));
    EXPECT_EQ(plain.canvasPagePoint, (Vec{200, 200, 1}));
    EXPECT_FALSE(plain.picturePagePoint);
    const PointerInfo tilted = m_model->makePointerEvent(QPointF(160, 130), {150, 120});
    EXPECT_EQ(tilted.pagePoint, (Vec{220, 220, 1}));
    EXPECT_EQ(tilted.picturePagePoint, (Vec{220, 220, 1}));
    EXPECT_EQ(tilted.canvasPagePoint, (Vec{200, 200, 1}));

    m_model->engine().setViewport({Box{50, 20, 0, 0}, 0, 0});
    EXPECT_EQ(m_model->makePointerEvent(std::nullopt, {150, 120}).pagePoint, (Vec{100, 100, 1}));
    m_keys = Qt::ShiftModifier | Qt::ControlModifier;
    const PointerInfo keyed = m_model->makePointerEvent(std::nullopt, {0, 0});
    EXPECT_TRUE(keyed.shift && keyed.command && !keyed.alt);
}

TEST_F(EditorModelTest, ClicksCountWithinTheIntervalAndFivePoints) {
    const QRectF frame(0, 0, 400, 300);
    m_model->selectTool(AnnotationTool::select);
    std::vector<std::int64_t> counts;
    const auto press = [&](QPointF at, double later) {
        m_now += later;
        m_model->beginPress(std::nullopt, at, frame);
        m_model->endPress(std::nullopt, at, frame);
        counts.push_back(m_model->lastClickCount());
    };
    press({10, 10}, 0);
    press({12, 13}, 0.1);
    press({12, 13}, 0.1);
    press({18, 13}, 0.1);  // 6 points from the last
    press({18, 13}, 0.6);  // after the interval
    EXPECT_EQ(counts, (std::vector<std::int64_t>{1, 2, 3, 1, 1}));
}

TEST_F(EditorModelTest, CroppingBlocksPressesAndHover) {
    const auto shot = capture();
    m_model->load(shot);
    m_model->beginCrop();
    ASSERT_TRUE(m_model->isCropping());
    const auto revision = m_model->revision();
    m_model->beginPress(std::nullopt, {10, 10}, {0, 0, 400, 300});
    EXPECT_EQ(m_model->revision(), revision);
    EXPECT_EQ(m_model->hoverHint(std::nullopt, {10, 10}, {0, 0, 400, 300}), AnnoPointerHint::plain);
}

TEST_F(EditorModelTest, SelectionStyleIsCopiedIntoTheModel) {
    showPicture(*m_model, 1800, 1200);
    AnnoShape box = rectangleAt("r", 0, 0, 100, 100);
    auto& geo = std::get<GeoProps>(box.kind);
    geo.strokeWidth = 8;
    geo.cornerRadius = 3;
    geo.dash = DashStyle::dotted;
    geo.swatch = AnnotationSwatch::palette()[6];
    select(*m_model, {box});
    m_model->syncStyleFromSelection();
    EXPECT_EQ(m_model->strokeWidth(), 4);
    EXPECT_EQ(m_model->selectedSwatch().id, "blue");
    EXPECT_EQ(m_model->lineDash(), DashStyle::dotted);
    EXPECT_TRUE(m_model->boxIsRounded());
    EXPECT_EQ(m_model->engine().currentStyle().currentStrokeWidth, 4);

    showPicture(*m_model, 900, 600);
    select(*m_model, {shapeAt("m", 0, 0,
                              DrawProps{.points = {{0, 0, 1}, {9, 9, 1}},
                                        .swatch = AnnotationSwatch::palette()[4],
                                        .strokeWidth = 18,
                                        .isMarker = true})});
    m_model->syncStyleFromSelection();
    EXPECT_EQ(m_model->strokeWidth(), 4);
    EXPECT_EQ(m_model->markerSwatch().id, "green");
    EXPECT_EQ(m_model->selectedSwatch().id, "blue");  // markers leave the colour alone

    AnnoShape arrow = arrowAt("a", {0, 0}, {100, 0},
                              ArrowProps{.bend = -7.5, .arrowheadStart = Arrowhead::arrow});
    select(*m_model, {arrow});
    m_model->syncStyleFromSelection();
    EXPECT_FALSE(m_model->arrowIsCurved());
    EXPECT_TRUE(m_model->arrowHasTwoHeads());

    select(*m_model, {shapeAt("t", 0, 0, TextProps{.text = "x", .align = TextAlign::middle})});
    const TextAlign engineAlign = m_model->engine().currentStyle().currentTextAlign;
    m_model->syncStyleFromSelection();
    EXPECT_EQ(m_model->textAlignment(), TextAlignment::center);
    EXPECT_EQ(m_model->engine().currentStyle().currentTextAlign, engineAlign);

    // Two marks selected: nothing is copied.
    select(*m_model, {rectangleAt("p", 0, 0, 9, 9), rectangleAt("q", 0, 0, 9, 9)});
    const auto before = m_changes.size();
    m_model->syncStyleFromSelection();
    EXPECT_EQ(m_changes.size(), before);
}

TEST_F(EditorModelTest, StyleSettersReachSelectedMarksInPictureUnits) {
    showPicture(*m_model, 1800, 1200);
    AnnoShape box = rectangleAt("r", 0, 0, 100, 100);
    AnnoShape marker = shapeAt("m", 0, 0, DrawProps{.points = {{0, 0, 1}}, .isMarker = true});
    AnnoShape text = shapeAt("t", 0, 0, TextProps{.text = "x", .fontSize = 30});
    select(*m_model, {box, marker, text});
    m_model->setStrokeWidth(4);
    const auto& doc = m_model->engine().document();
    EXPECT_EQ(std::get<GeoProps>(doc.shape({"r"})->kind).strokeWidth, 8);
    EXPECT_EQ(std::get<DrawProps>(doc.shape({"m"})->kind).strokeWidth, 36);
    EXPECT_EQ(std::get<TextProps>(doc.shape({"t"})->kind).fontSize, 30);
    EXPECT_EQ(m_model->engine().undoStack().size(), 1u);
    EXPECT_EQ(AnnotationStylePreset::load(m_defaults).strokeWidth, 4);

    showPicture(*m_model, 100, 100);
    m_model->setStrokeWidth(4);
    EXPECT_EQ(std::get<GeoProps>(doc.shape({"r"})->kind).strokeWidth, 1);

    select(*m_model, {arrowAt("a", {0, 0}, {300, 400}), arrowAt("b", {0, 0}, {10, 0}, ArrowProps{.bend = -20})});
    m_model->setArrowIsCurved(true);
    EXPECT_EQ(std::get<ArrowProps>(doc.shape({"a"})->kind).bend, 100);
    EXPECT_EQ(std::get<ArrowProps>(doc.shape({"b"})->kind).bend, -20);

    showPicture(*m_model, 1000, 800);
    select(*m_model, {rectangleAt("r", 0, 0, 100, 100)});
    m_model->setBoxIsRounded(true);
    EXPECT_EQ(std::get<GeoProps>(doc.shape({"r"})->kind).cornerRadius, 14);

    // Nothing selected: the model, the engine and the remembered style change, no undo step.
    m_model->engine().setSelectedIds({});
    const auto undoDepth = m_model->engine().undoStack().size();
    m_model->setSwatch(AnnotationSwatch::palette()[0]);
    EXPECT_EQ(m_model->engine().undoStack().size(), undoDepth);
    EXPECT_EQ(m_model->engine().currentStyle().currentSwatch.id, "black");
    EXPECT_EQ(AnnotationStylePreset::load(m_defaults).swatchID, "black");
}

TEST_F(EditorModelTest, NumberedSteps) {
    m_model->load(capture(2000, 1000));
    AnnoShape step = shapeAt("s", 100, 100, NumberedProps{.value = 1, .diameter = 78});
    select(*m_model, {step});
    m_model->setNumberedStepSize(StepSize::large);
    const AnnoShape resized = *m_model->engine().document().shape({"s"});
    EXPECT_EQ(std::get<NumberedProps>(resized.kind).diameter, 110);
    EXPECT_EQ(resized.x, 84);
    EXPECT_EQ(resized.y, 84);
    EXPECT_EQ(m_model->numberedStepSize(), StepSize::large);

    m_model->engine().replaceDocument({shapeAt("a", 0, 0, NumberedProps{.value = 1}),
                                       shapeAt("b", 0, 0, NumberedProps{.value = 2}),
                                       shapeAt("c", 0, 0, NumberedProps{.value = 7})},
                                      {});
    m_model->adjustStepNumber(+3);
    m_model->resetStepNumbering();
    EXPECT_EQ(m_model->displayedStepNumber(), 8);
    EXPECT_FALSE(m_model->stepsAreInOrder());
    EXPECT_EQ(m_model->numberedStepCount(), 3);

    m_model->engine().replaceDocument({}, {});
    m_model->adjustStepNumber(-1);
    EXPECT_EQ(m_model->displayedStepNumber(), 1);
    for (const auto& [scale, size] : {std::pair{0.03, StepSize::small}, std::pair{0.045, StepSize::medium},
                                      std::pair{0.05, StepSize::large}}) {
        AnnoCurrentStyle style = m_model->engine().currentStyle();
        style.currentNumberedScale = scale;
        m_model->engine().setCurrentStyle(style);
        EXPECT_EQ(m_model->numberedStepSize(), size) << scale;
    }
}

TEST_F(EditorModelTest, RememberedStyleCarriesToTheNextEditor) {
    m_model->selectTool(AnnotationTool::arrow);
    m_model->setSwatch(AnnotationSwatch::custom(0.1, 0.2, 0.3, 1));
    m_model->setLineDash(DashStyle::dashed);
    m_model->setTextAlignment(TextAlignment::center);
    m_model->setArrowHasTwoHeads(true);

    auto next = makeModel();
    next->load(capture());
    EXPECT_EQ(next->selectedTool(), AnnotationTool::arrow);
    EXPECT_EQ(next->engine().tool(), AnnotationTool::arrow);
    EXPECT_EQ(next->selectedSwatch().id, "custom-25-51-76-255");
    EXPECT_EQ(next->lineDash(), DashStyle::dashed);
    EXPECT_EQ(next->textAlignment(), TextAlignment::center);
    EXPECT_EQ(next->engine().currentStyle().currentTextAlign, TextAlign::middle);
    EXPECT_TRUE(next->arrowHasTwoHeads());
    EXPECT_EQ(next->engine().currentStyle().currentArrowheadStart, Arrowhead::arrow);
}

// Copying a text mark's style touches the model only; the next save still stores what the
// panel shows, not the engine's older font.
TEST_F(EditorModelTest, RememberedFontIsTheOneCopiedFromTheSelection) {
    select(*m_model, {shapeAt("t", 0, 0,
                              TextProps{.text = "x", .fontFamily = AnnoFontFamily::rounded})});
    m_model->syncStyleFromSelection();
    ASSERT_EQ(m_model->engine().currentStyle().currentFontFamily, AnnoFontFamily::pro);
    m_model->setSwatch(AnnotationSwatch::palette()[6]);

    EXPECT_EQ(AnnotationStylePreset::load(m_defaults).textFontName, "rounded");
    auto next = makeModel();
    next->load(capture());
    EXPECT_EQ(next->textFontFamily(), AnnoFontFamily::rounded);
    EXPECT_EQ(next->engine().currentStyle().currentFontFamily, AnnoFontFamily::rounded);
}

TEST_F(EditorModelTest, ZoomSteps) {
    AnnotationCanvasViewport viewport;
    viewport.update({{1000, 800}, {1200, 900}, 1, {44, 28}});
    viewport.scale = 9;
    m_model->setCanvasViewport(viewport);
    m_model->zoomIn();
    EXPECT_EQ(m_model->canvasViewport().zoomPercent(), 1000);
    m_model->zoomCanvas(0, {0, 0});
    EXPECT_EQ(m_model->canvasViewport().zoomPercent(), 1000);
    m_model->setZoomPercent(100);
    EXPECT_EQ(m_model->canvasViewport().zoomPercent(), 100);
    m_model->zoomToFit();
    EXPECT_TRUE(m_model->canvasViewport().isFitting);
    m_model->resetCanvasViewport();
    EXPECT_EQ(m_model->canvasViewport(), AnnotationCanvasViewport{});
}

// While Motion previews a look, the canvas content is as large as that look makes it.
TEST_F(EditorModelTest, CanvasContentSizeFollowsTheMotionPreviewLook) {
    m_model->load(capture(400, 300));
    AnnotationBackgroundSettings still = m_model->backgroundSettings();
    still.style = AnnotationBackgroundStyle::solid({"white", "White", 1, 1, 1, 1});
    still.padding = 0;
    m_model->setBackgroundSettings(still);
    const QSizeF bare = m_model->canvasContentSize();
    AnnotationBackgroundSettings preview = still;
    preview.padding = 0.2;
    m_model->setMotionPreviewSettings(preview);
    EXPECT_GT(m_model->canvasContentSize().width(), bare.width());
    m_model->setMotionPreviewSettings(std::nullopt);
    EXPECT_EQ(m_model->canvasContentSize(), bare);
}

}  // namespace
}  // namespace annotation
