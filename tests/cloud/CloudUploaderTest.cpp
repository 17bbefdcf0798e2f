#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <QImage>
#include <gtest/gtest.h>

#include "cloud/CloudCredentialStore.h"
#include "cloud/CloudUploader.h"
#include "platform/Defaults.h"
#include "platform/DockExportProgressCoordinator.h"
#include "platform/fake/FakeMainThreadPoster.h"
#include "platform/fake/FakeMovieReader.h"
#include "platform/fake/FakeNotifier.h"
#include "platform/fake/FakeSecretStore.h"
#include "platform/linux/LoadedBackends.h"
#include "platform/linux/QtImageCodec.h"
#include "support/TempStorage.h"

namespace {

namespace fs = std::filesystem;
using cloud::CloudUploader;
using foundation::Uuid;
using namespace std::chrono_literals;

// An endpoint in memory that holds each request until the test opens it (open at first):
// it reports its progress steps, waits, and answers. A cancel ends a held request at once.
class HeldHttp final : public platform::Http {
public:
    std::expected<platform::HttpResponse, platform::HttpError> send(const platform::HttpRequest& request,
                                                                    const platform::HttpProgress& progress,
                                                                    const foundation::CancellationToken& cancel) override {
        std::unique_lock lock(m_mutex);
        m_requests.push_back(request);
        m_changed.notify_all();
        while (m_stepsHeld && !cancel.isCancelled()) m_changed.wait_for(lock, 5ms);
        const auto steps = m_steps;
        lock.unlock();
        for (const auto& [sent, expected] : steps) progress ? progress(sent, expected) : void();
        lock.lock();
        // Held for at most 10 s, so a request nobody cancels fails the test instead of hanging it.
        const auto limit = std::chrono::steady_clock::now() + 10s;
        while ((!m_open || (request.method == "POST" && m_postsHeld)) && !cancel.isCancelled() &&
               std::chrono::steady_clock::now() < limit) {
            m_changed.wait_for(lock, 5ms);
        }
        if (cancel.isCancelled()) {
            m_cancelled.push_back(request.method);
            m_changed.notify_all();
            return std::unexpected(platform::HttpError{platform::HttpError::Kind::cancelled, "cancelled"});
        }
        if (request.method == "POST") return platform::HttpResponse{200, ""};  // the side files
        return m_answer;
    }

    void hold() { std::lock_guard lock(m_mutex); m_open = false; }
    // Holds the side files' POSTs (until cancelled), while the uploads themselves go through.
    void holdPosts() { std::lock_guard lock(m_mutex); m_postsHeld = true; }
    // The methods of the requests that ended cancelled, in order.
    std::vector<std::string> cancelled() const { std::lock_guard lock(m_mutex); return m_cancelled; }
    // Progress steps wait for `releaseSteps`, so the test decides when their reports are posted.
    void holdSteps() { std::lock_guard lock(m_mutex); m_stepsHeld = true; }
    void releaseSteps() {
        std::lock_guard lock(m_mutex);
        m_stepsHeld = false;
        m_changed.notify_all();
    }
    void open() {
        std::lock_guard lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }
    void answer(int status, std::string body) { std::lock_guard lock(m_mutex); m_answer = platform::HttpResponse{status, std::move(body)}; }
    void steps(std::vector<std::pair<std::int64_t, std::int64_t>> steps) { std::lock_guard lock(m_mutex); m_steps = std::move(steps); }
    std::vector<platform::HttpRequest> requests() const { std::lock_guard lock(m_mutex); return m_requests; }
    bool waitForRequests(std::size_t count) {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, 10s, [&] { return m_requests.size() >= count; });
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_open = true;
    bool m_stepsHeld = false;
    bool m_postsHeld = false;
    std::vector<std::string> m_cancelled;
    std::expected<platform::HttpResponse, platform::HttpError> m_answer = platform::HttpResponse{
        201, R"({"id":"a1","url":"https://up.example/v/a1","filename":"x","size":3})"};
    std::vector<std::pair<std::int64_t, std::int64_t>> m_steps;
    std::vector<platform::HttpRequest> m_requests;
};

std::string header(const platform::HttpRequest& request, const std::string& name) {
    for (const auto& [key, value] : request.headers) {
        if (key == name) return value;
    }
    return "";
}

struct Outcome {
    bool called = false;
    std::optional<std::string> link;
    preview::CloudUploadFailure failure;
};

class CloudUploaderStates : public testing_support::TempStorage {
protected:
    void SetUp() override {
        TempStorage::SetUp();
        credentials = std::make_unique<cloud::CloudCredentialStore>(defaults, secrets, poster);
        ASSERT_TRUE(poster.waitForPending(1, 10s));
        poster.drain();
        credentials->setWorkerURL("https://up.example");
        credentials->setUploadToken("tok");
        uploader = std::make_unique<CloudUploader>(CloudUploader::Services{
            .credentials = *credentials,
            .defaults = defaults,
            .http = http,
            .images = images,
            .movies = reader,
            .poster = poster,
            .reader = &reader,
            .dock = &dock,
            .prepareRender = [this](const fs::path& folder)
                -> std::function<CloudUploader::RenderResult(const foundation::CancellationToken&)> {
                renderedFolders.push_back(folder);
                // Runs until the test finishes it, or stops when cancelled, as the real one does.
                return [this](const foundation::CancellationToken& cancel) -> CloudUploader::RenderResult {
                    std::unique_lock lock(renderMutex);
                    renderStarted = true;
                    renderChanged.notify_all();
                    const auto limit = std::chrono::steady_clock::now() + 10s;
                    while (!renderResult && !cancel.isCancelled() && std::chrono::steady_clock::now() < limit) {
                        renderChanged.wait_for(lock, 5ms);
                    }
                    renderSawCancel = cancel.isCancelled();
                    renderReturned = true;
                    renderChanged.notify_all();
                    return renderResult.value_or(std::unexpected("no render"));
                };
            }});
        QObject::connect(uploader.get(), &CloudUploader::uploadsChanged, [this] {
            if (const auto progress = uploader->uploadProgress(item)) seenProgress.push_back(*progress);
        });
        png = root() / "shot.png";
        writeFile(png, "png");
    }
    void TearDown() override {
        http.open();
        finishRender(std::unexpected("ended"));
        uploader.reset();
        TempStorage::TearDown();
    }

    void start(const fs::path& file, const std::optional<std::string>& title = std::nullopt) {
        uploader->upload(item, file, title, true, [this](std::optional<std::string> link, preview::CloudUploadFailure failure) {
            outcome = Outcome{true, std::move(link), std::move(failure)};
        });
    }
    // Runs what the workers hand back until `done` holds; false when it never does.
    bool runUntil(const std::function<bool()>& done) {
        const auto limit = std::chrono::steady_clock::now() + 10s;
        while (!done()) {
            if (std::chrono::steady_clock::now() > limit) return false;
            (void)poster.waitForPending(1, 20ms);
            poster.drain();
        }
        return true;
    }
    void finishRender(CloudUploader::RenderResult result) {
        std::lock_guard lock(renderMutex);
        renderResult = std::move(result);
        renderChanged.notify_all();
    }

    platform::Defaults defaults;
    platform::FakeSecretStore secrets;
    platform::FakeMainThreadPoster poster;
    platform::FakeLauncher launcher;
    platform::DockExportProgressCoordinator dock{launcher};
    platform::QtImageCodec images;
    platform::FakeMovieReader reader;
    HeldHttp http;
    std::mutex renderMutex;
    std::condition_variable renderChanged;
    std::optional<CloudUploader::RenderResult> renderResult;
    std::vector<fs::path> renderedFolders;
    std::atomic<bool> renderReturned = false;
    std::atomic<bool> renderSawCancel = false;
    bool renderStarted = false;  // guarded by renderMutex
    std::unique_ptr<cloud::CloudCredentialStore> credentials;
    std::unique_ptr<CloudUploader> uploader;
    Uuid item = Uuid::make();
    fs::path png;
    Outcome outcome;
    std::vector<double> seenProgress;
};

TEST_F(CloudUploaderStates, RefusesAtOnceWithoutAnEndpointAndChangesNothing) {
    for (const auto& [url, token] : std::vector<std::pair<std::string, std::string>>{{"", "tok"}, {"https://up.example", ""}}) {
        credentials->setWorkerURL(url);
        credentials->setUploadToken(token);
        outcome = {};
        start(png);
        EXPECT_TRUE(outcome.called);
        EXPECT_FALSE(outcome.failure.cancelled);
        EXPECT_EQ(outcome.failure.description,
                  "Cloud upload is not configured. Set your worker URL and upload token in Settings.");
        EXPECT_FALSE(uploader->isUploading(item) || uploader->hasFailed(item) || uploader->uploadProgress(item));
        EXPECT_TRUE(dock.progressByTask().empty());
        EXPECT_TRUE(launcher.shown().empty());
    }
    EXPECT_TRUE(http.requests().empty());
}

TEST_F(CloudUploaderStates, APictureGoesWithItsProgressAndLeavesItsLink) {
    http.steps({{1, 2}, {2, 2}});
    start(png, "Hello");
    EXPECT_FALSE(uploader->isUploading(item)) << "idle while its facts are read";
    ASSERT_TRUE(runUntil([&] { return outcome.called; }));
    EXPECT_EQ(outcome.link, "https://up.example/v/a1");
    EXPECT_EQ(seenProgress, (std::vector<double>{0, 0.5, 1.0, 1.0}));
    EXPECT_FALSE(uploader->isUploading(item));
    EXPECT_EQ(uploader->uploadProgress(item), std::nullopt);
    EXPECT_EQ(uploader->uploadedURL(item), "https://up.example/v/a1");
    EXPECT_TRUE(dock.progressByTask().empty());
    ASSERT_FALSE(launcher.shown().empty());
    EXPECT_EQ(launcher.shown().back(), std::nullopt);

    const auto requests = http.requests();
    ASSERT_EQ(requests.size(), 1u) << "a picture has no side files";
    EXPECT_EQ(requests[0].url, "https://up.example/api/upload");
    EXPECT_EQ(header(requests[0], "X-Filename"), "shot.png");
    EXPECT_EQ(header(requests[0], "X-Title"), "Hello");

    uploader->resetUploadState(item);
    EXPECT_EQ(uploader->uploadedURL(item), std::nullopt);
}

TEST_F(CloudUploaderStates, EveryMovieSendsItsSideFilesAfterwards) {
    for (const char* name : {"clip.mov", "clip.MP4", "clip.m4v", "clip.mkv", "clip.webm"}) {
        const fs::path movie = root() / name;
        writeFile(movie, "movie");
        const std::size_t before = http.requests().size();
        outcome = {};
        start(movie);
        ASSERT_TRUE(runUntil([&] { return outcome.called; })) << name;
        ASSERT_TRUE(http.waitForRequests(before + 2)) << name;
        const auto sidecar = http.requests()[before + 1];
        EXPECT_EQ(sidecar.method, "POST") << name;
        EXPECT_EQ(sidecar.url, "https://up.example/api/assets/a1") << name;
        EXPECT_NE(sidecar.body.find("Screen Recording - "), std::string::npos) << "the default title, " << name;
    }
}

TEST_F(CloudUploaderStates, AFailureMarksTheItemUntilItIsCleared) {
    http.answer(404, "missing");
    start(png);
    ASSERT_TRUE(runUntil([&] { return outcome.called; }));
    EXPECT_EQ(outcome.failure.description, "The upload address doesn\u2019t take uploads (HTTP 404: missing).");
    EXPECT_FALSE(outcome.failure.cancelled);
    EXPECT_TRUE(uploader->hasFailed(item));

    http.answer(201, R"({"id":"a2","url":"https://up.example/v/a2","filename":"x","size":3})");
    outcome = {};
    start(png);
    ASSERT_TRUE(runUntil([&] { return outcome.called; }));
    EXPECT_EQ(outcome.link, "https://up.example/v/a2");
    EXPECT_TRUE(uploader->hasFailed(item)) << "a later success keeps the mark";
    uploader->clearFailure(item);
    EXPECT_FALSE(uploader->hasFailed(item));
}

TEST_F(CloudUploaderStates, AFolderOrAMissingFileFailsToRead) {
    const fs::path session = root() / "rec.zephyrsnaprec";
    writeFile(session / "screen.mov", "movie");
    for (const fs::path& file : {session, root() / "gone.png"}) {
        outcome = {};
        uploader->clearFailure(item);
        start(file);
        ASSERT_TRUE(runUntil([&] { return outcome.called; }));
        EXPECT_FALSE(outcome.failure.cancelled);
        EXPECT_NE(outcome.failure.description.find("couldn’t be opened"), std::string::npos);
        EXPECT_TRUE(uploader->hasFailed(item));
    }
    EXPECT_TRUE(renderedFolders.empty());
    EXPECT_TRUE(http.requests().empty());
    EXPECT_TRUE(dock.progressByTask().empty());
}

TEST_F(CloudUploaderStates, CancelDuringTheTransferEndsItWithoutAMarkAndLateProgressBringsNothingBack) {
    http.hold();
    http.holdSteps();
    http.steps({{1, 4}});
    start(png);
    ASSERT_TRUE(runUntil([&] { return uploader->isUploading(item); }));
    ASSERT_TRUE(http.waitForRequests(1));
    http.releaseSteps();
    ASSERT_TRUE(poster.waitForPending(1, 10s)) << "the progress report waits for the main thread";

    uploader->cancelUpload(item);
    EXPECT_TRUE(outcome.called);
    EXPECT_TRUE(outcome.failure.cancelled);
    EXPECT_FALSE(uploader->isUploading(item));
    EXPECT_EQ(uploader->uploadProgress(item), std::nullopt);
    poster.drain();
    EXPECT_EQ(uploader->uploadProgress(item), std::nullopt) << "the late report re-adds nothing";
    EXPECT_FALSE(uploader->hasFailed(item));
    EXPECT_TRUE(dock.progressByTask().empty());

    // Cancel with nothing running still clears the marks.
    uploader->cancelUpload(Uuid::make());
}

TEST_F(CloudUploaderStates, ProgressAfterTheItemWasForgottenIsDropped) {
    http.hold();
    http.holdSteps();
    http.steps({{1, 4}});
    start(png);
    ASSERT_TRUE(runUntil([&] { return uploader->isUploading(item); }));
    ASSERT_TRUE(http.waitForRequests(1));
    http.releaseSteps();
    ASSERT_TRUE(poster.waitForPending(1, 10s));
    uploader->resetUploadState(item);
    poster.drain();
    EXPECT_EQ(uploader->uploadProgress(item), std::nullopt);
    EXPECT_EQ(dock.progressByTask().size(), 1u) << "the transfer still runs";
    EXPECT_EQ(dock.progressByTask().begin()->second, 0.25);
    http.open();
    ASSERT_TRUE(runUntil([&] { return outcome.called; }));
    EXPECT_EQ(uploader->uploadedURL(item), "https://up.example/v/a1");
}

TEST_F(CloudUploaderStates, ARecordingIsRenderedFirstAndItsMovieSent) {
    const fs::path session = root() / "rec.zephyrsnaprec";
    writeFile(session / "screen.mov", "movie");
    writeFile(session / "export.mp4", "rendered");
    start(session / "screen.mov", "Demo");
    EXPECT_TRUE(uploader->isUploading(item));
    EXPECT_EQ(uploader->uploadProgress(item), 0.0);
    EXPECT_EQ(renderedFolders, std::vector<fs::path>{session});
    EXPECT_EQ(dock.progressByTask().size(), 1u);

    finishRender(session / "export.mp4");
    ASSERT_TRUE(runUntil([&] { return outcome.called; }));
    ASSERT_TRUE(http.waitForRequests(2));
    const auto requests = http.requests();
    EXPECT_EQ(header(requests[0], "X-Filename"), "export.mp4");
    EXPECT_EQ(requests[0].bodyFile, session / "export.mp4");
    EXPECT_NE(requests[1].body.find("Demo"), std::string::npos) << "the caller's title goes with the side files";
}

TEST_F(CloudUploaderStates, ARenderFailureOrACancelDuringTheRender) {
    const fs::path session = root() / "rec.zephyrsnaprec";
    writeFile(session / "screen.mov", "movie");

    start(session / "screen.mov");
    {
        std::unique_lock lock(renderMutex);
        ASSERT_TRUE(renderChanged.wait_for(lock, 10s, [&] { return renderStarted; }));
    }
    uploader->cancelUpload(item);
    EXPECT_TRUE(outcome.called && outcome.failure.cancelled) << "the caller hears at once";
    EXPECT_FALSE(uploader->isUploading(item));
    EXPECT_TRUE(dock.progressByTask().empty());
    ASSERT_TRUE(runUntil([&] { return renderReturned.load(); }));
    EXPECT_TRUE(renderSawCancel) << "the render itself is stopped, not left to run on";
    poster.drain();
    EXPECT_TRUE(http.requests().empty()) << "a cancelled render sends nothing";
    EXPECT_FALSE(uploader->hasFailed(item));
}

TEST_F(CloudUploaderStates, ARenderFailureIsTheRenderersError) {
    const fs::path session = root() / "rec.zephyrsnaprec";
    writeFile(session / "screen.mov", "movie");
    finishRender(std::unexpected("The recording couldn't be read."));
    start(session / "screen.mov");
    ASSERT_TRUE(runUntil([&] { return outcome.called; }));
    EXPECT_EQ(outcome.failure.description, "The recording couldn't be read.");
    EXPECT_TRUE(uploader->hasFailed(item));
    EXPECT_FALSE(uploader->isUploading(item));
    EXPECT_TRUE(dock.progressByTask().empty());
}

// Quitting destroys the uploader: a running render, a transfer and a movie's side files all
// stop rather than hold the program's end.
TEST_F(CloudUploaderStates, GoingAwayStopsTheRenderTheTransferAndTheSideFiles) {
    http.holdPosts();
    const fs::path movie = root() / "clip.mov";
    writeFile(movie, "movie");
    start(movie);
    ASSERT_TRUE(runUntil([&] { return outcome.called; }));
    ASSERT_TRUE(http.waitForRequests(2)) << "the side files' post is held";

    const fs::path session = root() / "rec.zephyrsnaprec";
    writeFile(session / "screen.mov", "movie");
    uploader->upload(Uuid::make(), session / "screen.mov", std::nullopt, true, {});
    {
        std::unique_lock lock(renderMutex);
        ASSERT_TRUE(renderChanged.wait_for(lock, 10s, [&] { return renderStarted; }));
    }
    http.hold();
    uploader->upload(Uuid::make(), png, std::nullopt, true, {});
    ASSERT_TRUE(runUntil([&] { return http.requests().size() >= 3; }));

    uploader.reset();
    EXPECT_TRUE(renderSawCancel);
    auto cancelled = http.cancelled();
    std::ranges::sort(cancelled);
    EXPECT_EQ(cancelled, (std::vector<std::string>{"POST", "PUT"}));
}

// With the readers the program gives the uploader: a HEIC picture is read by the program's own
// HEIC reader, and a movie written as a stream, whose length its file never states, keeps its size.
TEST_F(CloudUploaderStates, AHeicPictureAndAMovieWithoutALengthGoWithTheirSizes) {
    const auto movies = platform::makeLoadedMovieReader();
    CloudUploader real({.credentials = *credentials,
                        .defaults = defaults,
                        .http = http,
                        .images = images,
                        .movies = *movies,
                        .poster = poster});
    QImage picture(48, 36, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    ASSERT_TRUE(picture.save(QString::fromStdString((root() / "shot.png").string())));
    const fs::path heic = root() / "shot.heic";
    ASSERT_TRUE(images.reencode(root() / "shot.png", heic, platform::ImageFormat::heic, {}));
    const fs::path stream = root() / "stream.mkv";
    const std::string command = "ffmpeg -loglevel error -y -f lavfi -i testsrc=s=64x48:d=1:r=10 -c:v libx264 "
                                "-pix_fmt yuv420p -f matroska pipe:1 > '" + stream.string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);

    for (const fs::path& file : {heic, stream}) {
        bool done = false;
        real.upload(Uuid::make(), file, std::nullopt, false,
                    [&](std::optional<std::string> link, preview::CloudUploadFailure) { done = link.has_value(); });
        ASSERT_TRUE(runUntil([&] { return done; })) << file;
    }
    const auto requests = http.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(header(requests[0], "Content-Type"), "image/heic");
    EXPECT_EQ(header(requests[0], "X-Width"), "48");
    EXPECT_EQ(header(requests[0], "X-Height"), "36");
    EXPECT_EQ(header(requests[1], "X-Media-Type"), "video");
    EXPECT_EQ(header(requests[1], "X-Width"), "64");
    EXPECT_EQ(header(requests[1], "X-Height"), "48");
    EXPECT_TRUE(std::ranges::none_of(requests[1].headers, [](const auto& h) { return h.first == "X-Duration"; }));
}

TEST_F(CloudUploaderStates, TheSocialDefaultIsOnUntilSetOff) {
    EXPECT_TRUE(uploader->defaultSocialEnabled());
    defaults.setBool("cloudUploadDefaultSocialEnabled", false);
    EXPECT_FALSE(uploader->defaultSocialEnabled());
}

}  // namespace
