#pragma once

#include <filesystem>
#include <functional>
#include <string_view>

#include <QObject>

namespace platform {
class Defaults;
}

namespace app {

// Regular: a taskbar presence with the program's icon; accessory: only the tray item.
enum class ActivationPolicy { regular, accessory };

// Decides whether the program counts as a taskbar application, and what the first launch is.
// The setting can turn the taskbar presence off, but while an ordinary window of the program is
// open the program is a regular one anyway. Each time it becomes regular the icon style is
// applied again. Main thread only.
class DockIconPolicy : public QObject {
    Q_OBJECT
    Q_PROPERTY(app::ActivationPolicy activationPolicy READ activationPolicy
                   NOTIFY activationPolicyChanged)

public:
    struct Services {
        platform::Defaults& defaults;
        // The program's data folder; its existence tells a new installation from an old one.
        std::filesystem::path storageRoot;
        // Whether an ordinary window (titled, not a panel or popup) of the program is visible.
        std::function<bool()> hasVisibleAppWindow;
        // Sets the stored icon style again.
        std::function<void()> applyIconStyle;
    };

    explicit DockIconPolicy(Services services, QObject* parent = nullptr);

    // The stored choice: a stored boolean as it is, true when nothing (or a non-boolean) is
    // stored.
    static bool showsDockIcon(const platform::Defaults& defaults);

    // Seeds the setting on a first launch, applies the policy, and from then on applies it
    // again (on the next event-loop turn) whenever a window of the program shows or closes.
    void install();
    // A first launch has no stored setting and no data folder: the setting is then stored as
    // false and isFirstLaunch() turns true. With anything stored this does nothing.
    void seedShowsDockIcon();
    bool isFirstLaunch() const { return m_isFirstLaunch; }

    // Regular while the setting is on or an ordinary window is visible, else accessory.
    void apply();
    ActivationPolicy activationPolicy() const { return m_policy; }

    // Any visible top-level window with a title bar that is not a tool panel, popup or tip.
    static bool qtHasVisibleAppWindow();

signals:
    void activationPolicyChanged();

private:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void scheduleApply();

    Services m_services;
    bool m_isFirstLaunch = false;
    bool m_installed = false;
    bool m_applyScheduled = false;
    // Nothing applied yet: the first apply() always sets the policy.
    bool m_applied = false;
    ActivationPolicy m_policy = ActivationPolicy::accessory;
};

}  // namespace app
