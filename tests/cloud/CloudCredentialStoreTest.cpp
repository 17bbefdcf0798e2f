#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "cloud/CloudCredentialStore.h"
#include "platform/Defaults.h"
#include "platform/fake/FakeMainThreadPoster.h"
#include "platform/fake/FakeSecretStore.h"
#include "support/WaitUntil.h"

namespace {

using cloud::CloudCredentialStore;

constexpr const char* service = "com.quorvian.zephyrsnap";
constexpr const char* account = "cloud_upload_token";

struct Start {
    platform::Defaults defaults;
    platform::FakeSecretStore secrets;
    platform::FakeMainThreadPoster poster;
    std::unique_ptr<CloudCredentialStore> store;

    void begin() { store = std::make_unique<CloudCredentialStore>(defaults, secrets, poster); }
    // Lets the Secret Service's answer reach the store.
    void finish() {
        ASSERT_TRUE(poster.waitForPending(1, std::chrono::seconds(10)));
        poster.drain();
        ASSERT_TRUE(store->isLoaded());
    }
    void run() {
        begin();
        finish();
    }
};

TEST(CloudCredentialStore, IsNotConfiguredUntilTheSecretServiceAnswersOffTheMainThread) {
    Start start;
    start.defaults.setString("cloudWorkerURL", "https://up.example");
    start.secrets.put(service, account, "tok");
    start.begin();
    EXPECT_FALSE(start.store->isLoaded());
    EXPECT_FALSE(start.store->isConfigured());
    EXPECT_EQ(start.store->workerURL(), "https://up.example");

    int tokenChanges = 0;
    QObject::connect(start.store.get(), &CloudCredentialStore::uploadTokenChanged, [&] { ++tokenChanges; });
    start.finish();
    EXPECT_TRUE(start.store->isConfigured());
    EXPECT_EQ(start.store->uploadToken(), "tok");
    EXPECT_EQ(tokenChanges, 1);
    EXPECT_NE(start.secrets.lastCallThread(), std::this_thread::get_id());
}

// The token, where it is left, and whether "cloudUploadToken" stays in the settings.
TEST(CloudCredentialStore, LoadsAndMigratesTheToken) {
    struct Case {
        const char* name;
        std::optional<std::string> keychain;
        std::optional<std::string> legacy;
        bool available = true;
        bool locked = false;
        bool failsStores = false;
        std::string token;
        std::optional<std::string> keychainAfter;
        bool legacyKept = false;
    };
    const Case cases[] = {
        {"nothing stored", {}, {}, true, false, false, "", {}, false},
        {"the keychain's token", "tok", {}, true, false, false, "tok", "tok", false},
        {"a token that is not UTF-8", std::string("\xc3\x28", 2), {}, true, false, false, "",
         std::string("\xc3\x28", 2), false},
        {"the legacy token moves in", {}, "old", true, false, false, "old", "old", false},
        {"the keychain's token wins", "tok", "old", true, false, false, "tok", "tok", false},
        {"an empty legacy token stays", {}, "", true, false, false, "", {}, true},
        {"no Secret Service: no token, the legacy one stays", {}, "old", false, false, false, "", {}, true},
        {"a locked collection: no token, the legacy one stays", {}, "old", true, true, false, "", {}, true},
        {"a refused add: no token, the legacy one stays", {}, "old", true, false, true, "", {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Start start;
        start.defaults.setString("cloudWorkerURL", "w");
        if (c.keychain) start.secrets.put(service, account, *c.keychain);
        if (c.legacy) start.defaults.setString("cloudUploadToken", *c.legacy);
        start.secrets.setAvailable(c.available);
        start.secrets.setLocked(c.locked);
        start.secrets.setFailsStores(c.failsStores);
        start.run();
        EXPECT_EQ(start.store->uploadToken(), c.token);
        EXPECT_EQ(start.store->isConfigured(), !c.token.empty());
        EXPECT_EQ(start.secrets.item(service, account), c.keychainAfter);
        EXPECT_EQ(start.defaults.hasStoredValue("cloudUploadToken"), c.legacyKept);
    }
}

TEST(CloudCredentialStore, TheNextStartReadsTheMigratedTokenFromTheKeychain) {
    Start first;
    first.defaults.setString("cloudUploadToken", "old");
    first.run();
    Start second;
    second.secrets.put(service, account, *first.secrets.item(service, account));
    second.defaults.setString("cloudWorkerURL", "w");
    second.run();
    EXPECT_EQ(second.store->uploadToken(), "old");
    EXPECT_TRUE(second.store->isConfigured());
}

TEST(CloudCredentialStore, PurgesTheBucketSettingsAtEveryStart) {
    Start start;
    for (const char* key : {"cloud_s3_bucket", "cloud_s3_region", "cloud_s3_endpoint", "cloud_s3_public_url_base"}) {
        start.defaults.setString(key, "x");
    }
    start.defaults.setString("unrelated", "kept");
    start.secrets.put(service, "cloud_s3_access_key_id", "a");
    start.secrets.put(service, "cloud_s3_secret_access_key", "b");
    start.secrets.put(service, account, "tok");
    start.secrets.put("another.service", "cloud_s3_access_key_id", "kept");
    start.run();
    for (const char* key : {"cloud_s3_bucket", "cloud_s3_region", "cloud_s3_endpoint", "cloud_s3_public_url_base"}) {
        EXPECT_FALSE(start.defaults.hasStoredValue(key)) << key;
    }
    EXPECT_TRUE(start.defaults.hasStoredValue("unrelated"));
    EXPECT_FALSE(start.secrets.item(service, "cloud_s3_access_key_id"));
    EXPECT_FALSE(start.secrets.item(service, "cloud_s3_secret_access_key"));
    EXPECT_EQ(start.secrets.itemCount(), 2u);

    // A second start finds nothing to delete.
    int changes = 0;
    QObject::connect(&start.defaults, &platform::Defaults::changed, [&] { ++changes; });
    start.store.reset();
    start.run();
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(start.secrets.itemCount(), 2u);
}

TEST(CloudCredentialStore, SettersChangeMemoryOnlyAndNotifyOnChange) {
    Start start;
    start.run();
    int urlChanges = 0;
    QObject::connect(start.store.get(), &CloudCredentialStore::workerURLChanged, [&] { ++urlChanges; });
    start.store->setWorkerURL("   ");
    start.store->setWorkerURL("   ");
    start.store->setUploadToken("t");
    EXPECT_EQ(urlChanges, 1);
    EXPECT_TRUE(start.store->isConfigured());  // spaces count as set
    EXPECT_FALSE(start.defaults.hasStoredValue("cloudWorkerURL"));
    EXPECT_EQ(start.secrets.item(service, account), std::nullopt);
}

// The settings' edits: the address checked before it is saved, the token only into the keyring.
TEST(CloudCredentialStore, SavesAnAddressOnlyWhenItCanBeUsed) {
    struct Case {
        const char* typed;
        std::optional<std::string> refusal;
        std::optional<std::string> stored;
    };
    const Case cases[] = {
        {"  https://up.example/  ", {}, "https://up.example/"},
        {"http://127.0.0.1:8080", {}, "http://127.0.0.1:8080"},
        {"http://up.example", "The worker URL must start with https:// unless it points to this computer.", {}},
        {"ftp://up.example", "Invalid worker URL.", {}},
        {"", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        Start start;
        start.defaults.setString("cloudWorkerURL", "https://before.example");
        start.run();
        EXPECT_EQ(start.store->saveWorkerURL(c.typed), c.refusal);
        const auto stored = start.defaults.object("cloudWorkerURL");
        const std::optional<std::string> now =
            stored && stored->is_string() ? std::optional(stored->get<std::string>()) : std::nullopt;
        EXPECT_EQ(now, c.refusal ? std::optional<std::string>("https://before.example") : c.stored);
        EXPECT_EQ(start.store->workerURL(), now.value_or(""));
    }
}

TEST(CloudCredentialStore, SavesTheTokenToTheKeychainOnlyAndHoldsItOnceThere) {
    const auto save = [](Start& start, const std::string& token) {
        std::optional<std::optional<std::string>> answer;
        start.store->saveUploadToken(token, [&](std::optional<std::string> refusal) { answer = refusal; });
        if (!answer) {
            EXPECT_TRUE(start.poster.waitForPending(1, std::chrono::seconds(10)));
            start.poster.drain();
        }
        EXPECT_TRUE(answer.has_value());
        return answer.value_or("no answer");
    };
    Start start;
    start.run();
    EXPECT_EQ(save(start, "  new-token \n"), std::nullopt);
    EXPECT_EQ(start.secrets.item(service, account), "new-token");
    EXPECT_EQ(start.store->uploadToken(), "new-token");
    EXPECT_FALSE(start.defaults.hasStoredValue("cloudUploadToken"));

    EXPECT_EQ(save(start, "bad\x01token"), "The upload token holds characters that can't be sent.");
    EXPECT_EQ(start.secrets.item(service, account), "new-token");

    start.secrets.setFailsStores(true);
    EXPECT_NE(save(start, "other"), std::nullopt);
    EXPECT_EQ(start.store->uploadToken(), "new-token") << "held only once the keychain holds it";

    EXPECT_EQ(save(start, ""), std::nullopt);
    EXPECT_EQ(start.secrets.item(service, account), std::nullopt);
    EXPECT_EQ(start.store->uploadToken(), "");
    EXPECT_FALSE(start.store->isConfigured());
}

// The program's end while the first read waits on an unlock prompt nobody answers, with a save
// queued behind it: the end gives the read up rather than wait, and the save never starts.
TEST(CloudCredentialStore, ItsEndGivesUpACallWaitingOnAnUnlockPromptAndTheJobsBehindIt) {
    Start start;
    start.defaults.setString("cloudUploadToken", "old");  // more calls to make once the read answers
    start.secrets.put(service, account, "tok");
    start.secrets.setPrompts(true);
    start.begin();
    start.store->saveUploadToken("new", [](std::optional<std::string>) { ADD_FAILURE() << "answered after the end"; });
    ASSERT_TRUE(testing_support::waitUntil([&] { return start.secrets.waitingCalls() == 1; }, std::chrono::seconds(10)));

    // Should the end wait for the prompt after all, it is answered after a while, and the test fails.
    std::atomic<bool> answeredForTheEnd = false;
    std::jthread answerer([&](std::stop_token ended) {
        if (testing_support::waitUntil([&] { return ended.stop_requested(); }, std::chrono::seconds(30))) return;
        answeredForTheEnd = true;
        start.secrets.answerPrompt();
    });
    start.store.reset();
    answerer.request_stop();
    answerer.join();
    EXPECT_FALSE(answeredForTheEnd) << "the end waited for the unlock prompt";
    EXPECT_EQ(start.secrets.callCount(), 1) << "a job went on after the end";
    EXPECT_EQ(start.secrets.item(service, account), "tok");
}

}  // namespace
