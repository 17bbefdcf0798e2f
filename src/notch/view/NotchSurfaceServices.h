#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <QImage>

#include "foundation/Clock.h"
#include "foundation/Uuid.h"
#include "notch/NotchPeek.h"
#include "notch/NotchSheetLayout.h"

class QObject;
class QWidget;

namespace platform {
class Defaults;
}
namespace recorder {
class RecordingAudioMeter;
}

namespace notch {

class NotchPresenter;
class NotchRecordingLink;
class NotchScrollingLink;

// What the notch's surfaces ask of the presenter, the running captures and the rest of the
// program. The app fills it in once, for the panel; every member may be left unset, and what
// needs it then does nothing.
struct NotchSurfaceServices {
    std::function<void(const foundation::Uuid& id)> dismissNotice;
    // The scrolling capture the scrolling pill shows and ends with Done or Cancel; null:
    // the pill shows no progress and its buttons do nothing. Must outlive the view.
    NotchScrollingLink* scrolling = nullptr;
    // The recording the recording pill shows and controls; null: the pill reads as
    // starting and its buttons do nothing. Must outlive the view.
    NotchRecordingLink* recording = nullptr;
    // The live microphone level the pill's meter shows; null: a flat meter.
    const recorder::RecordingAudioMeter* microphoneMeter = nullptr;
    // Where the pill reads the recording's inputs and the capture shortcut.
    const platform::Defaults* defaults = nullptr;
    // A microphone's name by its device id; unset or empty: "Microphone".
    std::function<std::string(std::string_view deviceID)> microphoneName;
    // Runs the pill's delayed steps; null: Qt's event loop.
    foundation::Scheduler* scheduler = nullptr;
    // The desktop asks for less motion (read when a surface's content is made).
    std::function<bool()> reduceMotion;

    // Sheets and peek: the tabs, the Library size, Close and the peek's buttons go to the
    // presenter (which must outlive the view).
    NotchPresenter* presenter = nullptr;
    // Reloads the Library's items (the Home tab).
    std::function<void()> refreshLibrary;
    // The capture toggle (New Capture, the peek's Capture).
    std::function<void()> toggleCapture;
    // Opens the capture overlay with a mode chosen (the home tiles, the peek's Record).
    std::function<void(NotchCaptureAction action)> capture;
    // The Library sheet's and the settings sheet's content, made for `parent`; unset: the
    // sheet shows its frame alone.
    std::function<QWidget*(QWidget* parent)> makeLibraryView;
    std::function<QWidget*(QWidget* parent)> makeSettingsView;

    // Peek: the Library's items (read when the peek is made and again after each change the
    // Library reports through `watchLibrary`, for as long as `context` lives), a capture's
    // card brought back (and the preview panel shown on the pointer's screen), and the view of
    // a capture's thumbnail made for `parent` (unset or null: a plain tint).
    std::function<std::vector<NotchPeekItem>()> libraryItems;
    std::function<void(QObject* context, std::function<void()> changed)> watchLibrary;
    std::function<void(const NotchPeekItem& item)> bringBack;
    std::function<QWidget*(const NotchPeekItem& item, QWidget* parent)> makeThumbnail;
};

}  // namespace notch
