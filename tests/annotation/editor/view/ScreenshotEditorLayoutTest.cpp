// The editor layout, its canvas bar and the inspector with its tabs, over a real editor model.
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <gtest/gtest.h>

#include "annotation/editor/AnnotationBackgroundPresetStore.h"
#include "annotation/editor/EditorModelFixture.h"
#include "annotation/editor/ScreenshotLiveText.h"
#include "annotation/editor/look/BundledWallpapers.h"
#include "annotation/editor/view/AnnotationCanvas.h"
#include "annotation/editor/view/AnnotationCropOverlay.h"
#include "annotation/editor/view/AnnotationLoadFailureView.h"
#include "annotation/editor/view/AnnotationZoomControl.h"
#include "annotation/editor/view/LiveTextBar.h"
#include "annotation/editor/view/ScreenshotCanvasBar.h"
#include "annotation/editor/view/ScreenshotEditorLayout.h"
#include "annotation/editor/look/LookThumbnail.h"
#include "annotation/editor/view/ScreenshotInspector.h"
#include "annotation/editor/view/ScreenshotLookPanel.h"
#include "annotation/editor/view/ScreenshotTiltPanel.h"
#include "foundation/Clock.h"
#include "ui/Motion.h"
#include "ui/widgets/AppearTransition.h"
#include "ui/widgets/ChangeFade.h"
#include "ui/DesignTokens.h"
#include "ui/widgets/EditorChrome.h"
#include "annotation/engine/ShapeFixtures.h"
#include "support/QtTestApplication.h"
#include "ui/widgets/CanvasToolbar.h"
#include "ui/widgets/EditorCapsule.h"
#include "ui/widgets/EditorSidebar.h"
#include "ui/widgets/OverlayScrollBar.h"

namespace annotation {
namespace {

using Aspect = AnnotationBackgroundAspectRatio;

class EditorLayoutTest : public EditorModelTest {
protected:
    void SetUp() override {
        testing_support::ensureApplication();
        EditorModelTest::SetUp();
    }

    std::unique_ptr<ScreenshotEditorLayout> makeLayout() {
        auto layout = std::make_unique<ScreenshotEditorLayout>(
            *m_model, AnnotationCanvasServices{.poster = m_poster}, ScreenshotInspectorTab::look,
            ScreenshotEditorLayout::Hooks{.onEditorAction = [this] { ++m_actions; },
                                          .onCloseAfterLoadFailure = [this] { ++m_closes; }});
        layout->resize(1180, 760);
        layout->show();
        return layout;
    }

    int m_actions = 0;
    int m_closes = 0;
};

TEST(CanvasBarLabelsTest, AspectsAndCropShapesReadAsDesigned) {
    EXPECT_EQ(canvasAspectLabels(Aspect::automatic).menuRow, "Auto - fit the screenshot");
    EXPECT_EQ(canvasAspectLabels(Aspect::square).menuRow, "1:1  Square");
    EXPECT_EQ(canvasAspectLabels(Aspect::threeTwo).barTitle, "3:2");
    EXPECT_EQ(canvasAspectLabels(Aspect::threeTwo).glyphRatio, 1.5);
    EXPECT_EQ(socialTitle(Aspect::productHunt), "Gallery image  1270\u00D7760");
    for (const Aspect aspect : {Aspect::square, Aspect::sixteenNine, Aspect::fourFive, Aspect::nineSixteen,
                                Aspect::linkPreview, Aspect::productHunt}) {
        const CanvasAspectLabels labels = canvasAspectLabels(aspect);
        for (const std::string& text : {labels.menuRow, labels.barTitle, socialTitle(aspect)})
            for (const char* service : {"Instagram", "YouTube", "TikTok", "Reels", "LinkedIn", "Product Hunt", "X post"})
                EXPECT_EQ(text.find(service), std::string::npos) << text;
    }
    EXPECT_EQ(socialTitle(Aspect::fourThree), "4:3  Standard");
    EXPECT_EQ(cropShapeLabel(CropAspectRatio::freeform), "Freeform");
    EXPECT_EQ(cropShapeLabel(CropAspectRatio::nineSixteen), "9:16");
}

TEST(CanvasBarLabelsTest, AnAspectBringsABackdropOnlyToALookWithout) {
    AnnotationBackgroundSettings bare;
    bare.aspectRatio = Aspect::sixteenNine;
    EXPECT_EQ(shownCanvasAspect(bare), Aspect::automatic) << "no backdrop scene shows Auto";
    const AnnotationBackgroundSettings square = lookWithCanvasAspect(bare, Aspect::square);
    EXPECT_EQ(square.aspectRatio, Aspect::square);
    EXPECT_EQ(square.style, defaultBackdropStyle());
    EXPECT_EQ(shownCanvasAspect(square), Aspect::square);
    EXPECT_EQ(lookWithCanvasAspect(bare, Aspect::automatic).style, AnnotationBackgroundStyle::none());

    AnnotationBackgroundSettings solid = square;
    solid.style = AnnotationBackgroundStyle::gradient(AnnotationBackgroundGradient::presets().back());
    EXPECT_EQ(lookWithCanvasAspect(solid, Aspect::nineSixteen).style, solid.style) << "a backdrop stays";
    // Without the wallpaper's picture the default falls back on the first named gradient.
    const auto wallpaper = BundledWallpapers::defaultWallpaper().backgroundStyle();
    EXPECT_EQ(defaultBackdropStyle(),
              wallpaper.value_or(AnnotationBackgroundStyle::gradient(AnnotationBackgroundGradient::presets().front())));
}

TEST_F(EditorLayoutTest, TheBarSetsTheCanvasAndCropsInItsOwnMode) {
    m_model->load(capture(800, 500));
    auto layout = makeLayout();
    ScreenshotCanvasBar& bar = *layout->canvasBar();
    EXPECT_EQ(bar.canvasSizeButton()->text(), "Auto");
    EXPECT_TRUE(bar.canvasSizeRows().front()->isChecked());

    const int before = count(EditorProperty::backgroundSettings);
    bar.canvasSizeRows()[3]->trigger();  // "1:1  Square"
    EXPECT_EQ(count(EditorProperty::backgroundSettings), before + 1) << "aspect and backdrop in one change";
    EXPECT_EQ(m_model->backgroundSettings().aspectRatio, Aspect::square);
    EXPECT_EQ(m_model->backgroundSettings().style, defaultBackdropStyle());
    EXPECT_EQ(bar.canvasSizeButton()->text(), "1:1");
    EXPECT_TRUE(bar.canvasSizeRows()[3]->isChecked());
    EXPECT_EQ(m_actions, 1);
    EXPECT_EQ(m_model->lookTransition(), (LookTransition{0.2, 0.85})) << "the card springs to its canvas";
    EXPECT_TRUE(layout->canvas()->isMovingLook());
    ui::setEditorReduceMotion(true);
    bar.canvasSizeRows()[1]->trigger();  // "16:9  Widescreen"
    ui::setEditorReduceMotion(false);
    EXPECT_EQ(m_model->backgroundSettings().aspectRatio, Aspect::sixteenNine);
    EXPECT_EQ(m_model->lookTransition(), std::nullopt);
    EXPECT_EQ(m_actions, 2);

    // Crop mode: shape, Reset, Cancel on Escape and Crop on Return; the inspector dims. The
    // bar crossfades to the crop commands and the crop layer fades in.
    bar.cropButton()->click();
    ASSERT_TRUE(m_model->isCropping());
    EXPECT_TRUE(bar.showsCropCommands());
    EXPECT_TRUE(bar.pageFade()->isFading());
    AnnotationCropOverlay* overlay = layout->canvas()->cropOverlay();
    EXPECT_LT(overlay->presence(), 1);
    EXPECT_EQ(bar.cancelButton()->shortcut(), QKeySequence(Qt::Key_Escape));
    EXPECT_EQ(bar.applyButton()->shortcut(), QKeySequence(Qt::Key_Return));
    EXPECT_FALSE(layout->inspector()->isEnabled());
    EXPECT_DOUBLE_EQ(layout->inspectorOpacity(), 0.55);
    EXPECT_TRUE(layout->cropBadge()->isVisibleTo(layout.get()));
    EXPECT_EQ(layout->cropBadge()->shownText(), "800 \u00D7 500 px");
    bar.cropShapeRows()[2]->trigger();  // 1:1
    EXPECT_EQ(m_model->cropAspect(), CropAspectRatio::square);
    // The frame moves to its new shape rather than jumping there.
    EXPECT_TRUE(overlay->isRefitting());
    EXPECT_NE(overlay->shownCropRect(), m_model->cropRect());
    EXPECT_TRUE(testing_support::processEventsUntil([&] { return !overlay->isRefitting(); }));
    EXPECT_EQ(overlay->shownCropRect(), m_model->cropRect());
    EXPECT_EQ(bar.cropShapeButton()->text(), "1:1");
    EXPECT_EQ(layout->cropBadge()->shownText(), "500 \u00D7 500 px");
    bar.cancelButton()->click();
    EXPECT_FALSE(m_model->isCropping());
    EXPECT_TRUE(layout->inspector()->isEnabled());
    EXPECT_DOUBLE_EQ(layout->inspectorOpacity(), 1.0);
    EXPECT_FALSE(layout->cropBadgeTransition()->isShown());
    EXPECT_TRUE(testing_support::processEventsUntil([&] { return !layout->cropBadge()->isVisibleTo(layout.get()); }));

    bar.cropButton()->click();
    bar.cropShapeRows()[2]->trigger();
    bar.applyButton()->click();
    EXPECT_TRUE(testing_support::processEventsUntil([&] { return !m_model->isCropping() && m_model->imageSize() == QSizeF(500, 500); }));
    EXPECT_EQ(m_actions, 8);
}

TEST_F(EditorLayoutTest, TheColumnShowsLoadingFailureOrCanvas) {
    auto layout = makeLayout();
    EXPECT_EQ(layout->shownContent(), EditorCanvasContent::loading);
    EXPECT_FALSE(layout->canvasBar()->isVisibleTo(layout.get()));
    EXPECT_FALSE(layout->zoomRow()->isVisibleTo(layout.get()));

    m_model->setErrorMessage("The file is gone.");
    EXPECT_EQ(layout->shownContent(), EditorCanvasContent::failure);
    ASSERT_NE(layout->failureCard(), nullptr);
    EXPECT_EQ(layout->failureCard()->messageLabel()->text(), "The file is gone.");
    EXPECT_FALSE(layout->errorNotice()->isVisibleTo(layout.get()));
    layout->failureCard()->closeButton()->click();
    EXPECT_EQ(m_closes, 1);

    m_model->setErrorMessage(std::nullopt);
    m_model->load(capture());
    EXPECT_EQ(layout->shownContent(), EditorCanvasContent::canvas);
    EXPECT_TRUE(layout->zoomRow()->isVisibleTo(layout.get()));
    m_model->setErrorMessage("Couldn't save the screenshot.");
    EXPECT_EQ(layout->shownContent(), EditorCanvasContent::canvas) << "a picture keeps the canvas";
    EXPECT_TRUE(layout->errorNotice()->isVisibleTo(layout.get()));
    EXPECT_EQ(layout->errorNoticeText()->text(), "Couldn't save the screenshot.");
    EXPECT_GE(layout->canvasColumn()->width(), 540);
    EXPECT_GE(layout->canvasColumn()->height(), 560);
}

// The loading card fades out over the picture as it arrives (at once under reduce motion), and
// a picture zoomed in to fill the column ends at the column's rounded corners.
TEST_F(EditorLayoutTest, TheLoadingCardFadesAndTheColumnRoundsWhatItHolds) {
    foundation::FakeClock clock;
    ui::useMotionClock(&clock);
    auto layout = makeLayout();
    ASSERT_TRUE(testing_support::processEventsUntil([&] { return layout->loadingCard()->isVisible(); }));
    m_model->load(capture(800, 600));
    EXPECT_EQ(layout->shownContent(), EditorCanvasContent::canvas);
    ASSERT_TRUE(layout->contentFade()->isFading());
    EXPECT_EQ(layout->contentFade()->opacity(), 1);
    clock.advance(0.2);
    layout->contentFade()->fade()->tick();
    EXPECT_GT(layout->contentFade()->opacity(), 0);
    EXPECT_LT(layout->contentFade()->opacity(), 1);
    clock.advance(0.2);
    layout->contentFade()->fade()->tick();
    EXPECT_FALSE(layout->contentFade()->isFading());

    m_model->setZoomPercent(800);
    ASSERT_TRUE(testing_support::processEventsUntil([&] {
        const QImage shot = layout->grab().toImage();
        const QWidget* column = layout->canvasColumn();
        const QPoint inside = column->mapTo(layout.get(), QPoint(column->width() / 2, column->height() - 2));
        return shot.pixelColor(inside * shot.devicePixelRatio()).rgb() == qRgb(255, 255, 255);
    })) << "the picture doesn't reach the column's bottom edge";
    const QImage shot = layout->grab().toImage();
    const QWidget* column = layout->canvasColumn();
    const QPoint corner = column->mapTo(layout.get(), QPoint(1, column->height() - 2));
    EXPECT_EQ(shot.pixelColor(corner * shot.devicePixelRatio()).rgb(),
              ui::tokens::canvasBackground.resolve(layout.get()).rgb())
        << "the floor, not the picture, outside the rounded corner";

    m_model->reset();
    ui::setEditorReduceMotion(true);
    m_model->load(capture(800, 600));
    EXPECT_FALSE(layout->contentFade()->isFading());
    ui::setEditorReduceMotion(false);
    ui::useMotionClock(nullptr);
}

// The card's reason is shown whole, in as many lines as it takes, whatever its length.
TEST_F(EditorLayoutTest, TheFailureCardShowsItsWholeReason) {
    auto layout = makeLayout();
    const char* reasons[] = {
        "Unable to load screenshot.",
        "Short.",
        "The picture “Kestrel Capture 2026-12-17 at 17.58.04.png” is cut short or damaged, so it can't be opened.",
    };
    for (const char* reason : reasons) {
        SCOPED_TRACE(reason);
        m_model->setErrorMessage(reason);
        ASSERT_NE(layout->failureCard(), nullptr);
        ASSERT_TRUE(testing_support::processEventsUntil([&] { return layout->failureCard()->isVisible(); }));
        QApplication::processEvents();
        const QLabel* label = layout->failureCard()->messageLabel();
        const QRect needed = label->fontMetrics().boundingRect(QRect(0, 0, label->width(), 10000),
                                                               Qt::TextWordWrap | Qt::AlignHCenter, label->text());
        EXPECT_LE(needed.width(), label->width());
        EXPECT_LE(needed.height(), label->height()) << "lines cut off below";
        EXPECT_LE(label->width(), 320);
        EXPECT_TRUE(layout->failureCard()->rect().contains(label->geometry()));
    }
}

TEST_F(EditorLayoutTest, TheInspectorOpensOnLookAndFollowsDrawingTools) {
    m_model->load(capture());
    auto layout = makeLayout();
    ScreenshotInspector& inspector = *layout->inspector();
    std::vector<ScreenshotInspectorTab> asked;
    inspector.onTabChange = [&](ScreenshotInspectorTab tab) {
        asked.push_back(tab);
        inspector.setTab(tab);
    };
    EXPECT_EQ(inspector.tab(), ScreenshotInspectorTab::look);
    EXPECT_EQ(inspector.container()->selection(), "look");

    m_model->selectTool(AnnotationTool::select);
    EXPECT_EQ(inspector.tab(), ScreenshotInspectorTab::look) << "the select tool leaves the tab";
    m_model->selectTool(AnnotationTool::rectangle);
    EXPECT_EQ(inspector.tab(), ScreenshotInspectorTab::annotate);

    inspector.chooseTab(ScreenshotInspectorTab::tilt);
    m_model->selectTool(AnnotationTool::arrow);
    m_model->selectTool(AnnotationTool::arrow);
    EXPECT_EQ(asked, (std::vector{ScreenshotInspectorTab::annotate, ScreenshotInspectorTab::tilt,
                                  ScreenshotInspectorTab::annotate}))
        << "the second pick finds Annotate shown";

    // A mark selected on the canvas shows Annotate; deselecting it leaves it.
    inspector.chooseTab(ScreenshotInspectorTab::redact);
    m_model->engine().replaceDocument({rectangleAt("r", 10, 10, 40, 30)}, {});
    m_model->engine().selectAll();
    EXPECT_EQ(inspector.tab(), ScreenshotInspectorTab::annotate);
    m_model->engine().clearSelection();
    EXPECT_EQ(inspector.tab(), ScreenshotInspectorTab::annotate);

    // The rail tells the owner each time, also for the tab already shown.
    const int actions = m_actions;
    inspector.chooseTab(ScreenshotInspectorTab::annotate);
    inspector.chooseTab(ScreenshotInspectorTab::annotate);
    EXPECT_EQ(m_actions, actions + 2);
}

// The zoom control and the shortcuts button sit 8 apart in the bottom-leading corner, and a
// fitted picture keeps clear of them, whatever its shape.
TEST_F(EditorLayoutTest, TheCornerControlsLeaveThePictureUncovered) {
    const auto surface = [](const ui::EditorCapsule* capsule, const QWidget* to) {
        const QRectF own = capsule->surfaceRect();
        return QRectF(capsule->mapTo(to, own.topLeft().toPoint()), own.size());
    };
    for (const QSize picture : {QSize(900, 900), QSize(1100, 900), QSize(600, 1200), QSize(1600, 900)}) {
        SCOPED_TRACE(std::to_string(picture.width()) + " x " + std::to_string(picture.height()));
        m_model->load(capture(picture.width(), picture.height()));
        auto layout = makeLayout();
        layout->resize(1180, 600);
        AnnotationCanvas& canvas = *layout->canvas();
        ASSERT_TRUE(testing_support::processEventsUntil([&] {
            return canvas.pass().viewport.layout && canvas.pass().viewport.layout->viewportSize == QSizeF(canvas.size());
        }));
        const QRectF zoom = surface(layout->zoomControl(), layout.get());
        const QRectF keys = surface(layout->shortcutsButton(), layout.get());
        const QRectF area(canvas.mapTo(layout.get(), QPoint(0, 0)), QSizeF(canvas.size()));
        EXPECT_DOUBLE_EQ(keys.left() - zoom.right(), 8) << "the two capsules 8 apart";
        EXPECT_DOUBLE_EQ(zoom.left() - area.left(), 12);
        EXPECT_DOUBLE_EQ(area.bottom() - zoom.bottom(), 12);
        const QRectF scene = canvas.pass().canvasFrame.translated(area.topLeft());
        EXPECT_FALSE(scene.intersects(zoom)) << "the zoom control covers the picture";
        EXPECT_FALSE(scene.intersects(keys)) << "the shortcuts button covers the picture";
    }
}

TEST(InspectorTabTest, RawValuesMatchExactly) {
    EXPECT_EQ(screenshotInspectorTab("redact"), ScreenshotInspectorTab::redact);
    EXPECT_EQ(screenshotInspectorTab("Look"), std::nullopt);
    EXPECT_EQ(screenshotInspectorTab(""), std::nullopt);
    std::vector<std::string_view> titles;
    for (ScreenshotInspectorTab tab : kScreenshotInspectorTabs) titles.push_back(title(tab));
    EXPECT_EQ(titles, (std::vector<std::string_view>{"Look", "Tilt", "Annotate", "Redact"}));
}

TEST(LookThumbnailTest, AtMost280OnTheLongerSideNeverEnlarged) {
    struct Case {
        QSize in;
        QSize out;
    } const kCases[] = {{{4000, 1000}, {280, 70}}, {{200, 100}, {200, 100}}, {{1, 5000}, {1, 280}}};
    for (const Case& c : kCases) {
        QImage picture(c.in, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        const QImage thumbnail = makeLookThumbnailPicture(picture).value_or(QImage());
        EXPECT_EQ(thumbnail.size(), c.out) << c.in.width() << "x" << c.in.height();
    }
    EXPECT_FALSE(makeLookThumbnailPicture(QImage()).has_value());
}

TEST_F(EditorLayoutTest, TheThumbnailFollowsTheBasePicture) {
    m_model->load(capture(560, 280));
    auto layout = makeLayout();
    ScreenshotInspector& inspector = *layout->inspector();
    ASSERT_TRUE(testing_support::processEventsUntil([&] { return !inspector.thumbnailPicture().isNull(); }));
    EXPECT_EQ(inspector.thumbnailPicture().size(), QSize(280, 140));
    EXPECT_EQ(lookThumbnailPicture(inspector.panel()).size(), QSize(280, 140)) << "seen from inside the panel";
    int remade = 0;
    QObject::connect(&inspector, &ScreenshotInspector::thumbnailPictureChanged, [&] { ++remade; });
    AnnotationBackgroundSettings look = m_model->backgroundSettings();
    look.padding = 0.2;
    m_model->setBackgroundSettings(look);
    QApplication::processEvents();
    EXPECT_EQ(remade, 0) << "a look change keeps the thumbnail";
}

// The look previews show the picture as it will be saved: a blur laid on it takes the stripes
// under it out of the thumbnail, a crop cuts it; other marks and looks leave it as it is.
TEST_F(EditorLayoutTest, TheThumbnailIsThePictureAsItWillBeSaved) {
    QImage stripes(560, 280, QImage::Format_RGB32);
    stripes.fill(Qt::white);
    for (int x = 0; x < 560; x += 8) QPainter(&stripes).fillRect(x, 0, 4, 280, Qt::black);
    const auto file = root() / "stripes.png";
    ASSERT_TRUE(stripes.save(QString::fromStdString(file.string())));
    m_model->load(m_history->addScreenshot(file).value());
    auto layout = makeLayout();
    ScreenshotInspector& inspector = *layout->inspector();
    ASSERT_TRUE(testing_support::processEventsUntil([&] { return !inspector.thumbnailPicture().isNull(); }));
    int remade = 0;
    QObject::connect(&inspector, &ScreenshotInspector::thumbnailPictureChanged, [&] { ++remade; });
    const auto remadeOnce = [&] {
        const int before = remade;
        return testing_support::processEventsUntil([&] { return remade > before; });
    };
    // How far apart the lightest and darkest pixels of an area of the thumbnail are.
    const auto spread = [&](QRect area) {
        const QImage thumbnail = inspector.thumbnailPicture();
        int lightest = 0;
        int darkest = 255;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                lightest = std::max(lightest, qGray(thumbnail.pixel(x, y)));
                darkest = std::min(darkest, qGray(thumbnail.pixel(x, y)));
            }
        }
        return lightest - darkest;
    };
    EXPECT_GT(spread({20, 20, 100, 30}), 150) << "the stripes";

    const AnnoShape box = rectangleAt("box", 300, 200, 100, 40);
    m_model->engine().replaceDocument({box}, {});
    AnnotationBackgroundSettings look = m_model->backgroundSettings();
    look.padding = 0.2;
    m_model->setBackgroundSettings(look);
    QApplication::processEvents();
    EXPECT_EQ(remade, 0) << "a box and a look keep the thumbnail";

    const AnnoShape blur{.id = {"blur"}, .x = 0, .y = 0, .opacity = 1,
                         .kind = RedactionProps{.kind = RedactionKind::blur, .w = 560, .h = 140, .density = 0.55}};
    m_model->engine().replaceDocument({box, blur}, {});
    ASSERT_TRUE(remadeOnce());
    EXPECT_LT(spread({20, 20, 100, 30}), 40) << "the stripes under the blur";
    EXPECT_GT(spread({20, 90, 100, 30}), 150) << "the stripes below it";
    EXPECT_EQ(lookThumbnailPicture(inspector.panel()), inspector.thumbnailPicture()) << "lent to the panel";

    m_model->beginCrop();
    m_model->setCropRect({0, 0, 0.5, 1});
    m_model->applyCrop();
    ASSERT_EQ(m_model->imageSize(), QSizeF(280, 280));
    ASSERT_TRUE(testing_support::processEventsUntil([&] { return inspector.thumbnailPicture().size() == QSize(280, 280); }))
        << inspector.thumbnailPicture().width() << "x" << inspector.thumbnailPicture().height();
    EXPECT_LT(spread({20, 20, 100, 30}), 40) << "the stripes under the blur, cropped";
}

// The edits the panels animate move the card on the canvas along their spring, while the model
// holds the new look at once; a slider's edit and every edit under reduce motion show at once.
TEST_F(EditorLayoutTest, PanelEditsMoveTheCardAlongTheirSpringAndAtOnceUnderReduceMotion) {
    foundation::FakeClock clock;
    ui::useMotionClock(&clock);
    m_model->load(capture());
    AnnotationBackgroundPresetStore presets(m_defaults);
    auto layout = std::make_unique<ScreenshotEditorLayout>(
        *m_model, AnnotationCanvasServices{.poster = m_poster}, ScreenshotInspectorTab::look,
        ScreenshotEditorLayout::Hooks{.defaults = &m_defaults, .lookPresets = &presets});
    layout->resize(1180, 760);
    layout->show();
    AnnotationCanvas& canvas = *layout->canvas();
    const auto shownTurn = [&] { return canvas.pass().effectiveSettings.camera.rotationYDegrees; };
    const auto settle = [&] {
        for (int i = 0; i < 200 && canvas.isMovingLook(); ++i) {
            clock.advance(0.01);
            canvas.lookMotion().tick();
        }
    };

    layout->inspector()->setTab(ScreenshotInspectorTab::tilt);
    auto* tilt = layout->findChild<ScreenshotTiltPanel*>();
    ASSERT_NE(tilt, nullptr);
    tilt->applyPreset(TiltPreset::left);
    const double turned = camera(TiltPreset::left).rotationYDegrees;
    EXPECT_EQ(m_model->backgroundSettings().camera, camera(TiltPreset::left));
    EXPECT_TRUE(canvas.isMovingLook());
    EXPECT_EQ(shownTurn(), 0) << "the card starts where it was";
    clock.advance(0.06);
    canvas.lookMotion().tick();
    EXPECT_GT(shownTurn(), 0);
    EXPECT_LT(shownTurn(), turned);
    settle();
    EXPECT_FALSE(canvas.isMovingLook());
    EXPECT_EQ(shownTurn(), turned);

    // The look panel's spring is shorter, the slider has none.
    layout->inspector()->setTab(ScreenshotInspectorTab::look);
    auto* look = layout->findChild<ScreenshotLookPanel*>();
    ASSERT_NE(look, nullptr);
    look->startOver();
    EXPECT_TRUE(canvas.isMovingLook());
    settle();
    EXPECT_EQ(shownTurn(), 0);

    ui::setEditorReduceMotion(true);
    look->setBackgroundEnabled(true);
    EXPECT_FALSE(m_model->backgroundSettings().style.isNone());
    EXPECT_FALSE(canvas.isMovingLook());
    EXPECT_EQ(canvas.pass().effectiveSettings, m_model->backgroundSettings());
    ui::setEditorReduceMotion(false);
    ui::useMotionClock(nullptr);
}

TEST_F(EditorLayoutTest, LeavingTheModeTurnsLiveTextOff) {
    m_model->load(capture());
    auto layout = makeLayout();
    layout->canvasBar()->textButton()->click();
    ASSERT_TRUE(m_model->liveText().isActive());
    EXPECT_TRUE(layout->canvasBar()->textButton()->isActive());
    EXPECT_EQ(layout->canvasBar()->textButton()->toolTip(), "Back to marking up  Esc");
    EXPECT_TRUE(layout->liveTextBar()->isVisibleTo(layout.get()));
    layout->modeChanged(true);
    EXPECT_FALSE(m_model->liveText().isActive());
    EXPECT_FALSE(layout->liveTextBarTransition()->isShown());
    EXPECT_TRUE(testing_support::processEventsUntil([&] { return !layout->liveTextBar()->isVisibleTo(layout.get()); }));
    EXPECT_EQ(layout->canvasBar()->textButton()->toolTip(), "Select and copy the text in the screenshot");
}

// The crop size badge scales from 0.92 about its bottom-trailing corner and the Live Text bar
// from 0.94 about its bottom centre, both fading; under reduce motion they come and go at once.
TEST_F(EditorLayoutTest, TheCropBadgeAndTheLiveTextBarScaleAndFade) {
    foundation::FakeClock clock;
    ui::useMotionClock(&clock);
    m_model->load(capture(800, 500));
    auto layout = makeLayout();
    const auto run = [&](ui::AppearTransition* transition) {
        for (int i = 0; i < 300 && transition->isMoving(); ++i) {
            clock.advance(0.01);
            transition->tick();
        }
    };
    struct Case {
        ui::AppearTransition* transition;
        QWidget* widget;
        std::function<void()> toggle;
        double scale;
        QPointF anchor;
    };
    const Case cases[] = {
        {layout->cropBadgeTransition(), layout->cropBadge(), [&] { layout->canvasBar()->cropButton()->click(); },
         0.92, QPointF(1, 1)},
        {layout->liveTextBarTransition(), layout->liveTextBar(), [&] { layout->canvasBar()->textButton()->click(); },
         0.94, QPointF(0.5, 1)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.transition->hiddenScale(), c.scale);
        EXPECT_EQ(c.transition->anchor(), c.anchor);
        c.toggle();
        EXPECT_TRUE(c.widget->isVisibleTo(layout.get()));
        EXPECT_TRUE(c.transition->isMoving());
        EXPECT_EQ(c.transition->amount(), 0);
        EXPECT_NE(c.widget->graphicsEffect(), nullptr);
        run(c.transition);
        EXPECT_EQ(c.transition->amount(), 1);
        EXPECT_EQ(c.widget->graphicsEffect(), nullptr) << "drawn whole once in";
        c.toggle();
        EXPECT_TRUE(c.widget->isVisibleTo(layout.get())) << "leaving";
        run(c.transition);
        EXPECT_FALSE(c.widget->isVisibleTo(layout.get()));

        ui::setEditorReduceMotion(true);
        c.toggle();
        EXPECT_TRUE(c.widget->isVisibleTo(layout.get()));
        EXPECT_FALSE(c.transition->isMoving());
        c.toggle();
        EXPECT_FALSE(c.widget->isVisibleTo(layout.get()));
        ui::setEditorReduceMotion(false);
    }
    layout.reset();
    ui::useMotionClock(nullptr);
}

// --- the inspector on a small screen -------------------------------------------------------

// Each shown control of the panel's page that is lower than it asks to be (its height for its
// width when it has one), or that reaches beyond the page.
std::vector<std::string> squashedControls(QWidget* page) {
    std::vector<std::string> found;
    const auto name = [](const QWidget* w) {
        QString text = QString::fromLatin1(w->metaObject()->className());
        if (!w->objectName().isEmpty()) text += " " + w->objectName();
        if (!w->accessibleName().isEmpty()) text += " \u201C" + w->accessibleName() + "\u201D";
        return text.toStdString();
    };
    for (QWidget* w : page->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(page) || w->sizePolicy().verticalPolicy() == QSizePolicy::Ignored) continue;
        const int wanted = std::max(w->hasHeightForWidth() ? w->heightForWidth(w->width()) : w->sizeHint().height(),
                                    w->minimumSizeHint().height());
        if (w->height() < wanted)
            found.push_back(name(w) + ": " + std::to_string(w->height()) + " high, asks " + std::to_string(wanted));
        const QRect inPage(w->mapTo(page, QPoint(0, 0)), w->size());
        if (!page->rect().contains(inPage)) found.push_back(name(w) + ": outside the page");
    }
    return found;
}

// The shown controls of the page (its leaves and the controls it draws itself) that reach into
// `area`, in the page's coordinates.
std::vector<std::string> controlsUnder(QWidget* page, const QRect& area) {
    std::vector<std::string> found;
    for (QWidget* w : page->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(page) || !w->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).isEmpty()) continue;
        const QRect inPage(w->mapTo(page, QPoint(0, 0)), w->size());
        if (inPage.intersects(area))
            found.push_back(QString::fromLatin1(w->metaObject()->className()).toStdString() + " \u201C" +
                            w->accessibleName().toStdString() + "\u201D");
    }
    return found;
}

class SmallScreenInspectorTest : public EditorLayoutTest {
protected:
    void SetUp() override {
        EditorLayoutTest::SetUp();
        // A detector that finds three kinds, so the Redact tab lists them.
        AnnotationEditorServices services{m_defaults, m_codec, m_poster};
        services.history = m_history.get();
        services.detectSensitiveRegions = [](const std::filesystem::path&, const foundation::CancellationToken&) {
            return std::vector<SmartRedactionRegion>{
                {.text = "ada@example.com", .bounds = QRectF(0.1, 0.1, 0.4, 0.08), .kind = SmartRedactionKind::email},
                {.text = "+1 555 0100", .bounds = QRectF(0.1, 0.3, 0.3, 0.08), .kind = SmartRedactionKind::phone},
                {.text = "4111 1111 1111 1111", .bounds = QRectF(0.1, 0.5, 0.5, 0.08), .kind = SmartRedactionKind::card},
            };
        };
        m_model = std::make_unique<AnnotationEditorModel>(std::move(services));
        m_model->load(capture(1280, 720));
        m_presets = std::make_unique<AnnotationBackgroundPresetStore>(m_defaults);
    }
    void TearDown() override {
        m_model.reset();
        m_presets.reset();
        EditorLayoutTest::TearDown();
    }

    std::unique_ptr<ScreenshotEditorLayout> makeSmallLayout(QSize size) {
        auto layout = std::make_unique<ScreenshotEditorLayout>(
            *m_model, AnnotationCanvasServices{.poster = m_poster}, ScreenshotInspectorTab::look,
            ScreenshotEditorLayout::Hooks{.defaults = &m_defaults, .lookPresets = m_presets.get()});
        layout->resize(size);
        layout->show();
        return layout;
    }

    std::unique_ptr<AnnotationBackgroundPresetStore> m_presets;
};

// On a 1280 × 720 or 1366 × 768 screen the inspector is lower than most panels: each panel
// scrolls, and none of its controls is pressed below the height it needs.
TEST_F(SmallScreenInspectorTest, PanelsScrollRatherThanSquash) {
    struct Panel {
        std::string name;
        ScreenshotInspectorTab tab;
        std::function<void()> arrange;
    };
    std::vector<Panel> panels = {
        {"Look", ScreenshotInspectorTab::look, [] {}},
        {"Tilt", ScreenshotInspectorTab::tilt, [] {}},
        {"Redact", ScreenshotInspectorTab::redact, [this] {
             testing_support::processEventsUntil([this] {
                 m_poster.drain();
                 return m_model->hasCurrentSmartRedactionScan() && !m_model->isSmartRedacting();
             });
         }},
        {"Annotate, a text selected", ScreenshotInspectorTab::annotate, [this] {
             m_model->selectTool(AnnotationTool::select);
             m_model->engine().replaceDocument({shapeAt("t", 40, 40, TextProps{.text = "Note"})}, {});
             m_model->engine().selectAll();
         }},
    };
    for (AnnotationTool tool : kAllAnnotationTools)
        panels.push_back({"Annotate, " + std::string(title(tool)), ScreenshotInspectorTab::annotate,
                          [this, tool] { m_model->selectTool(tool); }});

    // The editor window's layout on each screen, below its title bar and header.
    for (const QSize size : {QSize(1180, 600), QSize(1266, 650)}) {
        for (const Panel& panel : panels) {
            SCOPED_TRACE(panel.name + " at " + std::to_string(size.height()));
            m_model->engine().replaceDocument({}, {});
            auto layout = makeSmallLayout(size);
            ScreenshotInspector& inspector = *layout->inspector();
            inspector.setTab(panel.tab);
            panel.arrange();
            QWidget* page = inspector.panel();
            auto* scroll = inspector.container()->findChild<QScrollArea*>("editorSidebarScroll");
            ASSERT_NE(scroll, nullptr);
            auto* bar = inspector.container()->panel()->findChild<ui::OverlayScrollBar*>();
            ASSERT_NE(bar, nullptr);
            const auto scrolls = [&] { return page->height() > scroll->viewport()->height(); };
            // The page settles over a few layout passes.
            testing_support::processEventsUntil(
                [&] {
                    return squashedControls(page).empty() && page->width() <= scroll->viewport()->width() &&
                           bar->isVisibleTo(layout.get()) == scrolls();
                },
                std::chrono::seconds(2));
            EXPECT_EQ(squashedControls(page), std::vector<std::string>{});
            // The page is as wide as the panel shows, scroll bar or not: nothing is cut at its
            // trailing edge, and the bar lies in the page's margin, clear of every control.
            EXPECT_LE(page->width(), scroll->viewport()->width());
            EXPECT_EQ(bar->isVisibleTo(layout.get()), scrolls()) << "a page taller than the panel scrolls";
            if (bar->isVisibleTo(layout.get())) {
                const QRect barInPage(page->mapFromGlobal(bar->mapToGlobal(QPoint(0, 0))), bar->size());
                EXPECT_EQ(controlsUnder(page, barInPage), std::vector<std::string>{});
            }
        }
    }
}

}  // namespace
}  // namespace annotation
