#include "capture/view/RecordInputTiles.h"

#include <QHBoxLayout>
#include <QPointer>

#include "capture/CaptureBarContent.h"
#include "capture/view/CaptureOverlayController.h"
#include "settings/Settings.h"

namespace capture {

namespace {

constexpr int kMicrophoneTimelineMs = 500;
constexpr int kKeysWatchMs = 1000;

// The name of the stored device when it is present.
std::optional<QString> presentDevice(const RecordingPreviews& previews, MediaKind kind,
                                     const std::string& storedID) {
    if (storedID.empty() || !previews.availableDevices) return std::nullopt;
    for (const auto& device : previews.availableDevices(kind)) {
        if (device.uniqueID == storedID) return QString::fromStdString(device.localizedName);
    }
    return std::nullopt;
}

}  // namespace

RecordInputTiles::RecordInputTiles(CaptureOverlayController& controller, MenuLink menus,
                                   QWidget* parent)
    : QWidget(parent), m_controller(controller), m_menus(std::move(menus)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    m_camera = new SourceChip(this);
    m_microphone = new SourceChip(this);
    m_sound = new SourceChip(this);
    m_keys = new SourceChip(this);
    for (auto* chip : {m_camera, m_microphone, m_sound, m_keys}) row->addWidget(chip);

    m_microphone->setMeterFeed(controller.previews().microphoneLevel);
    m_camera->setAction([this] { m_menus.toggleMenu(DeviceMenu::camera); });
    m_microphone->setAction([this] { m_menus.toggleMenu(DeviceMenu::microphone); });
    m_sound->setAction([this] {
        auto& defaults = m_controller.defaults();
        settings::write(defaults, settings::recordingSystemAudio,
                        !settings::read(defaults, settings::recordingSystemAudio));
        refresh();
    });
    QPointer<CaptureOverlayController> target(&controller);
    m_keys->setAction([target] {
        if (!target) return;
        // The overlay closes first, as if cancelled: the question needs the desktop.
        const auto request = target->previews().requestKeysAccess;
        target->finish(std::nullopt);
        if (request) request();
    });

    const auto& previews = controller.previews();
    m_keysAreRecorded = !previews.mayRecordKeys || previews.mayRecordKeys();
    m_microphoneTimeline.setInterval(kMicrophoneTimelineMs);
    connect(&m_microphoneTimeline, &QTimer::timeout, this, &RecordInputTiles::refresh);
    m_keysWatch.setInterval(kKeysWatchMs);
    connect(&m_keysWatch, &QTimer::timeout, this, &RecordInputTiles::watchKeysAccess);
    refresh();
}

void RecordInputTiles::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    m_microphoneTimeline.start();
    if (!m_keysAreRecorded) m_keysWatch.start();
}

void RecordInputTiles::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    m_microphoneTimeline.stop();
    m_keysWatch.stop();
}

void RecordInputTiles::watchKeysAccess() {
    const auto& previews = m_controller.previews();
    m_keysAreRecorded = !previews.mayRecordKeys || previews.mayRecordKeys();
    if (m_keysAreRecorded) {
        m_keysWatch.stop();
        refresh();
    }
}

void RecordInputTiles::refresh() {
    auto& defaults = m_controller.defaults();
    const auto& previews = m_controller.previews();
    const std::optional<DeviceMenu> open = m_menus.openMenu ? m_menus.openMenu() : std::nullopt;
    const bool cameraMenuOpen = open == DeviceMenu::camera;
    const bool microphoneMenuOpen = open == DeviceMenu::microphone;
    const QSize before = sizeHint();

    const std::string cameraID = settings::read(defaults, settings::recordingCameraDevice).value_or("");
    const auto camera = presentDevice(previews, MediaKind::camera, cameraID);
    const DeviceChoice cameraChoice = deviceChoice(cameraID, camera.has_value());
    const QString cameraName = shortDeviceName(camera, QStringLiteral("Camera"));
    m_camera->setLook({.label = "Camera",
                       .value = cameraChipValue(cameraChoice, cameraName),
                       .systemImage = "video",
                       .offImage = "video.slash",
                       .isActive = cameraChoice == DeviceChoice::connected,
                       .isOpen = cameraMenuOpen,
                       .showsChevron = true,
                       .help = cameraChipHelp(cameraChoice, cameraName)});

    const std::string microphoneID =
        settings::read(defaults, settings::recordingMicrophoneDevice).value_or("");
    const auto microphone = presentDevice(previews, MediaKind::microphone, microphoneID);
    const DeviceChoice microphoneChoice = deviceChoice(microphoneID, microphone.has_value());
    const bool connected = microphoneChoice == DeviceChoice::connected;
    const MeterHealth health = connected && previews.microphoneHealth ? previews.microphoneHealth()
                                                                      : MeterHealth::waiting;
    const QString microphoneName = shortDeviceName(microphone, QStringLiteral("Mic"));
    std::optional<SourceChip::Status> status;
    if (const auto verdict = microphoneStatus(health)) status = SourceChip::Status{verdict->text, verdict->color};
    m_microphone->setLook({.label = "Microphone",
                           .value = microphoneChipValue(microphoneChoice, microphoneName),
                           .systemImage = "mic",
                           .offImage = "mic.slash",
                           .isActive = connected,
                           .isOpen = microphoneMenuOpen,
                           .showsChevron = true,
                           .showsMeter = connected,
                           .status = status,
                           .help = microphoneChipHelp(microphoneChoice, microphoneName, health)});

    const bool systemAudio = settings::read(defaults, settings::recordingSystemAudio);
    m_sound->setLook({.label = "System sound",
                      .value = "System sound",
                      .systemImage = "speaker.wave.2",
                      .offImage = "speaker.slash",
                      .isActive = systemAudio,
                      .help = systemAudio ? "Recording what you hear - click to turn off"
                                          : "Click to record what you hear"});

    m_keys->setLook({.label = "Keys",
                     .value = "Keys off",
                     .systemImage = "keyboard",
                     .offImage = "keyboard",
                     .help = "Without keystroke access, shortcuts aren't recorded and the pointer is "
                             "filmed into the video - Studio can't show keys or change the "
                             "pointer's size, look or click ripple. Click to allow it."});
    m_keys->setVisible(!m_keysAreRecorded);
    layout()->activate();
    adjustSize();
    if (sizeHint() != before) emit lookChanged();
    emit refreshed();
}

}  // namespace capture
