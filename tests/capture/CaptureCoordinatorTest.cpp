#include <gtest/gtest.h>
#include <sys/mount.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/ScreenLookup.h"
#include "capture/CaptureCoordinator.h"
#include "capture/view/SystemCaptureSound.h"
#include "capture/CaptureShutterSound.h"
#include "capture/CaptureSound.h"
#include "capture/CaptureTextFeedbackPresenter.h"
#include "capture/OwnWindowHider.h"
#include "foundation/AtomicFile.h"
#include "foundation/TempFolder.h"
#include "library/HistoryFiles.h"
#include "library/ScreenshotHistoryStore.h"
#include "platform/fake/FakeAudioOutput.h"
#include "platform/fake/FakeMovieReader.h"
#include "platform/Defaults.h"
#include "platform/fake/FakePasteboard.h"
#include "platform/fake/FakeScreenProvider.h"
#include "platform/fake/FakeScreenSource.h"
#include "support/QtTestApplication.h"
#include "support/TempStorage.h"
#include "capture/TwoTestDisplays.h"

namespace capture {
namespace {

namespace fs = std::filesystem;
using Outcome = CaptureCoordinator::Outcome;
using CaptureError = ScreenshotCapturer::CaptureError;

constexpr std::uint32_t kWindow = 501;

// Every fake writes what it was asked into one log, so tests can check order across them.
using Log = std::vector<std::string>;

// A source picked in the capture overlay: the recording waits for the screen to be drawn again
// where the overlay was.
ScreenRecordingSource pickedInTheOverlay(ScreenRecordingSource source) {
    source.followsOwnWindows = true;
    return source;
}

class FakeOverlay final : public CaptureOverlayLink {
public:
    explicit FakeOverlay(Log& log) : m_log(log) {}
    bool isActive() const override { return active; }
    void run(std::optional<CaptureAction> preset,
             std::function<void(std::optional<CaptureRequest>)> completion) override {
        m_log.push_back("overlay " + (preset ? std::string(rawValue(*preset)) : "-"));
        pending = std::move(completion);
    }
    void answer(std::optional<CaptureRequest> request) { std::exchange(pending, {})(request); }

    bool active = false;
    std::function<void(std::optional<CaptureRequest>)> pending;

private:
    Log& m_log;
};

class FakeCountdown final : public CaptureCountdownLink {
public:
    explicit FakeCountdown(Log& log) : m_log(log) {}
    bool isRunning() const override { return running; }
    void cancel() override { m_log.push_back("countdown cancel"); }
    // Below 1 second it runs out at once, as the real one does; otherwise the test decides.
    void run(std::int64_t seconds, std::uint32_t, std::function<void(bool)> done) override {
        m_log.push_back("countdown " + std::to_string(seconds));
        if (seconds < 1) {
            done(true);
        } else {
            pending = std::move(done);
        }
    }
    void end(bool ranOut) { std::exchange(pending, {})(ranOut); }

    bool running = false;
    std::function<void(bool)> pending;

private:
    Log& m_log;
};

class FakeScroll final : public ScrollCaptureLink {
public:
    explicit FakeScroll(Log& log) : m_log(log) {}
    bool isActive() const override { return active; }
    void finish() override { m_log.push_back("scroll finish"); }
    void cancel() override { m_log.push_back("scroll cancel"); }
    void start(std::uint32_t displayID, const QRectF& rect,
               std::function<void(fs::path)> completion) override {
        m_log.push_back("scroll start " + std::to_string(displayID));
        startedRect = rect;
        pending = std::move(completion);
    }

    bool active = false;
    QRectF startedRect;
    std::function<void(fs::path)> pending;

private:
    Log& m_log;
};

class FakeRecorder final : public ScreenRecorderLink {
public:
    explicit FakeRecorder(Log& log) : m_log(log) {}
    ScreenRecordingState state() const override { return recorderState; }
    void stop() override { m_log.push_back("recorder stop"); }
    void finishForQuit(std::function<void(std::optional<fs::path>)> saved) override {
        m_log.push_back("recorder finish for quit");
        saved(std::nullopt);
    }
    void start(const ScreenRecordingSource& source, ScreenRecordingPurpose purpose) override {
        m_log.push_back(purpose == ScreenRecordingPurpose::gif ? "recorder start gif"
                                                               : "recorder start video");
        started.push_back(source);
    }
    void whenStarted(std::function<void()> done) override {
        if (done) done();
    }
    void ensureScreenCaptureAccess(std::function<void(bool)> done) override {
        m_log.push_back("access");
        done(granted);
    }
    void reportCaptureFailure(CaptureError error) override { failures.push_back(error); }
    void showIndicator(std::optional<std::uint32_t>) override { m_log.push_back("indicator show"); }
    void hideIndicator() override { m_log.push_back("indicator hide"); }
    void stopCameraPreview() override { m_log.push_back("camera stop"); }

    ScreenRecordingState recorderState = ScreenRecordingState::idle;
    bool granted = true;
    std::vector<ScreenRecordingSource> started;
    std::vector<CaptureError> failures;

private:
    Log& m_log;
};

class FakeSound final : public CaptureSound {
public:
    explicit FakeSound(Log& log) : m_log(log) {}
    void play() override { m_log.push_back("sound"); }
    void beep() override { m_log.push_back("beep"); }

private:
    Log& m_log;
};

class NoOwnWindows final : public OwnWindowHider {
public:
    void hide(const QRectF&) override {}
    void show() override {}
};

class CaptureCoordinatorTest : public testing_support::TempStorage {
protected:
    void SetUp() override {
        TempStorage::SetUp();
        testing_support::ensureApplication();
        const std::vector<platform::Screen> screens{
            {kLeft, "DP-1", {0, 0, 800, 600}, {0, 0, 800, 600}, 1, 0},
            {kRight, "DP-2", {800, 0, 640, 480}, {800, 0, 640, 480}, 2, 0},
        };
        source.setDisplays(screens);
        platform::ShareableWindow window;
        window.info = {kWindow, 999, "notes", QRectF(850, 50, 300, 200), 0, 1};
        source.setWindows({window});
        provider.setScreens(screens);
        provider.setPointerLocation({900, 100});

        build(nullptr);
        coordinator->setOnShowPreview(
            [this](const fs::path& file, std::optional<std::uint32_t> id,
                   const capture::ScreenshotCapturer::Renditions& renditions) {
                if (onPresented) onPresented(file, renditions);
                presented.push_back({file, id, fs::exists(file)});
                return presentedAs.value_or(root() / "History" / file.filename());
            });
    }

    // A coordinator over the fakes, with `history` as its store (may be null).
    void build(library::ScreenshotHistoryStore* history) {
        CaptureCoordinator::Services services{
            .overlay = overlay,
            .countdown = countdown,
            .scroll = scroll,
            .recorder = recorder,
            .capturer = capturer,
            .screenSource = source,
            .screens = screens_,
            .pasteboard = pasteboard,
            .defaults = defaults,
            .sound = sound,
            .recognizeText =
                [this](const fs::path& file, std::function<void(std::string)> done) {
                    log.push_back("recognize");
                    recognizedFileExisted = fs::exists(file);
                    done(recognized);
                },
            .showNotice = [this](notch::NotchNotice notice) { notices.push_back(notice); },
            .textFeedback = feedback,
            .closeQuickLook = [this] { log.push_back("quicklook close"); },
            .history = history,
            .cardImageMaxPixelSize = cardImageMaxPixelSize,
        };
        coordinator = std::make_unique<CaptureCoordinator>(std::move(services));
    }

    void TearDown() override {
        coordinator.reset();
        foundation::removePrivateTempFolder();
        TempStorage::TearDown();
    }

    // Starts a flow and answers the overlay with `request`; returns the outcome once the flow
    // ended (PNG files are written on a worker thread, so events are processed meanwhile).
    std::optional<Outcome> capture(const CaptureRequest& request) {
        std::optional<Outcome> outcome;
        coordinator->performCapture(std::nullopt, [&](Outcome o) { outcome = o; });
        overlay.answer(request);
        waitUntil([&] { return outcome.has_value(); });
        return outcome;
    }

    // Processes events until `done`, failing the test when that takes longer than the limit.
    static void waitUntil(const std::function<bool()>& done,
                          std::chrono::milliseconds limit = std::chrono::seconds(20)) {
        const QDeadlineTimer deadline(limit);
        // Wakes the event loop at the deadline should no other event come before it.
        QTimer wake;
        wake.setSingleShot(true);
        wake.start(limit);
        while (!done()) {
            if (deadline.hasExpired()) {
                ADD_FAILURE() << "gave up waiting after " << limit.count() << " ms";
                return;
            }
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
    }

    // The files left in the private temporary folder.
    static std::vector<fs::path> temporaryFiles() {
        std::vector<fs::path> files;
        if (auto folder = foundation::privateTempFolder()) {
            for (const auto& entry : fs::directory_iterator(*folder)) files.push_back(entry.path());
        }
        return files;
    }

    static CaptureRequest areaRequest(CaptureAction action, std::int64_t delay = 0) {
        return {action, CaptureRequest::Target::area({10, 20, 100, 50}), kRight, delay};
    }

    struct Presented {
        fs::path file;
        std::optional<std::uint32_t> displayID;
        bool existed = false;
    };

    Log log;
    FakeOverlay overlay{log};
    FakeCountdown countdown{log};
    FakeScroll scroll{log};
    FakeRecorder recorder{log};
    FakeSound sound{log};
    platform::FakeScreenSource source;
    platform::FakeScreenProvider provider;
    platform::ScreenLookup screens_{provider};
    NoOwnWindows ownWindows;
    ScreenshotCapturer capturer{source, ownWindows};
    platform::FakePasteboard pasteboard;
    platform::Defaults defaults;
    std::vector<notch::NotchNotice> notices;
    CaptureTextFeedbackPresenter feedback{[this](notch::NotchNotice n) { notices.push_back(n); }};
    std::unique_ptr<CaptureCoordinator> coordinator;

    std::string recognized;
    bool recognizedFileExisted = false;
    std::vector<Presented> presented;
    std::optional<fs::path> presentedAs;
    // Sees each presented file while it still exists, with what came with it.
    std::function<void(const fs::path&, const ScreenshotCapturer::Renditions&)> onPresented;
    int cardImageMaxPixelSize = 0;
};

// Toggle and presets -------------------------------------------------------------------------

TEST_F(CaptureCoordinatorTest, ToggleActsOnTheFirstClaimInOrder) {
    struct Case {
        const char* name;
        bool scrolling, recording, countingDown, overlayOpen;
        Log expected;
    };
    const std::vector<Case> cases{
        {"scrolling wins over everything", true, true, true, true, {"scroll finish"}},
        {"recording wins over countdown", false, true, true, true, {"recorder stop"}},
        {"countdown wins over overlay", false, false, true, true, {"countdown cancel"}},
        {"open overlay ignores the key", false, false, false, true, {}},
        {"free: a new flow",
         false,
         false,
         false,
         false,
         {"access", "quicklook close", "overlay -"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        scroll.active = c.scrolling;
        recorder.recorderState =
            c.recording ? ScreenRecordingState::paused : ScreenRecordingState::idle;
        countdown.running = c.countingDown;
        overlay.active = c.overlayOpen;
        coordinator->toggle();
        EXPECT_EQ(log, c.expected);
    }
}

TEST_F(CaptureCoordinatorTest, PresetCaptureOnlyStartsWhenNothingClaimsTheTrigger) {
    recorder.recorderState = ScreenRecordingState::recording;
    coordinator->capture(CaptureAction::gif);
    overlay.active = true;
    recorder.recorderState = ScreenRecordingState::idle;
    coordinator->capture(CaptureAction::gif);
    EXPECT_TRUE(log.empty());

    overlay.active = false;
    coordinator->capture(CaptureAction::gif);
    EXPECT_EQ(log, (Log{"access", "quicklook close", "overlay gif"}));
}

TEST_F(CaptureCoordinatorTest, MenuTitleFollowsTheToggleOrder) {
    EXPECT_EQ(coordinator->captureMenuTitle(), "Capture");
    overlay.active = true;  // the open overlay doesn't change the title
    EXPECT_EQ(coordinator->captureMenuTitle(), "Capture");
    countdown.running = true;
    EXPECT_EQ(coordinator->captureMenuTitle(), "Cancel Timer");
    recorder.recorderState = ScreenRecordingState::finishing;
    EXPECT_EQ(coordinator->captureMenuTitle(), "Stop Recording");
    scroll.active = true;
    EXPECT_EQ(coordinator->captureMenuTitle(), "Finish Scrolling Capture");
}

// The flow ------------------------------------------------------------------------------------

TEST_F(CaptureCoordinatorTest, SecondFlowFailsWithoutTouchingTheFirst) {
    std::vector<Outcome> outcomes;
    coordinator->performCapture(CaptureAction::screenshot,
                                [&](Outcome o) { outcomes.push_back(o); });
    coordinator->performCapture(CaptureAction::text, [&](Outcome o) { outcomes.push_back(o); });
    EXPECT_EQ(outcomes, (std::vector{Outcome::failed()}));
    EXPECT_TRUE(coordinator->isCapturing());
    EXPECT_EQ(log, (Log{"access", "quicklook close", "overlay screenshot"}));

    overlay.answer(std::nullopt);
    EXPECT_EQ(outcomes.back(), Outcome::cancelled());
    EXPECT_FALSE(coordinator->isCapturing());
}

TEST_F(CaptureCoordinatorTest, RefusedPermissionFailsBeforeTheOverlay) {
    recorder.granted = false;
    std::optional<Outcome> outcome;
    coordinator->performCapture(std::nullopt, [&](Outcome o) { outcome = o; });
    EXPECT_EQ(outcome, Outcome::failed());
    EXPECT_EQ(log, (Log{"access"}));
    EXPECT_FALSE(coordinator->isCapturing());
}

// Screenshots ---------------------------------------------------------------------------------

TEST_F(CaptureCoordinatorTest, ScreenshotIsWrittenSoundedPresentedAndTheTemporaryFileRemoved) {
    const auto outcome = capture(areaRequest(CaptureAction::screenshot));

    ASSERT_EQ(presented.size(), 1u);
    EXPECT_TRUE(presented[0].existed);
    EXPECT_EQ(presented[0].displayID, kRight);
    EXPECT_EQ(presented[0].file.extension(), ".png");
    EXPECT_EQ(outcome, Outcome::screenshot(root() / "History" / presented[0].file.filename()));
    EXPECT_EQ(log.back(), "sound");
    EXPECT_TRUE(temporaryFiles().empty());
    EXPECT_FALSE(coordinator->isCapturing());
    // The area on the scale-2 display is read as 200 × 100 pixels.
    ASSERT_EQ(source.grabs().size(), 1u);
    EXPECT_EQ(source.grabs()[0].area, QRectF(810, 20, 100, 50));
}

// The clipboard's picture and the card's thumbnail come from the grabbed pixels, not from
// decoding the file just written: they must equal what decoding it gives, scaled alike.
TEST_F(CaptureCoordinatorTest, ScreenshotRenditionsEqualTheDecodedFile) {
    // Fine detail a wrong scaling, channel order or alpha would change; 200 × 100 device
    // pixels for the area on the scale-2 display.
    QImage screen(1280, 960, QImage::Format_ARGB32);
    for (int y = 0; y < screen.height(); ++y) {
        for (int x = 0; x < screen.width(); ++x) {
            screen.setPixel(x, y, qRgb((x * 7 + y) % 256, (y * 13) % 256, (x ^ y) % 256));
        }
    }
    source.setPicture(kRight, screen);
    struct Case {
        const char* name;
        int cardSize;
    };
    for (const Case& c : {Case{"scaled down", 64}, Case{"smaller than the card", 640}}) {
        SCOPED_TRACE(c.name);
        cardImageMaxPixelSize = c.cardSize;
        build(nullptr);
        QImage decoded;
        QSize thumbnailSize;
        ScreenshotCapturer::Renditions renditions;
        coordinator->setOnShowPreview([&](const fs::path& file, std::optional<std::uint32_t>,
                                          const ScreenshotCapturer::Renditions& given) {
            decoded = QImage(QString::fromStdString(file.string()));
            thumbnailSize = library::downsampledImage(file, c.cardSize).size();
            renditions = given;
            return root() / "History" / file.filename();
        });
        const auto outcome = capture(areaRequest(CaptureAction::screenshot));
        ASSERT_TRUE(outcome && outcome->kind == Outcome::Kind::screenshot);
        ASSERT_FALSE(decoded.isNull());
        EXPECT_EQ(renditions.picture.size(), QSize(200, 100));
        EXPECT_EQ(renditions.picture.convertToFormat(QImage::Format_RGB32), decoded);
        // The size the card always had; the pixels as Qt scales the decoded picture (its PNG
        // reader scales with a box filter of its own while reading, a rounding away).
        EXPECT_EQ(renditions.thumbnail.size(), thumbnailSize);
        EXPECT_EQ(renditions.thumbnail, decoded.scaled(thumbnailSize, Qt::IgnoreAspectRatio,
                                                       Qt::SmoothTransformation));
    }
}

// The presentation couldn't take the picture in: it is kept in the storage root, the user is
// told where, and the outcome is no success a caller would report as the history copy.
// "Window shadows" decides whether a window capture gets its shadow: absent means no shadow.
// The window is 300 × 200 points on the scale-2 display; a shadow adds 32 points each side.
TEST_F(CaptureCoordinatorTest, WindowShadowsSettingFramesAWindowCaptureWithItsShadow) {
    struct Case {
        const char* name;
        std::optional<bool> setting;
        QSize expected;
    };
    for (const Case& c : {Case{"absent", std::nullopt, {600, 400}}, Case{"off", false, {600, 400}},
                          Case{"on", true, {728, 528}}}) {
        SCOPED_TRACE(c.name);
        if (c.setting) {
            defaults.setBool("captureWindowShadow", *c.setting);
        } else {
            defaults.remove("captureWindowShadow");
        }
        QImage decoded;
        coordinator->setOnShowPreview(
            [&](const fs::path& file, std::optional<std::uint32_t>, const auto&) {
                decoded = QImage(QString::fromStdString(file.string()));
                return root() / "History" / file.filename();
            });
        const auto outcome = capture(
            {CaptureAction::screenshot, CaptureRequest::Target::window(kWindow), kRight, 0});
        ASSERT_TRUE(outcome && outcome->kind == Outcome::Kind::screenshot);
        EXPECT_EQ(decoded.size(), c.expected);
        EXPECT_EQ(qAlpha(decoded.pixel(0, 0)), c.setting.value_or(false) ? 0 : 255);
    }
}

TEST_F(CaptureCoordinatorTest, ScreenshotThatNothingImportedIsKeptAndTold) {
    coordinator->setOnShowPreview([this](const fs::path& file, std::optional<std::uint32_t>,
                                            const capture::ScreenshotCapturer::Renditions&) {
        presented.push_back({file, std::nullopt, true});
        return file;  // the history import failed
    });
    // The after-capture setting is applied to the kept copy, before the notice goes up.
    std::vector<fs::path> keptShown;
    std::size_t noticesBeforeKeptShown = 0;
    coordinator->setOnShowKept([&](const fs::path& kept, std::optional<std::uint32_t>,
                                   const capture::ScreenshotCapturer::Renditions&) {
        EXPECT_TRUE(fs::exists(kept));
        keptShown.push_back(kept);
        noticesBeforeKeptShown = notices.size();
    });
    defaults.setBool("playSounds", false);
    const auto outcome = capture(areaRequest(CaptureAction::screenshot));

    ASSERT_EQ(outcome->kind, Outcome::Kind::notSaved);
    EXPECT_EQ(keptShown, std::vector<fs::path>{outcome->url});
    EXPECT_EQ(noticesBeforeKeptShown, 0u);
    EXPECT_EQ(outcome->problem, SaveProblem::other);
    EXPECT_EQ(outcome->url.parent_path(), CaptureCoordinator::keptCapturesFolder());
    EXPECT_EQ(outcome->url.filename(), presented.at(0).file.filename());
    EXPECT_GT(fs::file_size(outcome->url), 0u);
    EXPECT_TRUE(temporaryFiles().empty());
    EXPECT_EQ(std::ranges::count(log, "sound"), 0);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].title, "Screenshot not saved to History");
    EXPECT_EQ(notices[0].detail, "It couldn't be written to the History folder. It is kept in “Kept Captures” (" +
                                     CaptureCoordinator::keptCapturesFolder().string() + ").");
}

// The history store's copy or index write fails the way a full or read-only disk makes it:
// nothing is left in History, the picture is kept whole, the user hears why and where, and
// the caller gets the cause. When even "Kept Captures" can't take it, it stays in the
// temporary folder past the exit (the next launch moves it into History).
TEST_F(CaptureCoordinatorTest, ScreenshotTheHistoryCantTakeIsKeptWithTheCause) {
    using foundation::WriteStep;
    struct Case {
        const char* name;
        std::optional<std::pair<WriteStep, int>> fault;
        bool blockIndex;
        SaveProblem problem;
        bool keptInStorage;
    };
    const std::vector<Case> cases{
        {"read-only History", std::pair{WriteStep::create, EROFS}, false, SaveProblem::readOnly, true},
        {"disk full during the copy", std::pair{WriteStep::write, ENOSPC}, false, SaveProblem::diskFull, true},
        {"the index can't be saved", std::nullopt, true, SaveProblem::other, true},
        {"no room anywhere", std::pair{WriteStep::rename, ENOSPC}, false, SaveProblem::diskFull, false},
    };
    platform::FakeMovieReader movies;
    library::ScreenshotHistoryStore store(movies);
    build(&store);
    defaults.setBool("playSounds", false);
    const fs::path index = library::ScreenshotHistoryStore::indexURL();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        notices.clear();
        if (c.blockIndex) fs::create_directories(index / "blocker");
        std::optional<Outcome> outcome;
        // The capture's own PNG goes to the private temp folder; the fault meets the
        // history's copy, its index write and the move to "Kept Captures".
        foundation::failWritesForTesting(c.fault);
        coordinator->captureFullScreen([&](Outcome o) { outcome = o; });
        waitUntil([&] { return outcome.has_value(); });
        foundation::failWritesForTesting(std::nullopt);
        if (c.blockIndex) fs::remove_all(index);

        ASSERT_EQ(outcome->kind, Outcome::Kind::notSaved);
        EXPECT_EQ(outcome->problem, c.problem);
        EXPECT_TRUE(store.items().empty());
        EXPECT_TRUE(!fs::exists(library::historyFolderURL()) || fs::is_empty(library::historyFolderURL()));
        EXPECT_GT(fs::file_size(outcome->url), 0u);
        ASSERT_EQ(notices.size(), 1u);
        const std::string detail = notices[0].detail.value_or("");
        EXPECT_TRUE(detail.starts_with(std::string(describe(c.problem)))) << detail;
        EXPECT_NE(detail.find(outcome->url.parent_path().string()), std::string::npos);
        if (c.keptInStorage) {
            EXPECT_EQ(outcome->url.parent_path(), CaptureCoordinator::keptCapturesFolder());
            EXPECT_TRUE(temporaryFiles().empty());
        } else {
            EXPECT_EQ(temporaryFiles(), std::vector<fs::path>{outcome->url});
            foundation::removePrivateTempFolder();
            EXPECT_TRUE(fs::exists(outcome->url));
        }
    }
}

// A History folder on a read-only mount, for real: the picture goes to "Kept Captures".
TEST_F(CaptureCoordinatorTest, ReadOnlyHistoryMountKeepsTheCaptureAndSaysSo) {
    const fs::path history = library::historyFolderURL();
    fs::create_directories(history);
    if (::mount(history.c_str(), history.c_str(), nullptr, MS_BIND, nullptr) != 0) {
        GTEST_SKIP() << "no bind mount here (" << std::strerror(errno)
                     << "); the read-only History case runs on the fakes only";
    }
    struct Unmount {
        fs::path folder;
        ~Unmount() { ::umount2(folder.c_str(), MNT_DETACH); }
    } unmount{history};
    if (::mount(nullptr, history.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) {
        GTEST_SKIP() << "the bind mount can't be made read-only here (" << std::strerror(errno) << ")";
    }
    platform::FakeMovieReader movies;
    library::ScreenshotHistoryStore store(movies);
    build(&store);
    std::optional<Outcome> outcome;
    coordinator->captureFullScreen([&](Outcome o) { outcome = o; });
    waitUntil([&] { return outcome.has_value(); });

    ASSERT_EQ(outcome->kind, Outcome::Kind::notSaved);
    EXPECT_EQ(outcome->problem, SaveProblem::readOnly);
    EXPECT_EQ(outcome->url.parent_path(), CaptureCoordinator::keptCapturesFolder());
    EXPECT_TRUE(fs::is_empty(history));
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_NE(notices[0].detail.value_or("").find("Kept Captures"), std::string::npos);
}

TEST_F(CaptureCoordinatorTest, ScreenshotWithoutAPictureReportsAndPresentsNothing) {
    struct Case {
        const char* name;
        CaptureRequest request;
        std::optional<CaptureError> reported;
    };
    const std::vector<Case> cases{
        {"window closed",
         {CaptureAction::screenshot, CaptureRequest::Target::window(9), kLeft, 0},
         CaptureError::windowUnavailable},
        {"display gone",
         {CaptureAction::screenshot, CaptureRequest::Target::display(), 404, 0},
         CaptureError::displayUnavailable},
        {"countdown cancelled", areaRequest(CaptureAction::screenshot, 3), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        recorder.failures.clear();
        std::optional<Outcome> outcome;
        coordinator->performCapture(std::nullopt, [&](Outcome o) { outcome = o; });
        overlay.answer(c.request);
        if (countdown.pending) countdown.end(false);
        EXPECT_EQ(outcome, Outcome::failed());
        const std::vector<CaptureError> expected =
            c.reported ? std::vector{*c.reported} : std::vector<CaptureError>{};
        EXPECT_EQ(recorder.failures, expected);
        EXPECT_FALSE(coordinator->isCapturing());
    }
    EXPECT_TRUE(presented.empty());
    EXPECT_TRUE(source.grabs().empty());
    EXPECT_TRUE(temporaryFiles().empty());
    EXPECT_EQ(std::ranges::count(log, "sound"), 0);
}

TEST(CaptureFailureNoticeTest, NamesTheErrorForFourSeconds) {
    const auto notice = captureFailureNotice(CaptureError::windowUnavailable);
    EXPECT_EQ(notice.symbol, "exclamationmark.triangle");
    EXPECT_EQ(notice.title, "Couldn't capture");
    EXPECT_EQ(notice.detail, "That window closed before it could be captured.");
    EXPECT_EQ(notice.duration, std::chrono::duration<double>(4));
    EXPECT_FALSE(notice.isPrompt);
    EXPECT_TRUE(notice.actions.empty());
}

TEST_F(CaptureCoordinatorTest, FullScreenCapturesTheTargetDisplayWithoutTheOverlay) {
    std::optional<Outcome> result;
    coordinator->captureFullScreen([&](Outcome outcome) { result = outcome; });
    waitUntil([&] { return result.has_value(); });

    EXPECT_EQ(result, Outcome::screenshot(root() / "History" / presented.at(0).file.filename()));
    EXPECT_EQ(presented[0].displayID, kRight);  // the pointer's display: no other window in front
    EXPECT_EQ(log, (Log{"access", "countdown 0", "sound"}));
    EXPECT_FALSE(coordinator->isCapturing());

    // A running flow blocks it.
    coordinator->performCapture(std::nullopt, [](Outcome) {});
    result.reset();
    coordinator->captureFullScreen([&](Outcome outcome) { result = outcome; });
    EXPECT_EQ(result, Outcome::failed());
}

TEST_F(CaptureCoordinatorTest, EveryWayInSaysACaptureStarted) {
    int started = 0;
    QObject::connect(coordinator.get(), &CaptureCoordinator::captureStarted, [&started] { ++started; });
    std::optional<Outcome> result;
    coordinator->captureFullScreen([&](Outcome outcome) { result = outcome; });
    waitUntil([&] { return result.has_value(); });
    EXPECT_EQ(started, 1);
    coordinator->startRecording(kRight);
    EXPECT_EQ(started, 2);
    coordinator->performCapture(std::nullopt, [](Outcome) {});
    EXPECT_EQ(started, 3);
    // A trigger the running flow claims starts nothing.
    coordinator->capture(CaptureAction::screenshot);
    EXPECT_EQ(started, 3);
}

// Text ----------------------------------------------------------------------------------------

TEST_F(CaptureCoordinatorTest, TextIsCopiedAsRecognisedWithTheNoticeAndSound) {
    recognized = "\n\nFirst line\nsecond  \n";
    const auto outcome = capture(areaRequest(CaptureAction::text));

    EXPECT_EQ(outcome, Outcome::textCapture(CaptureTextOutcome::copied(recognized)));
    EXPECT_EQ(pasteboard.textWrites(), std::vector{recognized});
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].title, "Copied 2 lines");
    EXPECT_TRUE(recognizedFileExisted);
    EXPECT_EQ(log.back(), "sound");
    EXPECT_TRUE(temporaryFiles().empty());
    EXPECT_TRUE(presented.empty());
}

TEST_F(CaptureCoordinatorTest, BlankTextGivesNoTextHereAndLeavesTheClipboardAlone) {
    for (const bool sounds : {true, false}) {
        SCOPED_TRACE(sounds ? "sounds on" : "sounds off");
        defaults.setBool("playSounds", sounds);
        notices.clear();
        log.clear();
        recognized = " \n\t\n ";
        const auto outcome = capture(areaRequest(CaptureAction::text));

        EXPECT_EQ(outcome, Outcome::textCapture(CaptureTextOutcome::noTextFound()));
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_EQ(notices[0].symbol, "text.viewfinder");
        EXPECT_EQ(notices[0].title, "No text here");
        EXPECT_EQ(notices[0].detail, "Try a tighter box around the words.");
        EXPECT_EQ(notices[0].duration, std::chrono::duration<double>(2.2));
        EXPECT_FALSE(notices[0].isPrompt);
        EXPECT_EQ(std::ranges::count(log, "beep"), sounds ? 1 : 0);
        EXPECT_EQ(std::ranges::count(log, "sound"), 0);
        EXPECT_TRUE(temporaryFiles().empty());
    }
    EXPECT_TRUE(pasteboard.textWrites().empty());
}

TEST_F(CaptureCoordinatorTest, FailedTextCaptureReportsAndLeavesNoFile) {
    source.failNextGrabWith(platform::CaptureError::grabFailed);
    const auto outcome = capture(areaRequest(CaptureAction::text));

    EXPECT_EQ(outcome, Outcome::textCapture(CaptureTextOutcome::cancelled()));
    EXPECT_EQ(recorder.failures, std::vector{CaptureError::grabFailed});
    EXPECT_EQ(std::ranges::count(log, "recognize"), 0);
    EXPECT_TRUE(temporaryFiles().empty());
    EXPECT_TRUE(pasteboard.textWrites().empty());
    EXPECT_FALSE(coordinator->isCapturing());
}

// Scrolling -----------------------------------------------------------------------------------

TEST_F(CaptureCoordinatorTest, ScrollNeedsAnAreaAndPresentsItsResult) {
    for (const auto& target :
         {CaptureRequest::Target::window(kWindow), CaptureRequest::Target::display()}) {
        EXPECT_EQ(capture({CaptureAction::scroll, target, kLeft, 0}), Outcome::failed());
    }
    EXPECT_EQ(std::ranges::count(log, "scroll start 22"), 0);
    EXPECT_TRUE(recorder.failures.empty());

    EXPECT_EQ(capture(areaRequest(CaptureAction::scroll)), Outcome::scrolling());
    EXPECT_EQ(scroll.startedRect, QRectF(10, 20, 100, 50));
    EXPECT_FALSE(coordinator->isCapturing());  // the scrolling capture outlives the flow

    const fs::path stitched = *ScreenshotCapturer::temporaryPNGURL();
    writeFile(stitched, "png");
    scroll.pending(stitched);
    ASSERT_EQ(presented.size(), 1u);
    EXPECT_EQ(presented[0].file, stitched);
    EXPECT_EQ(presented[0].displayID, kRight);
    EXPECT_EQ(log.back(), "sound");
    EXPECT_FALSE(fs::exists(stitched));
}

// Recordings ----------------------------------------------------------------------------------

TEST_F(CaptureCoordinatorTest, RecordingStartsAfterTheCountdownWithAGlobalSource) {
    const auto request = areaRequest(CaptureAction::gif, 3);
    std::optional<Outcome> outcome;
    coordinator->performCapture(std::nullopt, [&](Outcome o) { outcome = o; });
    overlay.answer(request);
    EXPECT_FALSE(outcome.has_value());
    countdown.end(true);

    EXPECT_EQ(outcome, Outcome::recording());
    EXPECT_EQ(recorder.started, std::vector{pickedInTheOverlay(ScreenRecordingSource::area(kRight, {810, 20, 100, 50}))});
    // With a delay there is no early indicator.
    EXPECT_EQ(std::ranges::count(log, "indicator show"), 0);
    EXPECT_EQ(log.back(), "recorder start gif");
}

TEST_F(CaptureCoordinatorTest, RecordingThatCannotStartTakesItsIndicatorAway) {
    struct Case {
        const char* name;
        CaptureRequest request;
        bool cancelCountdown;
        Log expectedTail;
        std::vector<CaptureError> reported;
    };
    const std::vector<Case> cases{
        {"window closed",
         {CaptureAction::record, CaptureRequest::Target::window(77), kLeft, 0},
         false,
         {"indicator show", "indicator hide", "camera stop"},
         {CaptureError::windowUnavailable}},
        {"display gone",
         {CaptureAction::record, CaptureRequest::Target::display(), 404, 0},
         false,
         {"indicator show", "indicator hide", "camera stop"},
         {CaptureError::displayUnavailable}},
        {"delayed countdown cancelled",
         areaRequest(CaptureAction::record, 5),
         true,
         {"countdown 5", "camera stop"},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        recorder.failures.clear();
        std::optional<Outcome> outcome;
        coordinator->performCapture(std::nullopt, [&](Outcome o) { outcome = o; });
        overlay.answer(c.request);
        if (c.cancelCountdown) countdown.end(false);
        EXPECT_EQ(outcome, Outcome::recording());
        EXPECT_FALSE(coordinator->isCapturing());
        const Log tail(log.end() - static_cast<long>(c.expectedTail.size()), log.end());
        EXPECT_EQ(tail, c.expectedTail);
        EXPECT_EQ(recorder.failures, c.reported);
    }
    EXPECT_TRUE(recorder.started.empty());
}

TEST_F(CaptureCoordinatorTest, ImmediateRecordingShowsItsIndicatorFirst) {
    EXPECT_EQ(capture({CaptureAction::record, CaptureRequest::Target::window(kWindow), kRight, 0}),
              Outcome::recording());
    EXPECT_EQ(log, (Log{"access", "quicklook close", "overlay -", "indicator show", "countdown 0",
                        "recorder start video"}));
    EXPECT_EQ(recorder.started, std::vector{pickedInTheOverlay(ScreenRecordingSource::window(kWindow))});
}

// URL commands --------------------------------------------------------------------------------

class FakeLibrary final : public LibraryWindowLink {
public:
    explicit FakeLibrary(Log& log) : m_log(log) {}
    bool canOpenWindow() const override { return canOpen; }
    void openWindow() override { m_log.push_back("library open"); }
    void setPendingOpen(bool pending) override {
        m_log.push_back(pending ? "library pending" : "-");
    }
    bool canOpen = false;

private:
    Log& m_log;
};

TEST_F(CaptureCoordinatorTest, AppCommandsRouteByRecorderState) {
    FakeLibrary library{log};
    const URLCommandServices services{
        .coordinator = *coordinator,
        .recorder = recorder,
        .library = library,
        .startRecordingOnTargetScreen = [this] { log.push_back("record target screen"); },
        .activateApplication = [this] { log.push_back("activate"); },
    };
    struct Case {
        const char* host;
        bool recording;
        bool libraryReady;
        Log expected;
    };
    const std::vector<Case> cases{
        {"record", false, false, {"record target screen"}},
        {"RECORD", true, false, {}},
        {"stop", false, false, {}},
        {"Stop", true, false, {"recorder stop"}},
        {"toggle", false, false, {"record target screen"}},
        {"toggle", true, false, {"recorder stop"}},
        {"capture", true, false, {"recorder stop"}},  // the capture toggle
        {"library", false, true, {"library open", "activate"}},
        {"library", false, false, {"library pending"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.host) + (c.recording ? " while recording" : ""));
        log.clear();
        recorder.recorderState =
            c.recording ? ScreenRecordingState::recording : ScreenRecordingState::idle;
        library.canOpen = c.libraryReady;
        const auto command = urlCommandNamed(c.host);
        ASSERT_TRUE(command.has_value());
        performURLCommand(*command, services);
        EXPECT_EQ(log, c.expected);
    }
    for (const char* other : {"", "captures", "open", " capture"}) {
        EXPECT_EQ(urlCommandNamed(other), std::nullopt) << other;
    }
}

// The shutter plays through the sound server's output from its start, again from its start
// when a capture follows at once, and the output is closed once it has played out.
TEST_F(CaptureCoordinatorTest, TheCaptureSoundPlaysThroughTheSoundServer) {
    foundation::FakeClock clock;
    std::vector<platform::FakeAudioOutput*> outputs;
    SystemCaptureSound sound(
        [&]() -> std::unique_ptr<platform::AudioOutput> {
            auto output = std::make_unique<platform::FakeAudioOutput>();
            outputs.push_back(output.get());
            return output;
        },
        clock);
    const std::vector<float> shutter = shutterSoundSamples(platform::AudioOutput::sampleRate, 2);
    ASSERT_GT(shutter.size(), 0u);
    EXPECT_GT(*std::ranges::max_element(shutter), 0.2f) << "audible";

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        sound.play();
        ASSERT_EQ(outputs.size(), static_cast<std::size_t>(round + 1));
        EXPECT_TRUE(sound.isPlaying());
        platform::FakeAudioOutput& output = *outputs.back();
        const std::size_t buffers = shutter.size() / 2 / platform::FakeAudioOutput::bufferFrames + 2;
        ASSERT_TRUE(testing_support::processEventsUntil([&] { return output.bufferCount() >= buffers; }));
        std::vector<float> heard;
        for (const auto& buffer : output.buffers()) heard.insert(heard.end(), buffer.begin(), buffer.end());
        ASSERT_GE(heard.size(), shutter.size());
        EXPECT_TRUE(std::equal(shutter.begin(), shutter.end(), heard.begin())) << "from its first sample";
        EXPECT_TRUE(std::all_of(heard.begin() + static_cast<std::ptrdiff_t>(shutter.size()), heard.end(),
                                [](float sample) { return sample == 0.0f; }))
            << "silence after it";
    }
    // Closed once the listener has heard it all.
    ASSERT_TRUE(testing_support::processEventsUntil([&] {
        clock.advance(0.05);
        return !sound.isPlaying();
    }));

    // No sound server: silent, and said once.
    SystemCaptureSound silent(
        [] {
            auto output = std::make_unique<platform::FakeAudioOutput>();
            output->failNextStart(platform::AudioOutputError::ServerUnavailable);
            return output;
        },
        clock);
    silent.play();
    EXPECT_FALSE(silent.isPlaying());
}

// An output whose listener hears only as far as the test says: a busy server that starts late.
class HeldAudioOutput final : public platform::AudioOutput {
public:
    std::expected<void, platform::AudioOutputError> start(Renderer) override { return {}; }
    void stop() override { stopped = true; }
    double heardFrames() const override { return heard; }
    double heard = 0;
    bool stopped = false;
};

// However late the server plays the shutter, the output stays open (what it holds unplayed)
// until the whole sound has been heard; a server that never plays it is given up on.
TEST_F(CaptureCoordinatorTest, TheCaptureSoundIsNotCutWhileTheServerHoldsIt) {
    foundation::FakeClock clock;
    HeldAudioOutput* output = nullptr;
    SystemCaptureSound sound(
        [&]() -> std::unique_ptr<platform::AudioOutput> {
            auto made = std::make_unique<HeldAudioOutput>();
            output = made.get();
            return made;
        },
        clock);
    const double frames = static_cast<double>(shutterSoundSamples(platform::AudioOutput::sampleRate, 2).size() / 2);

    sound.play();
    clock.advance(2);  // far longer than the sound, nothing heard yet
    EXPECT_TRUE(sound.isPlaying());
    EXPECT_FALSE(output->stopped);
    output->heard = frames - 1;
    clock.advance(0.5);
    EXPECT_TRUE(sound.isPlaying()) << "the last samples are still to be heard";
    output->heard = frames + platform::AudioOutput::sampleRate * 0.1;
    clock.advance(0.1);
    EXPECT_FALSE(sound.isPlaying());

    sound.play();
    clock.advance(30);
    EXPECT_FALSE(sound.isPlaying()) << "a stalled server";
}

// A sound server whose sink holds what it was handed for seconds: closing an output waits
// until the server has taken it all. A capture that follows at once starts its own sound
// without waiting for the one before to close, so shots in a row answer as fast as one.
struct CloseGate {
    std::mutex mutex;
    std::condition_variable opened;
    bool open = false;  // guarded by mutex
    int stopping = 0;   // guarded by mutex
    int stopped = 0;    // guarded by mutex

    int count(const int CloseGate::*field) {
        std::lock_guard lock(mutex);
        return this->*field;
    }
};

class SlowToCloseOutput final : public platform::AudioOutput {
public:
    explicit SlowToCloseOutput(std::shared_ptr<CloseGate> gate) : m_gate(std::move(gate)) {}
    std::expected<void, platform::AudioOutputError> start(Renderer) override { return {}; }
    void stop() override {
        std::unique_lock lock(m_gate->mutex);
        ++m_gate->stopping;
        m_gate->opened.wait_for(lock, std::chrono::seconds(10), [this] { return m_gate->open; });
        ++m_gate->stopped;
    }
    double heardFrames() const override { return 0; }

private:
    std::shared_ptr<CloseGate> m_gate;
};

TEST_F(CaptureCoordinatorTest, ASoundStillClosingDoesNotHoldUpTheNextCapture) {
    foundation::FakeClock clock;
    const auto gate = std::make_shared<CloseGate>();
    {
        SystemCaptureSound sound([gate] { return std::make_unique<SlowToCloseOutput>(gate); },
                                 clock);
        sound.play();
        sound.play();  // the next capture, at once
        EXPECT_TRUE(sound.isPlaying());
        EXPECT_EQ(gate->count(&CloseGate::stopped), 0) << "the second sound waited for the first";
        EXPECT_TRUE(testing_support::processEventsUntil(
            [&] { return gate->count(&CloseGate::stopping) == 1; }))
            << "the first sound is closed all the same";
        {
            std::lock_guard lock(gate->mutex);
            gate->open = true;
        }
        gate->opened.notify_all();
    }
    EXPECT_EQ(gate->count(&CloseGate::stopped), 2) << "both closed before the sound went";
}

}  // namespace
}  // namespace capture
