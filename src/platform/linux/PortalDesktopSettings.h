#pragma once

#include <optional>

#include <QVariant>

#include "platform/DesktopSettings.h"

class QDBusVariant;

namespace platform {

// The desktop's settings as the freedesktop settings portal gives them
// (org.freedesktop.portal.Settings, namespace "org.freedesktop.appearance", key "color-scheme":
// 0 no preference, 1 dark, 2 light). Asked once without blocking at construction and followed
// through the portal's SettingChanged signal. With no session bus or no portal the answer stays
// none.
class PortalDesktopSettings final : public DesktopSettings {
    Q_OBJECT

public:
    explicit PortalDesktopSettings(QObject* parent = nullptr);

    [[nodiscard]] std::optional<ColorScheme> colorScheme() const override { return m_scheme; }

    // The scheme a portal value stands for; none for "no preference" and anything unknown.
    // The value may come wrapped in variants (older portals wrap it twice).
    static std::optional<ColorScheme> schemeFromPortalValue(const QVariant& value);

private slots:
    // The portal's SettingChanged signal; D-Bus connects to it by name.
    void handleSettingChanged(const QString& nameSpace, const QString& key,
                              const QDBusVariant& value);

private:
    void setScheme(std::optional<ColorScheme> scheme);

    std::optional<ColorScheme> m_scheme;
};

}  // namespace platform
