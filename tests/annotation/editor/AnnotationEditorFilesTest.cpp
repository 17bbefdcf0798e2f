#include <gtest/gtest.h>

#include <QImage>
#include <QImageWriter>
#include <algorithm>
#include <cstdlib>

#include "annotation/editor/AnnotationDocument.h"
#include "annotation/editor/EditorModelFixture.h"
#include "annotation/editor/StoredLookConversion.h"
#include "annotation/editor/look/AnnotatedImageFlattening.h"
#include "annotation/engine/ShapeFixtures.h"
#include "foundation/AtomicFile.h"
#include "library/HistoryFiles.h"

namespace annotation {
namespace {

namespace fs = std::filesystem;

void addMarks(AnnotationEditorModel& model) {
    model.engine().replaceDocument(
        {rectangleAt("r", 20, 20, 100, 60), arrowAt("a", {10, 10}, {200, 150}),
         shapeAt("s", 300, 200, NumberedProps{.value = 1, .diameter = 30})},
        {bindingOf("a", "r", ArrowTerminal::end)});
}

// The largest difference of any channel between two pictures; 256 when their sizes differ.
int largestDifference(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return 256;
    const QImage left = a.convertToFormat(QImage::Format_ARGB32);
    const QImage right = b.convertToFormat(QImage::Format_ARGB32);
    int largest = 0;
    for (int y = 0; y < left.height(); ++y) {
        for (int x = 0; x < left.width(); ++x) {
            const QRgb l = left.pixel(x, y);
            const QRgb r = right.pixel(x, y);
            largest = std::max({largest, std::abs(qRed(l) - qRed(r)), std::abs(qGreen(l) - qGreen(r)),
                                std::abs(qBlue(l) - qBlue(r)), std::abs(qAlpha(l) - qAlpha(r))});
        }
    }
    return largest;
}

TEST_F(EditorModelTest, SaveWritesThreeFilesAndReloadMakesThemEditable) {
    const fs::path shot = capture();
    m_model->load(shot);
    EXPECT_FALSE(m_model->errorMessage());
    EXPECT_EQ(m_model->imageSize(), QSizeF(400, 300));
    EXPECT_FALSE(m_model->hasUnsavedChanges());

    addMarks(*m_model);
    AnnotationBackgroundSettings look;
    look.style = AnnotationBackgroundStyle::solid({"c", "Custom", 0.2, 0.4, 0.6, 1});
    m_model->setBackgroundSettings(look);
    EXPECT_TRUE(m_model->hasUnsavedChanges());

    const auto saved = saveAndWait();
    ASSERT_TRUE(saved) << saved.error().description;
    ASSERT_TRUE(*saved);
    EXPECT_EQ(**saved, shot);
    EXPECT_TRUE(fs::exists(library::baseImageURL(shot)));
    EXPECT_TRUE(fs::exists(annotationDocumentURL(shot)));
    EXPECT_EQ(m_model->baseImageURL(), library::baseImageURL(shot));
    EXPECT_FALSE(m_model->hasUnsavedChanges());
    EXPECT_FALSE(m_model->isCommitting());
    EXPECT_TRUE(m_history->items().front().hasEdits);
    // The screenshot holds the picture with these marks and this look drawn in.
    const auto picture = loadFullResolutionImage(library::baseImageURL(shot), m_codec);
    ASSERT_TRUE(picture.has_value());
    const auto expected = renderFlattenedImage(*picture, m_model->engine().document().snapshot(), look);
    ASSERT_TRUE(expected.has_value());
    EXPECT_LE(largestDifference(QImage(QString::fromStdString(shot.string())), *expected), 2);

    auto reopened = makeModel();
    reopened->load(shot);
    EXPECT_EQ(reopened->engine().document().shapes(), m_model->engine().document().shapes());
    EXPECT_EQ(reopened->engine().document().bindings(), m_model->engine().document().bindings());
    EXPECT_EQ(reopened->backgroundSettings(), look);
    EXPECT_EQ(reopened->baseImageURL(), library::baseImageURL(shot));
    EXPECT_EQ(reopened->sourceURL(), shot);
    EXPECT_FALSE(reopened->hasUnsavedChanges());
    EXPECT_TRUE(reopened->engine().undoStack().empty());

    // Everything taken away again: the save puts the unedited picture back.
    reopened->engine().replaceDocument({}, {});
    reopened->setBackgroundSettings({});
    std::optional<AnnotationEditorModel::SaveResult> result;
    reopened->save([&](AnnotationEditorModel::SaveResult r) { result = std::move(r); });
    ASSERT_TRUE(result && *result && **result);
    EXPECT_FALSE(fs::exists(library::baseImageURL(shot)));
    EXPECT_FALSE(fs::exists(annotationDocumentURL(shot)));
    EXPECT_EQ(reopened->baseImageURL(), shot);
    EXPECT_FALSE(reopened->hasUnsavedChanges());
    EXPECT_FALSE(m_history->items().front().hasEdits);
}

TEST_F(EditorModelTest, ASaveWrittenAfterItsEditorClosedStillMarksTheRow) {
    const fs::path shot = capture();
    m_model->load(shot);
    addMarks(*m_model);
    bool answered = false;
    m_model->save([&](AnnotationEditorModel::SaveResult) { answered = true; });
    ASSERT_TRUE(m_poster.waitForPending(1, std::chrono::seconds(20)));
    m_model.reset();  // the window closed while the answer was on its way
    m_poster.drain();
    EXPECT_FALSE(answered);
    EXPECT_TRUE(fs::exists(annotationDocumentURL(shot)));
    EXPECT_TRUE(m_history->items().front().hasEdits);
}

TEST_F(EditorModelTest, RevertWithoutTheBaseFileChangesNothing) {
    const fs::path shot = capture();
    m_model->load(shot);
    addMarks(*m_model);
    ASSERT_TRUE(saveAndWait());
    fs::remove(library::baseImageURL(shot));

    auto reopened = makeModel();
    reopened->load(shot);  // marks over the flattened screenshot itself
    EXPECT_EQ(reopened->baseImageURL(), shot);
    EXPECT_EQ(reopened->engine().document().shapes().size(), 3u);
    reopened->engine().replaceDocument({}, {});
    reopened->setBackgroundSettings({});
    std::optional<AnnotationEditorModel::SaveResult> result;
    reopened->save([&](AnnotationEditorModel::SaveResult r) { result = std::move(r); });
    ASSERT_TRUE(result);
    ASSERT_FALSE(*result);
    EXPECT_EQ(result->error().kind, EditorSaveError::Kind::historyFailed);
    EXPECT_TRUE(fs::exists(annotationDocumentURL(shot)));
    EXPECT_TRUE(reopened->hasUnsavedChanges());
    EXPECT_FALSE(reopened->isCommitting());
}

TEST_F(EditorModelTest, NothingToSaveWritesNothing) {
    const fs::path shot = capture();
    m_model->load(shot);
    const auto saved = saveAndWait();
    ASSERT_TRUE(saved);
    EXPECT_FALSE(*saved);
    EXPECT_FALSE(fs::exists(annotationDocumentURL(shot)));

    auto empty = makeModel();
    std::optional<AnnotationEditorModel::SaveResult> result;
    empty->save([&](AnnotationEditorModel::SaveResult r) { result = std::move(r); });
    ASSERT_TRUE(result && *result);
    EXPECT_FALSE(**result);
    EXPECT_FALSE(empty->hasUnsavedChanges());
}

TEST_F(EditorModelTest, ASecondSaveWhileRenderingIsRefused) {
    m_model->load(capture());
    addMarks(*m_model);
    std::optional<AnnotationEditorModel::SaveResult> first;
    std::optional<AnnotationEditorModel::SaveResult> second;
    m_model->save([&](AnnotationEditorModel::SaveResult r) { first = std::move(r); });
    EXPECT_TRUE(m_model->isCommitting());
    // Moved while the first save renders: still unsaved afterwards.
    m_model->engine().replaceDocument({rectangleAt("late", 1, 1, 5, 5)}, {});
    m_model->save([&](AnnotationEditorModel::SaveResult r) { second = std::move(r); });
    ASSERT_TRUE(second && !*second);
    EXPECT_EQ(second->error().kind, EditorSaveError::Kind::alreadySaving);
    ASSERT_TRUE(m_poster.waitForPending(1, std::chrono::seconds(20)));
    m_poster.drain();
    ASSERT_TRUE(first && *first);
    EXPECT_TRUE(m_model->hasUnsavedChanges());
    EXPECT_EQ(readAnnotationDocument(***first)->shapes.size(), 3u);
}

TEST_F(EditorModelTest, UnreadablePicturesAndDocuments) {
    writeFile(root() / "notes.png", "just text");
    m_model->load(root() / "notes.png");
    EXPECT_EQ(m_model->errorMessage(), "Unable to load screenshot.");
    EXPECT_FALSE(m_model->hasUnsavedChanges());
    EXPECT_EQ(m_model->imageSize(), QSizeF(0, 0)) << "no size for the window's title to show";

    const fs::path shot = capture();
    writeFile(annotationDocumentURL(shot), "{not json");
    m_model->load(shot);
    EXPECT_FALSE(m_model->errorMessage());
    EXPECT_TRUE(m_model->engine().document().shapes().empty());
    EXPECT_EQ(m_model->baseImageURL(), shot);
}

TEST_F(EditorModelTest, ALookWrittenByHandOpensAndSavesWithinTheControlsReach) {
    // Padding 50 round a 400 × 300 picture asked for a canvas of 30400 × 30300 pixels.
    const fs::path shot = capture(400, 300);
    AnnotationBackgroundSettings look;
    look.style = AnnotationBackgroundStyle::solid({"c", "Custom", 0.2, 0.4, 0.6, 1});
    AnnotationDocument document;
    document.background = storedBackground(look);
    document.background.padding = 50;
    document.background.shadow = 1e4;
    document.background.progressiveBlur = StoredProgressiveBlurSettings{
        .isEnabled = true, .edgeMode = "bleed", .mode = "radial", .strength = 1e5, .falloff = 0.55};
    writeFile(annotationDocumentURL(shot), encodeAnnotationDocument(document).value());
    m_model->load(shot);
    EXPECT_EQ(m_model->backgroundSettings().padding, 0.3);
    EXPECT_EQ(m_model->backgroundSettings().shadow, 1);
    EXPECT_EQ(m_model->backgroundSettings().progressiveBlur.strength, 50);

    addMarks(*m_model);
    const auto saved = saveAndWait();
    ASSERT_TRUE(saved && *saved);
    const QImage file(QString::fromStdString((**saved).string()));
    // The picture and 0.3 of its shorter side on each side.
    EXPECT_EQ(file.size(), QSize(400 + 2 * 90, 300 + 2 * 90));
}

TEST_F(EditorModelTest, LooksOfAScreenshotNeverEdited) {
    StoredBackground remembered;
    remembered.padding = 0.2;
    remembered.watermark = StoredWatermark{true, "draft", 1, 10, 0, 0.5, {}};
    const foundation::Uuid presetId = foundation::Uuid::make();
    AnnotationEditorServices services{m_defaults, m_codec, m_poster};
    services.history = m_history.get();
    services.rememberedLook = [&] { return std::optional(remembered); };
    services.activeSavedLook = [&] { return std::optional(SavedLook{presetId, StoredBackground{}}); };
    AnnotationEditorModel model(std::move(services));
    model.load(capture());
    EXPECT_EQ(model.backgroundSettings().padding, 0.2);
    EXPECT_FALSE(model.backgroundSettings().watermark.isEnabled);
    EXPECT_EQ(model.appliedBackgroundPresetID(), presetId);
}

TEST_F(EditorModelTest, PreviewsOfLargePicturesAreDownscaled) {
    m_model->load(m_history->addScreenshot(makePicture("big.png", 4000, 3000)).value());
    EXPECT_EQ(m_model->imageSize(), QSizeF(4000, 3000));
    EXPECT_TRUE(m_model->isPreviewDownscaled());
    EXPECT_EQ(m_model->previewImage().size(), QSize(2880, 2160));
}

TEST_F(EditorModelTest, AHeicScreenshotLoadsThroughTheCodec) {
    const fs::path heic = root() / "in" / "shot.heic";
    ASSERT_TRUE(m_codec.reencode(makePicture("shot.png", 3000, 1000), heic, platform::ImageFormat::heic, {}));
    m_model->load(heic);
    EXPECT_EQ(m_model->errorMessage(), std::nullopt);
    EXPECT_EQ(m_model->imageSize(), QSizeF(3000, 1000));
    EXPECT_TRUE(m_model->isPreviewDownscaled());
    EXPECT_EQ(m_model->previewImage().size(), QSize(2880, 960));
}

TEST_F(EditorModelTest, ARotatedJpegLinesUp) {
    // 60 × 40 pixels stored, shown turned a quarter: 40 × 60 upright.
    QImage image(60, 40, QImage::Format_RGB32);
    image.fill(Qt::white);
    const fs::path path = root() / "in" / "turned.jpg";
    fs::create_directories(path.parent_path());
    QImageWriter writer(QString::fromStdString(path.string()), "jpeg");
    writer.setTransformation(QImageIOHandler::TransformationRotate90);
    ASSERT_TRUE(writer.write(image));
    m_model->load(path);
    EXPECT_EQ(m_model->imageSize(), QSizeF(40, 60));
    EXPECT_EQ(m_model->previewImage().size(), QSize(40, 60));
    m_model->beginCrop();
    m_model->setCropRect({0, 0, 1, 0.5});
    m_model->applyCrop();
    EXPECT_EQ(m_model->imageSize(), QSizeF(40, 30));
}

TEST_F(EditorModelTest, CropMovesMarksAndUndoesExactly) {
    const fs::path shot = capture(400, 300);
    m_model->load(shot);
    addMarks(*m_model);
    const auto marks = m_model->engine().document().shapes();
    m_model->beginCrop();
    m_model->setCropRect({0.25, 0.5, 0.5, 0.5});
    EXPECT_EQ(m_model->cropPixelSize(), QSize(200, 150));
    m_model->applyCrop();
    EXPECT_FALSE(m_model->isCropping());
    EXPECT_EQ(m_model->cropRect(), QRectF(0, 0, 1, 1));
    EXPECT_EQ(m_model->imageSize(), QSizeF(200, 150));
    EXPECT_EQ(m_model->engine().document().shape({"r"})->x, 20 - 100);
    EXPECT_EQ(m_model->engine().document().shape({"s"})->y, 200 - 150);
    EXPECT_EQ(m_model->cropUndoStack().size(), 1u);
    EXPECT_EQ(m_model->ownedCropURLs().size(), 2u);  // the cut and the copy of the picture
    EXPECT_TRUE(m_model->hasUnsavedChanges());
    EXPECT_TRUE(m_model->engine().undoStack().empty());

    m_model->undo();
    EXPECT_EQ(m_model->imageSize(), QSizeF(400, 300));
    EXPECT_EQ(m_model->engine().document().shapes(), marks);
    EXPECT_EQ(m_model->cropRedoStack().size(), 1u);
    m_model->redo();
    EXPECT_EQ(m_model->imageSize(), QSizeF(200, 150));
    EXPECT_EQ(m_model->engine().document().shape({"r"})->x, -80);

    // A crop of the whole picture changes nothing and pushes no history.
    m_model->beginCrop();
    m_model->applyCrop();
    EXPECT_EQ(m_model->cropUndoStack().size(), 1u);

    // Saving keeps the cropped picture as the base file.
    const auto saved = saveAndWait();
    ASSERT_TRUE(saved && *saved);
    EXPECT_EQ(library::uprightImagePixelSize(library::baseImageURL(shot))->width, 200);

    const auto owned = m_model->ownedCropURLs();
    m_model->reset();
    for (const auto& file : owned) EXPECT_FALSE(fs::exists(file));
    EXPECT_FALSE(m_model->hasUnsavedChanges());
}

// An open screenshot keeps one lease on the renderer's wallpaper store, so a wallpaper decoded
// for one render is there for the next; a closed one lets it go.
TEST_F(EditorModelTest, AnOpenScreenshotHoldsOneLeaseOnTheWallpaperStore) {
    const auto& store = BoundedImageCache::wallpaperImages();
    const std::int64_t before = store->users();
    m_model->load(capture());
    EXPECT_EQ(store->users(), before + 1);
    m_model->load(capture());
    EXPECT_EQ(store->users(), before + 1) << "loading again keeps one lease";
    m_model->reset();
    EXPECT_EQ(store->users(), before);
}

TEST_F(EditorModelTest, CropHandlesFollowTheKeysHeld) {
    m_model->load(capture(1600, 900));
    m_model->dragCropHandle(CropHandle::left, {0.5, 0.5});
    EXPECT_EQ(m_model->cropRect(), QRectF(0, 0, 1, 1));  // not cropping
    m_model->beginCrop();
    m_model->setCropRect({0.2, 0.2, 0.6, 0.6});
    m_keys = Qt::ControlModifier | Qt::ShiftModifier;
    m_model->dragCropHandle(CropHandle::right, {0.9, 0.5});
    EXPECT_NEAR(m_model->cropRect().left(), 0.1, 1e-9);
    m_keys = Qt::ShiftModifier;
    m_model->dragCropHandle(CropHandle::right, {0.85, 0.5});
    EXPECT_NEAR(m_model->cropRect().left(), 0.1, 1e-9);
    EXPECT_NEAR(m_model->cropRect().right(), 0.85, 1e-9);
    m_model->setCropAspect(CropAspectRatio::square);
    EXPECT_NEAR(m_model->cropRect().width() / m_model->cropRect().height(), 900.0 / 1600, 1e-9);
}

// Ending the program with unsaved edits keeps them in the document beside the screenshot; the
// picture stays as last saved. The next opening shows them as edits still to save, and a save
// then writes them into the picture like any other.
TEST_F(EditorModelTest, EditsKeptAtTheEndComeBackUnsavedAndLeaveThePicture) {
    struct Case {
        const char* name;
        bool savedBefore;  // the screenshot holds an earlier save
        bool cropped;
        QSizeF reopenedSize;
    };
    const Case cases[] = {
        {"never saved", false, false, {400, 300}},
        {"saved before", true, false, {400, 300}},
        {"cropped, never saved", false, true, {200, 150}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_model = makeModel();
        const fs::path shot = capture(400, 300);
        m_model->load(shot);
        if (c.savedBefore) {
            m_model->engine().replaceDocument({rectangleAt("first", 5, 5, 30, 30)}, {});
            ASSERT_TRUE(saveAndWait());
        }
        addMarks(*m_model);
        if (c.cropped) {
            m_model->beginCrop();
            m_model->setCropRect({0.25, 0.5, 0.5, 0.5});
            m_model->applyCrop();
        }
        const auto marks = m_model->engine().document().shapes();
        const auto picture = foundation::readFile(shot);
        ASSERT_TRUE(picture);
        const bool hadEdits = m_history->items().front().hasEdits;

        ASSERT_TRUE(m_model->keepUnsavedEdits());
        EXPECT_FALSE(m_model->hasUnsavedChanges());  // the window may close without asking
        EXPECT_EQ(foundation::readFile(shot).value_or(""), *picture);
        EXPECT_EQ(m_history->items().front().hasEdits, hadEdits);
        m_model.reset();  // the program ends

        m_model = makeModel();
        m_model->load(shot);
        EXPECT_EQ(m_model->engine().document().shapes(), marks);
        EXPECT_EQ(m_model->imageSize(), c.reopenedSize);
        EXPECT_TRUE(m_model->hasUnsavedChanges());

        ASSERT_TRUE(saveAndWait());
        EXPECT_NE(foundation::readFile(shot).value_or(""), *picture);
        EXPECT_FALSE(m_model->hasUnsavedChanges());
        auto reopened = makeModel();
        reopened->load(shot);
        EXPECT_EQ(reopened->engine().document().shapes(), marks);
        EXPECT_FALSE(reopened->hasUnsavedChanges());
    }
}

// "Don't Save" of kept edits: a screenshot never saved has no edits again; one saved before
// comes back as last saved (its marks, its base image after a crop kept over it), also after
// a second ending kept more edits over the first ones, and a save in between is what comes back.
TEST_F(EditorModelTest, DontSaveOfKeptEditsBringsBackTheLastSave) {
    struct Case {
        const char* name;
        bool savedBefore;
        bool croppedUnsaved;  // the kept edits hold a crop, which replaced the base image
        bool keptTwice;       // reopened with the kept edits, a mark more and kept again
        bool savedBetween;    // reopened with the kept edits, saved them, a mark more and kept
        std::size_t marksAfter;
    };
    const Case cases[] = {
        {"never saved", false, false, false, false, 0},
        {"never saved, kept twice", false, false, true, false, 0},
        {"saved before", true, false, false, false, 1},
        {"saved before, cropped", true, true, false, false, 1},
        {"saved before, kept twice", true, false, true, false, 1},
        {"saved before, cropped, kept twice", true, true, true, false, 1},
        {"saved in between", true, false, false, true, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_model = makeModel();
        const fs::path shot = capture(400, 300);
        m_model->load(shot);
        if (c.savedBefore) {
            m_model->engine().replaceDocument({rectangleAt("first", 5, 5, 30, 30)}, {});
            ASSERT_TRUE(saveAndWait());
        }
        const std::string savedBase = foundation::readFile(library::baseImageURL(shot)).value_or("");
        const std::string picture = foundation::readFile(shot).value_or("");
        addMarks(*m_model);
        if (c.croppedUnsaved) {
            m_model->beginCrop();
            m_model->setCropRect({0.25, 0.5, 0.5, 0.5});
            m_model->applyCrop();
        }
        ASSERT_TRUE(m_model->keepUnsavedEdits());
        if (c.keptTwice || c.savedBetween) {
            m_model = makeModel();
            m_model->load(shot);
            if (c.savedBetween) {
                ASSERT_TRUE(saveAndWait());
            }
            m_model->engine().document().addShape(rectangleAt("more", 50, 50, 20, 20));
            ASSERT_TRUE(m_model->keepUnsavedEdits());
        }
        const std::string lastSavedPicture = foundation::readFile(shot).value_or("");
        m_model = makeModel();
        m_model->load(shot);
        ASSERT_TRUE(m_model->hasUnsavedChanges());
        m_model->dropKeptEdits();

        auto reopened = makeModel();
        reopened->load(shot);
        EXPECT_EQ(reopened->engine().document().shapes().size(), c.marksAfter);
        EXPECT_FALSE(reopened->hasUnsavedChanges());
        EXPECT_EQ(reopened->imageSize(), QSizeF(400, 300));
        EXPECT_EQ(fs::exists(annotationDocumentURL(shot)), c.savedBefore);
        EXPECT_EQ(fs::exists(library::baseImageURL(shot)), c.savedBefore);
        if (c.savedBefore) {
            EXPECT_TRUE(foundation::readFile(library::baseImageURL(shot)).value_or("") == savedBase) << "the saved base";
        }
        EXPECT_TRUE(foundation::readFile(shot).value_or("") == lastSavedPicture) << "the screenshot as last saved";
        if (!c.savedBetween) {
            EXPECT_TRUE(foundation::readFile(shot).value_or("") == picture) << "the screenshot as first saved";
        }
        EXPECT_FALSE(fs::exists(library::savedAnnotationDocumentURL(shot)));
        EXPECT_FALSE(fs::exists(library::savedBaseImageURL(shot)));
    }
}

// Nothing unsaved writes nothing.
TEST_F(EditorModelTest, KeepingWithoutUnsavedEditsWritesNothing) {
    const fs::path shot = capture();
    m_model->load(shot);
    EXPECT_TRUE(m_model->keepUnsavedEdits());
    EXPECT_FALSE(fs::exists(annotationDocumentURL(shot)));
    EXPECT_FALSE(fs::exists(library::baseImageURL(shot)));
}

}  // namespace
}  // namespace annotation
