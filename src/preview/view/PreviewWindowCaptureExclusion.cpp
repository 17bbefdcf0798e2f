#include "preview/view/PreviewWindowCaptureExclusion.h"

#include <algorithm>
#include <limits>

#include "foundation/Clock.h"
#include "platform/Defaults.h"
#include "settings/Settings.h"

namespace preview {

namespace {

// The window's id in the window system; 0 while it has no native window.
std::uint32_t windowNumber(const QWidget& window) {
    if (!window.testAttribute(Qt::WA_WState_Created)) return 0;
    const WId id = window.internalWinId();
    if (id == 0 || id > std::numeric_limits<std::uint32_t>::max()) return 0;
    return static_cast<std::uint32_t>(id);
}

}  // namespace

PreviewWindowCaptureExclusion::PreviewWindowCaptureExclusion(const platform::Defaults& defaults,
                                                             foundation::Scheduler& scheduler,
                                                             std::function<void()> recorderReapply)
    : m_defaults(defaults), m_scheduler(scheduler), m_recorderReapply(std::move(recorderReapply)) {
    m_settingWatch =
        QObject::connect(&m_defaults, &platform::Defaults::changed, [this](const QString& key) {
            if (settings::isKey(key, settings::recordingShowsOwnControls))
                reapplySharingTypes();
        });
}

PreviewWindowCaptureExclusion::~PreviewWindowCaptureExclusion() {
    QObject::disconnect(m_settingWatch);
    *m_alive = false;
}

bool PreviewWindowCaptureExclusion::contains(const std::vector<QPointer<QWidget>>& table,
                                             const QWidget* window) {
    return window &&
           std::any_of(table.begin(), table.end(),
                       [window](const QPointer<QWidget>& held) { return held == window; });
}

void PreviewWindowCaptureExclusion::insert(std::vector<QPointer<QWidget>>& table, QWidget* window) {
    if (!contains(table, window)) table.emplace_back(window);
}

void PreviewWindowCaptureExclusion::prune() {
    const auto gone = [](const QPointer<QWidget>& held) { return held.isNull(); };
    std::erase_if(m_registeredWindows, gone);
    std::erase_if(m_alwaysHiddenWindows, gone);
    std::erase_if(m_screenshotWindows, gone);
}

bool PreviewWindowCaptureExclusion::showsOwnControls() const {
    return settings::read(m_defaults, settings::recordingShowsOwnControls);
}

WindowSharingType PreviewWindowCaptureExclusion::ruleFor(const QWidget* window) const {
    if (contains(m_screenshotWindows, window)) return WindowSharingType::readOnly;
    if (showsOwnControls() && !contains(m_alwaysHiddenWindows, window))
        return WindowSharingType::readOnly;
    return WindowSharingType::none;
}

void PreviewWindowCaptureExclusion::registerWindow(QWidget* window, bool alwaysHidden) {
    if (!window) return;
    prune();
    insert(m_registeredWindows, window);
    if (alwaysHidden) insert(m_alwaysHiddenWindows, window);

    // The window gets its id when it is first shown, usually later in this turn.
    const std::weak_ptr<bool> alive = m_alive;
    m_scheduler.schedule(0, [this, alive, held = QPointer<QWidget>(window)] {
        if (alive.expired() || !*alive.lock()) return;
        reportWindowNumber(held);
    });
}

void PreviewWindowCaptureExclusion::reportWindowNumber(QPointer<QWidget> window) {
    if (!window) return;
    const std::uint32_t number = windowNumber(*window);
    if (number == 0) return;
    if (m_knownWindowNumbers.insert(number).second) askRecorderToReapply();
}

void PreviewWindowCaptureExclusion::reapplySharingTypes() {
    prune();
    askRecorderToReapply();
}

void PreviewWindowCaptureExclusion::askRecorderToReapply() {
    if (m_recorderReapply) m_recorderReapply();
}

bool PreviewWindowCaptureExclusion::leavesOutOfRecordings(const QWidget* window) const {
    if (!contains(m_registeredWindows, window)) return false;
    return !showsOwnControls() || contains(m_alwaysHiddenWindows, window);
}

std::set<std::uint32_t> PreviewWindowCaptureExclusion::windowNumbersToExclude(
    bool forRecording) const {
    std::set<std::uint32_t> numbers;
    const bool showsControls = showsOwnControls();
    for (const QPointer<QWidget>& window : m_registeredWindows) {
        if (!window) continue;
        const std::uint32_t number = windowNumber(*window);
        if (number == 0) continue;
        const bool excluded = forRecording
                                  ? (!showsControls || contains(m_alwaysHiddenWindows, window))
                                  : !contains(m_screenshotWindows, window);
        if (excluded) numbers.insert(number);
    }
    return numbers;
}

void PreviewWindowCaptureExclusion::setScreenshotWindow(QWidget* window, bool isScreenshotWindow) {
    if (!window) return;
    prune();
    if (isScreenshotWindow)
        insert(m_screenshotWindows, window);
    else
        std::erase_if(m_screenshotWindows,
                      [window](const QPointer<QWidget>& held) { return held == window; });
}

WindowSharingType PreviewWindowCaptureExclusion::sharingType(const QWidget* window) const {
    return isRegistered(window) ? ruleFor(window) : WindowSharingType::none;
}

bool PreviewWindowCaptureExclusion::isRegistered(const QWidget* window) const {
    return contains(m_registeredWindows, window);
}

bool PreviewWindowCaptureExclusion::keepsShownForScreenshot(const QWidget& window) const {
    return !isRegistered(&window) || contains(m_screenshotWindows, &window);
}

}  // namespace preview
