// The editor window in Motion mode: the Motion canvas bar and inspector come and go with the
// mode, "Saved" and the export's progress ring on the toolbar, and the preview following a new
// look.
#include <memory>

#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>

#include "AnnotationEditorWindowFixture.h"
#include "annotation/editor/view/MotionExportCard.h"
#include "annotation/editor/view/ScreenshotEditorLayout.h"
#include "annotation/editor/view/ScreenshotInspector.h"
#include "foundation/Clock.h"
#include "motion/session/ScreenshotMotionSession.h"
#include "platform/fake/FakeMovieWriter.h"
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

}  // namespace
}  // namespace annotation
