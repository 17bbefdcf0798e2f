#pragma once

#include <expected>
#include <optional>
#include <stop_token>
#include <string>

namespace platform {

// Why a call on the secret store failed.
struct SecretStoreError {
    enum class Kind {
        unavailable,  // no Secret Service on the session bus, or no collection to use
        locked,       // the collection stayed locked (the unlock prompt was dismissed)
        failed,       // any other failure of the service
        cancelled,    // the caller gave the call up (an unlock prompt left unanswered)
    };
    Kind kind = Kind::failed;
    std::string message;  // for the log; never holds a secret
};

// Generic passwords of the desktop's secret store, each found by two text attributes,
// "service" and "account". A secret is opaque bytes (a text is stored as its UTF-8 bytes).
//
// Every call blocks until the service answers, which may wait on an unlock prompt: never call
// it on the main thread. Calls may come from any one thread at a time. Nothing is ever kept in
// a file of our own: without a secret service there are no secrets.
//
// A stop requested on a call's `cancel` (from any thread) ends the call soon with `cancelled`,
// and its prompt with it; a call whose stop was requested before it began asks nothing.
class SecretStore {
public:
    virtual ~SecretStore() = default;

    // The secret of the item with these attributes; none when there is no such item.
    virtual std::expected<std::optional<std::string>, SecretStoreError> read(const std::string& service,
                                                                             const std::string& account,
                                                                             std::stop_token cancel = {}) = 0;
    // Deletes the items with these attributes; deleting what isn't there succeeds.
    virtual std::expected<void, SecretStoreError> remove(const std::string& service, const std::string& account,
                                                         std::stop_token cancel = {}) = 0;
    // Replaces the item with these attributes: deletes it, then adds it afresh with `secret`.
    virtual std::expected<void, SecretStoreError> store(const std::string& service, const std::string& account,
                                                        const std::string& secret, std::stop_token cancel = {}) = 0;
};

}  // namespace platform
