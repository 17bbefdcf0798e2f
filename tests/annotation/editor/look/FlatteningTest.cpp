#include <gtest/gtest.h>

#include <QImageReader>
#include <QTemporaryDir>
#include <fstream>

#include "../../engine/GuiApplication.h"
#include "LookFixtures.h"
#include "annotation/editor/look/AnnotatedImageFlattening.h"
#include "annotation/editor/look/AnnotationSceneLayers.h"
#include "annotation/engine/ShapeFixtures.h"
#include "foundation/AtomicFile.h"
#include "platform/linux/QtImageCodec.h"

namespace annotation {
namespace {

using Look = AnnotationBackgroundSettings;

AnnoShape mark(const std::string& id, AnnoShapeKind kind, std::optional<AnnoShapeLayer> layer,
               double x = 20, double y = 20) {
    AnnoShape shape;
    shape.id = AnnoShapeID{id};
    shape.x = x;
    shape.y = y;
    shape.kind = std::move(kind);
    shape.layer = layer;
    return shape;
}

GeoProps box(double w, double h, double stroke) {
    GeoProps props;
    props.w = w;
    props.h = h;
    props.strokeWidth = stroke;
    return props;
}

std::vector<std::string> ids(const std::vector<AnnoShape>& shapes) {
    std::vector<std::string> out;
    for (const auto& s : shapes) out.push_back(s.id.raw);
    return out;
}

TEST(AnnotationSceneLayers, SplitFollowsTiltKindAndLayer) {
    const std::vector<AnnoShape> shapes{
        mark("text-on-canvas", TextProps{}, AnnoShapeLayer::canvas),
        mark("spotlight-on-canvas", HighlightProps{50, 50}, AnnoShapeLayer::canvas),
        mark("box-without-layer", box(10, 10, 1), std::nullopt),
        mark("box-on-picture", box(10, 10, 1), AnnoShapeLayer::picture),
    };
    const std::vector<ArrowBinding> bindings{bindingOf("arrow", "box-on-picture", ArrowTerminal::end)};
    Look flat;
    const auto all = splitSceneShapes(shapes, bindings, flat);
    EXPECT_EQ(all.picture.size(), 4u);
    EXPECT_TRUE(all.canvas.empty());
    EXPECT_EQ(all.bindings, bindings);

    Look tilted;
    tilted.camera.tiltXDegrees = 10;
    const auto split = splitSceneShapes(shapes, bindings, tilted);
    EXPECT_EQ(split.bindings, bindings);
    EXPECT_EQ(
        ids(split.picture),
        (std::vector<std::string>{"spotlight-on-canvas", "box-without-layer", "box-on-picture"}));
    EXPECT_EQ(ids(split.canvas), (std::vector<std::string>{"text-on-canvas"}));
}

TEST(AnnotationSceneLayers, BoundsGrowByStrokeAndTwoPercent) {
    const QRectF rect(0, 0, 1000, 500);
    const QSizeF picture(1000, 500);
    // 2 % of the longer side is 20.
    const auto hairline =
        pictureAnnotationBounds({mark("a", box(100, 50, 1), {}, 100, 100)}, {}, rect, picture);
    ASSERT_TRUE(hairline);
    EXPECT_NEAR(hairline->left(), 100 - 8 - 20, 1e-6);
    EXPECT_NEAR(hairline->width(), 100 + 2 * 28, 1e-6);
    const auto thick =
        pictureAnnotationBounds({mark("b", box(100, 50, 10), {}, 100, 100)}, {}, rect, picture);
    ASSERT_TRUE(thick);
    EXPECT_NEAR(thick->top(), 100 - 20 - 20, 1e-6);
    EXPECT_FALSE(pictureAnnotationBounds({}, {}, rect, picture));
}

TEST(AnnotationSceneLayers, SamplingStaysOnTheDevice) {
    QImage image(40, 30, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::red);
    QPainter painter(&image);
    EXPECT_FALSE(sampleContext(painter, QRectF(100, 100, 10, 10)));
    const auto part = sampleContext(painter, QRectF(30, 20, 20, 20));
    ASSERT_TRUE(part);
    EXPECT_EQ(part->size(), QSize(10, 10));
}

class Flattening : public ::testing::Test {
protected:
    void SetUp() override {
        ensureGuiApplication();
        ASSERT_TRUE(m_folder.isValid());
        m_source = path("source.png");
        ASSERT_TRUE(samplePicture(600, 400).save(QString::fromStdString(m_source.string())));
    }
    std::filesystem::path path(const std::string& name) const {
        return std::filesystem::path(m_folder.path().toStdString()) / name;
    }

    QTemporaryDir m_folder;
    std::filesystem::path m_source;
    platform::QtImageCodec m_codec;
};

// An arrow dropped on a box keeps the points where the pointer went; the box then moved away.
// The saved picture draws the arrow as the editor does, up to the box's outline, not to where
// the pointer let go.
TEST_F(Flattening, ABoundArrowEndsAtTheOutlineOfItsMovedTarget) {
    QImage white(600, 400, QImage::Format_ARGB32_Premultiplied);
    white.fill(Qt::white);
    const std::vector<AnnoShape> shapes{rectangleAt("box", 400, 150, 100, 100),
                                        arrowAt("arrow", {50, 200, 1}, {150, 200, 1})};
    const auto isRed = [](QRgb c) { return qRed(c) > 200 && qGreen(c) < 120 && qBlue(c) < 120; };

    const auto unbound = renderFlattenedImage(white, {shapes, {}}, Look{});
    ASSERT_TRUE(unbound);
    EXPECT_TRUE(isRed(unbound->pixel(100, 200)));
    EXPECT_FALSE(isRed(unbound->pixel(330, 200)));  // the arrow stops at x 150

    const auto bound =
        renderFlattenedImage(white, {shapes, {bindingOf("arrow", "box", ArrowTerminal::end)}}, Look{});
    ASSERT_TRUE(bound);
    EXPECT_TRUE(isRed(bound->pixel(330, 200)));   // it runs on towards the box
    EXPECT_FALSE(isRed(bound->pixel(430, 200)));  // and stops at its outline, head outside
}

TEST_F(Flattening, RedactionScaleFollowsTheWorkingCopy) {
    EXPECT_DOUBLE_EQ(flatteningRedactionScale({3000, 2000}), 1.0416666666666667);
    EXPECT_DOUBLE_EQ(flatteningRedactionScale({5760, 3000}), 2);
    EXPECT_DOUBLE_EQ(flatteningRedactionScale({2000, 1000}), 1);
    EXPECT_DOUBLE_EQ(flatteningRedactionScale({0, 0}), 1);
}

TEST_F(Flattening, BareLookKeepsThePictureSizeAndBurnsTheMarksIn) {
    const auto out = path("out.png");
    GeoProps filled = box(100, 100, 4);
    filled.fill = AnnoFillStyle::solid;
    ASSERT_TRUE(flattenAnnotatedImage(m_source, {{mark("m", filled, {}, 250, 150)}, {}}, Look{}, out,
                                      platform::ImageFormat::png, m_codec));
    const QImage written(QString::fromStdString(out.string()));
    EXPECT_EQ(written.size(), QSize(600, 400));
    EXPECT_NE(written.pixel(300, 200), samplePicture(600, 400).pixel(300, 200));
}

TEST_F(Flattening, EffectsGoThroughTheRendererJpegAtHighQuality) {
    Look clippedBlur;
    clippedBlur.progressiveBlur.isEnabled = true;
    clippedBlur.progressiveBlur.edgeMode = AnnotationProgressiveBlurEdgeMode::clipped;
    const auto png = path("blur.png");
    ASSERT_TRUE(
        flattenAnnotatedImage(m_source, {}, clippedBlur, png, platform::ImageFormat::png, m_codec));
    EXPECT_NE(QImage(QString::fromStdString(png.string())).pixel(5, 395),
              samplePicture(600, 400).pixel(5, 395));

    Look framed = gradientLook();
    framed.windowFrame = AnnotationWindowFrame::window;
    const auto jpeg = path("framed.jpg");
    std::ofstream(jpeg) << "an older file";
    ASSERT_TRUE(
        flattenAnnotatedImage(m_source, {}, framed, jpeg, platform::ImageFormat::jpeg, m_codec));
    QImageReader reader(QString::fromStdString(jpeg.string()));
    EXPECT_EQ(reader.format(), "jpeg");
    EXPECT_EQ(reader.size(), QSize(600 + 64, 400 + 24 + 64));
}

TEST_F(Flattening, UnreadableSourceWritesNothing) {
    const auto text = path("notes.txt");
    std::ofstream(text) << "not a picture";
    const auto out = path("never.png");
    const auto result =
        flattenAnnotatedImage(text, {}, Look{}, out, platform::ImageFormat::png, m_codec);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().kind, FlattenErrorKind::fileReadCorruptFile);
    EXPECT_FALSE(std::filesystem::exists(out));
}

TEST_F(Flattening, FailedWriteLeavesTheExistingFileWholeAndNoTemporary) {
    const auto out = path("kept.png");
    std::ofstream(out) << "the user's file";
    foundation::failWritesForTesting(std::pair{foundation::WriteStep::rename, ENOSPC});
    const auto result = flattenAnnotatedImage(m_source, {}, gradientLook(), out,
                                              platform::ImageFormat::png, m_codec);
    foundation::failWritesForTesting(std::nullopt);
    ASSERT_FALSE(result);
    std::ifstream in(out);
    std::string content((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(content, "the user's file");
    int files = 0;
    for ([[maybe_unused]] const auto& entry :
         std::filesystem::directory_iterator(m_folder.path().toStdString())) {
        ++files;
    }
    EXPECT_EQ(files, 2);  // the source and the kept file
}

TEST_F(Flattening, TemporaryPngIsNamedForTheProgram) {
    const auto file = flattenAnnotatedImageToTemporaryPNG(m_source, {}, Look{}, m_codec);
    ASSERT_TRUE(file);
    const std::string name = file->filename().string();
    EXPECT_EQ(name.rfind("Kestrelcapture_Annotated_", 0), 0u);
    EXPECT_EQ(name.size(), std::string("Kestrelcapture_Annotated_").size() + 6 + 4);
    EXPECT_TRUE(std::filesystem::exists(*file));
    std::filesystem::remove(*file);
}

}  // namespace
}  // namespace annotation
