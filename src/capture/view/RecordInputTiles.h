#pragma once

#include <functional>
#include <optional>

#include <QTimer>
#include <QWidget>

#include "capture/view/CaptureBarControls.h"

namespace capture {

class CaptureOverlayController;

// The drop-down menus that hang from the capture bar.
enum class DeviceMenu { camera, microphone, timer };

// The inputs of the next recording in the record setup step: camera, microphone (with its
// meter and verdict), system sound, and while keystrokes can't be recorded a keys chip. The
// choices are stored settings; the camera and microphone chips open the device menus through
// the bar.
class RecordInputTiles final : public QWidget {
    Q_OBJECT

public:
    struct MenuLink {
        std::function<std::optional<DeviceMenu>()> openMenu;
        std::function<void(DeviceMenu)> toggleMenu;
    };

    RecordInputTiles(CaptureOverlayController& controller, MenuLink menus, QWidget* parent);

    // Reads the settings, the devices and the meter again.
    void refresh();

    SourceChip* cameraChip() const { return m_camera; }
    SourceChip* microphoneChip() const { return m_microphone; }
    SourceChip* soundChip() const { return m_sound; }
    SourceChip* keysChip() const { return m_keys; }
    bool keysAreRecorded() const { return m_keysAreRecorded; }

signals:
    // The row's size may have changed.
    void lookChanged();
    // The chips were drawn anew from the devices and settings as they are now (every half
    // second while the row is on screen).
    void refreshed();

protected:
    // The timers run only while the tiles are on screen.
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void watchKeysAccess();

    CaptureOverlayController& m_controller;
    MenuLink m_menus;
    SourceChip* m_camera = nullptr;
    SourceChip* m_microphone = nullptr;
    SourceChip* m_sound = nullptr;
    SourceChip* m_keys = nullptr;
    bool m_keysAreRecorded = true;
    // Follows the microphone (plugged, unplugged, heard) every half second.
    QTimer m_microphoneTimeline;
    // Looks again every second until keystrokes may be recorded.
    QTimer m_keysWatch;
};

}  // namespace capture
