#include "app/AppAppearance.h"

#include <QApplication>
#include <gtest/gtest.h>

#include "app/AppIconStyle.h"
#include "platform/Defaults.h"
#include "settings/Settings.h"
#include "platform/fake/FakeDesktopSettings.h"
#include "support/QtTestApplication.h"

namespace app {
namespace {

using platform::ColorScheme;

TEST(AppAppearanceTest, ReadsTheStoredChoiceWithLightAsTheDefault) {
    struct Case {
        std::optional<std::string> stored;
        AppAppearance expected;
    };
    const Case cases[] = {
        {std::nullopt, AppAppearance::light},  // nothing stored: light, not the desktop's
        {"light", AppAppearance::light},
        {"dark", AppAppearance::dark},
        {"system", AppAppearance::system},
        {"Dark", AppAppearance::light},  // case matters
        {"sepia", AppAppearance::light},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored.value_or("(none)"));
        platform::Defaults defaults;
        if (c.stored) defaults.setString(settings::appAppearance.key, *c.stored);
        EXPECT_EQ(storedAppAppearance(defaults), c.expected);
    }
}

class AppAppearanceSettingsTest : public testing::Test {
protected:
    ~AppAppearanceSettingsTest() override { ui::setAppAppearance(ui::Appearance::light); }

    QApplication& m_app = testing_support::ensureApplication();
    platform::Defaults m_defaults;
    platform::FakeDesktopSettings m_desktop;
};

TEST_F(AppAppearanceSettingsTest, SetCurrentStoresTheCaseNameAndAppliesIt) {
    AppAppearanceSettings settings(m_defaults, &m_desktop);
    settings.setCurrent(AppAppearance::dark);
    EXPECT_EQ(m_defaults.string(settings::appAppearance.key), "dark");
    EXPECT_EQ(ui::appAppearance(), ui::Appearance::dark);
    EXPECT_EQ(QApplication::palette().color(QPalette::Window),
              ui::tokens::windowBackground.resolve(ui::Appearance::dark));
    EXPECT_EQ(QApplication::palette().color(QPalette::Text),
              ui::tokens::textPrimary.resolve(ui::Appearance::dark));

    settings.setCurrent(AppAppearance::light);
    EXPECT_EQ(ui::appAppearance(), ui::Appearance::light);
    EXPECT_EQ(QApplication::palette().color(QPalette::Window),
              ui::tokens::windowBackground.resolve(ui::Appearance::light));
}

TEST_F(AppAppearanceSettingsTest, SystemFollowsTheDesktopElseLight) {
    struct Case {
        const char* name;
        std::optional<ColorScheme> desktop;
        ui::Appearance expected;
    };
    const Case cases[] = {
        {"desktop prefers dark", ColorScheme::dark, ui::Appearance::dark},
        {"desktop prefers light", ColorScheme::light, ui::Appearance::light},
        {"desktop states no preference", std::nullopt, ui::Appearance::light},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_desktop.setColorScheme(c.desktop);
        AppAppearanceSettings settings(m_defaults, &m_desktop);
        settings.setCurrent(AppAppearance::system);
        EXPECT_EQ(ui::appAppearance(), c.expected);
    }

    AppAppearanceSettings withoutDesktop(m_defaults, nullptr);
    withoutDesktop.applyStored();
    EXPECT_EQ(ui::appAppearance(), ui::Appearance::light);
}

TEST_F(AppAppearanceSettingsTest, ADesktopChangeShowsAtOnceOnlyWhileFollowingIt) {
    AppAppearanceSettings settings(m_defaults, &m_desktop);
    int applied = 0;
    QObject::connect(&settings, &AppAppearanceSettings::applied, [&applied] { ++applied; });

    settings.setCurrent(AppAppearance::light);
    m_desktop.setColorScheme(ColorScheme::dark);
    EXPECT_EQ(ui::appAppearance(), ui::Appearance::light);  // forced light ignores the desktop

    settings.setCurrent(AppAppearance::system);
    EXPECT_EQ(ui::appAppearance(), ui::Appearance::dark);
    m_desktop.setColorScheme(ColorScheme::light);
    EXPECT_EQ(ui::appAppearance(), ui::Appearance::light);
    EXPECT_EQ(applied, 3);
}

TEST(AppIconStyleTest, ReadsTheStoredStyleAndNamesItsImage) {
    platform::Defaults defaults;
    EXPECT_EQ(storedAppIconStyle(defaults), AppIconStyle::classic);
    defaults.setString(settings::appIconStyle.key, "burstSunset");
    EXPECT_EQ(storedAppIconStyle(defaults), AppIconStyle::burstSunset);
    defaults.setString(settings::appIconStyle.key, "BurstSunset");
    EXPECT_EQ(storedAppIconStyle(defaults), AppIconStyle::classic);

    EXPECT_EQ(appIconImageName(AppIconStyle::classic), "AppIconClassic");
    EXPECT_EQ(appIconImageName(AppIconStyle::burstBlue), "AppIconBurstBlue");
    EXPECT_EQ(appIconImageName(AppIconStyle::burstSunset), "AppIconBurstSunset");
    EXPECT_EQ(appIconImageName(AppIconStyle::burstNight), "AppIconBurstNight");
}

TEST(AppIconStyleTest, AppliesTheArtworkOrFallsBackToTheProgramsIcon) {
    testing_support::ensureApplication();
    platform::Defaults defaults;
    QIcon shown;
    std::vector<std::string> looked;
    AppIconStyleSettings settings(
        defaults,
        [&looked](std::string_view name) {
            looked.emplace_back(name);
            return name == "AppIconBurstBlue" ? drawnAppIconImage(name) : QImage();
        },
        [&shown](const QIcon& icon) { shown = icon; });

    settings.setCurrent(AppIconStyle::burstBlue);
    EXPECT_EQ(defaults.string(settings::appIconStyle.key), "burstBlue");
    ASSERT_FALSE(shown.isNull());
    EXPECT_NE(shown.cacheKey(), bundleIcon().cacheKey());

    // An artwork missing from the catalog shows the program's own icon.
    settings.setCurrent(AppIconStyle::burstNight);
    EXPECT_EQ(shown.cacheKey(), bundleIcon().cacheKey());

    // Classic after a burst style puts the program's own icon back without a lookup.
    settings.setCurrent(AppIconStyle::burstBlue);
    looked.clear();
    settings.setCurrent(AppIconStyle::classic);
    EXPECT_EQ(shown.cacheKey(), bundleIcon().cacheKey());
    EXPECT_TRUE(looked.empty());
}

TEST(AppIconStyleTest, DrawsTheThreeArtworksOnly) {
    testing_support::ensureApplication();
    for (const char* name : {"AppIconBurstBlue", "AppIconBurstSunset", "AppIconBurstNight"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(drawnAppIconImage(name).isNull());
    }
    EXPECT_TRUE(drawnAppIconImage("AppIconClassic").isNull());
}

}  // namespace
}  // namespace app
