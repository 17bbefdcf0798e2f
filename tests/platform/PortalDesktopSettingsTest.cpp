#include "platform/linux/PortalDesktopSettings.h"

#include <QDBusVariant>
#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(PortalDesktopSettingsTest, ReadsTheColorSchemeValue) {
    struct Case {
        const char* name;
        QVariant value;
        std::optional<ColorScheme> expected;
    };
    const Case cases[] = {
        {"no preference", QVariant(0u), std::nullopt},
        {"dark", QVariant(1u), ColorScheme::dark},
        {"light", QVariant(2u), ColorScheme::light},
        {"a value the portal may add later", QVariant(3u), std::nullopt},
        {"not a number", QVariant(QStringLiteral("dark")), std::nullopt},
        // Read() of the portal answers a variant holding a variant.
        {"wrapped once", QVariant::fromValue(QDBusVariant(QVariant(1u))), ColorScheme::dark},
        {"wrapped twice",
         QVariant::fromValue(QDBusVariant(QVariant::fromValue(QDBusVariant(QVariant(2u))))),
         ColorScheme::light},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PortalDesktopSettings::schemeFromPortalValue(c.value), c.expected);
    }
}

TEST(PortalDesktopSettingsTest, OnlyAnimationsSwitchedOffAskForLessMotion) {
    EXPECT_TRUE(PortalDesktopSettings::reduceMotionFromPortalValue(QVariant(false)));
    EXPECT_TRUE(PortalDesktopSettings::reduceMotionFromPortalValue(
        QVariant::fromValue(QDBusVariant(QVariant(false)))));
    EXPECT_FALSE(PortalDesktopSettings::reduceMotionFromPortalValue(QVariant(true)));
    EXPECT_FALSE(PortalDesktopSettings::reduceMotionFromPortalValue(QVariant()));
    EXPECT_FALSE(PortalDesktopSettings::reduceMotionFromPortalValue(QVariant(0u)));
}

TEST(PortalDesktopSettingsTest, WithoutASessionBusTheDesktopSaysNothing) {
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/kc-no-bus");
    PortalDesktopSettings settings;
    EXPECT_EQ(settings.colorScheme(), std::nullopt);
    EXPECT_FALSE(settings.reduceMotion());
}

}  // namespace
}  // namespace platform
