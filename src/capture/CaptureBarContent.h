#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <QColor>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include "capture/AspectLock.h"
#include "capture/CaptureRequest.h"
#include "capture/RecordSetupStep.h"

namespace capture {

// What the capture bar, its tiles and its menus say: the words and choices, apart from how
// they are drawn.

// A key hint of the hint strips: an optional key cap and a text.
struct KeyHintEntry {
    std::optional<QString> key;
    QString text;
};
// While an area is dragged out; and while idle when the overlay copies text.
std::span<const KeyHintEntry> dragHints();
std::span<const KeyHintEntry> textHints();

// "16:9", "1:1"…; "Free" for no lock.
QString aspectLockLabel(AspectLock lock);
// The pick bar's ratio tile: "Ratio" while free, else the lock's label.
QString ratioTileTitle(AspectLock lock);
QString ratioTileHelp(AspectLock lock);
// The same-area tile: the remembered size in whole points, "800 × 600".
QString sameAreaTitle(const QRectF& area);

// The timer tile of the capture modes and the timer chip of the record setup.
QString timerTitle(int delaySeconds);
QString timerTileHelp(int delaySeconds);
QString timerChipHelp(int delaySeconds);

// One tile per capture mode.
struct ActionTile {
    CaptureAction action;
    QString title;
    std::string_view systemImage;
    QString keyLabel;
    QString description;

    // The description followed by the key: "Take a screenshot (↩)".
    QString help() const { return description + " (" + keyLabel + ")"; }
};
std::span<const ActionTile> actionTiles();

// The ratio menu's rows, one per lock in its order.
struct RatioRow {
    AspectLock lock;
    QString title;
    QString subtitle;
};
std::span<const RatioRow> ratioRows();
// The glyph's box: the longer side 22 pt, 20 × 14 for no ratio.
QSizeF ratioGlyphSize(std::optional<double> ratio);

// The timer menu's rows: 0 ("Off"), 3, 5 and 10 seconds.
std::span<const int> timerChoices();
QString timerRowTitle(int seconds);

// A device's name without a trailing " Camera", " Microphone" or " Mic" (each tried once, in
// that order, and only when something is left); the fallback for no name.
QString shortDeviceName(const std::optional<QString>& name, const QString& fallback);

// The list height of a device menu: as tall as its rows need (35 pt each), at least 60 and
// at most the room the bar gives less the header.
double deviceListHeight(double maxHeight, int optionCount);
inline constexpr double kDeviceRowHeight = 35;

struct MicrophoneStatus {
    QString text;
    QColor color;
};
// The chip's badge; none while waiting.
std::optional<MicrophoneStatus> microphoneStatus(MeterHealth health);
// The chip's tip for a connected microphone named `name`.
QString microphoneHelp(MeterHealth health, const QString& name);

// The camera and microphone chips for a stored choice: `found` is the device's name when the
// stored ID names a device that is present.
enum class DeviceChoice { none, connected, missing };
DeviceChoice deviceChoice(const std::string& storedID, bool found);
QString cameraChipValue(DeviceChoice choice, const QString& shortName);
QString cameraChipHelp(DeviceChoice choice, const QString& shortName);
QString microphoneChipValue(DeviceChoice choice, const QString& shortName);
QString microphoneChipHelp(DeviceChoice choice, const QString& shortName, MeterHealth health);

}  // namespace capture
