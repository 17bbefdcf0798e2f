#pragma once

#include <array>
#include <string_view>
#include <utility>

#include <QObject>

#include "settings/StoredChoices.h"
#include "ui/DesignTokens.h"

namespace platform {
class Defaults;
class DesktopSettings;
}  // namespace platform

namespace app {

// The appearance the whole program draws in: forced light, forced dark, or the desktop's
// colour scheme. Stored by case name (settings::appAppearance).
using AppAppearance = settings::AppAppearance;

// The stored choice; nothing stored, or a text that names no case, reads as light.
AppAppearance storedAppAppearance(const platform::Defaults& defaults);

// Stores and applies the appearance: the design ui::tokens' process-wide appearance and the
// application palette, carried to every open window at once (`ui::switchAppAppearance`).
// "system" takes the desktop's colour scheme where the desktop states one (light otherwise)
// and follows its changes. Main thread only.
class AppAppearanceSettings : public QObject {
    Q_OBJECT

public:
    // `desktop` may be null (no desktop settings: "system" is light). Both must outlive this.
    AppAppearanceSettings(platform::Defaults& defaults, const platform::DesktopSettings* desktop,
                          QObject* parent = nullptr);

    // Stores the choice, then applies it.
    void setCurrent(AppAppearance appearance);
    // Applies what is stored.
    void applyStored();

    // What the stored choice comes to now.
    ui::Appearance resolvedAppearance() const;

signals:
    // After every application, with the appearance applied.
    void applied(ui::Appearance appearance);

private:
    platform::Defaults& m_defaults;
    const platform::DesktopSettings* m_desktop;
};

}  // namespace app
