// The Secret Service back end against a real gnome-keyring of the test's own: run through
// tests/support/private-keyring.sh, which starts it in a private session bus and home.
#include <cstdio>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "SecretStoreContract.h"
#include "platform/linux/LibsecretSecretStore.h"

namespace {

class LibsecretSecretStore : public ::testing::Test {
protected:
    void SetUp() override {
        // Only ever against the private keyring, never the keyring of whoever runs the test.
        ASSERT_STREQ(std::getenv("KC_PRIVATE_KEYRING"), "1") << "run through tests/support/private-keyring.sh";
    }
    platform::LibsecretSecretStore store;
};

TEST_F(LibsecretSecretStore, KeepsTheContract) { testing_support::expectSecretStoreContract(store); }

TEST_F(LibsecretSecretStore, FindsAnItemThatSecretToolStored) {
    FILE* tool = popen("secret-tool store --label=Token service com.quorvian.zephyrsnap account cloud_upload_token", "w");
    ASSERT_NE(tool, nullptr);
    std::fputs("from-secret-tool", tool);
    ASSERT_EQ(pclose(tool), 0);

    EXPECT_EQ(store.read("com.quorvian.zephyrsnap", "cloud_upload_token").value(),
              std::optional<std::string>("from-secret-tool"));
    ASSERT_TRUE(store.remove("com.quorvian.zephyrsnap", "cloud_upload_token").has_value());
    EXPECT_FALSE(store.read("com.quorvian.zephyrsnap", "cloud_upload_token").value().has_value());
}

}  // namespace
