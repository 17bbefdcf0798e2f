#pragma once

#include <QObject>
#include <QRectF>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "capture/CaptureRequest.h"
#include "capture/ScreenRecorderLink.h"
#include "capture/StillCapturer.h"
#include "notch/NotchNotice.h"

namespace platform {
class Defaults;
class Pasteboard;
class ScreenSource;
}  // namespace platform

namespace platform {
class ScreenLookup;
}

namespace library {
class ScreenshotHistoryStore;
}

namespace capture {

class CaptureSound;
class CaptureTextFeedbackPresenter;

// The capture overlay as the coordinator uses it: open or not, and one run answering a
// request or nothing. The overlay controller is wired in through OverlayControllerLink.
class CaptureOverlayLink {
public:
    virtual ~CaptureOverlayLink() = default;
    [[nodiscard]] virtual bool isActive() const = 0;
    // Calls `completion` once; at once with nothing when a run is already active.
    virtual void run(std::optional<CaptureAction> preset,
                     std::function<void(std::optional<CaptureRequest>)> completion) = 0;
};

// The countdown before a delayed capture.
class CaptureCountdownLink {
public:
    virtual ~CaptureCountdownLink() = default;
    [[nodiscard]] virtual bool isRunning() const = 0;
    virtual void cancel() = 0;
    // `done` gets true when the countdown ran out (at once below 1 second), false when it was
    // cancelled or another countdown runs.
    virtual void run(std::int64_t seconds, std::uint32_t displayID,
                     std::function<void(bool ranOut)> done) = 0;
};

// The scrolling capture, which outlives the flow that starts it.
class ScrollCaptureLink {
public:
    virtual ~ScrollCaptureLink() = default;
    [[nodiscard]] virtual bool isActive() const = 0;
    // Ends the running capture with its picture; nothing when none runs or it is ending.
    virtual void finish() = 0;
    // Ends the running capture without a picture; as finish() otherwise.
    virtual void cancel() = 0;
    // `rect` in display-local points. `completion` runs on the main thread with the stitched
    // PNG once the capture finished with one.
    virtual void start(std::uint32_t displayID, const QRectF& rect,
                       std::function<void(std::filesystem::path png)> completion) = 0;
};

class ScrollCaptureSession;

// The scrolling link of the program: the scrolling capture session itself.
class ScrollSessionLink final : public ScrollCaptureLink {
public:
    explicit ScrollSessionLink(ScrollCaptureSession& session) : m_session(session) {}
    [[nodiscard]] bool isActive() const override;
    void finish() override;
    void cancel() override;
    void start(std::uint32_t displayID, const QRectF& rect,
               std::function<void(std::filesystem::path png)> completion) override;

private:
    ScrollCaptureSession& m_session;
};

// Why a finished picture isn't in the history.
enum class SaveProblem {
    diskFull,  // no space (or quota) left where History is
    readOnly,  // the History folder or its disk can't be written to
    other,     // any other failed copy or index write
};

// The problem a failed write's errno (0: none known) stands for.
SaveProblem saveProblem(int code);
// The user's sentence for a problem: "The disk is full."
std::string_view describe(SaveProblem problem);

// The notice telling the user that a capture isn't in the history, why, and the folder that
// holds it now.
notch::NotchNotice notSavedNotice(SaveProblem problem, const std::filesystem::path& keptFile);

// How a text capture ended.
struct CaptureTextOutcome {
    enum class Kind { copied, cancelled, noTextFound };

    Kind kind = Kind::cancelled;
    std::string text;  // `copied` only: what went to the clipboard

    static CaptureTextOutcome copied(std::string text) { return {Kind::copied, std::move(text)}; }
    static CaptureTextOutcome cancelled() { return {Kind::cancelled, {}}; }
    static CaptureTextOutcome noTextFound() { return {Kind::noTextFound, {}}; }

    bool operator==(const CaptureTextOutcome&) const = default;
};

// The single entry to every capture. The hotkey, the menus, the notch tiles, the Library, the
// URL commands and the automation actions call one of its operations; the coordinator decides
// what the trigger means now (finish a scrolling capture, stop a recording, cancel a countdown,
// ignore it while the overlay is open, or start a capture), asks the overlay for a request and
// hands it to the still capturer, text recognition, the scrolling capture or the recorder. It
// plays the capture sound, copies recognised text, and passes every finished picture to the
// app's presentation (`onShowPreview`).
//
// Nothing here blocks: waiting steps take completions, which always arrive on the main thread.
// At most one capture flow runs at a time (`isCapturing`). Main thread only.
class CaptureCoordinator final : public QObject {
    Q_OBJECT

public:
    // The result of one capture flow.
    struct Outcome {
        enum class Kind {
            screenshot,  // written and presented; `url` is where the presentation put it
            text,        // a text capture ended; see `text`
            recording,   // a record or GIF request went to the recorder step
            scrolling,   // a scrolling capture was started
            cancelled,   // the overlay was closed without a choice
            failed,      // another flow ran, no permission, no file, or a scroll without an area
            notSaved,    // written, but not into the history: `url` is where it is kept, and
                         // `problem` says why; the user was told in a notice
        };

        Kind kind = Kind::failed;
        std::filesystem::path url;
        CaptureTextOutcome text;
        SaveProblem problem = SaveProblem::other;

        static Outcome screenshot(std::filesystem::path url) {
            return {Kind::screenshot, std::move(url), {}};
        }
        static Outcome textCapture(CaptureTextOutcome text) {
            return {Kind::text, {}, std::move(text)};
        }
        static Outcome recording() { return {Kind::recording, {}, {}}; }
        static Outcome scrolling() { return {Kind::scrolling, {}, {}}; }
        static Outcome cancelled() { return {Kind::cancelled, {}, {}}; }
        static Outcome failed() { return {Kind::failed, {}, {}}; }
        static Outcome notSaved(std::filesystem::path keptAt, SaveProblem problem) {
            return {Kind::notSaved, std::move(keptAt), {}, problem};
        }

        bool operator==(const Outcome&) const = default;
    };

    // Presents a finished picture (history, preview card) and returns where it now lives.
    // `renditions` are the file's pixels and card-sized thumbnail when the capture holds them
    // (a screenshot), else empty (then the file is decoded).
    using ShowPreview = std::function<std::filesystem::path(
        const std::filesystem::path& file, std::optional<std::uint32_t> displayID,
        const ScreenshotCapturer::Renditions& renditions)>;
    // Does to a picture the history couldn't take, now kept safe at `kept`, what the
    // after-capture setting asks (the clipboard and a card, the export folder, the editor or a
    // link), as the presentation does to one in the history.
    using ShowKept = std::function<void(
        const std::filesystem::path& kept, std::optional<std::uint32_t> displayID,
        const ScreenshotCapturer::Renditions& renditions)>;
    // Reads the text of a picture file and calls `done` once, from any thread, with the text
    // in reading order; empty when there is none or anything failed.
    using RecognizeText = std::function<void(const std::filesystem::path& file,
                                             std::function<void(std::string text)> done)>;

    // Everything must outlive the coordinator. Every function must be set except `history`,
    // which may be null (then an unpresented picture is only kept safe, not imported).
    struct Services {
        CaptureOverlayLink& overlay;
        CaptureCountdownLink& countdown;
        ScrollCaptureLink& scroll;
        ScreenRecorderLink& recorder;
        ScreenshotCapturer& capturer;
        platform::ScreenSource& screenSource;
        const platform::ScreenLookup& screens;
        platform::Pasteboard& pasteboard;
        const platform::Defaults& defaults;
        CaptureSound& sound;
        RecognizeText recognizeText;
        // Posts a notch notice.
        std::function<void(notch::NotchNotice)> showNotice;
        const CaptureTextFeedbackPresenter& textFeedback;
        // Closes the Quick Look preview if it is open.
        std::function<void()> closeQuickLook;
        library::ScreenshotHistoryStore* history = nullptr;
        // The longer side of the thumbnail made beside a screenshot's file for its preview
        // card; 0 makes none.
        int cardImageMaxPixelSize = 0;
    };

    explicit CaptureCoordinator(Services services, QObject* parent = nullptr);
    ~CaptureCoordinator() override;

    // The capture hotkey and the other "capture" triggers. The first that applies decides:
    // finish a scrolling capture, stop a recording, cancel a countdown, ignore the trigger
    // while the overlay is open, else start a capture flow (its outcome is dropped).
    void toggle();
    // A capture in the given mode, unless one of the toggle's first four conditions holds.
    void capture(CaptureAction preset);
    // One capture flow: permission, Quick Look closed, the overlay, then the request's back
    // end. `completion` gets the outcome; a flow that finds another one running fails at once.
    void performCapture(std::optional<CaptureAction> preset,
                        std::function<void(Outcome)> completion);

    // A screenshot through the overlay in screenshot mode; `completion` gets the outcome.
    void captureScreenshotWithOverlay(std::function<void(Outcome)> completion);
    // A screenshot of the target display without the overlay (and without closing Quick
    // Look): a screenshot or notSaved outcome, else failed (a flow runs, no permission, no
    // display or no file).
    void captureFullScreen(std::function<void(Outcome)> completion);
    // A movie of a whole display, with no countdown and no early indicator. Leaves
    // `isCapturing` alone. `started` (if set) runs once the recording takes its first
    // picture, or once it did not start (no permission, a failed or stopped start).
    void startRecording(std::uint32_t displayID, std::function<void()> started = {});

    // The title of the menu entry that triggers toggle(): "Finish Scrolling Capture",
    // "Stop Recording", "Cancel Timer" or "Capture".
    [[nodiscard]] std::string captureMenuTitle() const;

    [[nodiscard]] bool isCapturing() const { return m_isCapturing; }

    // Set once by the app at start-up.
    [[nodiscard]] const ShowPreview& onShowPreview() const { return m_onShowPreview; }
    void setOnShowPreview(ShowPreview showPreview);
    // Set beside onShowPreview; unset, a kept picture is only kept and told.
    void setOnShowKept(ShowKept showKept) { m_onShowKept = std::move(showKept); }

    // Where a picture is kept when the presentation left it in the temporary folder, so the
    // only copy of a capture never sits where the system cleans up: inside the storage root.
    // When even that fails, the picture stays in the temporary folder past the exit and the
    // next launch moves it into the history.
    static std::filesystem::path keptCapturesFolder();

signals:
    void onShowPreviewChanged();
    // A capture or recording has begun: a flow, a full-screen shot or a whole-display movie.
    void captureStarted();

private:
    using Finished = std::function<void(Outcome)>;
    using FileDone = std::function<void(std::optional<std::filesystem::path>)>;
    // The written file with its renditions, or nothing (reported, and no file left).
    using ShotDone = std::function<void(std::optional<std::filesystem::path>,
                                        ScreenshotCapturer::Renditions)>;

    bool triggerIsClaimed() const;
    void startFlow(std::optional<CaptureAction> preset, Finished completion);
    void handle(const CaptureRequest& request, Finished completion);
    void captureScreenshot(const CaptureRequest& request, ShotDone done);
    void writeShot(ScreenshotCapturer::Shot shot, std::filesystem::path url,
                   int thumbnailMaxPixelSize, ShotDone done);
    std::expected<ScreenshotCapturer::Shot, ScreenshotCapturer::CaptureError> captureStill(
        const CaptureRequest& request);
    void captureText(const CaptureRequest& request, std::function<void(CaptureTextOutcome)> done);
    void finishText(const std::filesystem::path& url, std::string text,
                    const std::function<void(CaptureTextOutcome)>& done);
    void startRecording(const CaptureRequest& request, ScreenRecordingPurpose purpose,
                        std::function<void()> done);
    std::expected<ScreenRecordingSource, ScreenshotCapturer::CaptureError> recordingSource(
        const CaptureRequest& request) const;
    // Hands a written picture to the presentation; when it didn't reach the history, keeps it
    // safe, applies the after-capture setting to the kept copy and tells the user where it is.
    Outcome present(const std::filesystem::path& file, std::optional<std::uint32_t> displayID,
                    const ScreenshotCapturer::Renditions& renditions = {});
    std::filesystem::path keepSafe(const std::filesystem::path& file) const;
    static void removeTemporaryFile(const std::filesystem::path& file);
    void playCaptureSound();

    Services m_services;
    ShowPreview m_onShowPreview;
    ShowKept m_onShowKept;
    bool m_isCapturing = false;
};

// The commands of the "kestrelcapture:" URL scheme, in this order.
enum class URLCommand { capture, record, stop, toggle, library };

// The command a URL's host names: exactly one of the five names after lower-casing.
std::optional<URLCommand> urlCommandNamed(std::string_view host);

// The Library window as the URL command "library" opens it: at once when it can, else as soon
// as it can.
class LibraryWindowLink {
public:
    virtual ~LibraryWindowLink() = default;
    // Whether the window can be opened now (its opener is set).
    [[nodiscard]] virtual bool canOpenWindow() const = 0;
    virtual void openWindow() = 0;
    // The window opens as soon as its opener is set.
    virtual void setPendingOpen(bool pending) = 0;
};

// What the URL commands act on. Everything must outlive the call.
struct URLCommandServices {
    CaptureCoordinator& coordinator;
    ScreenRecorderLink& recorder;
    LibraryWindowLink& library;
    // Starts a movie of the display the user works on; reports its own failures.
    std::function<void()> startRecordingOnTargetScreen;
    // Brings the program's windows to the front.
    std::function<void()> activateApplication;
};

// Carries out one URL command; returns at once.
void performURLCommand(URLCommand command, const URLCommandServices& services);

}  // namespace capture
