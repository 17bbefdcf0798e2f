// The editor window in Motion mode: the Motion canvas bar and inspector come and go with the
// mode, "Saved" and the export's progress ring on the toolbar, and the preview following a new
// look.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QWindow>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <variant>

#include "AnnotationEditorWindowFixture.h"
#include "support/CloseQuestion.h"
#include "annotation/editor/view/MotionExportCard.h"
#include "annotation/editor/view/MotionInspector.h"
#include "annotation/editor/view/ScreenshotEditorLayout.h"
#include "annotation/editor/view/ScreenshotInspector.h"
#include "annotation/engine/ShapeProps.h"
#include "foundation/Clock.h"
#include "foundation/AtomicFile.h"
#include "foundation/Paths.h"
#include "motion/session/ScreenshotMotionSession.h"
#include "motion/session/StoredMotion.h"
#include "platform/fake/FakeMovieWriter.h"
#include "ui/widgets/ChangeFade.h"
#include "ui/widgets/EditorChrome.h"

namespace annotation {
namespace {

class AnnotationEditorWindowMotionTest : public AnnotationEditorWindowTest {
protected:
    // Sessions that can export: their films never get written, so an export runs until it is
    // cancelled.
    void useExportingSessions() {
        m_writers.makeWriter = [](const platform::MovieWriterSettings&) {
            auto log = std::make_shared<platform::FakeMovieWriter::Log>();
            log->ready = false;
            return std::make_unique<platform::FakeMovieWriter>(log);
        };
        m_environment->makeMotionSession = [this] {
            motion::ScreenshotMotionServices services{m_clock, m_clock, m_poster};
            services.codec = &m_codec;
            services.writers = &m_writers;
            services.exportFolder = [this] { return m_exportFolder; };
            services.planner = [](const QImage&, const std::optional<motion::MotionLayout>&) {  // three shots: a plan unlike the one before
                motion::MotionPlan plan = motion::MotionPlan::standard();
                plan.shots.pop_back();
                return plan;
            };
            return std::make_unique<motion::ScreenshotMotionSession>(std::move(services));
        };
    }
    AnnotationEditorWindow& openInMotion() {
        AnnotationEditorWindow& window = open(capture());
        EXPECT_TRUE(drainUntil([&] { return !window.model().previewImage().isNull(); }));
        window.setMode(ScreenshotEditorMode::motion);
        return window;
    }

    foundation::FakeClock m_clock;
    platform::FakeMovieWriterFactory m_writers;
};

TEST_F(AnnotationEditorWindowMotionTest, MotionModeComesAndGoesWithItsSession) {
    foundation::FakeClock& clock = m_clock;
    m_environment->makeMotionSession = [&] {
        return std::make_unique<motion::ScreenshotMotionSession>(motion::ScreenshotMotionServices{clock, clock, m_poster});
    };
    AnnotationEditorWindow& window = open(capture());
    ASSERT_TRUE(drainUntil([&] { return !window.model().previewImage().isNull(); }));
    for (int round = 0; round < 2; ++round) {
        window.button("save")->setFocus();  // a control Motion mode puts away
        window.setMode(ScreenshotEditorMode::motion);
        EXPECT_EQ(window.mode(), ScreenshotEditorMode::motion) << round;
        EXPECT_EQ(window.focusWidget(), window.editorLayout().canvas()) << "the keyboard goes back to the canvas";
        EXPECT_NE(window.editorLayout().motionBar(), nullptr) << round;
        EXPECT_TRUE(testing_support::processEventsUntil([&] {
            return window.button("export")->isVisibleTo(&window) && !window.button("save")->isVisibleTo(&window);
        })) << "Export Video takes the place of Save, Link and Copy";
        window.setMode(ScreenshotEditorMode::still);
        EXPECT_EQ(window.editorLayout().motionBar(), nullptr) << round;
        EXPECT_EQ(window.focusWidget(), window.editorLayout().canvas()) << round;
        EXPECT_TRUE(window.editorLayout().inspector()->isVisibleTo(&window));
        EXPECT_TRUE(testing_support::processEventsUntil([&] {
            return !window.button("export")->isVisibleTo(&window) && window.button("save")->isVisibleTo(&window);
        }));
    }
}

// The window keeps its size through Motion and back: the Motion column that goes never counts
// beside the Still inspector that comes back.
TEST_F(AnnotationEditorWindowMotionTest, BackToStillTheWindowKeepsItsSize) {
    useExportingSessions();
    AnnotationEditorWindow& window = open(capture());
    ASSERT_TRUE(drainUntil([&] { return !window.model().previewImage().isNull(); }));
    window.resize(1100, 760);
    ASSERT_TRUE(drainUntil([&] { return window.size() == QSize(1100, 760); }));
    for (int round = 0; round < 2; ++round) {
        window.setMode(ScreenshotEditorMode::motion);
        QPointer<QWidget> motionColumn = window.editorLayout().motionInspector();
        ASSERT_TRUE(motionColumn);
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(window.size(), QSize(1100, 760)) << round;
        window.setMode(ScreenshotEditorMode::still);
        // From the switch on the window asks for no more room than it has: were it to count the
        // Motion column that is on its way out beside the Still inspector, the window system
        // would widen it by a column's width, for good.
        EXPECT_LE(window.minimumSizeHint().width(), 1100) << round;
        // The layouts redone as the event loop would, before and after the Motion column goes.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_TRUE(motionColumn.isNull());
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(window.size(), QSize(1100, 760)) << round;
    }
}

// A switch crossfades from the mode before on the mode's spring; under reduce motion the new
// mode shows at once.
TEST_F(AnnotationEditorWindowMotionTest, ASwitchCrossfadesExceptUnderReduceMotion) {
    m_environment->makeMotionSession = [this] {
        return std::make_unique<motion::ScreenshotMotionSession>(motion::ScreenshotMotionServices{m_clock, m_clock, m_poster});
    };
    AnnotationEditorWindow& window = open(capture());
    ASSERT_TRUE(drainUntil([&] { return !window.model().previewImage().isNull(); }));
    ui::ChangeFade* fade = window.editorLayout().modeFade();
    window.setMode(ScreenshotEditorMode::motion);
    EXPECT_TRUE(fade->isFading());
    EXPECT_EQ(fade->opacity(), 1) << "the still editor shows first";
    EXPECT_TRUE(drainUntil([&] { return !fade->isFading(); })) << "it fades out";
    window.setMode(ScreenshotEditorMode::motion);
    EXPECT_FALSE(fade->isFading()) << "the same mode again changes nothing";

    ui::setEditorReduceMotion(true);
    window.setMode(ScreenshotEditorMode::still);
    EXPECT_FALSE(fade->isFading());
    ui::setEditorReduceMotion(false);
}

TEST_F(AnnotationEditorWindowMotionTest, SavedShowsOnceTheMotionIsStoredAndTheRingWhileItExports) {
    useExportingSessions();
    AnnotationEditorWindow& window = openInMotion();
    auto* saved = window.findChild<QWidget*>("motionSaved");
    QToolButton* exporting = window.button("exporting");
    QToolButton* exportVideo = window.button("export");
    ASSERT_TRUE(saved && exporting && exportVideo);
    EXPECT_FALSE(saved->isVisibleTo(&window)) << "nothing stored yet";
    EXPECT_FALSE(exporting->isVisibleTo(&window));
    EXPECT_EQ(saved->findChild<QLabel*>("motionSavedText")->text(), "Saved");

    // The planned Motion is stored half a second after the plan came.
    ASSERT_TRUE(drainUntil([&] {
        m_clock.advance(0.1);
        return saved->isVisibleTo(&window);
    }));

    exportVideo->click();
    EXPECT_TRUE(exporting->isVisibleTo(&window));
    EXPECT_FALSE(exporting->isEnabled());
    EXPECT_FALSE(exportVideo->isVisibleTo(&window));
    EXPECT_FALSE(saved->isVisibleTo(&window)) << "hidden while the film exports";
    auto* ring = exporting->findChild<ui::EditorProgressRing*>();
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(ring->progress(), 0);
    EXPECT_EQ(exporting->findChild<QLabel*>("exportingText")->text(), QString::fromUtf8("Exporting…"));

    window.editorLayout().exportCard()->cancelButton()->click();
    EXPECT_TRUE(drainUntil([&] {
        return exportVideo->isVisibleTo(&window) && !exporting->isVisibleTo(&window) && saved->isVisibleTo(&window);
    }));
}

// A close while the Motion film is written asks first, with how far it has come: "Keep
// Exporting" keeps the window and the export; "Stop Export" ends the export and the window.
TEST_F(AnnotationEditorWindowMotionTest, ACloseDuringAMotionExportAsksFirst) {
    useExportingSessions();
    QPointer<AnnotationEditorWindow> window = &openInMotion();
    ASSERT_TRUE(drainUntil([&] { return window->button("export")->isVisibleTo(window); }));
    window->button("export")->click();
    ui::EditorCloseGuard& guard = window->closeGuard();

    window->close();
    ASSERT_NE(guard.alert(), nullptr) << "the close asked nothing";
    EXPECT_EQ(guard.alert()->text(), "Stop the export?");
    EXPECT_EQ(guard.alert()->informativeText(),
              "The export is 0% done. Closing the window stops it, and no file is saved.");
    testing_support::answerCloseQuestion(guard, "Keep Exporting");
    ASSERT_TRUE(window && window->isVisible());
    EXPECT_TRUE(window->button("exporting")->isVisibleTo(window)) << "the export went on";

    window->close();
    testing_support::answerCloseQuestion(guard, "Stop Export");
    EXPECT_TRUE(drainUntil([&] { return window.isNull() || !window->isVisible(); })) << "the window stayed";
}

TEST_F(AnnotationEditorWindowMotionTest, ANewLookShowsInThePreviewAtTheSameMoment) {
    useExportingSessions();
    AnnotationEditorWindow& window = openInMotion();
    AnnotationEditorModel& model = window.model();
    ASSERT_TRUE(drainUntil([&] { return model.motionPreviewSettings().has_value(); }));
    AnnotationBackgroundSettings look = model.backgroundSettings();
    look.style = AnnotationBackgroundStyle::gradient(AnnotationBackgroundGradient::presets()[3]);
    look.padding = 0.21;
    ASSERT_NE(model.motionPreviewSettings()->style, look.style);
    model.setBackgroundSettings(look);
    ASSERT_TRUE(model.motionPreviewSettings());
    EXPECT_EQ(model.motionPreviewSettings()->style, look.style);
    EXPECT_EQ(model.motionPreviewSettings()->padding, look.padding);
}

// The shot rows and the aim pad show the still the film is made of: a detail that a blur hides
// on the canvas and in the film is hidden there too, not shown from the bare picture.
TEST_F(AnnotationEditorWindowMotionTest, TheShotPagesShowThePictureWithItsCovers) {
    useExportingSessions();
    // Black and white stripes, which a cover turns grey.
    QImage stripes(400, 300, QImage::Format_RGB32);
    for (int x = 0; x < stripes.width(); ++x)
        for (int y = 0; y < stripes.height(); ++y)
            stripes.setPixel(x, y, x % 4 < 2 ? 0xff000000 : 0xffffffff);
    const std::filesystem::path picture = root() / "in" / "stripes.png";
    std::filesystem::create_directories(picture.parent_path());
    ASSERT_TRUE(stripes.save(QString::fromStdString(picture.string()), "PNG"));
    AnnotationEditorWindow& window = open(m_history->addScreenshot(picture).value());
    AnnotationEditorModel& model = window.model();
    ASSERT_TRUE(drainUntil([&] { return !model.previewImage().isNull(); }));
    const QSizeF size = model.imageSize();
    AnnoShape cover;
    cover.id = AnnoShapeID{"cover"};
    cover.kind = RedactionProps{
        .kind = RedactionKind::pixelate, .w = size.width() / 2, .h = size.height(), .density = 1};
    model.engine().replaceDocument({cover}, {});
    window.setMode(ScreenshotEditorMode::motion);
    MotionInspector* inspector = window.editorLayout().motionInspector();
    ASSERT_NE(inspector, nullptr);
    ASSERT_TRUE(inspector->picture().image);
    const QImage shown = inspector->picture().image->convertToFormat(QImage::Format_RGB32);
    QImage bare = model.previewImage();
    if (bare.width() > 640) bare = bare.scaledToWidth(640, Qt::SmoothTransformation);
    bare = bare.convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shown.size(), bare.size());
    const auto differs = [&](int left, int right) {
        for (int y = 0; y < shown.height(); ++y)
            for (int x = left; x < right; ++x)
                if (shown.pixel(x, y) != bare.pixel(x, y)) return true;
        return false;
    };
    EXPECT_TRUE(differs(0, shown.width() / 2 - 2)) << "the covered half shows the cover";
    EXPECT_FALSE(differs(shown.width() / 2 + 2, shown.width())) << "the rest shows the picture";
}

// A click at `at` (window points) as the window system hands it in: to the window, which finds
// the widget under the pointer.
// A left-button event sent to the window as the window system would.
void sendToWindow(QWidget& window, QEvent::Type type, QPoint at) {
    QWindow* handle = window.windowHandle();
    ASSERT_NE(handle, nullptr);
    const QPointF local(at);
    const QPointF global(window.mapToGlobal(at));
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, local, local, global, button, held, {});
    QCoreApplication::sendEvent(handle, &event);
}

void clickWindow(QWidget& window, QPoint at) {
    sendToWindow(window, QEvent::MouseButtonPress, at);
    sendToWindow(window, QEvent::MouseButtonRelease, at);
}

// Over the film the canvas ends the typing of a text and leaves every mark as it is; back in
// Still the same click draws again.
TEST_F(AnnotationEditorWindowMotionTest, TheMotionPreviewEndsTypingAndAClickOnItChangesNoMark) {
    useExportingSessions();
    AnnotationEditorWindow& window = open(capture());
    ASSERT_TRUE(drainUntil([&] { return !window.model().previewImage().isNull(); }));
    window.resize(1180, 780);
    QCoreApplication::processEvents();
    AnnoEditor& engine = window.model().engine();
    TextProps text;
    text.text = "Typing";
    AnnoShape shape;
    shape.id = AnnoShapeID{"typed"};
    shape.x = 40;
    shape.y = 40;
    shape.kind = text;
    engine.replaceDocument({shape}, {});
    engine.setSelectedIds({shape.id});
    engine.beginTextEditing(shape.id);
    ASSERT_TRUE(engine.editingTextId());

    window.setMode(ScreenshotEditorMode::motion);
    EXPECT_FALSE(engine.editingTextId());
    EXPECT_TRUE(engine.selectedIds().empty());

    window.model().selectTool(AnnotationTool::rectangle);
    AnnotationCanvas& canvas = window.canvas();
    const QPoint middle = canvas.mapTo(&window, canvas.imageFrame().center().toPoint());
    const auto before = engine.document().shapes();
    clickWindow(window, middle);
    EXPECT_EQ(engine.document().shapes(), before);
    EXPECT_EQ(canvas.currentCursor(), AnnotationCanvasCursor::arrow);

    window.setMode(ScreenshotEditorMode::still);
    window.model().selectTool(AnnotationTool::rectangle);
    clickWindow(window, middle);
    EXPECT_EQ(engine.document().shapes().size(), before.size() + 1) << "a click in Still draws a box";
}

// Going to Motion in the middle of a drag ends the drag where the pointer was: the mark stays
// there, the engine is left with nothing under way, and back in Still the next drag starts afresh.
TEST_F(AnnotationEditorWindowMotionTest, GoingToMotionEndsADragInProgress) {
    useExportingSessions();
    AnnotationEditorWindow& window = open(capture());
    ASSERT_TRUE(drainUntil([&] { return !window.model().previewImage().isNull(); }));
    AnnoEditor& engine = window.model().engine();
    AnnoShape box{.id = {"box"}, .x = 100, .y = 100, .opacity = 1,
                  .kind = GeoProps{.w = 60, .h = 40, .fill = AnnoFillStyle::solid}};
    engine.replaceDocument({box}, {});
    window.model().selectTool(AnnotationTool::select);
    AnnotationCanvas& canvas = window.canvas();
    const auto at = [&](QPointF picture) {
        const QRectF frame = canvas.imageFrame();
        return canvas.mapTo(&window, (frame.topLeft() + picture * (frame.width() / 400)).toPoint());
    };
    sendToWindow(window, QEvent::MouseButtonPress, at({120, 120}));
    sendToWindow(window, QEvent::MouseMove, at({150, 120}));
    ASSERT_TRUE(canvas.hasActiveInteraction());
    const double moved = engine.document().shape({"box"})->x;
    ASSERT_GT(moved, 120);

    window.setMode(ScreenshotEditorMode::motion);
    EXPECT_FALSE(canvas.hasActiveInteraction());
    EXPECT_TRUE(std::holds_alternative<interaction::Idle>(engine.interaction()));
    sendToWindow(window, QEvent::MouseButtonRelease, at({200, 120}));
    EXPECT_EQ(engine.document().shape({"box"})->x, moved);

    window.setMode(ScreenshotEditorMode::still);
    const QPointF grab((moved + 20), 120);
    sendToWindow(window, QEvent::MouseButtonPress, at(grab));
    sendToWindow(window, QEvent::MouseMove, at(grab + QPointF(0, 30)));
    sendToWindow(window, QEvent::MouseButtonRelease, at(grab + QPointF(0, 30)));
    EXPECT_EQ(engine.document().shape({"box"})->x, moved);
    EXPECT_GT(engine.document().shape({"box"})->y, 120);
}

// Closing the window stops the film at once and takes its preview off the canvas, before the
// window itself goes.
TEST_F(AnnotationEditorWindowMotionTest, ClosingStopsThePlayingFilm) {
    motion::ScreenshotMotionSession* session = nullptr;
    m_environment->makeMotionSession = [&] {
        auto made = std::make_unique<motion::ScreenshotMotionSession>(
            motion::ScreenshotMotionServices{m_clock, m_clock, m_poster});
        session = made.get();
        return made;
    };
    AnnotationEditorWindow& window = openInMotion();
    ASSERT_NE(session, nullptr);
    ASSERT_TRUE(drainUntil([&] {
        session->play();
        return session->isPlaying();
    }));
    window.close();  // the window is deleted later, with the session
    EXPECT_FALSE(session->isPlaying());
    EXPECT_FALSE(window.model().motionPreviewSettings());
}

// Back to Still before the shots are planned: the plan that comes afterwards leaves the Still
// canvas as it is and plays nothing, and shows once Motion is opened again.
TEST_F(AnnotationEditorWindowMotionTest, APlanThatComesAfterLeavingMotionLeavesTheStillCanvasAlone) {
    auto released = std::make_shared<std::atomic<bool>>(false);
    auto planning = std::make_shared<std::atomic<bool>>(false);
    motion::ScreenshotMotionSession* session = nullptr;
    m_environment->makeMotionSession = [this, released, planning, &session] {
        motion::ScreenshotMotionServices services{m_clock, m_clock, m_poster};
        services.planner = [released, planning](const QImage&, const std::optional<motion::MotionLayout>&) {
            planning->store(true);
            const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (!released->load() && std::chrono::steady_clock::now() < limit) std::this_thread::yield();
            return motion::MotionPlan::standard();
        };
        auto made = std::make_unique<motion::ScreenshotMotionSession>(std::move(services));
        session = made.get();
        return made;
    };
    AnnotationEditorWindow& window = openInMotion();
    AnnotationEditorModel& model = window.model();
    ASSERT_NE(session, nullptr);
    ASSERT_TRUE(drainUntil([&] { return planning->load(); }));
    window.setMode(ScreenshotEditorMode::still);
    ASSERT_FALSE(model.motionPreviewSettings().has_value());

    released->store(true);
    ASSERT_TRUE(drainUntil([&] { return !session->isPlanning(); }));
    EXPECT_FALSE(model.motionPreviewSettings().has_value()) << "the Still canvas keeps its own look";
    EXPECT_FALSE(model.motionOverlay().has_value());
    EXPECT_FALSE(session->isPlaying()) << "nothing plays while Still is shown";
    m_clock.advance(2);
    EXPECT_FALSE(model.motionPreviewSettings().has_value());

    window.setMode(ScreenshotEditorMode::motion);
    EXPECT_TRUE(model.motionPreviewSettings().has_value()) << "Motion shows its film again";
}

// A Motion edit whose save still waits out its short delay is written when the window goes back
// to Still or closes (asking first about Still edits, answered either way), not dropped with the
// session.
TEST_F(AnnotationEditorWindowMotionTest, AMotionEditMadeJustBeforeLeavingIsStored) {
    useExportingSessions();
    const auto makeSession = m_environment->makeMotionSession;
    motion::ScreenshotMotionSession* session = nullptr;
    m_environment->makeMotionSession = [&] {
        auto made = makeSession();
        session = made.get();
        return made;
    };
    enum class Leaving { toStill, closing, closingWithoutSaving, closingSaving };
    for (const Leaving leaving : {Leaving::toStill, Leaving::closing, Leaving::closingWithoutSaving, Leaving::closingSaving}) {
        SCOPED_TRACE(static_cast<int>(leaving));
        AnnotationEditorWindow& opened = open(capture());
        QPointer<AnnotationEditorWindow> window = &opened;
        ASSERT_TRUE(drainUntil([&] { return !window->model().previewImage().isNull(); }));
        if (leaving == Leaving::closingWithoutSaving || leaving == Leaving::closingSaving) drawMark();
        window->setMode(ScreenshotEditorMode::motion);
        ASSERT_NE(session, nullptr);
        ASSERT_TRUE(drainUntil([&] {
            m_clock.advance(0.1);
            return session->lastSaved().has_value();
        })) << "the planned Motion is stored";
        const std::filesystem::path stored =
            motion::storedMotionURL(foundation::storageRoot(), *window->model().sourceURL());
        const std::size_t shots = session->plan().shots.size();
        session->duplicateShot(session->plan().shots.front().id);

        if (leaving == Leaving::toStill) {
            window->setMode(ScreenshotEditorMode::still);
        } else {
            window->close();
            if (leaving != Leaving::closing)
                testing_support::answerCloseQuestion(window->closeGuard(),
                                                     leaving == Leaving::closingSaving ? "Save" : "Don't Save");
            ASSERT_TRUE(drainUntil([&] { return window.isNull() || !window->isVisible(); }));
        }
        const auto text = foundation::readFile(stored);
        ASSERT_TRUE(text.has_value());
        const auto read = motion::decodeStoredMotion(*text);
        ASSERT_TRUE(read.has_value());
        EXPECT_EQ(read->plan.shots.size(), shots + 1) << "the duplicated shot was lost";
        delete window.data();
        session = nullptr;
    }
}

}  // namespace
}  // namespace annotation
