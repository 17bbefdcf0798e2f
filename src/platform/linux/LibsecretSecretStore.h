#pragma once

#include "platform/SecretStore.h"

namespace platform {

// The desktop's Secret Service (GNOME Keyring, KWallet's bridge) through libsecret. Items are
// found by their "service" and "account" attributes whatever schema stored them, so an item
// stored by `secret-tool store service … account …` is found too. New items go to the default
// collection, labelled with their account.
class LibsecretSecretStore final : public SecretStore {
public:
    std::expected<std::optional<std::string>, SecretStoreError> read(const std::string& service,
                                                                     const std::string& account,
                                                                     std::stop_token cancel = {}) override;
    std::expected<void, SecretStoreError> remove(const std::string& service, const std::string& account,
                                                 std::stop_token cancel = {}) override;
    std::expected<void, SecretStoreError> store(const std::string& service, const std::string& account,
                                                const std::string& secret, std::stop_token cancel = {}) override;
};

}  // namespace platform
