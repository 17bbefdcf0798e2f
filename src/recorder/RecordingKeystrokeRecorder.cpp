#include "recorder/RecordingKeystrokeRecorder.h"

#include <QString>
#include <array>
#include <cmath>

#include "foundation/Log.h"

namespace recorder {

namespace {

// The same key event seen twice within this time counts once.
constexpr double kRepeatWindow = 0.05;

// Where a key pressed at `uptime` falls in the movie. A key pressed as the movie ended, most
// often the shortcut that stopped the recording, is in none of its pictures: it is neither a
// caption nor a key sound, where it would show as a stray caption on the last frame.
std::optional<double> keyTime(const PausedSpans& pauses, double uptime, double videoStartUptime,
                              double duration) {
    const auto time = pauses.movieTime(uptime, videoStartUptime, duration);
    if (!time || *time >= duration) return std::nullopt;
    return time;
}
constexpr const char* kCapsLockLabel = "⇪";

constexpr std::array<std::pair<int, const char*>, 35> kKeyLabels{{
    {36, "⏎"},   {48, "⇥"},   {49, "space"}, {51, "⌫"},   {53, "esc"},  {64, "F17"},
    {71, "clear"}, {76, "⌅"}, {79, "F18"},   {80, "F19"},  {96, "F5"},   {97, "F6"},
    {98, "F7"},  {99, "F3"},  {100, "F8"},   {101, "F9"},  {103, "F11"}, {105, "F13"},
    {106, "F16"}, {107, "F14"}, {109, "F10"}, {111, "F12"}, {113, "F15"}, {115, "↖"},
    {116, "⇞"},  {117, "⌦"},  {118, "F4"},   {119, "↘"},   {120, "F2"},  {121, "⇟"},
    {122, "F1"}, {123, "←"},  {124, "→"},    {125, "↓"},   {126, "↑"},
}};

// The desktop's order, as in the program's shortcut labels: a caption reads as its shortcut.
constexpr std::array<std::pair<platform::ModifierKeys, const char*>, 4> kModifierLabels{{
    {platform::kModifierKeyCtrl, "Ctrl"},
    {platform::kModifierKeyAlt, "Alt"},
    {platform::kModifierKeyShift, "Shift"},
    {platform::kModifierKeySuper, "Super"},
}};

std::vector<std::string> modifierLabels(platform::ModifierKeys modifiers) {
    std::vector<std::string> labels;
    for (const auto& [bit, label] : kModifierLabels) {
        if (modifiers & bit) labels.emplace_back(label);
    }
    return labels;
}

// The upper-cased first character of `text`, or empty for none or a blank.
std::string characterLabel(const std::string& text) {
    const QString string = QString::fromStdString(text);
    if (string.isEmpty()) return {};
    const char32_t first = string.toUcs4().front();
    if (QChar::isSpace(first)) return {};
    return QString::fromUcs4(&first, 1).toUpper().toStdString();
}

}  // namespace

std::string RecordingKeystrokeRecorder::keyLabel(int macKeyCode) {
    for (const auto& [code, label] : kKeyLabels) {
        if (code == macKeyCode) return label;
    }
    return {};
}

RecordingKeystrokeRecorder::RecordingKeystrokeRecorder(platform::InputMonitor& input,
                                                       foundation::Clock& clock, QObject* parent)
    : QObject(parent), m_input(input), m_clock(clock) {}

RecordingKeystrokeRecorder::~RecordingKeystrokeRecorder() { stop(); }

void RecordingKeystrokeRecorder::start() {
    stop();
    m_events.clear();
    m_keyPressUptimes.clear();
    m_pauses.clear();
    m_lastProcessedEventTimes.clear();
    m_isCapturing = true;
    m_connection = connect(&m_input, &platform::InputMonitor::keyActivity, this,
                           &RecordingKeystrokeRecorder::handle);
    if (auto watched = m_input.startWatchingActivity()) {
        m_watching = true;
    } else {
        foundation::log::notice(std::string("Keystrokes can't be recorded: ") +
                                std::string(platform::describe(watched.error())));
    }
    // Start from the keyboard's real state, so a Caps Lock already on is no change.
    m_lastModifiers = m_input.currentModifiers();
}

void RecordingKeystrokeRecorder::stop() {
    m_isCapturing = false;
    disconnect(m_connection);
    if (m_watching) {
        m_input.stopWatchingActivity();
        m_watching = false;
    }
    m_lastModifiers = 0;
    m_lastProcessedEventTimes.clear();
}

void RecordingKeystrokeRecorder::pause() { m_pauses.pause(m_clock.uptime()); }

void RecordingKeystrokeRecorder::resume() { m_pauses.resume(m_clock.uptime()); }

void RecordingKeystrokeRecorder::handle(const platform::KeyActivity& activity) {
    if (!m_isCapturing) return;
    const double uptime = activity.uptime > 0 ? activity.uptime : m_clock.uptime();
    using Kind = platform::KeyActivity::Kind;
    const std::int64_t eventKey =
        activity.keyCode + (activity.kind == Kind::keyDown ? 10 : 12) * std::int64_t{65536};
    if (const auto last = m_lastProcessedEventTimes.find(eventKey);
        last != m_lastProcessedEventTimes.end() && uptime - last->second < kRepeatWindow) {
        return;
    }
    m_lastProcessedEventTimes[eventKey] = uptime;

    if (activity.kind == Kind::modifiersChanged) {
        const platform::ModifierKeys before = m_lastModifiers;
        m_lastModifiers = activity.modifiers;
        if ((before ^ activity.modifiers) & platform::kModifierKeyCapsLock) {
            record(uptime, {}, kCapsLockLabel);
        }
        return;
    }
    if (activity.isRepeat) return;
    m_keyPressUptimes.push_back(uptime);
    const platform::ModifierKeys modifiers =
        activity.modifiers & (platform::kModifierKeyCtrl | platform::kModifierKeyAlt |
                              platform::kModifierKeyShift | platform::kModifierKeySuper);
    if (activity.macKeyCode) {
        if (std::string name = keyLabel(*activity.macKeyCode); !name.empty()) {
            record(uptime, modifierLabels(modifiers), std::move(name));
            return;
        }
    }
    // Plain typing is the user's text, not a caption.
    if (modifiers == 0 || modifiers == platform::kModifierKeyShift) return;
    std::string label = characterLabel(activity.character);
    if (label.empty()) return;
    record(uptime, modifierLabels(modifiers), std::move(label));
}

void RecordingKeystrokeRecorder::record(double uptime, std::vector<std::string> modifiers,
                                        std::string key) {
    if (m_pauses.isPaused()) return;
    m_events.push_back({uptime, std::move(modifiers), std::move(key)});
    if (m_events.size() > kMaximumCaptions) {
        m_events.erase(m_events.begin(), m_events.end() - kMaximumCaptions);
    }
}

std::vector<RecordingKeystrokeEvent> RecordingKeystrokeRecorder::captionsIn(double videoStartUptime, double duration,
                                                                         const PausedSpans& pauses) const {
    std::vector<RecordingKeystrokeEvent> captions;
    for (const auto& event : m_events) {
        if (const auto time = keyTime(pauses, event.uptime, videoStartUptime, duration)) {
            captions.push_back({*time, event.modifiers, event.key});
        }
    }
    return captions;
}

std::pair<std::vector<RecordingKeystrokeEvent>, std::vector<double>>
RecordingKeystrokeRecorder::events(double videoStartUptime, double duration) {
    m_pauses.closeOpenPause(m_clock.uptime());
    std::vector<RecordingKeystrokeEvent> captions = captionsIn(videoStartUptime, duration, m_pauses);
    std::vector<double> presses;
    for (double uptime : m_keyPressUptimes) {
        if (m_pauses.contains(uptime)) continue;
        if (const auto time = keyTime(m_pauses, uptime, videoStartUptime, duration)) {
            presses.push_back(*time);
        }
    }
    m_events.clear();
    m_keyPressUptimes.clear();
    m_pauses.clear();
    return {std::move(captions), std::move(presses)};
}

std::vector<RecordingKeystrokeEvent> RecordingKeystrokeRecorder::captionsSoFar(double videoStartUptime,
                                                                           double duration) const {
    PausedSpans pauses = m_pauses;
    pauses.closeOpenPause(m_clock.uptime());
    return captionsIn(videoStartUptime, duration, pauses);
}

}  // namespace recorder
