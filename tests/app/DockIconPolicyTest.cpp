#include "app/DockIconPolicy.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "platform/Defaults.h"
#include "settings/Settings.h"
#include "support/TempStorage.h"

namespace app {
namespace {

class DockIconPolicyTest : public testing_support::TempStorage {
protected:
    std::unique_ptr<DockIconPolicy> makePolicy() {
        return std::make_unique<DockIconPolicy>(DockIconPolicy::Services{
            .defaults = m_defaults,
            .storageRoot = root() / "Zephyrsnap",
            .hasVisibleAppWindow = [this] { return m_windowOpen; },
            .applyIconStyle = [this] { ++m_iconStyleApplications; },
        });
    }

    platform::Defaults m_defaults;
    bool m_windowOpen = false;
    int m_iconStyleApplications = 0;
};

TEST_F(DockIconPolicyTest, AFreshInstallationIsAFirstLaunchOnlyOnce) {
    auto first = makePolicy();
    first->seedShowsDockIcon();
    EXPECT_TRUE(first->isFirstLaunch());
    ASSERT_TRUE(m_defaults.hasStoredValue(settings::showsDockIcon.key));
    EXPECT_EQ(m_defaults.object(settings::showsDockIcon.key), platform::Defaults::Value(false));

    // The next launch finds the stored value, whether or not a data folder exists by then.
    auto second = makePolicy();
    second->seedShowsDockIcon();
    EXPECT_FALSE(second->isFirstLaunch());
    EXPECT_FALSE(DockIconPolicy::showsDockIcon(m_defaults));
}

TEST_F(DockIconPolicyTest, AnInstallationWithCapturesKeepsItsTaskbarPresence) {
    std::filesystem::create_directories(root() / "Zephyrsnap");
    auto policy = makePolicy();
    policy->seedShowsDockIcon();
    EXPECT_FALSE(policy->isFirstLaunch());
    EXPECT_EQ(m_defaults.object(settings::showsDockIcon.key), platform::Defaults::Value(true));
}

TEST_F(DockIconPolicyTest, AnyStoredValueMeansNotAFirstLaunch) {
    m_defaults.setString(settings::showsDockIcon.key, "no");
    auto policy = makePolicy();
    policy->seedShowsDockIcon();
    EXPECT_FALSE(policy->isFirstLaunch());
    EXPECT_EQ(m_defaults.object(settings::showsDockIcon.key), platform::Defaults::Value("no"));
}

TEST_F(DockIconPolicyTest, ReadsTheSettingAsABooleanOrTrue) {
    EXPECT_TRUE(DockIconPolicy::showsDockIcon(m_defaults));
    m_defaults.setBool(settings::showsDockIcon.key, false);
    EXPECT_FALSE(DockIconPolicy::showsDockIcon(m_defaults));
    m_defaults.setInteger(settings::showsDockIcon.key, 0);  // not a boolean
    EXPECT_TRUE(DockIconPolicy::showsDockIcon(m_defaults));
}

TEST_F(DockIconPolicyTest, AnOpenWindowKeepsTheProgramRegularUntilItCloses) {
    m_defaults.setBool(settings::showsDockIcon.key, false);
    auto policy = makePolicy();
    policy->apply();
    EXPECT_EQ(policy->activationPolicy(), ActivationPolicy::accessory);
    EXPECT_EQ(m_iconStyleApplications, 0);

    m_windowOpen = true;
    policy->apply();
    EXPECT_EQ(policy->activationPolicy(), ActivationPolicy::regular);
    EXPECT_EQ(m_iconStyleApplications, 1);
    policy->apply();  // no change: nothing applied again
    EXPECT_EQ(m_iconStyleApplications, 1);

    m_windowOpen = false;
    policy->apply();
    EXPECT_EQ(policy->activationPolicy(), ActivationPolicy::accessory);

    m_defaults.setBool(settings::showsDockIcon.key, true);
    policy->apply();
    EXPECT_EQ(policy->activationPolicy(), ActivationPolicy::regular);
    EXPECT_EQ(m_iconStyleApplications, 2);
}

}  // namespace
}  // namespace app
