#pragma once

#include <chrono>
#include <memory>
#include <vector>

#include <QImage>

#include "annotation/editor/AnnotationEditorModel.h"
#include "annotation/editor/GuiApplication.h"
#include "library/ScreenshotHistoryStore.h"
#include "platform/Defaults.h"
#include "platform/fake/FakeMainThreadPoster.h"
#include "platform/fake/FakeMovieReader.h"
#include "platform/linux/QtImageCodec.h"
#include "support/TempStorage.h"

namespace annotation {

// An editor model over a real history store in a temporary storage root, with a fake clock,
// fake keys and a poster the test drains.
class EditorModelTest : public testing_support::TempStorage {
protected:
    void SetUp() override {
        TempStorage::SetUp();
        ensureGuiApplication();
        m_history = std::make_unique<library::ScreenshotHistoryStore>(m_movies);
        m_model = makeModel();
        QObject::connect(m_model.get(), &AnnotationEditorModel::propertyChanged,
                         [this](EditorProperty property) { m_changes.push_back(property); });
    }
    void TearDown() override {
        m_model.reset();
        m_history.reset();
        TempStorage::TearDown();
    }

    std::unique_ptr<AnnotationEditorModel> makeModel() {
        AnnotationEditorServices services{m_defaults, m_codec, m_poster};
        services.history = m_history.get();
        services.modifiers = [this] { return m_keys; };
        services.uptime = [this] { return m_now; };
        services.doubleClickInterval = [] { return 0.5; };
        return std::make_unique<AnnotationEditorModel>(std::move(services));
    }

    std::filesystem::path makePicture(const std::string& name, int width, int height,
                                      const char* format = "PNG") {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(Qt::white);
        const auto path = root() / "in" / name;
        std::filesystem::create_directories(path.parent_path());
        image.save(QString::fromStdString(path.string()), format);
        return path;
    }

    // A screenshot entered into the history, as a capture is.
    std::filesystem::path capture(int width = 400, int height = 300) {
        return m_history->addScreenshot(makePicture("capture.png", width, height)).value();
    }

    AnnotationEditorModel::SaveResult saveAndWait() {
        std::optional<AnnotationEditorModel::SaveResult> result;
        m_model->save([&](AnnotationEditorModel::SaveResult r) { result = std::move(r); });
        if (!result) {
            EXPECT_TRUE(m_poster.waitForPending(1, std::chrono::seconds(20)));
            m_poster.drain();
        }
        EXPECT_TRUE(result.has_value());
        return result.value_or(std::unexpected(EditorSaveError{EditorSaveError::Kind::renderFailed, ""}));
    }

    int count(EditorProperty property) const {
        return static_cast<int>(std::ranges::count(m_changes, property));
    }

    platform::Defaults m_defaults;
    platform::QtImageCodec m_codec;
    platform::FakeMainThreadPoster m_poster;
    platform::FakeMovieReader m_movies;
    std::unique_ptr<library::ScreenshotHistoryStore> m_history;
    Qt::KeyboardModifiers m_keys;
    double m_now = 100;
    std::unique_ptr<AnnotationEditorModel> m_model;
    std::vector<EditorProperty> m_changes;
};

}  // namespace annotation
