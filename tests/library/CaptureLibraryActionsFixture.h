#pragma once

// The Library's model and actions over fake platform services in a temporary storage root, with
// the host and uploader a test gives: the Library below its view, shared by the tests of the
// actions and of the view.

#include <chrono>
#include <functional>
#include <memory>

#include <QCoreApplication>
#include <gtest/gtest.h>

#include "foundation/Clock.h"
#include "library/CaptureLibraryActions.h"
#include "library/CaptureLibraryEditorRegistration.h"
#include "library/CaptureLibraryModel.h"
#include "library/ScreenshotExport.h"
#include "library/ScreenshotHistoryStore.h"
#include "platform/Defaults.h"
#include "platform/QtMainThreadPoster.h"
#include "platform/fake/FakeImageCodec.h"
#include "platform/fake/FakeMovieReader.h"
#include "platform/fake/FakePasteboard.h"
#include "platform/fake/FakeWorkspace.h"
#include "support/QtTestApplication.h"
#include "support/TempStorage.h"

namespace library {

template <typename Host, typename Uploader>
class CaptureLibraryActionsFixture : public testing_support::TempStorage {
protected:
    void SetUp() override {
        TempStorage::SetUp();
        testing_support::ensureApplication();
        m_workspace = std::make_unique<platform::FakeWorkspace>(root() / "Trash");
        m_defaults = std::make_unique<platform::Defaults>(root() / "defaults.json");
        m_history = std::make_unique<ScreenshotHistoryStore>(m_movies);
        m_exporter = std::make_unique<ScreenshotExport>(*m_defaults, m_codec, m_pasteboard, m_history.get());
        m_model = makeModel();
        m_actions = std::make_unique<CaptureLibraryActions>(
            *m_model, CaptureLibraryActions::Services{.history = *m_history,
                                                      .host = m_host,
                                                      .uploader = m_uploader,
                                                      .pasteboard = m_pasteboard,
                                                      .workspace = *m_workspace,
                                                      .exporter = *m_exporter,
                                                      .openFiles = m_openFiles,
                                                      .poster = platform::mainThreadPoster()});
    }
    void TearDown() override {
        m_actions.reset();
        m_model.reset();
        m_exporter.reset();
        m_history.reset();
        TempStorage::TearDown();
    }

    // The model over the history; by default it scans the storage.
    virtual std::unique_ptr<CaptureLibraryModel> makeModel() {
        return std::make_unique<CaptureLibraryModel>(*m_history, m_clock);
    }

    static void waitUntil(const std::function<bool()>& done) {
        // A guard against a hang, not a timing check.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        ASSERT_TRUE(done());
    }

    foundation::FakeClock m_clock;
    platform::FakeMovieReader m_movies;
    platform::FakeImageCodec m_codec;
    platform::FakePasteboard m_pasteboard;
    std::unique_ptr<platform::FakeWorkspace> m_workspace;
    std::unique_ptr<platform::Defaults> m_defaults;
    std::unique_ptr<ScreenshotHistoryStore> m_history;
    std::unique_ptr<ScreenshotExport> m_exporter;
    std::unique_ptr<CaptureLibraryModel> m_model;
    Host m_host;
    Uploader m_uploader;
    EditorOpenFiles m_openFiles;
    std::unique_ptr<CaptureLibraryActions> m_actions;
};

}  // namespace library
