#pragma once

#include <functional>

#include "app/NoticeBoard.h"
#include "app/NotchRecordingRelay.h"
#include "app/NotchScrollFeedback.h"
#include "notch/NotchPresenter.h"
#include "notch/NotchPeek.h"
#include "notch/NotchSheetLayout.h"
#include "recorder/RecordingAudioMeter.h"

class QWidget;

namespace foundation {
class Clock;
class Scheduler;
}  // namespace foundation
namespace platform {
class Defaults;
class ScreenLookup;
}  // namespace platform
namespace preview {
class PreviewWindowCaptureExclusion;
}

namespace app {

struct PlatformServices;

// The notch: its presenter (notices, the Library and settings surfaces, the recording and
// scrolling pills) and the scrolling capture's feedback in it. The first module: it is the
// program's notice board, which every later module is handed in its AppContext. Main thread.
class NotchModule final : public NoticeBoard {
public:
    // The AppContext without the notices, which this module shows. Everything must outlive it.
    struct Services {
        foundation::Clock& clock;
        foundation::Scheduler& scheduler;
        platform::Defaults& defaults;
        const platform::ScreenLookup& screens;
        preview::PreviewWindowCaptureExclusion& windowExclusion;
    };

    NotchModule(PlatformServices& platform, Services services);
    ~NotchModule() override;
    NotchModule(const NotchModule&) = delete;
    NotchModule& operator=(const NotchModule&) = delete;

    void post(notch::NotchNotice notice) override;
    void dismiss(std::optional<foundation::Uuid> id) override;
    void update(notch::NotchNotice notice) override;

    notch::NotchPresenter& presenter() { return m_presenter; }
    // The scrolling pill's link to the capture; the capture module attaches its session.
    NotchScrollFeedback& scrollFeedback() { return m_scrollFeedback; }
    // The recording pill's link; the recorder attaches its own link to it.
    NotchRecordingRelay& recordingRelay() { return m_recordingRelay; }
    // The live microphone level of the running recording, which the pill's meter shows; the
    // recorder feeds it.
    recorder::RecordingAudioMeter& recordingMeter() { return m_recordingMeter; }

    // What the notch's sheets and peek start elsewhere, set by the modules made after this one.
    struct SheetHooks {
        std::function<void()> toggleCapture;
        std::function<void(notch::NotchCaptureAction action)> capture;
        std::function<void()> refreshLibrary;
        std::function<QWidget*(QWidget* parent)> makeLibraryView;
        std::function<QWidget*(QWidget* parent)> makeSettingsView;
        // A microphone's name by its device id.
        std::function<std::string(std::string_view deviceID)> microphoneName;
        // The peek's newest capture and its card.
        std::function<std::vector<notch::NotchPeekItem>()> libraryItems;
        std::function<void(QObject* context, std::function<void()> changed)> watchLibrary;
        std::function<void(const notch::NotchPeekItem& item)> bringBack;
        std::function<QWidget*(const notch::NotchPeekItem& item, QWidget* parent)> makeThumbnail;
    };
    // Replaces the hooks that are set in `hooks`; unset members keep what was there.
    void setSheetHooks(SheetHooks hooks);

private:
    // The panel is made on the first showing, after this module is built; its actions then
    // reach the presenter and the scroll feedback below.
    SheetHooks m_hooks;
    NotchRecordingRelay m_recordingRelay;
    recorder::RecordingAudioMeter m_recordingMeter;
    notch::NotchPresenter m_presenter;
    NotchScrollFeedback m_scrollFeedback;
};

}  // namespace app
