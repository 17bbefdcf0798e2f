#include "app/shell/AppAppearance.h"

#include <QApplication>

#include "platform/Defaults.h"
#include "platform/DesktopSettings.h"

namespace app {

AppAppearance storedAppAppearance(const platform::Defaults& defaults) {
    const auto stored = defaults.string(kAppAppearanceKey);
    if (!stored) return AppAppearance::light;
    return foundation::json::enumFromName<AppAppearance>(*stored).value_or(AppAppearance::light);
}

QPalette paletteFor(Appearance appearance) {
    const auto color = [appearance](const ColorToken& token, double alpha = 1.0) {
        return token.resolve(appearance, alpha);
    };
    QPalette palette;
    const auto setBoth = [&palette](QPalette::ColorRole role, const QColor& value) {
        palette.setColor(QPalette::Active, role, value);
        palette.setColor(QPalette::Inactive, role, value);
    };
    setBoth(QPalette::Window, color(tokens::windowBackground));
    setBoth(QPalette::WindowText, color(tokens::textPrimary));
    setBoth(QPalette::Base, color(tokens::cardBackground));
    setBoth(QPalette::AlternateBase, color(tokens::surfaceMuted));
    setBoth(QPalette::Text, color(tokens::textPrimary));
    setBoth(QPalette::PlaceholderText, color(tokens::textTertiary));
    setBoth(QPalette::Button, color(tokens::controlFill));
    setBoth(QPalette::ButtonText, color(tokens::textPrimary));
    setBoth(QPalette::BrightText, color(tokens::onAccent));
    setBoth(QPalette::Highlight, color(tokens::accent));
    setBoth(QPalette::HighlightedText, color(tokens::onAccent));
    setBoth(QPalette::Link, color(tokens::accent));
    setBoth(QPalette::LinkVisited, color(tokens::accentDeep));
    setBoth(QPalette::ToolTipBase, color(tokens::cardBackground));
    setBoth(QPalette::ToolTipText, color(tokens::textPrimary));
    setBoth(QPalette::Light, color(tokens::controlFillHover));
    setBoth(QPalette::Midlight, color(tokens::controlFill));
    setBoth(QPalette::Mid, color(tokens::controlFillStrong));
    setBoth(QPalette::Dark, color(tokens::textTertiary));
    setBoth(QPalette::Shadow, color(tokens::ink, 0.4));

    // Disabled text is the tertiary colour; disabled surfaces stay as they are.
    for (int role = 0; role < QPalette::NColorRoles; ++role) {
        const auto r = static_cast<QPalette::ColorRole>(role);
        palette.setColor(QPalette::Disabled, r, palette.color(QPalette::Active, r));
    }
    for (const QPalette::ColorRole r : {QPalette::WindowText, QPalette::Text,
                                        QPalette::ButtonText}) {
        palette.setColor(QPalette::Disabled, r, color(tokens::textTertiary));
    }
    return palette;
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
    m_defaults.setString(kAppAppearanceKey,
                         std::string(foundation::json::enumName(appearance)));
    applyStored();
}

Appearance AppAppearanceSettings::resolvedAppearance() const {
    switch (storedAppAppearance(m_defaults)) {
        case AppAppearance::light: return Appearance::light;
        case AppAppearance::dark: return Appearance::dark;
        case AppAppearance::system: {
            const auto scheme = m_desktop ? m_desktop->colorScheme() : std::nullopt;
            return scheme == platform::ColorScheme::dark ? Appearance::dark : Appearance::light;
        }
    }
    return Appearance::light;
}

void AppAppearanceSettings::applyStored() {
    const Appearance appearance = resolvedAppearance();
    setAppAppearance(appearance);
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
        QApplication::setPalette(paletteFor(appearance));
    }
    emit applied(appearance);
}

}  // namespace app
