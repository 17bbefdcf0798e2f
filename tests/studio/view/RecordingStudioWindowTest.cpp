// The Studio window on a model over fake players, offscreen: the close question, the count of
// editor windows, the preview's geometry and frame state, the crop overlay and the export sheet.

#include <gtest/gtest.h>

#include <limits>

#include <QAbstractButton>
#include <QContextMenuEvent>
#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QLabel>
#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QtTest/QTest>

#include "annotation/editor/view/AnnotationZoomControl.h"
#include "foundation/Clock.h"
#include "platform/KeyCodes.h"
#include "platform/fake/FakeImageAnalysis.h"
#include "studio/inspector/SoundFileProbe.h"
#include "studio/inspector/StudioAnnotateSection.h"
#include "studio/inspector/StudioCaptionsSidebarState.h"
#include "studio/inspector/StudioMusicPage.h"
#include "studio/inspector/StudioSoundSection.h"
#include "studio/inspector/StudioSoundtrackPage.h"
#include "studio/inspector/StudioSubtitleRow.h"
#include "studio/inspector/StudioTranscriptEditPanel.h"
#include "studio/inspector/WidgetInput.h"
#include "studio/model/StudioModelHarness.h"
#include "studio/timeline/RecordingTimelineThumbnailStore.h"
#include "studio/timeline/view/RecordingClipTimelineControl.h"
#include "studio/timeline/view/StudioAnnotationLane.h"
#include "studio/view/RecordingStudioWindow.h"
#include "studio/view/StudioAddMenu.h"
#include "studio/view/StudioAppearTransition.h"
#include "studio/view/StudioExportSheet.h"
#include "studio/view/StudioPreviewGeometry.h"
#include "studio/view/StudioProgressPills.h"
#include "studio/view/StudioSidebar.h"
#include "studio/view/StudioTimelineEditor.h"
#include "studio/view/StudioVideoMenu.h"
#include "studio/view/StudioWindowTexts.h"
#include "support/AppearanceSwitch.h"
#include "support/CloseQuestion.h"
#include "support/GoldenImage.h"
#include "support/QtTestApplication.h"
#include "ui/widgets/ChangeFade.h"
#include "ui/widgets/EditorChrome.h"
#include "ui/widgets/EditorCloseGuard.h"
#include "ui/widgets/EditorControls.h"
#include "ui/widgets/EditorSidebar.h"
#include "ui/widgets/EditorWindowCount.h"
#include "ui/widgets/InspectorViews.h"
#include "ui/widgets/RollingText.h"
#include "ui/Motion.h"

namespace studio::testing {
namespace {

using testing_support::processEventsUntil;

TEST(StudioCanvasGeometryTest, TheCanvasFitsTheExportShape) {
    EXPECT_EQ(studioCanvasAvailableSize({120, 120}), QSizeF(100, 100));
    const QRectF small = studioCanvasRect({1920, 1080}, {120, 120});
    EXPECT_DOUBLE_EQ(small.width(), 100);
    EXPECT_DOUBLE_EQ(small.height(), 56.25);
    EXPECT_EQ(small.center(), QPointF(60, 60));
    EXPECT_EQ(studioCanvasSize({1920, 1080}, {1036, 832}), QSizeF(1000, 562.5));
    // No target yet: the whole available size.
    EXPECT_EQ(studioCanvasSize({0, 1080}, {1036, 832}), QSizeF(1000, 800));
}

TEST(StudioCanvasGeometryTest, CardShadows) {
    RecordingStudioStyle style;
    style.shadow = 0.5;
    const CardShadow none = studioPreviewCardShadow(style, {0, 720});
    EXPECT_EQ(none.radius, 0);
    EXPECT_EQ(none.offsetY, 0);
    const CardShadow plain = studioPreviewCardShadow(style, {1280, 720});
    EXPECT_DOUBLE_EQ(plain.radius, 720 * 0.045 * 0.5);
    EXPECT_DOUBLE_EQ(plain.offsetY, 0.35 * plain.radius);
    EXPECT_DOUBLE_EQ(plain.opacity, 0.5 * 0.55);
    style.shadowDirectional = true;
    style.shadowAngle = 90;
    const CardShadow directional = studioPreviewCardShadow(style, {1280, 720});
    EXPECT_DOUBLE_EQ(directional.radius, (style.shadowBlur * 0.09 + 0.005) * 720);
    EXPECT_NEAR(directional.offsetX, 720 * 0.08 * style.shadowDistance, 1e-9);
    EXPECT_NEAR(directional.offsetY, 0, 1e-9);
}

// --- Crop overlay on a recording target

struct CropCalls {
    QRectF crop{0.25, 0.25, 0.5, 0.5};
    annotation::CropAspectRatio aspect = annotation::CropAspectRatio::freeform;
    std::vector<std::pair<QRectF, QPointF>> moves;
    std::vector<std::pair<annotation::CropHandle, QPointF>> drags;

    VideoCropTarget target() {
        return {
            .workingCrop = [this] { return crop; },
            .aspect = [this] { return aspect; },
            .moveWorkingCrop =
                [this](const QRectF& start, QPointF offset) {
                    moves.emplace_back(start, offset);
                    // As the model does: the same size, the origin kept inside.
                    crop.moveTo(std::clamp(start.x() + offset.x(), 0.0, 1 - start.width()),
                                std::clamp(start.y() + offset.y(), 0.0, 1 - start.height()));
                },
            .dragWorkingCropHandle = [this](annotation::CropHandle handle,
                                            QPointF point) { drags.emplace_back(handle, point); },
        };
    }
};

void drag(QWidget& widget, QPointF from, std::initializer_list<QPointF> through) {
    QMouseEvent press(QEvent::MouseButtonPress, from, widget.mapToGlobal(from), Qt::LeftButton, Qt::LeftButton, {});
    QApplication::sendEvent(&widget, &press);
    QPointF last = from;
    for (QPointF point : through) {
        QMouseEvent move(QEvent::MouseMove, point, widget.mapToGlobal(point), Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(&widget, &move);
        last = point;
    }
    QMouseEvent release(QEvent::MouseButtonRelease, last, widget.mapToGlobal(last), Qt::LeftButton, Qt::NoButton, {});
    QApplication::sendEvent(&widget, &release);
}

// A crop overlay over a 400 × 300 video frame, its calls recorded.
class VideoCropOverlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        overlay.resize(400, 300);
        overlay.setVideoFrame({0, 0, 400, 300});
    }
    bool ensured = (testing_support::ensureApplication(), true);
    CropCalls calls;
    VideoCropOverlay overlay{calls.target()};
};

TEST_F(VideoCropOverlayTest, HandlesFollowTheShape) {
    EXPECT_EQ(overlay.handles().size(), 8u);
    calls.aspect = annotation::CropAspectRatio::square;
    EXPECT_EQ(overlay.handles().size(), 4u);
    EXPECT_EQ(overlay.cropRect(), QRectF(100, 75, 200, 150));
    EXPECT_EQ(overlay.handlePoint(annotation::CropHandle::bottomRight), QPointF(300, 225));
    // A whole-video crop puts the handles on the video's edges.
    calls.crop = {0, 0, 1, 1};
    EXPECT_EQ(overlay.cropRect(), QRectF(0, 0, 400, 300));
    // A sliver still has a move area of a point; handles stay 30 × 30 and win over it.
    calls.crop = {0.5, 0.5, 0.0001, 0.0001};
    EXPECT_TRUE(overlay.hitTest({200.02, 150.02}).has_value());
    EXPECT_EQ(overlay.hitTest({214, 164}), std::optional(std::optional(annotation::CropHandle::bottomRight)));
    EXPECT_EQ(overlay.hitTest({20, 20}), std::nullopt);
}

TEST_F(VideoCropOverlayTest, AMoveAppliesItsWholeTranslationToTheFirstRectangleAndStopsAtTheEdge) {
    drag(overlay, {200, 150}, {{240, 150}, {280, 180}, {600, 150}});
    ASSERT_EQ(calls.moves.size(), 3u);
    for (const auto& [start, offset] : calls.moves) EXPECT_EQ(start, QRectF(0.25, 0.25, 0.5, 0.5));
    EXPECT_EQ(calls.moves[1].second, QPointF(0.2, 0.1));
    EXPECT_EQ(calls.crop, QRectF(0.5, 0.25, 0.5, 0.5));  // stopped at the right edge
    // The next drag starts from where the last one left the crop.
    drag(overlay, {300, 150}, {{280, 150}});
    EXPECT_EQ(calls.moves.back().first, QRectF(0.5, 0.25, 0.5, 0.5));
    // A handle drag hands over the normalised point.
    drag(overlay, {180, 225}, {{200, 270}});
    ASSERT_EQ(calls.drags.size(), 1u);
    EXPECT_EQ(calls.drags[0].first, annotation::CropHandle::bottomLeft);
    EXPECT_EQ(calls.drags[0].second, QPointF(0.5, 0.9));
}

// A new shape or a reset moves the drawn rectangle from where it was to the new one, while the
// handles are the new rectangle's at once.
TEST_F(VideoCropOverlayTest, ARefittedCropMovesThereWhileItsHandlesAreThereAtOnce) {
    overlay.show();
    const QRectF before = overlay.cropRect();
    overlay.moveToNextCrop(ui::SpringCurve{0.18, 0.85, 0});
    calls.crop = {0, 0, 1, 1};
    EXPECT_EQ(overlay.drawnCropRect(), before);
    EXPECT_EQ(overlay.handlePoint(annotation::CropHandle::bottomRight), QPointF(400, 300));
    ASSERT_TRUE(testing_support::processEventsUntil([&] { return overlay.drawnCropRect() != before; }));
    EXPECT_TRUE(testing_support::processEventsUntil([&] { return overlay.drawnCropRect() == QRectF(0, 0, 400, 300); }));
}

TEST_F(VideoCropOverlayTest, AVideoFrameWithoutAreaMakesNoCall) {
    overlay.setVideoFrame({0, 0, 0, 300});
    drag(overlay, {0, 150}, {{40, 150}});
    EXPECT_TRUE(calls.moves.empty());
    EXPECT_TRUE(calls.drags.empty());
}

TEST(StudioProgressPillsTest, PercentagesAndStages) {
    testing_support::ensureApplication();
    EXPECT_EQ(SharePill("Rendering", 0.5, {}).text(), "Rendering 50%");
    ExportProgressPill pill(0.125, {});
    EXPECT_EQ(pill.text(), "Exporting 13%");
    EXPECT_EQ(pill.height(), 32);
    bool cancelled = false;
    ExportProgressPill cancellable(1.0, [&] { cancelled = true; });
    EXPECT_EQ(cancellable.text(), "Exporting 100%");
    cancellable.cancelButton()->click();
    EXPECT_TRUE(cancelled);
}

// A new percentage rolls in from the last, in digits of one width. Under reduce motion the
// figure changes at once.
TEST(StudioProgressPillsTest, TheFigureRollsIn) {
    testing_support::ensureApplication();
    foundation::FakeClock clock;
    ui::useMotionClock(&clock);
    const std::unique_ptr<void, void (*)(void*)> realClockAfter(&clock, [](void*) { ui::useMotionClock(nullptr); });
    SharePill share("Uploading", 0.42, {});
    share.show();
    share.setProgress("Uploading", 0.43);
    EXPECT_EQ(share.text(), "Uploading 43%");
    EXPECT_TRUE(share.textView()->isRolling());
    for (int frame = 0; frame < 240 && share.textView()->isRolling(); ++frame) {
        clock.advance(1.0 / 60);
        share.textView()->tick();
    }
    EXPECT_FALSE(share.textView()->isRolling());
    EXPECT_TRUE(QFontInfo(share.textView()->font()).fixedPitch() ||
                QFontMetricsF(share.textView()->font()).horizontalAdvance("1") ==
                    QFontMetricsF(share.textView()->font()).horizontalAdvance("8"))
        << "digits of one width";

    ui::setEditorReduceMotion(true);
    const std::unique_ptr<void, void (*)(void*)> motionAfter(&clock, [](void*) { ui::setEditorReduceMotion(false); });
    ExportProgressPill pill(0.1, {});
    pill.setProgress(0.2);
    EXPECT_EQ(pill.text(), "Exporting 20%");
    EXPECT_FALSE(pill.textView()->isRolling());
}

// --- The window on a model

class RecordingStudioWindowTest : public StudioModelTest {
protected:
    void SetUp() override {
        StudioModelTest::SetUp();
        testing_support::ensureApplication();
        ui::openEditorWindowCount().setPreviewStack([this] { ++collapses; }, [this] { ++expansions; });
        m_environment = std::make_unique<RecordingStudioEnvironment>(RecordingStudioEnvironment{
            .makeModel =
                [this](const fs::path& url) {
                    auto screenPlayer = std::make_unique<platform::FakeMoviePlayer>();
                    screenPlayer->setFileDuration(url / "screen.mov", 10);
                    return std::make_unique<RecordingStudioModel>(url, services(), std::move(screenPlayer),
                                                                  std::make_unique<platform::FakeMoviePlayer>());
                },
            .defaults = defaults(),
            .openLibrary = [this] { ++libraryOpened; },
            .dismissCards = [this](const fs::path& folder) { dismissed.push_back(folder); },
            .isCloudConfigured = [] { return false; },
            .save = [this](RecordingStudioModel&) { ++saves; return saveSucceeds; },
            .discardChanges = [this](RecordingStudioModel&, std::function<void()> done) {
                ++discards;
                done();
            },
        });
    }
    void TearDown() override {
        ui::openEditorWindowCount().setPreviewStack({}, {});
        StudioModelTest::TearDown();
    }

    RecordingStudioWindow* openWindow(const fs::path& session) {
        auto* window = new RecordingStudioWindow(*m_environment, session);
        window->show();
        settle();
        return window;
    }

    // A text mark added at the playhead, its "What it says" field in the side panel focused in
    // the active window; none when it can't be had.
    QLineEdit* focusedMarkTextField(RecordingStudioWindow& window) {
        window.model().addAnnotation(render::StudioAnnotationKind::text);
        settle();
        auto* section = window.sidebar()->findChild<StudioAnnotateSection*>();
        if (!section) return nullptr;
        QLineEdit* field = nullptr;
        for (QLineEdit* candidate : section->findChildren<QLineEdit*>()) {
            if (candidate->accessibleName() == "What it says") field = candidate;
        }
        if (!field) return nullptr;
        window.activateWindow();
        field->setFocus();
        const bool focused =
            processEventsUntil([&] { return QApplication::focusWidget() == field && window.isActiveWindow(); });
        return focused ? field : nullptr;
    }

    static void answer(ui::EditorCloseGuard& guard, const QString& title) {
        testing_support::answerCloseQuestion(guard, title);
    }

    std::unique_ptr<RecordingStudioEnvironment> m_environment;
    int collapses = 0;
    int expansions = 0;
    int libraryOpened = 0;
    int saves = 0;
    int discards = 0;
    bool saveSucceeds = false;
    std::vector<fs::path> dismissed;
};

TEST_F(RecordingStudioWindowTest, LoadsShowsTheTitleAndDismissesTheCards) {
    const fs::path session = makeSession();
    QPointer<RecordingStudioWindow> window = openWindow(session);
    ASSERT_TRUE(window->model().isLoaded());
    EXPECT_EQ(dismissed, std::vector{session});
    EXPECT_EQ(window->windowTitle().toStdString(), window->model().windowTitle());
    EXPECT_EQ(window->breadcrumbDetail(), "00:10");
    window->model().setZoomEnabled(false);
    EXPECT_EQ(window->windowTitle().toStdString(), window->model().windowTitle() + " - Edited");
    EXPECT_EQ(window->breadcrumbDetail(), QString::fromUtf8("00:10 \u00B7 Edited"));
    window->model().setZoomEnabled(true);
    advance(2);  // the draft write finds the edit undone
    EXPECT_FALSE(window->model().hasUnsavedChanges());
    delete window;
}

// Two recordings of one minute: their windows tell them apart by the second; a given name is
// the title as it is.
TEST_F(RecordingStudioWindowTest, WindowsOfRecordingsOfOneMinuteHaveDifferentTitles) {
    QPointer<RecordingStudioWindow> first = openWindow(makeSession({}, "Kestrelcapture_2025-03-05-14-07-09_A1"));
    QPointer<RecordingStudioWindow> second = openWindow(makeSession({}, "Kestrelcapture_2025-03-05-14-07-41_B2"));
    EXPECT_EQ(first->model().title(), second->model().title()) << "the Library's titles give the minute";
    EXPECT_NE(first->windowTitle(), second->windowTitle());
    EXPECT_TRUE(first->windowTitle().contains(QStringLiteral("07:09"))) << first->windowTitle().toStdString();
    second->model().rename("Product demo");
    EXPECT_EQ(second->windowTitle(), QStringLiteral("Product demo"));
    delete first;
    delete second;
}

// Settings › Look switched while the Studio is open: the window draws just as one opened in the
// new appearance (header, sidebar, inspector, canvas bar, timeline), and back again.
TEST_F(RecordingStudioWindowTest, AnOpenStudioFollowsASwitchOfAppearance) {
    using testing_support::differingShare;
    using testing_support::drawn;
    const testing_support::AppearanceSwitchScope switchTo;
    const fs::path session = makeSession();
    std::unique_ptr<RecordingStudioWindow> window(openWindow(session));
    const QImage light = drawn(*window, "studio-light");
    switchTo(ui::Appearance::dark);
    settle();
    const QImage switched = drawn(*window, "studio-switched-dark");
    QImage dark;
    {
        std::unique_ptr<RecordingStudioWindow> fresh(openWindow(session));
        dark = drawn(*fresh, "studio-dark");
    }
    EXPECT_GT(differingShare(light, dark), 0.5);
    EXPECT_LT(differingShare(switched, dark), 0.001);

    switchTo(ui::Appearance::light);
    settle();
    EXPECT_LT(differingShare(drawn(*window, "studio-switched-light"), light), 0.001);
}

TEST_F(RecordingStudioWindowTest, AFailedLoadShowsWhyAndKeepsTheCards) {
    const fs::path folder = root() / "2025-03-05-14-07-09.zephyrsnaprec";
    fs::create_directories(folder);
    QPointer<RecordingStudioWindow> window = openWindow(folder);
    ASSERT_TRUE(window->model().loadError().has_value());
    auto* title = window->findChild<QLabel*>("failureTitle");
    ASSERT_NE(title, nullptr);
    EXPECT_TRUE(title->isVisible());
    EXPECT_EQ(title->text(), "This recording didn't open");
    EXPECT_EQ(window->findChild<QLabel*>("failureDetail")->text().toStdString(), *window->model().loadError());
    EXPECT_TRUE(dismissed.empty());
    delete window;
}

TEST_F(RecordingStudioWindowTest, TheCloseQuestion) {
    QPointer<RecordingStudioWindow> window = openWindow(makeSession());
    window->model().setZoomEnabled(false);
    ASSERT_TRUE(window->model().hasUnsavedChanges());

    window->close();
    answer(*window->closeGuard(), "Cancel");
    EXPECT_TRUE(window && window->isVisible());

    saveSucceeds = false;
    window->close();
    answer(*window->closeGuard(), "Save");
    EXPECT_EQ(saves, 1);
    EXPECT_TRUE(window && window->isVisible()) << "a failed save closed the window";

    saveSucceeds = true;
    window->close();
    answer(*window->closeGuard(), "Save");
    EXPECT_EQ(saves, 2);
    ASSERT_TRUE(processEventsUntil([&] { return window.isNull(); })) << "a saved window stayed open";
}

TEST_F(RecordingStudioWindowTest, DontSaveDropsTheDraft) {
    QPointer<RecordingStudioWindow> window = openWindow(makeSession());
    window->model().setZoomEnabled(false);
    window->close();
    answer(*window->closeGuard(), "Don't Save");
    EXPECT_EQ(discards, 1);
    ASSERT_TRUE(processEventsUntil([&] { return window.isNull(); }));
}

// A close while an export runs asks first, with how far the export has come, and follows it:
// "Keep Exporting" keeps the window and the export; "Stop Export" ends the export, then the
// edits are asked about as ever.
TEST_F(RecordingStudioWindowTest, ACloseDuringAnExportAsksFirst) {
    using Kind = RecordingStudioExportState::Kind;
    QPointer<RecordingStudioWindow> window = openWindow(makeSession());
    RecordingStudioModel& model = window->model();
    ui::EditorCloseGuard& guard = *window->closeGuard();
    foundation::CancellationToken job;
    const auto generation = model.beginVideoExport(job);
    ASSERT_TRUE(generation);
    model.updateExportProgress(*generation, 0.16);

    window->close();
    ASSERT_NE(guard.alert(), nullptr) << "the close asked nothing";
    EXPECT_EQ(guard.alert()->text(), "Stop the export?");
    EXPECT_EQ(guard.alert()->informativeText(),
              "The export is 16% done. Closing the window stops it, and no file is saved.");
    model.updateExportProgress(*generation, 0.42);
    EXPECT_TRUE(guard.alert()->informativeText().startsWith("The export is 42% done."))
        << "the question follows the export";
    answer(guard, "Keep Exporting");
    EXPECT_TRUE(window && window->isVisible());
    EXPECT_EQ(model.exportState().kind, Kind::exporting);
    EXPECT_FALSE(job.isCancelled());

    model.setZoomEnabled(false);
    window->close();
    answer(guard, "Stop Export");
    EXPECT_TRUE(job.isCancelled());
    EXPECT_EQ(model.exportState().kind, Kind::idle);
    ASSERT_TRUE(window && window->isVisible()) << "the unsaved edit was not asked about";
    answer(guard, "Don't Save");
    EXPECT_EQ(discards, 1);
    ASSERT_TRUE(processEventsUntil([&] { return window.isNull(); }));
}

// An export that ends while the close asks about it takes the question away: with its file the
// close goes on; a failure keeps the window to say so.
TEST_F(RecordingStudioWindowTest, AnExportEndingWhileTheCloseAsksDecidesTheClose) {
    struct Case {
        const char* name;
        RecordingStudioExportState end;
        bool closes;
    } const kCases[] = {
        {"finished", RecordingStudioExportState::finished(root() / "Demo.mov"), true},
        {"failed", RecordingStudioExportState::failed("Writing the exported video failed."), false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        QPointer<RecordingStudioWindow> window = openWindow(makeSession({}, std::string("2025-03-05-14-07-09-") + c.name));
        RecordingStudioModel& model = window->model();
        const auto generation = model.beginVideoExport(foundation::CancellationToken());
        ASSERT_TRUE(generation);
        window->close();
        QPointer<QMessageBox> question = window->closeGuard()->alert();
        ASSERT_NE(question, nullptr);
        model.finishExport(*generation, c.end);
        EXPECT_TRUE(!question || !question->isVisible()) << "the question stayed";
        if (c.closes) {
            ASSERT_TRUE(processEventsUntil([&] { return window.isNull(); }));
        } else {
            settle();
            EXPECT_TRUE(window && window->isVisible());
            EXPECT_NE(window->findChild<QToolButton*>("failureLabel"), nullptr);
            delete window;
        }
    }
}

// The recording's folder goes while the Studio has it open: the window says so and offers
// Close alone; no key, menu or header control edits, saves or exports the recording any more,
// and the close asks nothing about edits that can't be kept.
TEST_F(RecordingStudioWindowTest, AFolderThatWentIsShownWithCloseAlone) {
    const fs::path session = makeSession();
    QPointer<RecordingStudioWindow> window = openWindow(session);
    RecordingStudioModel& model = window->model();
    model.setZoomEnabled(false);
    ASSERT_TRUE(model.hasUnsavedChanges());
    window->showShortcuts();
    fs::remove_all(session);
    ASSERT_TRUE(processEventsUntil([&] { return model.isSessionFolderGone(); })) << "the folder's going went unnoticed";
    settle();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (window->shortcutsSheet()) window->shortcutsSheet()->reject();

    auto* title = window->findChild<QLabel*>("goneTitle");
    ASSERT_NE(title, nullptr);
    EXPECT_TRUE(title->isVisible());
    EXPECT_EQ(title->text(), "This recording's folder is gone");
    EXPECT_EQ(window->findChild<QLabel*>("goneDetail")->text().toStdString(), studioFolderGoneDetail(model.title()));
    for (const char* name : {"saveButton", "exportButton", "undoButton", "redoButton", "moreMenu"}) {
        EXPECT_EQ(window->findChild<QWidget*>(name), nullptr) << name;
    }
    EXPECT_FALSE(window->handleKeyDown({0, "s", 1}));
    EXPECT_FALSE(window->handleKeyDown({platform::kModifierCommand, "e", 14}));
    window->requestExport();
    EXPECT_EQ(window->exportSheet(), nullptr);
    EXPECT_FALSE(window->videoMenu()->menuAction()->isEnabled());
    if (const char* shots = std::getenv("KC_SHOTS")) {
        window->grab().save(QString::fromLocal8Bit(shots) + "/studio-folder-gone.png");
    }

    auto* close = window->findChild<QPushButton*>("goneCloseButton");
    ASSERT_NE(close, nullptr);
    close->click();
    ASSERT_TRUE(processEventsUntil([&] { return window.isNull(); })) << "Close asked or stayed";
    EXPECT_EQ(discards, 0);
    EXPECT_FALSE(fs::exists(session));
}

TEST_F(RecordingStudioWindowTest, EditorWindowsFoldTheCardsUntilTheLastCloses) {
    const int before = ui::openEditorWindowCount().count();
    QPointer<RecordingStudioWindow> first = openWindow(makeSession({}, "2025-03-05-14-07-09"));
    QPointer<RecordingStudioWindow> second = openWindow(makeSession({}, "2025-03-05-14-08-00"));
    EXPECT_EQ(ui::openEditorWindowCount().count(), before + 2);
    EXPECT_EQ(collapses, 2);
    first->close();
    ASSERT_TRUE(processEventsUntil([&] { return first.isNull(); }));
    EXPECT_EQ(expansions, 0);
    second->close();
    ASSERT_TRUE(processEventsUntil([&] { return second.isNull(); }));
    EXPECT_EQ(expansions, before == 0 ? 1 : 0);
    EXPECT_EQ(ui::openEditorWindowCount().count(), before);
}

TEST_F(RecordingStudioWindowTest, KeysMoveThePlayheadAndOpenTheSheets) {
    QPointer<RecordingStudioWindow> window = openWindow(makeSession());
    auto& model = window->model();
    model.seek(0.02);
    settle();
    EXPECT_TRUE(window->handleKeyDown({0, "", 123}));
    settle();
    EXPECT_DOUBLE_EQ(model.currentTime(), 0);
    // S splits the clip under the playhead.
    ASSERT_EQ(model.clipTimeline().segments.size(), 1u);
    model.seek(1.0);
    settle();
    EXPECT_TRUE(window->handleKeyDown({0, "s", 1}));
    EXPECT_EQ(model.clipTimeline().segments.size(), 2u);
    EXPECT_TRUE(window->handleKeyDown({0, "b", 11}));
    EXPECT_TRUE(model.isSplitMode());
    EXPECT_TRUE(window->handleKeyDown({0, "", 53}));
    EXPECT_FALSE(model.isSplitMode());
    EXPECT_TRUE(window->handleKeyDown({platform::kModifierCommand, "/", 44}));
    ASSERT_NE(window->shortcutsSheet(), nullptr);
    window->shortcutsSheet()->reject();
    // Ctrl+E is refused while an export runs.
    foundation::CancellationToken job;
    ASSERT_TRUE(model.beginVideoExport(job));
    EXPECT_FALSE(window->handleKeyDown({platform::kModifierCommand, "e", 14}));
    EXPECT_EQ(window->exportSheet(), nullptr);
    model.cancelExport();
    EXPECT_TRUE(window->handleKeyDown({platform::kModifierCommand, "e", 14}));
    ASSERT_NE(window->exportSheet(), nullptr);
    window->exportSheet()->reject();
    delete window;
}

// Escape as a key press reaches it: it leaves the Split tool, then drops the selected mark,
// and with nothing left to end it does nothing (the window stays, with no question).
TEST_F(RecordingStudioWindowTest, EscapeEndsTheToolThenTheSelectionThenNothing) {
    QPointer<RecordingStudioWindow> window = openWindow(makeSession());
    auto& model = window->model();
    window->activateWindow();
    ASSERT_TRUE(processEventsUntil([&] { return window->isActiveWindow(); }));
    const auto escape = [&] {
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : window.data();
        QKeyEvent event(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
        settle();
    };
    model.addAnnotation(render::StudioAnnotationKind::box);
    model.setSplitMode(true);
    settle();
    ASSERT_TRUE(model.selectedAnnotationID().has_value());
    escape();
    EXPECT_FALSE(model.isSplitMode());
    EXPECT_TRUE(model.selectedAnnotationID().has_value());
    escape();
    EXPECT_FALSE(model.selectedAnnotationID().has_value());
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->closeGuard()->alert(), nullptr);

    escape();
    EXPECT_TRUE(window && window->isVisible());
    EXPECT_EQ(window->closeGuard()->alert(), nullptr);
    delete window;
}

// Captions in cut mode with the music selected and a clip selected: a clicked word has the
// keyboard. Backspace cuts that word and nothing else, Escape lets the words go (the Split tool
// stays on), and the keys the words leave still drive the Studio. A click elsewhere hands the
// keys back to the window, where Backspace removes the music as a step that undo takes back.
TEST_F(RecordingStudioWindowTest, TheTranscriptTakesItsKeysBeforeTheStudio) {
    SoundFileProbe soundProbe{probe};
    useProbe(soundProbe);
    transcoder.onWritten = [this](const fs::path& file) { writeFile(file, "audio 30"); };
    QPointer<RecordingStudioWindow> window = openWindow(makeSession());
    auto& model = window->model();
    const fs::path song = root() / "picked" / "song.wav";
    writeFile(song, "audio 30");
    model.importMusic(song);
    settle();
    ASSERT_TRUE(model.music()) << model.musicError().value_or("");
    model.setMusicSetting(&RecordingMusicSettings::volume, 0.8);
    const RecordingMusicSettings musicSettings = model.music()->settings;
    const std::vector<RecordingTranscriptWord> words{{"Hello ", 0.5, 0.9}, {"and ", 1.1, 1.3}, {"um ", 1.5, 1.8},
                                                     {"welcome ", 2.0, 2.5}, {"to ", 2.7, 2.9}, {"the ", 3.1, 3.3},
                                                     {"new ", 3.5, 3.8}, {"studio.", 4.0, 4.6}};
    model.applyTranscription(words, {RecordingSubtitleCue{.start = 0.5, .end = 4.6, .text = "Hello"}});
    window->sidebar()->select(StudioSection::captions);
    window->sidebar()->state().captions.setCaptionsMode(StudioCaptionsMode::cut);
    settle();
    auto* panel = window->sidebar()->findChild<StudioTranscriptEditPanel*>();
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(panel->chipCount(), words.size());
    window->activateWindow();
    ASSERT_TRUE(processEventsUntil([&] { return window->isActiveWindow(); }));
    const auto press = [&](Qt::Key key) {
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : window.data();
        QTest::keyClick(target, key);
        settle();
    };
    const auto keptWords = [&] {
        std::vector<bool> kept;
        for (std::size_t i = 0; i < words.size(); ++i) kept.push_back(model.isTranscriptWordKept(i));
        return kept;
    };

    model.selectMusic();
    clickWidget(panel->chip(1));
    ASSERT_EQ(QApplication::focusWidget(), panel);
    press(Qt::Key_Backspace);
    EXPECT_EQ(model.editUndoManager().undoActionName(), "Cut Word");
    EXPECT_TRUE(model.music()) << "Backspace on a word removed the music";
    EXPECT_EQ(keptWords(), (std::vector<bool>{true, false, true, true, true, true, true, true}));

    model.selectClip(model.clipTimeline().segments.front().id);
    ASSERT_TRUE(model.canDeleteSelection());
    const std::size_t steps = model.editUndoManager().undoCount();
    clickWidget(panel->chip(5));
    press(Qt::Key_Backspace);
    EXPECT_EQ(model.editUndoManager().undoCount(), steps + 1);
    EXPECT_EQ(model.editUndoManager().undoActionName(), "Cut Word");
    EXPECT_EQ(keptWords(), (std::vector<bool>{true, false, true, true, true, false, true, true}))
        << "Backspace on a word deleted a clip";
    EXPECT_TRUE(model.music());

    model.setSplitMode(true);
    clickWidget(panel->chip(3));
    press(Qt::Key_Escape);
    EXPECT_FALSE(panel->selection()) << "Escape left the words selected";
    EXPECT_TRUE(model.isSplitMode()) << "the window took Escape";
    EXPECT_EQ(model.editUndoManager().undoCount(), steps + 1);
    press(Qt::Key_V);
    EXPECT_FALSE(model.isSplitMode()) << "a key the words leave goes on to the Studio";

    clickWidget(window->timelineEditor());
    EXPECT_NE(QApplication::focusWidget(), panel) << "a click elsewhere left the keys with the words";
    model.selectMusic();
    press(Qt::Key_Backspace);
    EXPECT_FALSE(model.music());
    EXPECT_EQ(keptWords(), (std::vector<bool>{true, false, true, true, true, false, true, true}));
    EXPECT_EQ(model.editUndoManager().undoActionName(), "Remove Music");
    model.undo();
    settle();
    ASSERT_TRUE(model.music()) << "removing the music was not undone";
    EXPECT_EQ(model.music()->settings, musicSettings);
    delete window;
}

TEST_F(RecordingStudioWindowTest, TheCropEditDrawsTheWholeVideoAndFollowsTheBadge) {
    QPointer<RecordingStudioWindow> window = openWindow(makeSession());
    auto& model = window->model();
    window->resize(1360, 860);
    model.beginVideoCrop();
    settle();
    ASSERT_TRUE(model.isCroppingVideo());
    // The crop-edit layout: the base style, the whole recording, unzoomed.
    const RecordingStudioLayout edit = studioPreviewLayout(model, {1000, 562.5}, true);
    RecordingStudioLayout::LayoutInputs whole;
    whole.includeBubble = model.hasCameraVideo();
    whole.usesUniformPadding = true;
    whole.contentAspect = 1920.0 / 1080.0;
    whole.laysOutSideCamera = false;
    EXPECT_EQ(edit.cardRect, RecordingStudioLayout::make(model.style(), {1000, 562.5}, whole).cardRect);
    auto* badge = window->canvas()->cropBadge();
    ASSERT_TRUE(badge->isVisibleTo(window));
    EXPECT_EQ(badge->shownText(), QString::fromStdString(annotation::CropResolutionBadge::text({1920, 1080})));
    model.dragVideoCropHandle(annotation::CropHandle::bottomRight, {0.5, 0.5});
    settle();
    EXPECT_EQ(badge->shownText(), QString::fromStdString(annotation::CropResolutionBadge::text({960, 540})));
    model.applyVideoCrop();
    EXPECT_FALSE(model.isCroppingVideo());
    EXPECT_EQ(model.videoCropRect(), (UnitRect{0, 0, 0.5, 0.5}));
    delete window;
}

// A camera set beside the screen takes no room while the crop is edited: the canvas is the
// whole video with its padding, and the frame an export writes again once the edit ends.
TEST_F(RecordingStudioWindowTest, TheCropEditLeavesNoRoomForACameraBeside) {
    QPointer<RecordingStudioWindow> window = openWindow(makeSession({.camera = true}));
    auto& model = window->model();
    ASSERT_TRUE(model.hasCameraVideo());
    RecordingStudioStyle style = model.style();
    style.padding = 0.1;
    style.camera.isVisible = true;
    style.camera.layout = RecordingCameraLayout::split;
    model.setStyle(style);
    model.beginVideoCrop();
    settle();
    // 2 × 1080 × 0.1 / 0.8 = 270 more each way.
    EXPECT_EQ(studioPreviewTargetSize(model), QSizeF(2190, 1350));
    model.cancelVideoCrop();
    EXPECT_EQ(studioPreviewTargetSize(model), model.canvasSize());
    delete window;
}

TEST_F(RecordingStudioWindowTest, ZoomFillGrowsTheCardOnlyWhenTheStyleAsks) {
    const fs::path session = makeSession();
    RecordingEditDocument document;
    document.formatVersion = 5;
    RecordingStudioStyle style;
    style.padding = 0.1;
    document.style = StoredRecordingStudioStyle::fromStyle(style);
    zoom::ZoomCue cue;
    cue.start = 1;
    cue.end = 6;
    cue.zoom = 2;
    document.zoomCues.push_back(cue.kept());
    writeDocument(session / "edit.json", document);
    QPointer<RecordingStudioWindow> window = openWindow(session);
    auto& model = window->model();
    const QSizeF canvas(1000, 562.5);
    const QRectF resting = studioPreviewLayout(model, canvas, false).cardRect;
    model.seek(3.5);
    settle();
    ASSERT_GT(model.viewportTimeline().zoomAmount(3.5), 0.9);
    const QRectF zoomed = studioPreviewLayout(model, canvas, false).cardRect;
    EXPECT_GT(zoomed.width(), resting.width() + 50);
    // Crop editing shows the card at rest, whatever the zoom.
    EXPECT_EQ(studioPreviewLayout(model, canvas, true).cardRect.size(), resting.size());
    style.zoomFillsFrame = false;
    model.setStyle(style);
    EXPECT_EQ(studioPreviewLayout(model, canvas, false).cardRect, resting);
    delete window;
}

TEST_F(RecordingStudioWindowTest, TheVideoMenuFollowsTheModelAndActsOnIt) {
    const auto action = [](RecordingStudioWindow& window, const QString& title) -> QAction* {
        for (QAction* item : window.videoMenu()->actions())
            if (item->text() == title) return item;
        ADD_FAILURE() << "no item " << title.toStdString();
        return nullptr;
    };
    const auto enabledTitles = [](RecordingStudioWindow& window) {
        QStringList titles;
        for (QAction* item : window.videoMenu()->actions())
            if (!item->isSeparator() && item->isEnabled()) titles << item->text();
        return titles;
    };
    // Still loading: only the shortcuts sheet is offered.
    auto* loading = new RecordingStudioWindow(*m_environment, makeSession());
    ASSERT_FALSE(loading->model().isLoaded());
    EXPECT_EQ(loading->videoMenu()->title(), QStringLiteral("Video"));
    EXPECT_EQ(loading->videoMenu()->actions().size(), 15);  // eleven items, four dividers
    EXPECT_EQ(enabledTitles(*loading), QStringList{QStringLiteral("Keyboard Shortcuts")});
    delete loading;
    // With a camera the item is on and needs no reason.
    QPointer<RecordingStudioWindow> withCamera = openWindow(makeSession({.camera = true}, "2025-03-05-14-08-00"));
    ASSERT_TRUE(withCamera->model().hasCameraVideo());
    EXPECT_TRUE(action(*withCamera, "Add Camera Moment at Playhead")->isEnabled());
    // (An action with no tip of its own reports its text.)
    EXPECT_EQ(action(*withCamera, "Add Camera Moment at Playhead")->toolTip(),
              QStringLiteral("Add Camera Moment at Playhead"));
    delete withCamera;

    QPointer<RecordingStudioWindow> window = openWindow(makeSession());
    auto& model = window->model();
    ASSERT_TRUE(model.isLoaded());
    // One clip, no camera movie, no zoom selected.
    EXPECT_EQ(enabledTitles(*window),
              (QStringList{"Play", "Add Zoom at Playhead", "Split Clip at Playhead", "Start Part at Playhead",
                           "End Part at Playhead", QString::fromUtf8("Export\u2026"), "Keyboard Shortcuts"}));
    // The greyed camera item says why, as a menu tip.
    EXPECT_TRUE(window->videoMenu()->toolTipsVisible());
    EXPECT_EQ(action(*window, "Add Camera Moment at Playhead")->toolTip(),
              QStringLiteral("This recording has no camera video"));
    model.play();
    ASSERT_NE(action(*window, "Pause"), nullptr);
    action(*window, "Pause")->trigger();
    EXPECT_FALSE(model.isPlaying());
    model.setZoomEnabled(false);
    EXPECT_FALSE(action(*window, "Add Zoom at Playhead")->isEnabled());
    model.setZoomEnabled(true);

    model.seek(4);
    settle();
    action(*window, "Split Clip at Playhead")->trigger();
    EXPECT_EQ(model.clipTimeline().segments.size(), 2u);
    action(*window, "End Part at Playhead")->trigger();
    ASSERT_TRUE(model.exportRange());
    EXPECT_DOUBLE_EQ(model.exportRange()->upper, 4);

    foundation::CancellationToken job;
    ASSERT_TRUE(model.beginVideoExport(job));
    EXPECT_FALSE(action(*window, QString::fromUtf8("Export\u2026"))->isEnabled());
    model.cancelExport();
    action(*window, QString::fromUtf8("Export\u2026"))->trigger();
    ASSERT_NE(window->exportSheet(), nullptr);
    window->exportSheet()->reject();
    delete window;
}

// On a screen smaller than the window's wish (the test screen is 800 by 600), the window opens
// inside the work area, and may not be made larger than it.
TEST_F(RecordingStudioWindowTest, TheWindowOpensInsideTheWorkArea) {
    QPointer<RecordingStudioWindow> window = openWindow(makeSession());
    const QRect workArea = window->screen()->availableGeometry();
    ASSERT_LT(workArea.height(), 860);
    EXPECT_TRUE(workArea.contains(window->geometry())) << window->geometry().width() << "x" << window->geometry().height();
    EXPECT_LE(window->minimumHeight(), workArea.height());
    EXPECT_LE(window->minimumWidth(), workArea.width());
    delete window;
}

// The window's clip strip and side panel show the filmstrip of the model's own store, which
// the load configures.
TEST_F(RecordingStudioWindowTest, TheWindowShowsTheModelsFilmstrip) {
    RecordingTimelineThumbnailStore store(
        [](const fs::path&, std::vector<RecordingTimelineThumbnailStore::Request>, const foundation::CancellationToken&) {
            return std::vector<RecordingTimelineThumbnailStore::Sample>{};
        },
        poster, clock);
    m_environment->makeModel = [this, &store](const fs::path& url) {
        StudioModelServices withStore = services();
        withStore.thumbnails = &store;
        auto screenPlayer = std::make_unique<platform::FakeMoviePlayer>();
        screenPlayer->setFileDuration(url / "screen.mov", 10);
        return std::make_unique<RecordingStudioModel>(url, std::move(withStore), std::move(screenPlayer),
                                                      std::make_unique<platform::FakeMoviePlayer>());
    };
    QPointer<RecordingStudioWindow> window = openWindow(makeSession());
    EXPECT_EQ(window->model().timelineThumbnails(), &store);
    ASSERT_NE(window->sidebar(), nullptr);
    EXPECT_EQ(window->sidebar()->services().thumbnails, &store);
    EXPECT_GT(store.duration(), 0) << "configured by the load";
    delete window;
}

// Every section of the side panel, and every page of the sound section, fits the panel's
// width: no control of it reaches past the right edge of the scrolled area, whatever state the
// section shows.
TEST_F(RecordingStudioWindowTest, EverySectionFitsTheSidePanel) {
    const std::vector<RecordingTranscriptWord> words{{"Hello", 0.5, 0.9}, {"from", 1.0, 1.3}, {"the", 1.4, 1.6},
                                                     {"Studio", 1.7, 2.3}};
    struct Case {
        const char* name;
        StudioSection section;
        std::function<void(RecordingStudioModel&)> arrange;
        std::string page;  // a page of the section opened, or none
    };
    const Case cases[] = {
        {"background", StudioSection::background, {}, ""},
        {"cursor", StudioSection::cursor, {}, ""},
        {"zoom", StudioSection::zoom, {}, ""},
        {"a zoom selected", StudioSection::zoom, [](RecordingStudioModel& m) { m.addZoom(1); }, ""},
        {"annotate", StudioSection::annotate, {}, ""},
        {"a mark selected", StudioSection::annotate,
         [](RecordingStudioModel& m) { m.addAnnotation(render::StudioAnnotationKind::text); }, ""},
        {"clip", StudioSection::clip, {}, ""},
        {"two clips, the first selected", StudioSection::clip,
         [](RecordingStudioModel& m) {
             m.splitClip(3);
             m.selectClip(m.clipTimeline().segments.front().id);
         },
         ""},
        {"camera", StudioSection::camera, {}, ""},
        {"captions, none yet", StudioSection::captions, {}, ""},
        {"captions", StudioSection::captions,
         [&words](RecordingStudioModel& m) {
             m.applyTranscription(words, {RecordingSubtitleCue{.start = 0.5, .end = 2.3, .text = "Hello from the Studio"}});
         },
         ""},
        {"sound", StudioSection::sound, {}, ""},
        {"sound effects", StudioSection::sound, {}, "sound.effects"},
        {"music", StudioSection::sound, {}, "sound.music"},
        {"soundtrack", StudioSection::sound, {}, "sound.soundtrack"},
        {"keys", StudioSection::keys, {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QPointer<RecordingStudioWindow> window = openWindow(makeSession({.camera = true}));
        ASSERT_TRUE(window->model().isLoaded());
        if (c.arrange) c.arrange(window->model());
        StudioSidebar* sidebar = window->sidebar();
        ASSERT_NE(sidebar, nullptr);
        sidebar->select(c.section);
        if (!c.page.empty()) sidebar->editorSidebar()->panelState().setOpenPage(c.page);
        settle();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        auto* scroll = sidebar->findChild<QScrollArea*>("editorSidebarScroll");
        ASSERT_NE(scroll, nullptr);
        QWidget* viewport = scroll->viewport();
        ASSERT_NE(scroll->widget(), nullptr);
        EXPECT_LE(scroll->widget()->width(), viewport->width()) << "the page is wider than the panel";
        int checked = 0;
        for (QWidget* child : scroll->widget()->findChildren<QWidget*>()) {
            if (!child->isVisibleTo(scroll->widget()) || child->width() <= 0) continue;
            const QRect rect(child->mapTo(viewport, QPoint(0, 0)), child->size());
            ++checked;
            EXPECT_TRUE(rect.left() >= 0 && rect.right() < viewport->width())
                << child->metaObject()->className() << " \"" << child->objectName().toStdString() << "\" "
                << child->accessibleName().toStdString() << " spans " << rect.left() << "..." << rect.right()
                << " of " << viewport->width();
        }
        EXPECT_GT(checked, 3) << "the section shows its controls";
        delete window;
    }
}

TEST_F(RecordingStudioWindowTest, TheAddMenusImageItemAsksForAPictureAndAddsTheChosenOneAsOneStep) {
    QPointer<RecordingStudioWindow> window = openWindow(makeSession());
    auto& model = window->model();
    ASSERT_TRUE(model.isLoaded());
    QAction* imageItem = nullptr;
    QStringList titles;
    for (QAction* item : window->addMenu()->actions()) {
        if (item->isVisible()) titles << item->text();
        if (item->text() == "Image") imageItem = item;
    }
    // No camera movie: no camera moment.
    EXPECT_EQ(titles, (QStringList{"Zoom", "Annotation", "Text", "Arrow", "Box", "Spotlight", "Blur", "Image"}));
    ASSERT_NE(imageItem, nullptr);
    const fs::path picture = root() / "pictures" / "Logo Mark.PNG";
    fs::create_directories(picture.parent_path());
    QImage pixels(1000, 500, QImage::Format_RGB32);
    pixels.fill(Qt::darkCyan);
    ASSERT_TRUE(pixels.save(QString::fromStdString(picture.string()), "PNG"));

    // A cancelled panel changes nothing.
    imageItem->trigger();
    QPointer<QFileDialog> picker = window->imagePicker();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->windowTitle(), "Choose an Image");
    EXPECT_EQ(picker->fileMode(), QFileDialog::ExistingFile);
    EXPECT_EQ(picker->acceptMode(), QFileDialog::AcceptOpen);
    EXPECT_TRUE(picker->isVisible());
    ASSERT_EQ(picker->nameFilters().size(), 1);
    for (const char* pattern : {"*.png", "*.PNG", "*.jpg", "*.svg", "*.pdf"}) {
        EXPECT_TRUE(picker->nameFilters().front().contains(pattern)) << pattern;
    }
    imageItem->trigger();  // asking again raises the same panel
    EXPECT_EQ(window->imagePicker(), picker);
    picker->reject();
    ASSERT_TRUE(processEventsUntil([&] { return picker.isNull(); }));
    settle();
    EXPECT_TRUE(model.annotations().empty());
    EXPECT_FALSE(model.editUndoManager().canUndo());

    // A chosen picture becomes one image annotation, one "Add Image" step.
    imageItem->trigger();
    picker = window->imagePicker();
    ASSERT_NE(picker, nullptr);
    picker->selectFile(QString::fromStdString(picture.string()));
    static_cast<QDialog*>(picker.data())->accept();  // the panel's own OK
    ASSERT_TRUE(processEventsUntil([&] { return picker.isNull(); }));
    settle();
    ASSERT_EQ(model.annotations().size(), 1u);
    EXPECT_EQ(model.editUndoManager().undoActionName(), "Add Image");
    model.undo();
    EXPECT_TRUE(model.annotations().empty());
    EXPECT_FALSE(model.editUndoManager().canUndo());
    delete window;
}

TEST_F(RecordingStudioWindowTest, AMarkShowsOnItsLaneAndInTheAnnotateSection) {
    QPointer<RecordingStudioWindow> window = openWindow(makeSession());
    auto& model = window->model();
    StudioTimelineEditor* timeline = window->timelineEditor();
    EXPECT_FALSE(timeline->isLaneShown(StudioTimelineLaneKind::annotations));
    model.seek(2);
    model.addAnnotation(render::StudioAnnotationKind::box);
    settle();
    EXPECT_EQ(window->sidebar()->shownSection(), StudioSection::annotate) << "the selection brings the section";
    auto* section = window->sidebar()->findChild<StudioAnnotateSection*>();
    ASSERT_NE(section, nullptr);
    EXPECT_EQ(section->shownAnnotation(), model.selectedAnnotationID());
    ASSERT_TRUE(timeline->isLaneShown(StudioTimelineLaneKind::annotations));
    auto* lane = dynamic_cast<StudioAnnotationLane*>(timeline->lane(StudioTimelineLaneKind::annotations));
    ASSERT_NE(lane, nullptr);
    ASSERT_EQ(lane->blocks().size(), 1u);
    EXPECT_EQ(lane->height(), 40) << "one row";
    if (const char* shots = std::getenv("KC_SHOTS")) {
        window->resize(1400, 1000);
        ASSERT_TRUE(processEventsUntil([&] {
            QWidget* content = window->sidebar()->editorSidebar()->content();
            return content && content->graphicsEffect() == nullptr;
        }));
        window->grab().save(QString::fromLocal8Bit(shots) + "/studio-annotate.png");
    }

    // Both ask the window for the picture of an image mark.
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 20), lane->mapToGlobal(QPoint(5, 20)));
    QApplication::sendEvent(lane, &event);
    ASSERT_NE(lane->openMenu(), nullptr);
    lane->openMenu()->actions().back()->trigger();
    QPointer<QFileDialog> picker = window->imagePicker();
    ASSERT_NE(picker, nullptr);
    picker->reject();
    lane->openMenu()->close();
    ASSERT_TRUE(processEventsUntil([&] { return picker.isNull(); }));
    model.selectAnnotation(std::nullopt);
    settle();
    section = window->sidebar()->findChild<StudioAnnotateSection*>();
    ASSERT_EQ(section->kindTiles().size(), 6u);
    section->kindTiles().back()->click();
    EXPECT_NE(window->imagePicker(), nullptr);
    window->imagePicker()->reject();
    delete window;
}

// Ctrl+Z in the mark's text field takes back its typing first, then goes on to the Studio's
// undo; the header's Redo follows, and Ctrl+Shift+Z redoes.
TEST_F(RecordingStudioWindowTest, UndoKeysInATextFieldGoOnToTheStudioOnceTheFieldHasNothingToUndo) {
    QPointer<RecordingStudioWindow> window = openWindow(makeSession());
    auto& model = window->model();
    QLineEdit* field = focusedMarkTextField(*window);
    ASSERT_NE(field, nullptr);
    ASSERT_EQ(model.annotations().size(), 1u);
    const std::string written = model.selectedAnnotation()->text;

    QTest::keyClicks(field, "Hi");
    EXPECT_EQ(model.selectedAnnotation()->text, written + "Hi");
    QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier);
    settle();
    EXPECT_EQ(field->text().toStdString(), written) << "the field took back its own typing";
    ASSERT_EQ(model.annotations().size(), 1u) << "and only that";
    EXPECT_EQ(model.selectedAnnotation()->text, written);

    // The header's buttons take their keys with a click that lands a moment later.
    QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(processEventsUntil([&] { return model.annotations().empty(); }))
        << "the second Ctrl+Z undid adding the text";
    const auto shownButton = [&](const char* name) -> QAbstractButton* {
        for (auto* button : window->findChildren<QAbstractButton*>(name)) {
            if (button->isVisible()) return button;
        }
        return nullptr;
    };
    ASSERT_TRUE(processEventsUntil([&] { return shownButton("redoButton") != nullptr; }));
    EXPECT_TRUE(shownButton("redoButton")->isEnabled());
    QWidget* focus = QApplication::focusWidget() ? QApplication::focusWidget() : window.data();
    QTest::keyClick(focus, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(processEventsUntil([&] { return model.annotations().size() == 1; })) << "Ctrl+Shift+Z redid it";
    delete window;
}

// With a text field of the side panel focused, the menu's key equivalents still work: Ctrl+/
// shows the shortcuts and Ctrl+E opens the export sheet; typed text stays the field's.
// A caption line being edited shows what an undo brought back into it (Ctrl+Z goes on to the
// Studio's undo while the line has nothing of its own to take back), and its next typing goes on
// from there rather than writing the line's old text back.
TEST_F(RecordingStudioWindowTest, ALineBeingEditedShowsWhatAnUndoBroughtBack) {
    QPointer<RecordingStudioWindow> window = openWindow(makeSession());
    auto& model = window->model();
    model.applyTranscription({{"Hello ", 0.5, 0.9}, {"um ", 1.1, 1.4}, {"there", 1.6, 2.0}},
                             {RecordingSubtitleCue{.start = 0.5, .end = 2.0, .text = "Hello um there"}});
    model.cutWords(1, 1);
    settle();
    ASSERT_EQ(model.subtitleCues().size(), 1u);
    ASSERT_NE(model.subtitleCues().front().text, "Hello um there") << "the cut rewrote no caption";
    window->sidebar()->select(StudioSection::captions);
    settle();
    auto* row = window->sidebar()->findChild<StudioSubtitleRow*>();
    ASSERT_NE(row, nullptr);
    auto* field = row->findChild<QPlainTextEdit*>();
    ASSERT_NE(field, nullptr);
    window->activateWindow();
    field->setFocus();
    ASSERT_TRUE(processEventsUntil([&] { return QApplication::focusWidget() == field && window->isActiveWindow(); }));

    QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier);
    ASSERT_TRUE(processEventsUntil([&] { return model.subtitleCues().front().text == "Hello um there"; }))
        << "Ctrl+Z did not undo the cut";
    EXPECT_EQ(field->toPlainText().toStdString(), "Hello um there") << "the line kept the text the undo replaced";
    QTest::keyClick(field, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(field, "!");
    EXPECT_EQ(model.subtitleCues().front().text, "Hello um there!");
    delete window;
}

// Each press of Ctrl+Z or Ctrl+Shift+Z is one step, however quickly they follow each other and
// whatever rebuilds the header between them (the step itself, a save, an export ending).
TEST_F(RecordingStudioWindowTest, EveryUndoKeyIsAStepOfItsOwn) {
    QPointer<RecordingStudioWindow> window = openWindow(makeSession());
    auto& model = window->model();
    for (const double at : {1.0, 2.0, 3.0}) {
        model.seek(at);
        model.splitClip(at);
        settle();
    }
    ASSERT_EQ(model.clipTimeline().segments.size(), 4u);
    window->activateWindow();
    ASSERT_TRUE(processEventsUntil([&] { return window->isActiveWindow(); }));
    const auto press = [&](QKeyCombination keys) {
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : window.data();
        QTest::keyClick(target, keys.key(), keys.keyboardModifiers());
        QCoreApplication::processEvents();
    };
    press(Qt::CTRL | Qt::Key_Z);
    press(Qt::CTRL | Qt::Key_Z);
    press(Qt::CTRL | Qt::Key_Z);
    EXPECT_TRUE(processEventsUntil([&] { return model.clipTimeline().segments.size() == 1u; }))
        << "three quick presses of Ctrl+Z left " << model.clipTimeline().segments.size() << " clips";
    press(Qt::CTRL | Qt::SHIFT | Qt::Key_Z);
    press(Qt::CTRL | Qt::SHIFT | Qt::Key_Z);
    EXPECT_TRUE(processEventsUntil([&] { return model.clipTimeline().segments.size() == 3u; }))
        << "two quick presses of Ctrl+Shift+Z left " << model.clipTimeline().segments.size() << " clips";
    delete window;
}

TEST_F(RecordingStudioWindowTest, TheMenuKeysWorkWhileATextFieldHasTheFocus) {
    QPointer<RecordingStudioWindow> window = openWindow(makeSession());
    auto& model = window->model();
    QLineEdit* field = focusedMarkTextField(*window);
    ASSERT_NE(field, nullptr);
    const int segments = int(model.clipTimeline().segments.size());
    QTest::keyClicks(field, "s");
    EXPECT_EQ(int(model.clipTimeline().segments.size()), segments) << "S typed into the field splits nothing";

    QTest::keyClick(field, Qt::Key_Slash, Qt::ControlModifier);
    ASSERT_TRUE(processEventsUntil([&] { return window->shortcutsSheet() != nullptr; }));
    window->shortcutsSheet()->reject();
    settle();
    field->setFocus();
    ASSERT_TRUE(processEventsUntil([&] { return QApplication::focusWidget() == field; }));
    QTest::keyClick(field, Qt::Key_E, Qt::ControlModifier);
    ASSERT_TRUE(processEventsUntil([&] { return window->exportSheet() != nullptr; }));
    window->exportSheet()->reject();
    delete window;
}

// A menu of the side panel that has the focus (the captions' Font, after a click) takes the keys
// it uses: Space opens it, letters and Home and End choose in it; none plays, splits, adds a
// zoom or moves the playhead.
TEST_F(RecordingStudioWindowTest, AFocusedMenuOfTheSidePanelKeepsItsKeysFromTheTimeline) {
    QPointer<RecordingStudioWindow> window = openWindow(makeSession());
    auto& model = window->model();
    model.applyTranscription({{"Hello ", 0.5, 0.9}}, {RecordingSubtitleCue{.start = 0.5, .end = 0.9, .text = "Hello"}});
    window->sidebar()->select(StudioSection::captions);
    settle();
    QComboBox* menu = nullptr;
    for (QComboBox* candidate : window->sidebar()->findChildren<QComboBox*>()) {
        if (candidate->accessibleName() == "Font") menu = candidate;
    }
    ASSERT_NE(menu, nullptr);
    window->activateWindow();
    menu->setFocus();
    ASSERT_TRUE(processEventsUntil([&] { return QApplication::focusWidget() == menu && window->isActiveWindow(); }));
    model.seek(1.0);
    settle();
    const std::size_t segments = model.clipTimeline().segments.size();
    const std::size_t zooms = model.zoomCues().size();
    for (const Qt::Key key : {Qt::Key_S, Qt::Key_Z, Qt::Key_Home, Qt::Key_End, Qt::Key_Space}) {
        QTest::keyClick(menu, key);
        settle();
        EXPECT_FALSE(model.isPlaying()) << "key " << key << " played";
        EXPECT_EQ(model.clipTimeline().segments.size(), segments) << "key " << key << " split a clip";
        EXPECT_EQ(model.zoomCues().size(), zooms) << "key " << key << " added a zoom";
        EXPECT_DOUBLE_EQ(model.currentTime(), 1.0) << "key " << key << " moved the playhead";
    }
    EXPECT_TRUE(menu->view()->isVisible()) << "Space did not open the menu";
    menu->hidePopup();
    delete window;
}

// At every width the content allows, the timeline toolbar's controls stand side by side: none
// is laid over another, and none is cut by the toolbar's edge.
TEST_F(RecordingStudioWindowTest, TheTimelineToolbarsControlsNeverOverlap) {
    QPointer<RecordingStudioWindow> window = openWindow(makeSession());
    auto* toolbar = window->findChild<QWidget*>("studioTimelineToolbar");
    ASSERT_NE(toolbar, nullptr);
    const char* names[] = {"selectTool",     "splitTool",          "studioAddButton",     "joinButton",
                           "deleteButton",   "undoAllCutsButton",  "transportTime",       "transportDuration",
                           "exportPartButton", "zoomOutButton",    "timelineZoomSlider",  "zoomInButton",
                           "timelineZoomReadout", "fitTimelineButton"};
    // The least the window takes (the content's least, or the window's smallest size where that
    // is more); and a 1366-point screen, side panel shown.
    const int least = std::max(window->centralWidget()->minimumSizeHint().width(), window->minimumWidth());
    EXPECT_LE(least, 1356) << "the content fits a 1366-point screen";
    for (const bool cut : {false, true}) {
        if (cut) {
            // Join, Delete and Undo All Cuts come in: the widest the tools get.
            window->model().splitClip(3);
            window->model().selectClip(window->model().clipTimeline().segments.front().id);
            settle();
        }
        for (int width : {least, 1356, least + 60, 1500}) {
            SCOPED_TRACE(std::to_string(width) + (cut ? " with a clip selected" : ""));
            window->resize(width, 720);
            SCOPED_TRACE("window " + std::to_string(window->width()) + ", least " + std::to_string(least));
            ASSERT_TRUE(processEventsUntil([&] {
                return std::ranges::none_of(window->timelineEditor()->findChildren<StudioAppearTransition*>(),
                                            [](const StudioAppearTransition* t) { return t->isMoving(); });
            }));
            // The row settles over a few layout passes (a control that steps aside asks for one).
            const auto places = [&] {
                std::vector<QRect> rects;
                for (const char* name : names) {
                    const auto* control = toolbar->findChild<QWidget*>(name);
                    rects.push_back(control->isVisibleTo(toolbar) ? control->geometry() : QRect());
                }
                return rects;
            };
            for (int pass = 0, still = 0; pass < 50 && still < 3; ++pass) {
                const auto before = places();
                QCoreApplication::processEvents();
                still = places() == before ? still + 1 : 0;
            }
            int right = std::numeric_limits<int>::min();
            for (const char* name : names) {
                SCOPED_TRACE(name);
                auto* control = toolbar->findChild<QWidget*>(name);
                ASSERT_NE(control, nullptr);
                if (!control->isVisibleTo(toolbar)) continue;
                const QRect rect(control->mapTo(toolbar, QPoint(0, 0)), control->size());
                EXPECT_GE(rect.left(), right) << "laid over the control before it";
                EXPECT_LE(rect.right(), toolbar->width());
                // The slider may narrow; nothing else gives.
                const bool slider = std::string_view(name) == "timelineZoomSlider";
                EXPECT_GE(control->width(), slider ? control->minimumWidth() : control->sizeHint().width()) << "cut";
                right = rect.right();
            }
            if (width == 1500) {
                EXPECT_TRUE(toolbar->findChild<QWidget*>("timelineZoomReadout")->isVisibleTo(toolbar))
                    << "the read-out stands where the content has its room";
            }
        }
    }
    delete window;
}

// On a short window the timeline's lower lanes scroll before the preview narrows under half
// the window's width; where even that cannot be had, the timeline keeps its clip strip, the
// zoom lane and the first row of the annotations, and a glimpse below them.
TEST_F(RecordingStudioWindowTest, TheTimelineGivesWayToThePreviewOnAShortWindow) {
    QPointer<RecordingStudioWindow> window = openWindow(makeSession());
    auto& model = window->model();
    model.seek(1);
    for (int i = 0; i < 3; ++i) {
        model.addZoom(2);
        model.addAnnotation(render::StudioAnnotationKind::text);  // all at once: three rows
    }
    settle();
    StudioTimelineEditor* timeline = window->timelineEditor();
    ASSERT_TRUE(processEventsUntil([&] { return !timeline->areLanesMoving(); }));
    const int whole = timeline->preferredHeight();
    for (const int height : {1000, 900, 760}) {
        SCOPED_TRACE(height);
        window->resize(1366, height);
        ASSERT_TRUE(processEventsUntil([&] {
            return window->height() == height && timeline->parentWidget()->height() == timeline->height();
        }));
        QCoreApplication::processEvents();
        const double preview = window->canvas()->canvasRect().width();
        if (timeline->height() == whole) {
            EXPECT_GE(preview, 1366 / 2.0 - 1) << "room for both";
        } else if (timeline->height() > timeline->leastHeight()) {
            EXPECT_NEAR(preview, 1366 / 2.0, 2) << "the timeline gave just enough";
            EXPECT_TRUE(timeline->verticalScrollBar()->isVisibleTo(timeline));
        } else {
            EXPECT_EQ(timeline->height(), timeline->leastHeight());
            EXPECT_GT(preview, 1366 * 0.3);
        }
    }
    EXPECT_EQ(timeline->height(), timeline->leastHeight()) << "760 points leave only the least";
    window->resize(1366, 1000);
    ASSERT_TRUE(processEventsUntil([&] { return timeline->height() == whole; })) << "the lanes come back whole";
    delete window;
}

// Every line of the Studio's shortcuts sheet shows whole in its 270-point column: a long one
// wraps rather than being cut at the column's edge.
TEST_F(RecordingStudioWindowTest, TheShortcutsSheetShowsEveryLineWhole) {
    QPointer<RecordingStudioWindow> window = openWindow(makeSession());
    ASSERT_TRUE(window->handleKeyDown({platform::kModifierCommand, "/", 44}));
    ui::EditorShortcutsSheet* sheet = window->shortcutsSheet();
    ASSERT_NE(sheet, nullptr);
    sheet->show();
    QCoreApplication::processEvents();
    bool sawJoin = false;
    for (QLabel* line : sheet->findChildren<QLabel*>()) {
        SCOPED_TRACE(line->text().toStdString());
        sawJoin = sawJoin || line->text() == "Join a piece with the one it was split from";
        const QRect inSheet(line->mapTo(sheet, QPoint(0, 0)), line->size());
        EXPECT_TRUE(sheet->rect().contains(inSheet));
        if (line->wordWrap()) {
            EXPECT_GE(line->height(), line->heightForWidth(line->width()));
        } else {
            EXPECT_GE(line->contentsRect().width(), line->fontMetrics().horizontalAdvance(line->text()));
        }
        EXPECT_LE(inSheet.right(), line->parentWidget()->mapTo(sheet, QPoint(line->parentWidget()->width(), 0)).x());
    }
    EXPECT_TRUE(sawJoin);
    sheet->reject();
    delete window;
}

// The header's "More" button opens its menu at a click and shows its symbol alone: it draws the
// same as a button without a menu, with no menu arrow of the style's.
TEST_F(RecordingStudioWindowTest, TheMoreButtonShowsNoMenuArrow) {
    QPointer<RecordingStudioWindow> window = openWindow(makeSession());
    auto* more = window->findChild<QToolButton*>("moreMenu");
    ASSERT_NE(more, nullptr);
    ASSERT_NE(more->menu(), nullptr);
    EXPECT_EQ(more->popupMode(), QToolButton::InstantPopup);
    // A sibling, so that it stands on the same background.
    auto* plain = new QToolButton(more->parentWidget());
    plain->setIcon(more->icon());
    plain->setIconSize(more->iconSize());
    plain->setToolButtonStyle(more->toolButtonStyle());
    plain->setAutoRaise(true);
    plain->setFont(more->font());
    plain->setPalette(more->palette());
    plain->resize(more->size());
    EXPECT_EQ(more->grab().toImage(), plain->grab().toImage());
    // Named "More" to assistive technology; each item beside its symbol.
    EXPECT_EQ(more->accessibleName(), "More");
    for (QAction* action : more->menu()->actions()) {
        if (!action->isSeparator()) EXPECT_FALSE(action->icon().isNull()) << action->text().toStdString();
    }
    delete window;
}

TEST_F(RecordingStudioWindowTest, HeaderStatesAndRename) {
    QPointer<RecordingStudioWindow> window = openWindow(makeSession());
    auto& model = window->model();
    // The header is rebuilt on changes; the old controls go at the next turn of the loop.
    auto flush = [] {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    auto exportButton = [&] { return window->findChild<QPushButton*>("exportButton"); };
    flush();
    ASSERT_NE(exportButton(), nullptr);
    EXPECT_TRUE(exportButton()->isEnabled());
    EXPECT_NE(window->findChild<QWidget*>("saveButton"), nullptr);
    EXPECT_EQ(window->findChild<QWidget*>("shareButton"), nullptr);  // uploads are not configured
    auto* library = window->findChild<QAbstractButton*>("libraryButton");
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(library->size(), QSize(26, 26)) << "the Library button's whole 26-point square takes clicks";
    library->click();
    EXPECT_EQ(libraryOpened, 1);

    model.setShareState(RecordingStudioShareState::rendering(0.3));
    flush();
    EXPECT_FALSE(exportButton()->isEnabled());
    model.setShareState(RecordingStudioShareState::failed("no network"));
    flush();
    EXPECT_TRUE(exportButton()->isEnabled());

    foundation::CancellationToken job;
    const auto generation = model.beginVideoExport(job);
    ASSERT_TRUE(generation);
    model.updateExportProgress(*generation, 0.42);
    flush();
    auto* pill = window->findChild<ExportProgressPill*>();
    ASSERT_NE(pill, nullptr);
    EXPECT_EQ(pill->text(), "Exporting 42%");
    model.finishExport(*generation, RecordingStudioExportState::finished(root() / "Demo.GIF"));
    flush();
    auto* exported = window->findChild<QWidget*>("exportedButton");
    ASSERT_NE(exported, nullptr);
    EXPECT_EQ(exported->toolTip(), "Show the GIF in Files");
    EXPECT_NE(exportButton(), nullptr);  // another export can start at once

    window->findChild<QPushButton*>("studioTitle")->click();
    auto* field = window->findChild<QLineEdit*>("renameField");
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->text().toStdString(), model.title());
    field->setText("  Product demo  ");
    emit field->returnPressed();
    flush();
    EXPECT_EQ(model.title(), "Product demo");
    EXPECT_EQ(window->findChild<QPushButton*>("studioTitle")->text(), "Product demo");
    delete window;
}

// The canvas bar lies on its faint plate; its far side names, beside a dashed frame, the size
// of the movie an export with the recording's settings writes (the padded canvas at 1080p, not
// the recording's 1920 × 1080), following the padding and the settings, while the video keeps
// its own shape; it is empty for any other shape.
TEST_F(RecordingStudioWindowTest, TheCanvasBarNamesThePixelSizeOnItsPlate) {
    QPointer<RecordingStudioWindow> window = openWindow(makeSession());
    ASSERT_TRUE(window->model().isLoaded());
    QWidget* bar = window->findChild<QWidget*>("studioCanvasBar");
    ASSERT_NE(bar, nullptr);
    const auto shownPixelSize = [&]() -> QLabel* {
        for (QLabel* label : bar->findChildren<QLabel*>("pixelSize")) {
            if (label->isVisibleTo(bar)) return label;
        }
        return nullptr;
    };
    ASSERT_TRUE(processEventsUntil([&] { return shownPixelSize() != nullptr; }));
    QLabel* pixels = shownPixelSize();
    RecordingStudioModel& model = window->model();
    ASSERT_EQ(model.videoSize(), QSizeF(1920, 1080));
    ASSERT_EQ(model.exportSettings().resolution, VideoCompressionResolution::p1080);
    EXPECT_EQ(pixels->text(), "1818 \u00D7 1080");  // 6 % padding
    RecordingStudioStyle style = model.style();
    style.padding = 0.12;
    model.setStyle(style);
    EXPECT_EQ(pixels->text(), "1718 \u00D7 1080");
    style.padding = 0;
    model.setStyle(style);
    EXPECT_EQ(pixels->text(), "1920 \u00D7 1080");  // 1080p is no smaller: the canvas's own size
    VideoCompressionSettings settings = model.exportSettings();
    settings.resolution = VideoCompressionResolution::p720;
    model.setExportSettings(settings);
    EXPECT_EQ(pixels->text(), "1280 \u00D7 720");
    auto* symbol = pixels->parentWidget()->findChild<QLabel*>("pixelSizeSymbol");
    ASSERT_NE(symbol, nullptr);
    EXPECT_FALSE(symbol->pixmap().isNull());

    // The plate: the card's colour, a shade towards the primary ink, with rounded ends.
    const QImage card = bar->parentWidget()->grab().toImage();
    if (const char* shots = std::getenv("KC_SHOTS")) card.save(QString::fromLocal8Bit(shots) + "/studio-canvas-bar.png");
    const QPoint inPlate = bar->geometry().center();
    const QPoint beside(bar->geometry().center().x(), bar->geometry().top() - 4);
    EXPECT_NE(card.pixelColor(inPlate), card.pixelColor(beside)) << "the bar has no plate";
    EXPECT_EQ(card.pixelColor(bar->geometry().topLeft()), card.pixelColor(beside)) << "the plate's corner is round";

    window->model().setExportAspect(ExportAspectPreset::vertical9x16);
    EXPECT_TRUE(processEventsUntil([&] { return shownPixelSize() == nullptr; }));
    delete window;
}

// While the rename popover is open the title stands on its faint rounded plate, and Rename is
// the accent button; once it closes the plate goes.
TEST_F(RecordingStudioWindowTest, TheTitleStandsOnItsPlateWhileItIsRenamed) {
    QPointer<RecordingStudioWindow> window = openWindow(makeSession());
    const auto title = [&]() -> QPushButton* {
        for (auto* button : window->findChildren<QPushButton*>("studioTitle")) {
            if (button->isVisible()) return button;
        }
        return nullptr;
    };
    const auto centreOfEdge = [&](QPushButton* button) {
        const QImage image = window->grab(QRect(button->mapTo(window, QPoint(0, 0)), button->size())).toImage();
        return image.pixelColor(3, image.height() / 2);
    };
    ASSERT_TRUE(processEventsUntil([&] { return title() != nullptr; }));
    const QColor before = centreOfEdge(title());
    title()->click();
    auto* popover = window->findChild<QDialog*>("renamePopover");
    ASSERT_NE(popover, nullptr);
    ASSERT_TRUE(processEventsUntil([&] { return title() && centreOfEdge(title()) != before; }))
        << "the title has no plate while it is renamed";
    QPushButton* rename = nullptr;
    for (auto* button : popover->findChildren<QPushButton*>()) {
        if (button->text() == "Rename") rename = button;
    }
    ASSERT_NE(rename, nullptr);
    const QImage renameImage = rename->grab().toImage();
    EXPECT_EQ(renameImage.pixelColor(renameImage.width() / 2, 3), ui::tokens::accent.resolve(window));
    popover->reject();
    EXPECT_TRUE(processEventsUntil([&] { return title() && centreOfEdge(title()) == before; }))
        << "the plate stayed";
    delete window;
}

// The canvas bar and the export sheet against their reference pictures, light and dark
// (KC_UPDATE_GOLDEN=1 writes them anew). Text may rasterise a little differently elsewhere.
TEST_F(RecordingStudioWindowTest, TheCanvasBarAndTheExportSheetMatchTheirReferencePictures) {
    const testing_support::AppearanceSwitchScope switchTo;
    const std::filesystem::path data(KC_STUDIO_VIEW_TEST_DATA);
    for (const ui::Appearance appearance : {ui::Appearance::light, ui::Appearance::dark}) {
        const std::string name = appearance == ui::Appearance::light ? "light" : "dark";
        SCOPED_TRACE(name);
        switchTo(appearance);
        QPointer<RecordingStudioWindow> window = openWindow(makeSession());
        window->resize(1400, 900);
        QWidget* bar = window->findChild<QWidget*>("studioCanvasBar");
        ASSERT_TRUE(processEventsUntil([&] {
            for (QLabel* label : bar->findChildren<QLabel*>("pixelSize")) {
                if (label->isVisibleTo(bar)) return true;
            }
            return false;
        }));
        settle();
        EXPECT_TRUE(test_support::matchesGoldenImage(bar->grab().toImage(), data, "canvas-bar-" + name, 8, 0.02));
        delete window;

        StudioExportSheet::Inputs inputs;
        inputs.duration = 600;
        inputs.canvasSize = {1920, 1080};
        inputs.part = TimeRange{5, 12.5};
        StudioExportSheet sheet(inputs, defaults(), {});
        sheet.show();
        ASSERT_TRUE(processEventsUntil([&] { return sheet.isVisible(); }));
        QCoreApplication::processEvents();
        EXPECT_TRUE(test_support::matchesGoldenImage(sheet.grab().toImage(), data, "export-sheet-" + name, 8, 0.02));
    }
}

TEST_F(RecordingStudioWindowTest, TheExportSheetStoresNothingOnCancel) {
    QPointer<RecordingStudioWindow> window = openWindow(makeSession());
    window->requestExport();
    ASSERT_NE(window->exportSheet(), nullptr);
    window->exportSheet()->setFormat(StudioExportFormat::gif);
    window->exportSheet()->reject();
    EXPECT_FALSE(defaults().hasStoredValue(StudioExportSheetRules::kLastWasGIFKey));
    EXPECT_FALSE(defaults().hasStoredValue("gifExportOptions"));
    delete window;
}

class StudioExportSheetTest : public testing_support::TempStorage {
protected:
    // The inputs of a sheet for `duration` seconds on a 1920 × 1080 canvas (the application
    // made for its widgets).
    static StudioExportSheet::Inputs inputsFor(double duration) {
        testing_support::ensureApplication();
        StudioExportSheet::Inputs inputs;
        inputs.duration = duration;
        inputs.canvasSize = {1920, 1080};
        return inputs;
    }
};

TEST_F(StudioExportSheetTest, AStoredSizeTheCanvasDoesNotOfferShowsAsOriginalAndIsHandedBack) {
    testing_support::ensureApplication();
    platform::Defaults defaults(root() / "settings.json");
    StudioExportSheet::Inputs inputs;
    inputs.duration = 60;
    inputs.canvasSize = {1920, 1080};
    inputs.part = TimeRange{5, 12.5};
    inputs.settings.resolution = VideoCompressionResolution::p1080;
    inputs.format = StudioExportFormat::mp4;
    std::optional<StudioExportChoice> handed;
    std::optional<TimeRange> part;
    StudioExportSheet sheet(inputs, defaults, [&](const StudioExportChoice& choice, std::optional<TimeRange> range, bool) {
        handed = choice;
        part = range;
    });
    EXPECT_TRUE(sheet.usesPart());
    EXPECT_DOUBLE_EQ(sheet.exportLength(), 7.5);
    sheet.exportNow();
    ASSERT_TRUE(handed);
    EXPECT_EQ(handed->settings.resolution, VideoCompressionResolution::p1080);
    EXPECT_EQ(part, (TimeRange{5, 12.5}));
    EXPECT_FALSE(defaults.boolValue(StudioExportSheetRules::kLastWasGIFKey));
}

// Switching the format, and any other choice, changes the rows in place: the sheet stays on
// screen where it stands and keeps its size, so nothing under the pointer moves.
TEST_F(StudioExportSheetTest, ChoicesKeepTheSheetInPlace) {
    testing_support::ensureApplication();
    platform::Defaults defaults(root() / "settings.json");
    StudioExportSheet::Inputs inputs;
    inputs.duration = 12;
    inputs.canvasSize = {1920, 1080};
    inputs.part = TimeRange{2, 6};
    StudioExportSheet sheet(inputs, defaults, [](const StudioExportChoice&, std::optional<TimeRange>, bool) {});
    sheet.show();
    QCoreApplication::processEvents();
    const QRect placed = sheet.geometry();
    const std::pair<const char*, std::function<void()>> steps[] = {
        {"GIF", [&] { sheet.setFormat(StudioExportFormat::gif); }},
        {"APNG", [&] { sheet.chooseGifKind(GIFExportOptions::Kind::apng); }},
        {"MP4", [&] { sheet.setFormat(StudioExportFormat::mp4); }},
        {"the marked part", [&] { sheet.setUsesPart(true); }},
        {"MOV", [&] { sheet.setFormat(StudioExportFormat::mov); }},
        {"GIF again", [&] { sheet.setFormat(StudioExportFormat::gif); }},
    };
    for (const auto& [name, step] : steps) {
        SCOPED_TRACE(name);
        step();
        QCoreApplication::processEvents();
        EXPECT_TRUE(sheet.isVisible());
        EXPECT_EQ(sheet.geometry(), placed);
    }
}

// "Include sound" moves the estimate at once, as every other choice does.
TEST_F(StudioExportSheetTest, IncludeSoundChangesTheEstimate) {
    platform::Defaults defaults(root() / "settings.json");
    StudioExportSheet sheet(inputsFor(600), defaults, {});
    sheet.show();
    QCoreApplication::processEvents();
    const auto shownEstimate = [&] {
        for (ui::RollingText* label : sheet.findChildren<ui::RollingText*>("estimate")) {
            if (label->isVisibleTo(&sheet)) return label->text();
        }
        return QString();
    };
    const QString withSound = shownEstimate();
    ASSERT_FALSE(withSound.isEmpty());
    ui::EditorSwitch* sound = nullptr;
    for (auto* control : sheet.findChildren<ui::EditorSwitch*>("includeSound")) {
        if (control->isVisibleTo(&sheet)) sound = control;
    }
    ASSERT_NE(sound, nullptr) << "\"Include sound\" is a switch";
    EXPECT_TRUE(sound->isOn());
    sound->click();
    QCoreApplication::processEvents();
    EXPECT_TRUE(sheet.settings().removeAudio);
    EXPECT_NE(shownEstimate(), withSound) << "ten minutes of sound weigh in the estimate";
    EXPECT_EQ(shownEstimate().toStdString(), sheet.estimateLabelText());
    EXPECT_EQ(sheet.findChildren<ui::EditorSwitch*>("includeSound").size(), 1u) << "the switch slides in place";
    if (const char* shots = std::getenv("KC_SHOTS")) sheet.grab().save(QString::fromLocal8Bit(shots) + "/export-sheet.png");
}

// A change fades in the captions it changes and leaves the others still; the estimate rolls
// from the old figure to the new one, keeping the words they share in place. Under reduce
// motion both are there at once.
TEST_F(StudioExportSheetTest, AChangeFadesItsCaptionsInAndRollsTheEstimate) {
    foundation::FakeClock clock;
    ui::useMotionClock(&clock);
    const std::unique_ptr<void, void (*)(void*)> realClockAfter(&clock, [](void*) { ui::useMotionClock(nullptr); });
    platform::Defaults defaults(root() / "settings.json");
    StudioExportSheet sheet(inputsFor(60), defaults, {});
    sheet.show();
    QCoreApplication::processEvents();
    const auto shown = [&](const char* name) -> QLabel* {
        for (QLabel* label : sheet.findChildren<QLabel*>(name))
            if (label->isVisibleTo(&sheet)) return label;
        return nullptr;
    };
    const auto estimate = [&]() -> ui::RollingText* {
        for (auto* label : sheet.findChildren<ui::RollingText*>("estimate"))
            if (label->isVisibleTo(&sheet)) return label;
        return nullptr;
    };
    const auto opacity = [](QLabel* label) {
        auto* effect = qobject_cast<QGraphicsOpacityEffect*>(label->graphicsEffect());
        return effect ? effect->opacity() : 1.0;
    };
    ASSERT_NE(shown("caption11"), nullptr);
    EXPECT_EQ(opacity(shown("caption11")), 1.0) << "nothing fades as the sheet opens";
    ASSERT_NE(estimate(), nullptr);
    EXPECT_FALSE(estimate()->isRolling());
    const QString before = estimate()->text();

    // The rows of chips in order: format, frame rate, size, quality, then.
    const auto quality = [&] {
        std::vector<ui::LookChips*> rows;
        for (auto* row : sheet.findChildren<ui::LookChips*>())
            if (row->isVisibleTo(&sheet)) rows.push_back(row);
        return rows.at(3);
    };
    quality()->onSelect(2);  // Best
    QCoreApplication::processEvents();
    EXPECT_EQ(sheet.settings().quality, VideoCompressionQuality::high);
    QLabel* caption = shown("caption11");
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->text().toStdString(), "Barely compressed - best for editing further.");
    EXPECT_LT(opacity(caption), 0.05) << "the changed caption starts faded out";
    EXPECT_EQ(opacity(shown("caption00")), 1.0) << "the format's caption did not change";
    ASSERT_NE(estimate(), nullptr);
    EXPECT_NE(estimate()->text(), before);
    EXPECT_EQ(estimate()->text().toStdString(), sheet.estimateLabelText());
    EXPECT_TRUE(estimate()->isRolling()) << "the figure rolls in";
    for (int frame = 0; frame < 240 && (estimate()->isRolling() || caption->graphicsEffect()); ++frame) {
        clock.advance(1.0 / 60);
        estimate()->tick();
        for (auto* fade : caption->findChildren<ui::MotionAnimation*>()) fade->tick();
        QCoreApplication::processEvents();
    }
    EXPECT_FALSE(estimate()->isRolling());
    EXPECT_EQ(caption->graphicsEffect(), nullptr) << "the caption ends fully shown";

    // Another format: the sheet as it was fades out over the new rows on the same spring.
    auto* formatFade = sheet.findChild<ui::ChangeFade*>("formatFade");
    ASSERT_NE(formatFade, nullptr);
    sheet.setFormat(StudioExportFormat::gif);
    EXPECT_TRUE(formatFade->isFading());
    for (int frame = 0; frame < 240 && formatFade->isFading(); ++frame) {
        clock.advance(1.0 / 60);
        formatFade->fade()->tick();
    }
    EXPECT_FALSE(formatFade->isFading());
    sheet.setFormat(StudioExportFormat::mov);
    for (int frame = 0; frame < 240 && formatFade->isFading(); ++frame) {
        clock.advance(1.0 / 60);
        formatFade->fade()->tick();
    }
    QCoreApplication::processEvents();

    ui::setEditorReduceMotion(true);
    const std::unique_ptr<void, void (*)(void*)> motionAfter(&clock, [](void*) { ui::setEditorReduceMotion(false); });
    quality()->onSelect(0);
    QCoreApplication::processEvents();
    EXPECT_EQ(sheet.settings().quality, VideoCompressionQuality::low);
    EXPECT_EQ(opacity(shown("caption11")), 1.0);
    EXPECT_FALSE(estimate()->isRolling());
}

// The Advanced menu holds the Codec picker, with its two entries, and the motion blur toggle.
TEST_F(StudioExportSheetTest, TheAdvancedMenuPicksTheCodec) {
    platform::Defaults defaults(root() / "settings.json");
    StudioExportSheet sheet(inputsFor(30), defaults, {});
    auto* advanced = sheet.findChild<QToolButton*>("advancedMenu");
    ASSERT_NE(advanced, nullptr);
    ASSERT_NE(advanced->menu(), nullptr);
    QMenu* codec = nullptr;
    QStringList items;
    for (QAction* action : advanced->menu()->actions()) {
        items << action->text();
        if (action->text() == "Codec") codec = action->menu();
    }
    EXPECT_EQ(items, (QStringList{"Codec", "", "Motion Blur on Zooms"}));
    ASSERT_NE(codec, nullptr);
    QStringList entries;
    for (QAction* action : codec->actions()) entries << action->text();
    EXPECT_EQ(entries, (QStringList{"H.264 - plays on everything", "HEVC - smaller, newer devices"}));
    EXPECT_TRUE(codec->actions()[0]->isChecked());
    codec->actions()[1]->trigger();
    EXPECT_EQ(sheet.settings().codec, VideoCompressionCodec::hevc);
}

TEST_F(StudioExportSheetTest, GifFaceWarnsOfLongExports) {
    testing_support::ensureApplication();
    platform::Defaults defaults(root() / "settings.json");
    StudioExportSheet::Inputs inputs;
    inputs.duration = 20.1;
    inputs.canvasSize = {1920, 1080};
    inputs.format = StudioExportFormat::gif;
    StudioExportSheet sheet(inputs, defaults, {});
    QCoreApplication::processEvents();
    auto* warning = sheet.findChild<QLabel*>("gifLengthWarning");
    ASSERT_NE(warning, nullptr);
    EXPECT_TRUE(warning->text().contains("0:20 is long for a GIF. Export a part, or a smaller size."));
    auto* symbol = sheet.findChild<QLabel*>("gifLengthWarningSymbol");
    ASSERT_NE(symbol, nullptr);
    EXPECT_FALSE(symbol->pixmap().isNull()) << "the warning shows its triangle";
    EXPECT_FALSE(sheet.exportButton()->isEnabled());
    sheet.setCopiesToClipboard(true);
    EXPECT_EQ(sheet.exportButton()->text(), "Export & Copy");
}

}  // namespace
}  // namespace studio::testing

namespace studio::testing {
namespace {

// The canvas casts a soft shadow (black at 0.14, blurred by 14 points, 5 down): it still darkens
// what lies 12 points below the canvas, fading with the distance, and not the far side.
TEST_F(RecordingStudioWindowTest, TheCanvasCastsASoftShadow) {
    QPointer<RecordingStudioWindow> window = openWindow(makeSession());
    window->resize(1400, 900);
    StudioCanvas* canvas = window->canvas();
    ASSERT_TRUE(processEventsUntil([&] { return canvas->canvasRect().height() > 200; }));
    QCoreApplication::processEvents();
    const QImage picture = window->grab().toImage();
    const QRectF card = canvas->canvasRect().translated(canvas->mapTo(window, QPoint(0, 0)));
    const auto lightness = [&](double x, double y) { return picture.pixelColor(int(x), int(y)).lightness(); };
    const int clear = lightness(card.left() - 17, card.center().y());
    const int near = lightness(card.center().x(), card.bottom() + 4);
    const int far = lightness(card.center().x(), card.bottom() + 12);
    EXPECT_LT(near, far) << "the shadow fades away from the canvas";
    EXPECT_LE(far, clear - 3) << "12 points below, the blurred shadow still shows";
    delete window;
}

// A window that opens too short for all its tabs shows the chosen first one whole at the top of
// the rail: the rail isn't left scrolled by where the tab seemed to lie before it had its height.
TEST_F(RecordingStudioWindowTest, AShortWindowOpensWithTheFirstTabWhole) {
    auto* window = new RecordingStudioWindow(*m_environment, makeSession({.camera = true}));
    window->resize(1366, 720);
    window->show();
    settle();
    auto* rail = window->sidebar()->editorSidebar()->findChild<QScrollArea*>("editorSidebarRailScroll");
    ASSERT_NE(rail, nullptr);
    ASSERT_TRUE(processEventsUntil([&] { return rail->viewport()->height() > 100; }));
    settle();
    EXPECT_GT(rail->verticalScrollBar()->maximum(), 0) << "the rail scrolls at this height";
    EXPECT_EQ(rail->verticalScrollBar()->value(), 0);
    delete window;
}

// The timeline card runs the window's whole width beneath the side panel, which ends level
// with the canvas card. On a window as short as a 768-point screen allows, the rail of section
// tabs scrolls to the tab chosen, so the last one is still there to see and click.
TEST_F(RecordingStudioWindowTest, TheTimelineRunsBeneathTheSidePanel) {
    const testing_support::AppearanceSwitchScope switchTo;
    QPointer<RecordingStudioWindow> window = openWindow(makeSession({.camera = true}));
    ASSERT_NE(window->sidebar(), nullptr);
    const auto rectIn = [&](const QWidget* widget) { return QRect(widget->mapTo(window, QPoint(0, 0)), widget->size()); };
    for (const auto& [size, appearance] : {std::pair{QSize(1920, 1040), ui::Appearance::light},
                                          std::pair{QSize(1366, 720), ui::Appearance::dark}}) {
        SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
        switchTo(appearance);
        window->resize(size);
        ASSERT_TRUE(processEventsUntil([&] { return window->size() == size.expandedTo(window->minimumSize()); }));
        settle();
        const QRect timeline = rectIn(window->timelineEditor()->parentWidget());
        const QRect canvasCard = rectIn(window->canvas()->parentWidget());
        const QRect panel = rectIn(window->sidebar());
        EXPECT_EQ(timeline.left(), 10);
        EXPECT_EQ(timeline.right(), window->width() - 11);
        EXPECT_LT(timeline.left(), panel.right()) << "the timeline card reaches under the side panel";
        EXPECT_EQ(panel.bottom() + 1, timeline.top()) << "the panel reaches across the gap to the timeline card";
        EXPECT_EQ(canvasCard.bottom() + 11, timeline.top());
        EXPECT_GE(canvasCard.left(), panel.right());
        EXPECT_GE(canvasCard.width(), 560);

        window->sidebar()->select(StudioSection::keys);
        settle();
        auto* rail = window->sidebar()->editorSidebar()->findChild<QScrollArea*>("editorSidebarRailScroll");
        ASSERT_NE(rail, nullptr);
        const auto tabs = window->sidebar()->editorSidebar()->rail()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        ASSERT_FALSE(tabs.empty());
        const QWidget* last = tabs.back();
        EXPECT_TRUE(processEventsUntil([&] {
            return rail->viewport()->rect().contains(QRect(last->mapTo(rail->viewport(), QPoint(0, 0)), last->size()));
        })) << "the keys tab shows whole";
        if (const char* shots = std::getenv("KC_SHOTS")) {
            processEventsUntil([&] {
                QWidget* content = window->sidebar()->editorSidebar()->content();
                return !window->sidebar()->editorSidebar()->isRailMoving() && content && !content->graphicsEffect();
            });
            window->grab().save(QString::fromLocal8Bit(shots) + QString("/studio-layout-%1.png").arg(size.width()));
        }
        window->sidebar()->select(StudioSection::background);
        settle();
    }
    window->setSidebarPresented(false);
    EXPECT_TRUE(processEventsUntil([&] { return rectIn(window->canvas()->parentWidget()).left() == 10; }))
        << "without the panel the canvas card starts 10 in";
    delete window;
}

// At its own size the Studio of a camera recording with a zoom shows all nine tabs whole, the
// tabs closer together. On a 1366x768 screen, whose window manager holds the window below its
// least size, the rail scrolls and a bar over its edge says so, and the timeline still shows
// its clip strip, its zoom lane and its annotation lane whole.
TEST_F(RecordingStudioWindowTest, EveryTabAndTheFirstLanesFitASmallScreen) {
    QPointer<RecordingStudioWindow> window = openWindow(makeSession({.camera = true}));
    window->resize(1360, 860 + window->menuBar()->sizeHint().height());
    auto& model = window->model();
    model.seek(1);
    model.addZoom(2);
    model.setSelectedCueID(std::nullopt);
    settle();
    ui::EditorSidebar* editor = window->sidebar()->editorSidebar();
    auto* rail = editor->findChild<QScrollArea*>("editorSidebarRailScroll");
    auto* bar = editor->findChild<QWidget*>("editorSidebarRailBar");
    ASSERT_NE(rail, nullptr);
    ASSERT_NE(bar, nullptr);
    const auto tabs = editor->rail()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    ASSERT_EQ(tabs.size(), 9u);
    const auto wholeIn = [](const QWidget* widget, const QWidget* area) {
        return area->rect().contains(QRect(widget->mapTo(area, QPoint(0, 0)), widget->size()));
    };
    StudioTimelineEditor* timeline = window->timelineEditor();
    ASSERT_TRUE(processEventsUntil([&] { return !timeline->areLanesMoving() && rail->viewport()->height() > 100; }));
    settle();
    for (const QWidget* tab : tabs) EXPECT_TRUE(wholeIn(tab, rail->viewport())) << tab->accessibleName().toStdString();
    EXPECT_FALSE(bar->isVisible()) << "nothing to scroll";

    model.seek(3);
    model.addAnnotation(render::StudioAnnotationKind::text);
    model.selectAnnotation(std::nullopt);
    window->setMinimumSize(0, 0);
    window->resize(1350, 694);
    ASSERT_TRUE(processEventsUntil([&] { return window->size() == QSize(1350, 694); }));
    settle();
    EXPECT_FALSE(wholeIn(tabs.back(), rail->viewport()));
    EXPECT_TRUE(bar->isVisible()) << "the rail shows that it scrolls";
    EXPECT_GT(bar->height(), rail->viewport()->height() / 2);
    const QWidget* lanes = timeline->findChild<QWidget*>("studioTimelineViewport");
    ASSERT_NE(lanes, nullptr);
    EXPECT_TRUE(wholeIn(timeline->clipLane(), lanes));
    for (const StudioTimelineLaneKind kind : {StudioTimelineLaneKind::zooms, StudioTimelineLaneKind::annotations}) {
        ASSERT_TRUE(timeline->isLaneShown(kind));
        EXPECT_TRUE(wholeIn(timeline->lane(kind), lanes)) << "lane " << int(kind);
    }
    if (const char* shots = std::getenv("KC_SHOTS")) window->grab().save(QString::fromLocal8Bit(shots) + "/studio-1366x768.png");
    delete window;
}

// A popped-out camera shows the person cut out of its frame; a frame with no one in it leaves
// nothing to show, and the preview says "No person found" where the person would stand.
TEST_F(RecordingStudioWindowTest, APopOutWithNoOneInTheCameraSaysNoPersonFound) {
    platform::FakeImageAnalysis analysis;
    imageAnalysis = &analysis;
    QPointer<RecordingStudioWindow> window = openWindow(makeSession({.camera = true}));
    window->resize(1400, 900);
    RecordingStudioStyle style = window->model().style();
    style.camera.isVisible = true;
    style.camera.layout = RecordingCameraLayout::cutout;
    window->model().setStyle(style);
    StudioCanvas* canvas = window->canvas();
    ASSERT_NE(canvas->cameraPump(), nullptr);
    const auto pictured = [&](int count) {
        return processEventsUntil([&] {
            settle();
            return canvas->cameraPump()->pictureCount() >= count && !canvas->cameraPump()->isWorking();
        });
    };
    ASSERT_TRUE(pictured(1)) << "the camera was never cut out";
    QCoreApplication::processEvents();
    EXPECT_FALSE(canvas->noPersonHint()->isVisible()) << "someone stands in the frame";

    QImage nobody(256, 144, QImage::Format_Grayscale8);
    nobody.fill(0);
    analysis.setMask(nobody);
    window->resize(1300, 860);  // a new size has the frame cut out again
    ASSERT_TRUE(pictured(2));
    ASSERT_TRUE(processEventsUntil([&] { return canvas->noPersonHint()->isVisible(); })) << "no note of the empty frame";
    const auto* text = canvas->noPersonHint()->findChild<QLabel*>();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), "No person found");
    const QRect note(canvas->noPersonHint()->pos(), canvas->noPersonHint()->size());
    ASSERT_TRUE(canvas->draggableCameraRect().has_value());
    EXPECT_TRUE(note.contains(canvas->draggableCameraRect()->center().toPoint())) << "where the person would be";
    if (const char* shots = std::getenv("KC_SHOTS")) window->grab().save(QString::fromLocal8Bit(shots) + "/studio-no-person.png");

    style.camera.layout = RecordingCameraLayout::bubble;
    window->model().setStyle(style);
    EXPECT_TRUE(processEventsUntil([&] { return !canvas->noPersonHint()->isVisible(); })) << "a round camera shows the frame";
    delete window;
}

// Hidden, the side panel moves out to the leading edge on a spring, fading, while the canvas
// card widens into its room; shown, it comes back the same way. Under reduce motion it goes at once.
TEST_F(RecordingStudioWindowTest, TheSidePanelMovesAwayAndBackOnASpring) {
    foundation::FakeClock clock;
    ui::useMotionClock(&clock);
    const std::unique_ptr<void, void (*)(void*)> realClockAfter(&clock, [](void*) { ui::useMotionClock(nullptr); });
    QPointer<RecordingStudioWindow> window = openWindow(makeSession());
    window->resize(1400, 900);
    auto* motion = window->findChild<ui::MotionAnimation*>("studioSidebarMotion");
    ASSERT_NE(motion, nullptr);
    const auto cardLeft = [&] { return window->canvas()->parentWidget()->mapTo(window, QPoint(0, 0)).x(); };
    const auto frame = [&] {
        clock.advance(1.0 / 60);
        motion->tick();
        QCoreApplication::processEvents();
    };
    ASSERT_TRUE(processEventsUntil([&] { return cardLeft() > 300; }));
    const int shown = cardLeft();

    QPointer<StudioSidebar> leaving = window->sidebar();
    window->setSidebarPresented(false);
    EXPECT_EQ(window->sidebar(), nullptr);
    for (int i = 0; i < 3; ++i) frame();
    ASSERT_FALSE(leaving.isNull()) << "the panel moves out rather than vanishing";
    EXPECT_LT(leaving->x(), 0) << "towards the leading edge";
    if (const char* shots = std::getenv("KC_SHOTS")) window->grab().save(QString::fromLocal8Bit(shots) + "/studio-panel-going.png");
    EXPECT_TRUE(cardLeft() > 10 && cardLeft() < shown) << "the canvas card widens as the panel goes: " << cardLeft();
    for (int i = 0; i < 240 && motion->isMoving(); ++i) frame();
    EXPECT_TRUE(processEventsUntil([&] { return cardLeft() == 10; })) << cardLeft();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(leaving.isNull()) << "the panel goes once it has moved out";

    window->setSidebarPresented(true);
    for (int i = 0; i < 3; ++i) frame();
    ASSERT_NE(window->sidebar(), nullptr);
    EXPECT_TRUE(cardLeft() > 10 && cardLeft() < shown) << "the panel comes in: " << cardLeft();
    for (int i = 0; i < 240 && motion->isMoving(); ++i) frame();
    EXPECT_TRUE(processEventsUntil([&] { return cardLeft() == shown; }));
    EXPECT_EQ(window->sidebar()->x(), 0);
    EXPECT_EQ(window->sidebar()->graphicsEffect(), nullptr) << "all there, it draws without a fade";

    ui::setEditorReduceMotion(true);
    const std::unique_ptr<void, void (*)(void*)> motionAfter(&clock, [](void*) { ui::setEditorReduceMotion(false); });
    window->setSidebarPresented(false);
    EXPECT_FALSE(motion->isMoving());
    EXPECT_TRUE(processEventsUntil([&] { return cardLeft() == 10; }));
    delete window;
}

TEST_F(RecordingStudioWindowTest, TheSettingsPanelSitsAtTheLeadingEdgeAndComesAndGoes) {
    const fs::path session = makeSession();
    QPointer<RecordingStudioWindow> window = openWindow(session);
    ASSERT_NE(window->sidebar(), nullptr);
    ASSERT_TRUE(window->sidebar()->isVisible());
    const QPoint sidebarAt = window->sidebar()->mapTo(window, QPoint(0, 0));
    const QPoint canvasAt = window->canvas()->mapTo(window, QPoint(0, 0));
    EXPECT_LT(sidebarAt.x() + window->sidebar()->width(), canvasAt.x() + 1);
    EXPECT_EQ(window->selectedSection(), StudioSection::background);
    // Each section once, kept as a picture when KC_SHOTS names a folder.
    window->model().splitClip(4);
    settle();
    for (StudioSection section : {StudioSection::background, StudioSection::keys, StudioSection::sound,
                                  StudioSection::clip}) {
        window->sidebar()->select(section);
        ASSERT_TRUE(processEventsUntil([&] {
            QWidget* content = window->sidebar()->editorSidebar()->content();
            return content && content->graphicsEffect() == nullptr;
        })) << "the section never finished coming in";
        if (const char* shots = std::getenv("KC_SHOTS")) {
            window->grab().save(QString::fromLocal8Bit(shots) + "/studio-sidebar-" +
                                QString::fromUtf8(rawValue(section).data()) + ".png");
        }
    }
    // Each page of the sound section opens the content the window plugged in.
    window->sidebar()->select(StudioSection::sound);
    const auto opens = [&](const char* page, const std::function<QWidget*(QWidget*)>& find) {
        window->sidebar()->editorSidebar()->panelState().setOpenPage(page);
        EXPECT_TRUE(processEventsUntil([&] {
            QWidget* content = window->sidebar()->editorSidebar()->content();
            return content && find(content) && find(content)->isVisible();
        })) << page;
        if (const char* shots = std::getenv("KC_SHOTS"))
            window->grab().save(QString::fromLocal8Bit(shots) + "/studio-sidebar-" + page + ".png");
    };
    opens("sound.effects", [](QWidget* content) { return content->findChild<StudioSoundEffectsPage*>(); });
    opens("sound.music", [](QWidget* content) { return content->findChild<StudioMusicPage*>(); });
    opens("sound.soundtrack", [](QWidget* content) { return content->findChild<StudioSoundtrackPage*>(); });
    window->sidebar()->editorSidebar()->panelState().setOpenPage(std::nullopt);
    window->sidebar()->select(StudioSection::clip);
    window->sidebar()->state().captions.setCaptionsMode(StudioCaptionsMode::cut);

    const auto panelItem = [&] { return window->findChild<QAction*>("settingsPanelAction"); };
    ASSERT_NE(panelItem(), nullptr);
    EXPECT_EQ(panelItem()->text(), "Hide Settings Panel");
    EXPECT_TRUE(panelItem()->isEnabled());
    panelItem()->trigger();
    EXPECT_FALSE(window->isSidebarPresented());
    EXPECT_EQ(window->sidebar(), nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // the old header goes
    EXPECT_EQ(panelItem()->text(), "Show Settings Panel");
    panelItem()->trigger();
    ASSERT_NE(window->sidebar(), nullptr);
    // Afresh, on the section the window kept.
    EXPECT_EQ(window->sidebar()->state().captions.captionsMode(), StudioCaptionsMode::lines);
    EXPECT_EQ(window->sidebar()->shownSection(), StudioSection::clip);
    EXPECT_TRUE(window->sidebar()->isVisible());
    delete window;
}

}  // namespace
}  // namespace studio::testing
