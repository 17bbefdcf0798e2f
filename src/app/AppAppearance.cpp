#include "app/AppAppearance.h"

#include <QApplication>

#include "platform/Defaults.h"
#include "platform/DesktopSettings.h"
#include "settings/Settings.h"

namespace app {

AppAppearance storedAppAppearance(const platform::Defaults& defaults) {
    return settings::read(defaults, settings::appAppearance);
}

QPalette paletteFor(ui::Appearance appearance) {
    const auto color = [appearance](const ui::ColorToken& token, double alpha = 1.0) {
        return token.resolve(appearance, alpha);
    };
    QPalette palette;
    const auto setBoth = [&palette](QPalette::ColorRole role, const QColor& value) {
        palette.setColor(QPalette::Active, role, value);
        palette.setColor(QPalette::Inactive, role, value);
    };
    setBoth(QPalette::Window, color(ui::tokens::windowBackground));
    setBoth(QPalette::WindowText, color(ui::tokens::textPrimary));
    setBoth(QPalette::Base, color(ui::tokens::cardBackground));
    setBoth(QPalette::AlternateBase, color(ui::tokens::surfaceMuted));
    setBoth(QPalette::Text, color(ui::tokens::textPrimary));
    setBoth(QPalette::PlaceholderText, color(ui::tokens::textTertiary));
    setBoth(QPalette::Button, color(ui::tokens::controlFill));
    setBoth(QPalette::ButtonText, color(ui::tokens::textPrimary));
    setBoth(QPalette::BrightText, color(ui::tokens::onAccent));
    setBoth(QPalette::Highlight, color(ui::tokens::accent));
    setBoth(QPalette::HighlightedText, color(ui::tokens::onAccent));
    setBoth(QPalette::Link, color(ui::tokens::accent));
    setBoth(QPalette::LinkVisited, color(ui::tokens::accentDeep));
    setBoth(QPalette::ToolTipBase, color(ui::tokens::cardBackground));
    setBoth(QPalette::ToolTipText, color(ui::tokens::textPrimary));
    setBoth(QPalette::Light, color(ui::tokens::controlFillHover));
    setBoth(QPalette::Midlight, color(ui::tokens::controlFill));
    setBoth(QPalette::Mid, color(ui::tokens::controlFillStrong));
    setBoth(QPalette::Dark, color(ui::tokens::textTertiary));
    setBoth(QPalette::Shadow, color(ui::tokens::ink, 0.4));

    // Disabled text is the tertiary colour; disabled surfaces stay as they are.
    for (int role = 0; role < QPalette::NColorRoles; ++role) {
        const auto r = static_cast<QPalette::ColorRole>(role);
        palette.setColor(QPalette::Disabled, r, palette.color(QPalette::Active, r));
    }
    for (const QPalette::ColorRole r : {QPalette::WindowText, QPalette::Text,
                                        QPalette::ButtonText}) {
        palette.setColor(QPalette::Disabled, r, color(ui::tokens::textTertiary));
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
    ui::setAppAppearance(appearance);
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
        QApplication::setPalette(paletteFor(appearance));
    }
    emit applied(appearance);
}

}  // namespace app
