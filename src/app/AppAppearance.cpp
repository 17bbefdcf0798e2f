#include "app/AppAppearance.h"

#include "platform/Defaults.h"
#include "platform/DesktopSettings.h"
#include "settings/Settings.h"
#include "ui/widgets/AppearanceFollower.h"

namespace app {

AppAppearance storedAppAppearance(const platform::Defaults& defaults) {
    return settings::read(defaults, settings::appAppearance);
}


AppAppearanceSettings::AppAppearanceSettings(platform::Defaults& defaults,
                                             const platform::DesktopSettings* desktop,
                                             QObject* parent)
    : QObject(parent), m_defaults(defaults), m_desktop(desktop) {
    if (m_desktop) {
        connect(m_desktop, &platform::DesktopSettings::colorSchemeChanged, this, [this] {
            if (storedAppAppearance(m_defaults) == AppAppearance::system) applyStored();
        });
    }
}

void AppAppearanceSettings::setCurrent(AppAppearance appearance) {
    settings::write(m_defaults, settings::appAppearance, appearance);
    applyStored();
}

ui::Appearance AppAppearanceSettings::resolvedAppearance() const {
    switch (storedAppAppearance(m_defaults)) {
        case AppAppearance::light: return ui::Appearance::light;
        case AppAppearance::dark: return ui::Appearance::dark;
        case AppAppearance::system: {
            const auto scheme = m_desktop ? m_desktop->colorScheme() : std::nullopt;
            return scheme == platform::ColorScheme::dark ? ui::Appearance::dark : ui::Appearance::light;
        }
    }
    return ui::Appearance::light;
}

void AppAppearanceSettings::applyStored() {
    const ui::Appearance appearance = resolvedAppearance();
    ui::switchAppAppearance(appearance);
    emit applied(appearance);
}

}  // namespace app
