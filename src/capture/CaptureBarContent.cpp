#include "capture/CaptureBarContent.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace capture {

namespace {

const std::array<KeyHintEntry, 3>& dragList() {
    static const std::array<KeyHintEntry, 3> list{{
        {QStringLiteral("space"), QStringLiteral("hold to move")},
        {QStringLiteral("Shift"), QStringLiteral("square")},
        {QStringLiteral("esc"), QStringLiteral("cancel")},
    }};
    return list;
}

const std::array<KeyHintEntry, 2>& textList() {
    static const std::array<KeyHintEntry, 2> list{{
        {std::nullopt, QStringLiteral("Drag over the text to copy")},
        {QStringLiteral("esc"), QStringLiteral("cancel")},
    }};
    return list;
}

QString seconds(int delay) { return QString::number(delay); }

}  // namespace

std::span<const KeyHintEntry> dragHints() { return dragList(); }
std::span<const KeyHintEntry> textHints() { return textList(); }

QString aspectLockLabel(AspectLock lock) {
    switch (lock) {
        case AspectLock::free: return QStringLiteral("Free");
        case AspectLock::widescreen: return QStringLiteral("16:9");
        case AspectLock::standard: return QStringLiteral("4:3");
        case AspectLock::square: return QStringLiteral("1:1");
        case AspectLock::portrait: return QStringLiteral("4:5");
        case AspectLock::vertical: return QStringLiteral("9:16");
    }
    return QStringLiteral("Free");
}

QString ratioTileTitle(AspectLock lock) {
    return lock == AspectLock::free ? QStringLiteral("Ratio") : aspectLockLabel(lock);
}

QString ratioTileHelp(AspectLock lock) {
    if (lock == AspectLock::free) {
        return QStringLiteral("Keep the area to a shape - 16:9, 1:1, 9:16… (Shift steps through them)");
    }
    return "Areas keep " + aspectLockLabel(lock) + " - click to change (Shift)";
}

QString sameAreaTitle(const QRectF& area) {
    // std::lround rounds halves away from zero.
    return QString::number(std::lround(area.width())) + QStringLiteral(" × ") +
           QString::number(std::lround(area.height()));
}

QString timerTitle(int delaySeconds) {
    return delaySeconds < 1 ? QStringLiteral("Timer") : seconds(delaySeconds) + "s";
}

QString timerTileHelp(int delaySeconds) {
    return delaySeconds < 1 ? QStringLiteral("Add a timer")
                            : "Starts " + seconds(delaySeconds) + " seconds after you choose";
}

QString timerChipHelp(int delaySeconds) {
    return delaySeconds < 1 ? QStringLiteral("Add a countdown before recording starts")
                            : "Starts " + seconds(delaySeconds) + " seconds after you click Record";
}

std::span<const ActionTile> actionTiles() {
    static const std::array<ActionTile, 5> tiles{{
        {CaptureAction::screenshot, "Screenshot", "camera.viewfinder", "↩", "Take a screenshot"},
        {CaptureAction::record, "Record", "record.circle", "R",
         "Record a video - choose camera and sound next"},
        {CaptureAction::gif, "GIF", "photo.stack", "G",
         "Record a GIF: no sound, loops, drops into any chat"},
        {CaptureAction::scroll, "Scroll", "rectangle.expand.vertical", "S",
         "Scroll the page under it into one tall screenshot"},
        {CaptureAction::text, "Text", "text.viewfinder", "T", "Copy the text in it"},
    }};
    return tiles;
}

std::span<const RatioRow> ratioRows() {
    static const std::array<RatioRow, 6> rows{{
        {AspectLock::free, "Free", "Any shape you drag"},
        {AspectLock::widescreen, "16:9", "Widescreen · YouTube, slides"},
        {AspectLock::standard, "4:3", "Classic"},
        {AspectLock::square, "1:1", "Square · posts"},
        {AspectLock::portrait, "4:5", "Portrait · Instagram feed"},
        {AspectLock::vertical, "9:16", "Vertical · Reels, TikTok, Shorts"},
    }};
    return rows;
}

QSizeF ratioGlyphSize(std::optional<double> ratio) {
    constexpr double kSide = 22;
    if (!ratio) return {20, 14};
    if (*ratio >= 1) return {kSide, kSide / *ratio};
    return {kSide * *ratio, kSide};
}

std::span<const int> timerChoices() {
    static constexpr std::array<int, 4> choices{0, 3, 5, 10};
    return choices;
}

QString timerRowTitle(int seconds) {
    return seconds == 0 ? QStringLiteral("Off") : QString::number(seconds) + " seconds";
}

QString shortDeviceName(const std::optional<QString>& name, const QString& fallback) {
    if (!name || name->isEmpty()) return fallback;
    QString result = *name;
    for (const QString& suffix : {QStringLiteral(" Camera"), QStringLiteral(" Microphone"),
                                 QStringLiteral(" Mic")}) {
        if (result.endsWith(suffix) && result.size() > suffix.size()) result.chop(suffix.size());
    }
    return result;
}

double deviceListHeight(double maxHeight, int optionCount) {
    return std::min(std::max(maxHeight - 44, 60.0), kDeviceRowHeight * optionCount);
}

std::optional<MicrophoneStatus> microphoneStatus(MeterHealth health) {
    switch (health) {
        case MeterHealth::waiting: return std::nullopt;
        case MeterHealth::silent:
            return MicrophoneStatus{"No sound", QColor::fromRgbF(1.0f, 0.74f, 0.30f)};
        case MeterHealth::hearing:
            return MicrophoneStatus{"Hearing you", QColor::fromRgbF(0.36f, 0.85f, 0.52f)};
        case MeterHealth::crackling:
            return MicrophoneStatus{"Crackling", QColor::fromRgbF(1.0f, 0.55f, 0.30f)};
    }
    return std::nullopt;
}

QString microphoneHelp(MeterHealth health, const QString& name) {
    switch (health) {
        case MeterHealth::waiting:
            return "Microphone: " + name + " - the bars move when it hears you";
        case MeterHealth::silent:
            return name + " isn't picking anything up. Say something; if it stays flat, choose "
                          "another microphone or raise its input volume in system settings.";
        case MeterHealth::hearing: return name + " is hearing you - click to change";
        case MeterHealth::crackling:
            return name + " is crackling: it keeps sending bursts of noise. Kestrel Capture "
                          "takes them out as it records, but another microphone will sound better.";
    }
    return {};
}

DeviceChoice deviceChoice(const std::string& storedID, bool found) {
    if (storedID.empty()) return DeviceChoice::none;
    return found ? DeviceChoice::connected : DeviceChoice::missing;
}

QString cameraChipValue(DeviceChoice choice, const QString& shortName) {
    switch (choice) {
        case DeviceChoice::none: return QStringLiteral("Camera");
        case DeviceChoice::connected: return shortName;
        case DeviceChoice::missing: return QStringLiteral("Not connected");
    }
    return {};
}

QString cameraChipHelp(DeviceChoice choice, const QString& shortName) {
    switch (choice) {
        case DeviceChoice::none: return QStringLiteral("No camera - click to choose one");
        case DeviceChoice::connected: return "Camera: " + shortName + " - click to change";
        case DeviceChoice::missing:
            return QStringLiteral("The camera you chose isn't connected - click to choose another");
    }
    return {};
}

QString microphoneChipValue(DeviceChoice choice, const QString& shortName) {
    switch (choice) {
        case DeviceChoice::none: return QStringLiteral("Mic");
        case DeviceChoice::connected: return shortName;
        case DeviceChoice::missing: return QStringLiteral("Not connected");
    }
    return {};
}

QString microphoneChipHelp(DeviceChoice choice, const QString& shortName, MeterHealth health) {
    switch (choice) {
        case DeviceChoice::none: return QStringLiteral("No microphone - click to choose one");
        case DeviceChoice::connected: return microphoneHelp(health, shortName);
        case DeviceChoice::missing:
            return QStringLiteral(
                "The microphone you chose isn't connected - click to choose another");
    }
    return {};
}

}  // namespace capture
