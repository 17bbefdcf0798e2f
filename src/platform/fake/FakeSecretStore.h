#pragma once

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "platform/SecretStore.h"

namespace platform {

// A secret store in memory, with knobs that make calls fail as a desktop's can: no service at
// all, a collection that stays locked, an unlock prompt nobody answers, or single operations
// that fail. It records the thread of the last call, so tests can see a caller kept it off the
// main thread.
class FakeSecretStore final : public SecretStore {
public:
    std::expected<std::optional<std::string>, SecretStoreError> read(const std::string& service,
                                                                     const std::string& account,
                                                                     std::stop_token cancel = {}) override;
    std::expected<void, SecretStoreError> remove(const std::string& service, const std::string& account,
                                                 std::stop_token cancel = {}) override;
    std::expected<void, SecretStoreError> store(const std::string& service, const std::string& account,
                                                const std::string& secret, std::stop_token cancel = {}) override;

    // Knobs. Set them before the calls they should affect.
    void setAvailable(bool available) { m_available = available; }  // false: every call is `unavailable`
    void setLocked(bool locked) { m_locked = locked; }               // true: every call is `locked`
    void setFailsReads(bool fails) { m_failsReads = fails; }
    void setFailsRemoves(bool fails) { m_failsRemoves = fails; }
    void setFailsStores(bool fails) { m_failsStores = fails; }  // the delete before the add still runs
    // An unlock prompt: every call waits until its stop is requested (it then ends `cancelled`)
    // or answerPrompt() is called (it then goes on as without the prompt).
    void setPrompts(bool prompts);
    void answerPrompt() { setPrompts(false); }
    [[nodiscard]] int waitingCalls() const;  // calls waiting on the prompt now

    // Direct access to the items, bypassing the knobs (a test's set-up and checks).
    void put(const std::string& service, const std::string& account, const std::string& secret);
    [[nodiscard]] std::optional<std::string> item(const std::string& service, const std::string& account) const;
    [[nodiscard]] std::size_t itemCount() const;

    // Calls that reached the service (not those given up before they began).
    [[nodiscard]] int callCount() const { return m_calls; }
    [[nodiscard]] std::optional<std::thread::id> lastCallThread() const;

private:
    std::optional<SecretStoreError> refusal(bool failsThis, const std::stop_token& cancel);

    mutable std::mutex m_mutex;
    std::map<std::pair<std::string, std::string>, std::string> m_items;
    std::optional<std::thread::id> m_lastCallThread;
    bool m_prompts = false;  // guarded by m_mutex
    int m_waiting = 0;       // guarded by m_mutex
    std::condition_variable_any m_promptChanged;
    std::atomic<int> m_calls = 0;
    std::atomic<bool> m_available = true;
    std::atomic<bool> m_locked = false;
    std::atomic<bool> m_failsReads = false;
    std::atomic<bool> m_failsRemoves = false;
    std::atomic<bool> m_failsStores = false;
};

}  // namespace platform
