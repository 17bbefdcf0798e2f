#pragma once

#include <functional>
#include <optional>

#include <QVariant>

#include "platform/DesktopSettings.h"

class QDBusMessage;

namespace platform {

// The desktop's settings as the freedesktop settings portal gives them
// (org.freedesktop.portal.Settings, namespace "org.freedesktop.appearance", key "color-scheme":
// 0 no preference, 1 dark, 2 light). Asked once without blocking at construction and followed
// through the portal's SettingChanged signal. Reduce motion is the desktop's animation switch
// (namespace "org.gnome.desktop.interface", key "enable-animations", false: reduce motion).
// The desktop picture is the "picture-uri" of "org.gnome.desktop.background", a file URI,
// offered while that file is a readable image. With no session bus or no portal the answers
// stay none and false.
class PortalDesktopSettings final : public DesktopSettings {
    Q_OBJECT

public:
    explicit PortalDesktopSettings(QObject* parent = nullptr);

    [[nodiscard]] std::optional<ColorScheme> colorScheme() const override { return m_scheme; }
    [[nodiscard]] bool reduceMotion() const override { return m_reduceMotion; }
    [[nodiscard]] std::optional<std::filesystem::path> desktopPicture() const override;

    // The picture a "picture-uri" value names: a local file URI; none for anything else.
    static std::optional<std::filesystem::path> pictureFromPortalValue(const QVariant& value);

    // The scheme a portal value stands for; none for "no preference" and anything unknown.
    // The value may come wrapped in variants (older portals wrap it twice).
    static std::optional<ColorScheme> schemeFromPortalValue(const QVariant& value);
    // Reduce motion for an "enable-animations" value: only a plain false asks for it.
    static bool reduceMotionFromPortalValue(const QVariant& value);

private slots:
    // The portal's SettingChanged signal (namespace, key, value); D-Bus connects to it by name.
    void handleSettingChanged(const QDBusMessage& message);

private:
    void settingChanged(const QString& nameSpace, const QString& key, const QVariant& value);
    void setScheme(std::optional<ColorScheme> scheme);
    void setReduceMotion(bool reduceMotion);
    void read(const QString& nameSpace, const QString& key,
              std::function<void(const QVariant&)> answer);

    std::optional<ColorScheme> m_scheme;
    bool m_reduceMotion = false;
    std::optional<std::filesystem::path> m_picture;
};

}  // namespace platform
