#pragma once

#include <functional>
#include <optional>
#include <stop_token>
#include <string>

#include <QObject>

#include "foundation/BackgroundTask.h"
#include "foundation/SerialQueue.h"

namespace platform {
class Defaults;
class SecretStore;
}  // namespace platform

namespace cloud {

// The pair of upload settings as one value.
struct CloudCredentials {
    std::string workerURL;
    std::string uploadToken;
};

// The upload settings of the whole program: the worker URL ("cloudWorkerURL" in the settings)
// and the upload token (the Secret Service item with service "com.quorvian.zephyrsnap" and
// account "cloud_upload_token", never a file).
//
// The token is read off the main thread, as the Secret Service may wait on an unlock prompt:
// until that read answers, the store is not configured (isLoaded() is false). The same job moves
// a token that earlier versions kept in the settings ("cloudUploadToken") into the Secret
// Service, removing it from the settings only once the service holds it, and deletes the items
// of a bucket upload. The bucket settings are removed at once. Without a Secret Service there
// is no token. Destroying the store (the program's end) gives up its calls to the Secret Service,
// an open unlock prompt with them, and the jobs not started.
//
// The setters change memory only. Main thread only.
class CloudCredentialStore : public QObject {
    Q_OBJECT

public:
    static constexpr const char* keychainService = "com.quorvian.zephyrsnap";
    static constexpr const char* tokenAccount = "cloud_upload_token";

    // Starts the load; `secrets` and `poster` must outlive the store.
    CloudCredentialStore(platform::Defaults& defaults, platform::SecretStore& secrets,
                         foundation::MainThreadPoster& poster, QObject* parent = nullptr);
    ~CloudCredentialStore() override;

    [[nodiscard]] const std::string& workerURL() const { return m_workerURL; }
    [[nodiscard]] const std::string& uploadToken() const { return m_uploadToken; }
    void setWorkerURL(const std::string& url);
    void setUploadToken(const std::string& token);

    // The settings' edits. The worker URL is checked, then kept and saved to "cloudWorkerURL"
    // (empty clears it); a refused one returns the sentence why and changes nothing.
    std::optional<std::string> saveWorkerURL(const std::string& url);
    // Why a worker URL would be refused (not http or https, or plain http to another computer,
    // which would send the token in the clear), or nothing; an empty one is fine.
    static std::optional<std::string> workerURLProblem(const std::string& url);
    // The token, trimmed, goes to the Secret Service off the main thread and is held once the
    // service holds it; empty removes it there. `done` runs on the main thread with the
    // sentence why it was refused, or nothing; never after the store is gone.
    void saveUploadToken(const std::string& token, std::function<void(std::optional<std::string>)> done);

    // Both values non-empty (nothing trimmed: spaces count).
    [[nodiscard]] bool isConfigured() const { return !m_workerURL.empty() && !m_uploadToken.empty(); }
    [[nodiscard]] CloudCredentials credentials() const { return {m_workerURL, m_uploadToken}; }
    // The Secret Service has answered the first read.
    [[nodiscard]] bool isLoaded() const { return m_loaded; }

    // The item's secret when it is there and valid UTF-8. Blocking: off the main thread only;
    // a stop requested on `cancel` gives it up.
    static std::optional<std::string> keychainValue(platform::SecretStore& secrets, const std::string& account,
                                                    std::stop_token cancel = {});
    // Deletes the item, then adds it with `value`; true when the service then holds `value`.
    // Blocking: off the main thread only; a stop requested on `cancel` gives it up.
    static bool storeKeychainValue(platform::SecretStore& secrets, const std::string& value,
                                   const std::string& account, std::stop_token cancel = {});

signals:
    void workerURLChanged();
    void uploadTokenChanged();
    void loaded();

private:
    struct LoadResult {
        std::optional<std::string> token;
        bool legacyHeld = false;  // the Secret Service holds a token, so the legacy key can go
    };
    static LoadResult load(platform::SecretStore& secrets, const std::optional<std::string>& legacyToken,
                           const std::stop_token& cancel);
    void finishLoad(LoadResult result);
    void purgeLegacyStorageSettings();

    platform::Defaults& m_defaults;
    platform::SecretStore& m_secrets;
    foundation::MainThreadPoster& m_poster;
    std::string m_workerURL;
    std::string m_uploadToken;
    bool m_loaded = false;
    foundation::Lifetime m_lifetime;
    // Every job's token, cancelled by the destructor: the queue then has nothing to wait for.
    foundation::CancellationToken m_ending;
    foundation::SerialQueue m_queue{"cloud.credentials"};  // last: its jobs end before the rest goes
};

}  // namespace cloud
