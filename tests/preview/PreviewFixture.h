#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <QImage>

#include <gtest/gtest.h>

#include "library/ScreenshotExport.h"
#include "capture/TextRecognition.h"
#include "foundation/Clock.h"
#include "foundation/Paths.h"
#include "library/ScreenshotHistoryStore.h"
#include "platform/Defaults.h"
#include "platform/fake/FakeMainThreadPoster.h"
#include "platform/fake/FakeMovieReader.h"
#include "platform/fake/FakePasteboard.h"
#include "platform/fake/FakeTextRecognizer.h"
#include "platform/fake/FakeWorkspace.h"
#include "platform/linux/QtImageCodec.h"
#include "preview/CloudUploadLink.h"
#include "preview/PreviewCards.h"
#include "preview/PreviewLinks.h"
#include "support/QtTestApplication.h"
#include "support/TempStorage.h"

namespace preview::testing {

namespace fs = std::filesystem;

// Quick Look that only remembers what it was asked.
class FakeQuickLook final : public QuickLookLink {
public:
    bool isVisible() const override { return visible; }
    void close() override {
        ++closeCount;
        visible = false;
    }
    void show(const fs::path& file) override {
        shown.push_back(file);
        visible = true;
    }

    bool visible = false;
    int closeCount = 0;
    std::vector<fs::path> shown;
};

class FakePanel final : public PreviewPanelLink {
public:
    void showPanel() override { ++showCount; }
    void annotate(const fs::path& picture) override { annotated.push_back(picture); }
    void editVideo(const fs::path& movie) override { editedVideos.push_back(movie); }

    int showCount = 0;
    std::vector<fs::path> annotated;
    std::vector<fs::path> editedVideos;
};

// A save panel that answers with a scripted choice; alerts are recorded.
class FakeDialogs final : public PreviewDialogs {
public:
    void presentSavePanel(const SavePanelRequest& request,
                          std::function<void(std::optional<fs::path>)> done) override {
        requests.push_back(request);
        done(choice);
    }
    void presentAlert(const std::string& message, const std::string& informative) override {
        alerts.emplace_back(message, informative);
    }

    std::optional<fs::path> choice;
    std::vector<SavePanelRequest> requests;
    std::vector<std::pair<std::string, std::string>> alerts;
};

// An uploader with an endpoint whose uploads finish when the test says so.
class FakeUploader final : public CloudUploadLink {
public:
    bool isConfigured() const override { return configured; }
    bool isUploading(const foundation::Uuid& id) const override { return pending.contains(id); }
    std::optional<double> uploadProgress(const foundation::Uuid& id) const override {
        if (!pending.contains(id)) return std::nullopt;
        const auto found = progress.find(id);
        return found == progress.end() ? 0.5 : found->second;
    }
    // The upload under `id` has got this far.
    void report(const foundation::Uuid& id, double fraction) {
        progress[id] = fraction;
        emit uploadsChanged();
    }
    std::optional<std::string> uploadedURL(const foundation::Uuid& id) const override {
        const auto found = links.find(id);
        if (found == links.end()) return std::nullopt;
        return found->second;
    }
    bool hasFailed(const foundation::Uuid&) const override { return false; }
    bool defaultSocialEnabled() const override { return true; }
    void upload(const foundation::Uuid& id, const fs::path& file, const std::optional<std::string>&, bool,
                Completion done) override {
        uploads.push_back(file);
        pending[id] = std::move(done);
    }
    void cancelUpload(const foundation::Uuid& id) override { finish(id, std::nullopt, {.cancelled = true}); }
    void clearFailure(const foundation::Uuid&) override {}
    void resetUploadState(const foundation::Uuid& id) override {
        forgotten.push_back(id);
        links.erase(id);
    }

    // Ends the upload under `id` with a link or a failure.
    void finish(const foundation::Uuid& id, std::optional<std::string> link, CloudUploadFailure failure = {}) {
        auto found = pending.find(id);
        if (found == pending.end()) return;
        auto done = std::move(found->second);
        pending.erase(found);
        if (link) links[id] = *link;
        done(link, failure);
    }
    foundation::Uuid onlyPendingID() const { return pending.begin()->first; }

    bool configured = true;
    std::map<foundation::Uuid, Completion> pending;
    std::map<foundation::Uuid, std::string> links;
    std::map<foundation::Uuid, double> progress;
    std::vector<fs::path> uploads;
    std::vector<foundation::Uuid> forgotten;
};

// The whole card model over fakes, in a scratch storage folder: an in-memory settings store, the
// real picture codec, a clipboard and a Trash in memory, a real history store and the text
// recognition over a scripted recognizer.
class PreviewFixture : public testing_support::TempStorage {
protected:
    void SetUp() override {
        TempStorage::SetUp();
        testing_support::ensureApplication();
        m_workspace = std::make_unique<platform::FakeWorkspace>(root() / "Trash");
        m_history = std::make_unique<library::ScreenshotHistoryStore>(m_movies);
        m_exporter = std::make_unique<library::ScreenshotExport>(m_defaults, m_codec, m_pasteboard, m_history.get());
        m_textRecognition = std::make_unique<capture::TextRecognition>(m_recognizer);
        makeCards(m_noUpload);
    }
    void TearDown() override {
        m_cards.reset();
        m_textRecognition.reset();
        m_exporter.reset();
        m_history.reset();
        TempStorage::TearDown();
    }

    // Remakes the model with another uploader (or workspace, when given).
    void makeCards(CloudUploadLink& uploader, platform::Workspace* workspace = nullptr) {
        m_cards.reset();
        m_cards = std::make_unique<PreviewCards>(
            m_clock, PreviewServices{
                         .defaults = m_defaults,
                         .exporter = *m_exporter,
                         .pasteboard = m_pasteboard,
                         .workspace = workspace ? *workspace : *m_workspace,
                         .history = *m_history,
                         .textRecognition = *m_textRecognition,
                         .uploader = uploader,
                         .poster = m_poster,
                         .showNotice = [this](notch::NotchNotice notice) { m_notices.push_back(std::move(notice)); },
                         .dismissNotice = [this](std::optional<foundation::Uuid>) { ++m_noticeDismissals; },
                         .updateNotice = [this](notch::NotchNotice notice) { m_noticeUpdates.push_back(std::move(notice)); },
                         .isOpenInEditor = [this](const fs::path& url) { return m_openInEditor.contains(url); },
                         .reloadRecordingProjects = [this] { ++m_projectReloads; },
                     });
        m_cards->setPanel(&m_panel);
        m_cards->setDialogs(&m_dialogs);
        m_cards->setQuickLook(&m_quickLook);
    }

    ScreenshotPreviewStack& stack() { return m_cards->stack(); }

    // A card for `url` on top of the stack; returns its id.
    foundation::Uuid addCard(const fs::path& url, PreviewMediaKind kind = PreviewMediaKind::image) {
        ScreenshotPreviewItem item{.url = url, .kind = kind};
        const foundation::Uuid id = item.id;
        stack().add(std::move(item));
        return id;
    }
    // Whether the card is on its way out of the stack.
    bool leaving(const foundation::Uuid& id) const { return m_cards->stack().dismissingItemIDs().contains(id); }

    static fs::path makePng(const fs::path& path, int width = 40, int height = 30, QColor color = Qt::red) {
        fs::create_directories(path.parent_path());
        QImage image(width, height, QImage::Format_ARGB32);
        image.fill(color);
        EXPECT_TRUE(image.save(QString::fromStdString(path.string()), "PNG"));
        return path;
    }

    // A screenshot entered into the history as the capture road does; returns its file there.
    fs::path addScreenshot(int width = 40, int height = 30) {
        const fs::path source = makePng(root() / "tmp" / "shot.png", width, height);
        auto imported = m_history->addScreenshot(source);
        EXPECT_TRUE(imported.has_value());
        fs::remove(source);
        return imported.value_or(fs::path());
    }

    std::vector<std::string> noticeTitles() const {
        std::vector<std::string> titles;
        for (const auto& notice : m_notices) titles.push_back(notice.title);
        return titles;
    }

    fs::path exportFolder() const { return foundation::locations().picturesDir / "Kestrel Capture"; }

    // Runs the main thread's event loop until `done` holds (work coming back from a queue).
    template <typename Predicate>
    static void processEventsUntil(Predicate done) {
        QEventLoop loop;
        QTimer check;
        QObject::connect(&check, &QTimer::timeout, &loop, [&] {
            if (done()) loop.quit();
        });
        check.start(1);
        QTimer::singleShot(30'000, &loop, &QEventLoop::quit);  // only so a broken queue can't hang
        if (!done()) loop.exec();
    }

    // Work the cards send off the main thread (a recording's copy) comes back through it.
    bool landBackgroundWork() {
        if (!m_poster.waitForPending(1, std::chrono::seconds(20))) return false;
        m_poster.drain();
        return true;
    }

    foundation::FakeClock m_clock;
    platform::FakeMainThreadPoster m_poster;
    platform::Defaults m_defaults;
    platform::QtImageCodec m_codec;
    platform::FakePasteboard m_pasteboard;
    platform::FakeMovieReader m_movies;
    platform::FakeTextRecognizer m_recognizer;
    NoCloudUpload m_noUpload;
    FakeQuickLook m_quickLook;
    FakePanel m_panel;
    FakeDialogs m_dialogs;
    std::unique_ptr<platform::FakeWorkspace> m_workspace;
    std::unique_ptr<library::ScreenshotHistoryStore> m_history;
    std::unique_ptr<library::ScreenshotExport> m_exporter;
    std::unique_ptr<capture::TextRecognition> m_textRecognition;
    std::unique_ptr<PreviewCards> m_cards;

    std::vector<notch::NotchNotice> m_notices;
    int m_noticeDismissals = 0;
    std::vector<notch::NotchNotice> m_noticeUpdates;
    int m_projectReloads = 0;
    std::set<fs::path> m_openInEditor;
};

}  // namespace preview::testing
