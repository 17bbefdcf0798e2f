#pragma once

// The Library view offscreen over a model fed by a scripted scan, shared by the view's tests.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>

#include <QAction>
#include <QApplication>
#include <QDropEvent>
#include <QEnterEvent>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QToolTip>
#include <QPainter>
#include <QPushButton>
#include <QAbstractScrollArea>
#include <QResizeEvent>
#include <QScrollBar>
#include <QUrl>
#include <gtest/gtest.h>

#include "foundation/Clock.h"
#include "library/CaptureLibraryActions.h"
#include "library/CaptureLibraryEditorRegistration.h"
#include "library/CaptureLibraryHost.h"
#include "library/CaptureLibraryModel.h"
#include "library/CaptureLibraryThumbnails.h"
#include "library/ScreenshotExport.h"
#include "library/ScreenshotHistoryStore.h"
#include "library/view/CaptureCard.h"
#include "library/view/CaptureLibraryGrid.h"
#include "library/view/LibraryKeycap.h"
#include "library/view/LibraryViewParts.h"
#include "library/view/NewCaptureButton.h"
#include "platform/Defaults.h"
#include "platform/QtMainThreadPoster.h"
#include "platform/fake/FakeImageCodec.h"
#include "platform/fake/FakeMovieReader.h"
#include "platform/fake/FakePasteboard.h"
#include "platform/fake/FakeWorkspace.h"
#include "support/AppearanceSwitch.h"
#include "support/QtTestApplication.h"
#include "support/TempStorage.h"
#include "ui/DesignTokens.h"
#include "ui/widgets/InspectorViews.h"
#include "ui/widgets/SurfaceWindowPresenter.h"

#include "CaptureLibraryActionsFixture.h"

namespace library {
namespace {

namespace fs = std::filesystem;

// How dark the search field's glass is drawn: the strongest alpha of its symbol.
inline int searchGlassAlpha(const QLineEdit& field) {
    const QImage glass = field.actions().front()->icon().pixmap(QSize(12, 12)).toImage();
    int most = 0;
    for (int y = 0; y < glass.height(); ++y)
        for (int x = 0; x < glass.width(); ++x) most = std::max(most, qAlpha(glass.pixel(x, y)));
    return most;
}

CaptureLibraryItem makeItem(const std::string& id, const std::string& file, double createdAt, bool isVideo = false,
                            bool isMotion = false) {
    CaptureLibraryItem item;
    item.id = id;
    item.name = file;
    item.fileURL = "/data/History/" + file;
    item.createdAt = foundation::Date::fromSecondsSinceReferenceDate(createdAt);
    item.isVideo = isVideo;
    item.isMotion = isMotion;
    return item;
}

class NullHost final : public CaptureLibraryHost {
public:
    void flushPendingDrafts() override {}
    void reloadRecordingProjects() override {}
    void exportableMovieURL(const fs::path& movie, std::function<void(std::expected<fs::path, std::string>)> done) override {
        done(movie);
    }
    void openImageEditor(const fs::path& file) override { editorsOpened.push_back(file); }
    void openRecordingEditor(const fs::path&) override {}
    void collapseNotch(std::function<void()> then) override { then(); }
    void runWithNotchRestored(std::function<void()> then) override { then(); }
    void showQuickLook(const fs::path& file, std::function<void()>) override { quickLooks.push_back(file); }
    void closeQuickLook() override {}
    void revealInFiles(const std::vector<fs::path>&) override {}
    std::optional<fs::path> chooseExportFolder(const std::string&) override { return std::nullopt; }
    void dismissPreviewCards(const fs::path&) override {}
    std::vector<fs::path> quickLooks;
    std::vector<fs::path> editorsOpened;
};

class NullUploader final : public CaptureLibraryUploader {
public:
    bool isConfigured() const override { return configured; }
    bool defaultSocialEnabled() const override { return true; }
    bool configured = false;
    void upload(const foundation::Uuid&, const fs::path&, const std::optional<std::string>&, bool,
                std::function<void(double)>, std::function<void(std::expected<std::string, std::string>)>) override {}
    void cancelUpload(const foundation::Uuid&) override {}
};

// The Library view offscreen over a model fed by a scripted scan.
class CaptureLibraryViewTest : public CaptureLibraryActionsFixture<NullHost, NullUploader> {
protected:
    void SetUp() override {
        CaptureLibraryActionsFixture::SetUp();
        m_thumbnails = std::make_unique<CaptureLibraryThumbnails>(
            [](const CaptureLibraryItem&, const CaptureLibraryThumbnails::CancelCheck&) { return QImage(); });
        m_view = std::make_unique<CaptureLibraryView>(*m_model, *m_actions, *m_thumbnails, m_windowState,
                                                      LibraryLayout::window, 40, CaptureLibraryView::Options{});
        m_view->resize(1200, 800);
        m_view->show();
    }
    void TearDown() override {
        m_view.reset();
        CaptureLibraryActionsFixture::TearDown();
    }
    std::unique_ptr<CaptureLibraryModel> makeModel() override {
        return std::make_unique<CaptureLibraryModel>(
            *m_history, m_clock, CaptureLibraryModel::ActiveSessionSource{},
            [this](const auto&, const auto&, const auto&, std::stop_token) { return m_scanned; });
    }

    void show(std::vector<CaptureLibraryItem> items) {
        m_scanned = std::move(items);
        m_model->refresh();
        m_clock.advance(CaptureLibraryModel::kRefreshDelay);
        waitUntil([this] { return !m_model->isLoading(); });
    }
    std::vector<CaptureLibraryItem> fourKinds() const {
        CaptureLibraryItem recording = makeItem("R", "screen.mov", 3, true);
        recording.session = recorder::RecordingSession("/data/Recordings/R.zephyrsnaprec");
        return {makeItem("A", "shot.png", 5), makeItem("B", "X.GIF", 4, true), recording,
                makeItem("M", "motion.mp4", 2, true, true)};
    }

    std::unique_ptr<CaptureLibraryThumbnails> m_thumbnails;
    LibraryWindowState m_windowState;
    std::unique_ptr<CaptureLibraryView> m_view;
    std::vector<CaptureLibraryItem> m_scanned;
};

}  // namespace
}  // namespace library
