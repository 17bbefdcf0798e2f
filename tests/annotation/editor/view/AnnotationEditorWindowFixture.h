#pragma once

// The editor window's fixture, shared by the window's test files.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <QImage>
#include <QPointer>

#include "annotation/editor/AnnotationEditorModel.h"
#include "annotation/editor/view/AnnotationCanvas.h"
#include "annotation/editor/view/AnnotationEditorEnvironment.h"
#include "annotation/editor/view/AnnotationEditorWindow.h"
#include "library/ScreenshotExport.h"
#include "library/ScreenshotHistoryStore.h"
#include "platform/Defaults.h"
#include "platform/fake/FakeMainThreadPoster.h"
#include "platform/fake/FakeMovieReader.h"
#include "platform/fake/FakePasteboard.h"
#include "platform/fake/FakeWorkspace.h"
#include "platform/linux/QtImageCodec.h"
#include "preview/CloudUploadLink.h"
#include "settings/Settings.h"
#include "support/QtTestApplication.h"
#include "support/TempStorage.h"
#include "ui/widgets/EditorWindowCount.h"

namespace annotation {

// An editor window over a real history store, the real export into a temporary folder, and
// fakes for the clipboard, the file manager, the uploader and the notices.
class AnnotationEditorWindowTest : public testing_support::TempStorage {
protected:
    void SetUp() override {
        TempStorage::SetUp();
        testing_support::ensureApplication();
        m_history = std::make_unique<library::ScreenshotHistoryStore>(m_movies);
        m_exportFolder = root() / "Pictures" / "Kestrel Capture";
        m_defaults.setString(settings::exportDirectoryPath.key, m_exportFolder.string());
        m_exporter = std::make_unique<library::ScreenshotExport>(m_defaults, m_codec, m_pasteboard, m_history.get());
        AnnotationEditorServices services{m_defaults, m_codec, m_poster};
        services.history = m_history.get();
        services.modifiers = [] { return Qt::KeyboardModifiers(); };
        adjustServices(services);
        m_environment = std::make_unique<AnnotationEditorEnvironment>(AnnotationEditorEnvironment{
            .modelServices = std::move(services),
            .exporter = *m_exporter,
            .uploader = m_uploader,
            .workspace = m_workspace,
            .pasteboard = m_pasteboard,
            .showNotice = [this](notch::NotchNotice notice) { m_notices.push_back(std::move(notice)); },
            .refreshPreviewItem = [this](const std::filesystem::path& file, bool adding) { m_refreshed.push_back({file, adding}); },
        });
        ui::openEditorWindowCount().setPreviewStack([this] { ++m_collapses; }, [this] { ++m_expands; });
    }
    void TearDown() override {
        delete m_window.data();
        ui::openEditorWindowCount().setPreviewStack({}, {});
        m_environment.reset();
        m_history.reset();
        TempStorage::TearDown();
    }

    // What a test adds to the model's services before the environment is made.
    virtual void adjustServices(AnnotationEditorServices&) {}

    std::filesystem::path capture(const std::string& name = "shot.png", int width = 400, int height = 300) {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(Qt::white);
        const std::filesystem::path path = root() / "in" / name;
        std::filesystem::create_directories(path.parent_path());
        image.save(QString::fromStdString(path.string()), "PNG");
        return m_history->addScreenshot(path).value();
    }

    AnnotationEditorWindow& open(const std::filesystem::path& file) {
        m_window = new AnnotationEditorWindow(*m_environment, file);
        m_window->show();
        return *m_window;
    }

    // Draws a rectangle on the canvas through the model, as a drag does.
    void drawMark() {
        AnnotationEditorModel& model = m_window->model();
        model.selectTool(AnnotationTool::rectangle);
        const QRectF frame = m_window->canvas().imageFrame();
        model.beginPress(frame.topLeft() + QPointF(20, 20), frame.topLeft() + QPointF(20, 20), frame);
        model.dragPress(frame.topLeft() + QPointF(90, 70), frame.topLeft() + QPointF(90, 70), frame);
        model.endPress(frame.topLeft() + QPointF(90, 70), frame.topLeft() + QPointF(90, 70), frame);
        ASSERT_TRUE(model.hasUnsavedChanges());
    }

    // Lets the off-main work of a command come back until `done` holds.
    bool drainUntil(const std::function<bool()>& done) {
        return testing_support::processEventsUntil([&] {
            m_poster.drain();
            return done();
        });
    }

    std::vector<std::filesystem::path> exported() const {
        std::vector<std::filesystem::path> files;
        if (std::filesystem::exists(m_exportFolder))
            for (const auto& entry : std::filesystem::directory_iterator(m_exportFolder)) files.push_back(entry.path());
        return files;
    }

    platform::Defaults m_defaults;
    platform::QtImageCodec m_codec;
    platform::FakeMainThreadPoster m_poster;
    platform::FakeMovieReader m_movies;
    platform::FakePasteboard m_pasteboard;
    platform::FakeWorkspace m_workspace{std::filesystem::temp_directory_path() / "kc-editor-trash-unused"};
    preview::NoCloudUpload m_uploader;
    std::unique_ptr<library::ScreenshotHistoryStore> m_history;
    std::unique_ptr<library::ScreenshotExport> m_exporter;
    std::unique_ptr<AnnotationEditorEnvironment> m_environment;
    std::filesystem::path m_exportFolder;
    QPointer<AnnotationEditorWindow> m_window;
    std::vector<notch::NotchNotice> m_notices;
    std::vector<std::pair<std::filesystem::path, bool>> m_refreshed;
    int m_collapses = 0;
    int m_expands = 0;
};

}  // namespace annotation
