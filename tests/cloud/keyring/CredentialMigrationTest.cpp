// The credential store against a real gnome-keyring and a real settings file: run through
// tests/support/private-keyring.sh, which gives it a keyring, home and settings folder of its own.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "cloud/CloudCredentialStore.h"
#include "platform/Defaults.h"
#include "platform/fake/FakeMainThreadPoster.h"
#include "platform/linux/LibsecretSecretStore.h"

namespace {

namespace fs = std::filesystem;

std::string lookUp(const std::string& account) {
    const std::string command = "secret-tool lookup service com.quorvian.zephyrsnap account " + account;
    FILE* tool = popen(command.c_str(), "r");
    std::string out;
    char buffer[256];
    while (tool && std::fgets(buffer, sizeof buffer, tool)) out += buffer;
    if (tool) pclose(tool);
    return out;
}

void storeWithSecretTool(const std::string& account, const std::string& secret) {
    const std::string command =
        "secret-tool store --label=x service com.quorvian.zephyrsnap account " + account;
    FILE* tool = popen(command.c_str(), "w");
    ASSERT_NE(tool, nullptr);
    std::fputs(secret.c_str(), tool);
    ASSERT_EQ(pclose(tool), 0);
}

std::string fileText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(CredentialMigration, MovesTheLegacyTokenIntoTheKeyringAndPurgesTheBucketSettings) {
    ASSERT_STREQ(std::getenv("KC_PRIVATE_KEYRING"), "1") << "run through tests/support/private-keyring.sh";
    const fs::path file = fs::path(std::getenv("XDG_CONFIG_HOME")) / "kestrelcapture" / "settings.json";
    // The legacy token is a secret: the test makes one up and never prints it.
    const std::string token = "legacy-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count());
    storeWithSecretTool("cloud_s3_access_key_id", "a");
    storeWithSecretTool("cloud_s3_secret_access_key", "b");
    {
        platform::Defaults defaults(file);
        defaults.setString("cloudWorkerURL", "https://up.example");
        defaults.setString("cloudUploadToken", token);
        for (const char* key : {"cloud_s3_bucket", "cloud_s3_region", "cloud_s3_endpoint", "cloud_s3_public_url_base"}) {
            defaults.setString(key, "x");
        }
    }

    platform::LibsecretSecretStore secrets;
    platform::FakeMainThreadPoster poster;
    {
        platform::Defaults defaults(file);
        cloud::CloudCredentialStore store(defaults, secrets, poster);
        ASSERT_TRUE(poster.waitForPending(1, std::chrono::seconds(30)));
        poster.drain();
        EXPECT_TRUE(store.isConfigured());
        EXPECT_TRUE(store.uploadToken() == token);
    }
    EXPECT_TRUE(lookUp("cloud_upload_token") == token);
    EXPECT_EQ(lookUp("cloud_s3_access_key_id"), "");
    EXPECT_EQ(lookUp("cloud_s3_secret_access_key"), "");
    const std::string stored = fileText(file);
    EXPECT_EQ(stored.find(token), std::string::npos) << "the token is still in settings.json";
    for (const char* key : {"cloudUploadToken", "cloud_s3_bucket", "cloud_s3_region", "cloud_s3_endpoint",
                            "cloud_s3_public_url_base"}) {
        EXPECT_EQ(stored.find(key), std::string::npos) << key;
    }
    EXPECT_NE(stored.find("cloudWorkerURL"), std::string::npos);

    // The next start reads it from the keyring.
    platform::Defaults defaults(file);
    cloud::CloudCredentialStore next(defaults, secrets, poster);
    ASSERT_TRUE(poster.waitForPending(1, std::chrono::seconds(30)));
    poster.drain();
    EXPECT_TRUE(next.uploadToken() == token);
}

TEST(CredentialMigration, ATokenSavedFromTheSettingsGoesToTheKeyringOnly) {
    ASSERT_STREQ(std::getenv("KC_PRIVATE_KEYRING"), "1") << "run through tests/support/private-keyring.sh";
    const fs::path file = fs::path(std::getenv("XDG_CONFIG_HOME")) / "kestrelcapture" / "typed.json";
    const std::string token = "typed-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count());
    platform::LibsecretSecretStore secrets;
    platform::FakeMainThreadPoster poster;
    const auto saveToken = [&](cloud::CloudCredentialStore& store, const std::string& typed) {
        std::optional<std::optional<std::string>> answer;
        store.saveUploadToken(typed, [&](std::optional<std::string> refusal) { answer = refusal; });
        EXPECT_TRUE(poster.waitForPending(1, std::chrono::seconds(30)));
        poster.drain();
        EXPECT_TRUE(answer.has_value());
        return answer.value_or("no answer");
    };
    {
        platform::Defaults defaults(file);
        cloud::CloudCredentialStore store(defaults, secrets, poster);
        ASSERT_TRUE(poster.waitForPending(1, std::chrono::seconds(30)));
        poster.drain();
        ASSERT_EQ(store.saveWorkerURL("https://up.example"), std::nullopt);
        EXPECT_EQ(saveToken(store, token), std::nullopt);
        EXPECT_TRUE(store.isConfigured());
    }
    EXPECT_TRUE(lookUp("cloud_upload_token") == token);
    const std::string stored = fileText(file);
    EXPECT_EQ(stored.find(token), std::string::npos) << "the token is in the settings file";
    EXPECT_NE(stored.find("up.example"), std::string::npos);

    platform::Defaults defaults(file);
    cloud::CloudCredentialStore store(defaults, secrets, poster);
    ASSERT_TRUE(poster.waitForPending(1, std::chrono::seconds(30)));
    poster.drain();
    EXPECT_TRUE(store.uploadToken() == token);
    EXPECT_EQ(saveToken(store, ""), std::nullopt);
    EXPECT_EQ(lookUp("cloud_upload_token"), "");
}

}  // namespace
