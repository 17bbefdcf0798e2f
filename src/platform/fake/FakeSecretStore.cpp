#include "platform/fake/FakeSecretStore.h"

namespace platform {

std::optional<SecretStoreError> FakeSecretStore::refusal(bool failsThis, const std::stop_token& cancel) {
    const SecretStoreError givenUp{SecretStoreError::Kind::cancelled, "the call was given up"};
    // Given up before it began: it asks the service nothing.
    if (cancel.stop_requested()) return givenUp;
    {
        std::unique_lock lock(m_mutex);
        m_lastCallThread = std::this_thread::get_id();
        if (m_prompts) {
            ++m_waiting;
            const bool answered = m_promptChanged.wait(lock, cancel, [this] { return !m_prompts; });
            --m_waiting;
            if (!answered) {
                ++m_calls;
                return givenUp;
            }
        }
    }
    ++m_calls;
    if (!m_available) return SecretStoreError{SecretStoreError::Kind::unavailable, "no secret service"};
    if (m_locked) return SecretStoreError{SecretStoreError::Kind::locked, "the collection is locked"};
    if (failsThis) return SecretStoreError{SecretStoreError::Kind::failed, "refused by the test"};
    return std::nullopt;
}

std::expected<std::optional<std::string>, SecretStoreError> FakeSecretStore::read(const std::string& service,
                                                                                  const std::string& account,
                                                                                  std::stop_token cancel) {
    if (auto error = refusal(m_failsReads, cancel)) return std::unexpected(*error);
    return item(service, account);
}

std::expected<void, SecretStoreError> FakeSecretStore::remove(const std::string& service,
                                                              const std::string& account, std::stop_token cancel) {
    if (auto error = refusal(m_failsRemoves, cancel)) return std::unexpected(*error);
    const std::lock_guard lock(m_mutex);
    m_items.erase({service, account});
    return {};
}

std::expected<void, SecretStoreError> FakeSecretStore::store(const std::string& service, const std::string& account,
                                                             const std::string& secret, std::stop_token cancel) {
    if (auto error = refusal(false, cancel)) return std::unexpected(*error);
    const std::lock_guard lock(m_mutex);
    m_items.erase({service, account});
    if (m_failsStores) return std::unexpected(SecretStoreError{SecretStoreError::Kind::failed, "refused by the test"});
    m_items[{service, account}] = secret;
    return {};
}

void FakeSecretStore::setPrompts(bool prompts) {
    {
        const std::lock_guard lock(m_mutex);
        m_prompts = prompts;
    }
    m_promptChanged.notify_all();
}

int FakeSecretStore::waitingCalls() const {
    const std::lock_guard lock(m_mutex);
    return m_waiting;
}

void FakeSecretStore::put(const std::string& service, const std::string& account, const std::string& secret) {
    const std::lock_guard lock(m_mutex);
    m_items[{service, account}] = secret;
}

std::optional<std::string> FakeSecretStore::item(const std::string& service, const std::string& account) const {
    const std::lock_guard lock(m_mutex);
    const auto found = m_items.find({service, account});
    if (found == m_items.end()) return std::nullopt;
    return found->second;
}

std::size_t FakeSecretStore::itemCount() const {
    const std::lock_guard lock(m_mutex);
    return m_items.size();
}

std::optional<std::thread::id> FakeSecretStore::lastCallThread() const {
    const std::lock_guard lock(m_mutex);
    return m_lastCallThread;
}

}  // namespace platform
