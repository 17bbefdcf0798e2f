// The Secret Service back end when the keyring daemon goes away and comes back while the program
// runs: a session bus of the test's own with a gnome-keyring the test starts, ends and starts
// again, each by its process id, over one keyring file in a temporary home.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "platform/linux/LibsecretSecretStore.h"
#include "support/PrivateSessionBus.h"
#include "support/WaitUntil.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kService = "com.quorvian.zephyrsnap";
constexpr const char* kAccount = "cloud_upload_token";

// gnome-keyring-daemon's secrets component in the foreground, unlocking (or making) the
// "login" keyring of `home` with a throwaway password.
class KeyringDaemon {
public:
    explicit KeyringDaemon(const fs::path& home) {
        int password[2];
        if (::pipe(password) != 0) return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::dup2(password[0], STDIN_FILENO);
            ::close(password[0]);
            ::close(password[1]);
            ::setenv("HOME", home.c_str(), 1);
            ::setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
            ::setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
            ::setenv("XDG_RUNTIME_DIR", (home / "runtime").c_str(), 1);
            std::freopen("/dev/null", "w", stdout);
            std::freopen("/dev/null", "w", stderr);
            ::execlp("gnome-keyring-daemon", "gnome-keyring-daemon", "--foreground", "--unlock",
                     "--components=secrets", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(password[0]);
        constexpr std::string_view secret = "kc-test-keyring";
        (void)!::write(password[1], secret.data(), secret.size());
        ::close(password[1]);
    }
    ~KeyringDaemon() { stop(); }
    KeyringDaemon(const KeyringDaemon&) = delete;
    KeyringDaemon& operator=(const KeyringDaemon&) = delete;

    void stop() {
        if (m_pid <= 0) return;
        ::kill(m_pid, SIGTERM);
        ::waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }

    // The service answers with its default collection, the unlocked "login" keyring.
    static bool ready() {
        return std::system("gdbus call --session --dest org.freedesktop.secrets --object-path "
                           "/org/freedesktop/secrets --method org.freedesktop.Secret.Service.ReadAlias default "
                           "2>/dev/null | grep -q collection/") == 0;
    }

private:
    pid_t m_pid = -1;
};

void expectStored(platform::LibsecretSecretStore& store, const std::string& secret) {
    const auto read = store.read(kService, kAccount);
    ASSERT_TRUE(read.has_value()) << read.error().message;
    EXPECT_EQ(*read, std::optional<std::string>(secret));
}

TEST(KeyringRestart, AKeyringThatCameBackIsUsedWithoutARestartOfTheProgram) {
    const fs::path home = fs::temp_directory_path() / ("kc-keyring-restart-" + std::to_string(::getpid()));
    fs::create_directories(home / "runtime");
    fs::permissions(home / "runtime", fs::perms::owner_all);
    testing_support::PrivateSessionBus bus;
    ASSERT_TRUE(bus.running());
    platform::LibsecretSecretStore store;
    {
        KeyringDaemon first(home);
        ASSERT_TRUE(testing_support::waitUntil(KeyringDaemon::ready, std::chrono::seconds(30)));
        ASSERT_TRUE(store.store(kService, kAccount, "before").has_value());
        expectStored(store, "before");
    }
    // Gone: the store says so rather than waiting.
    EXPECT_FALSE(store.store(kService, kAccount, "while away").has_value());

    KeyringDaemon second(home);
    ASSERT_TRUE(testing_support::waitUntil(KeyringDaemon::ready, std::chrono::seconds(30)));
    expectStored(store, "before");
    const auto saved = store.store(kService, kAccount, "after");
    ASSERT_TRUE(saved.has_value()) << saved.error().message;
    expectStored(store, "after");
    second.stop();
    std::error_code ignored;
    fs::remove_all(home, ignored);
}

}  // namespace
