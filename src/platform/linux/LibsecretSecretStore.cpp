#include "platform/linux/LibsecretSecretStore.h"

#include <functional>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include <libsecret/secret.h>

#include <gio/gio.h>

namespace platform {

namespace {

// Matches on the two attributes only: the schema's name is not an attribute of the items it
// finds, so items stored under another schema (or none) are found as well.
const SecretSchema* genericPasswordSchema() {
    static const SecretSchema schema = {
        "com.quorvian.kestrelcapture.GenericPassword",
        SECRET_SCHEMA_DONT_MATCH_NAME,
        {
            {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
        },
        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    };
    return &schema;
}

SecretStoreError givenUp() { return {SecretStoreError::Kind::cancelled, "the call was given up"}; }

// One asynchronous libsecret call, run until it answers on a main context of the calling
// thread's own, as libsecret's blocking calls run theirs. A stop requested meanwhile cancels it,
// which dismisses its unlock prompt, and gives it kGiveUpGrace to answer. libsecret may never
// answer a call whose prompt it lost track of: after the grace the call is left behind, its
// context and state kept for the rest of the process and never run again, and the caller goes
// on at once.
class SecretCall {
public:
    static constexpr guint kGiveUpGraceMs = 1000;

    // Starts `start(cancellable, callback, data)` with this thread's new context as its own.
    template <typename Start>
    SecretCall(std::stop_token cancel, Start start) : m_cancel(std::move(cancel)), m_state(new State) {
        m_state->context = g_main_context_new();
        m_state->cancellable = g_cancellable_new();
        g_main_context_push_thread_default(m_state->context);
        m_wake.emplace(m_cancel, [context = m_state->context] { g_main_context_wakeup(context); });
        start(m_state->cancellable, &SecretCall::answered, m_state);
    }
    ~SecretCall() {
        // Once the relay is gone no stop reaches the context.
        m_wake.reset();
        g_main_context_pop_thread_default(m_state->context);
        if (!m_state->result) {
            // Left behind: whatever libsecret still holds points into it.
            static std::mutex mutex;
            static std::vector<State*> leftBehind;
            const std::lock_guard lock(mutex);
            leftBehind.push_back(m_state);
            return;
        }
        g_object_unref(m_state->result);
        g_object_unref(m_state->cancellable);
        g_main_context_unref(m_state->context);
        delete m_state;
    }
    SecretCall(const SecretCall&) = delete;
    SecretCall& operator=(const SecretCall&) = delete;

    // The call's answer, to finish it with; null when it was given up.
    GAsyncResult* wait() {
        bool givingUp = false;
        bool graceOver = false;
        GSource* grace = nullptr;
        while (!m_state->result && !graceOver) {
            if (!givingUp && m_cancel.stop_requested()) {
                givingUp = true;
                // On this thread, so that libsecret's dismissal runs on the call's context.
                g_cancellable_cancel(m_state->cancellable);
                grace = g_timeout_source_new(kGiveUpGraceMs);
                g_source_set_callback(
                    grace,
                    [](gpointer over) {
                        *static_cast<bool*>(over) = true;
                        return G_SOURCE_REMOVE;
                    },
                    &graceOver, nullptr);
                g_source_attach(grace, m_state->context);
                continue;
            }
            g_main_context_iteration(m_state->context, TRUE);
        }
        if (grace) {
            g_source_destroy(grace);
            g_source_unref(grace);
        }
        return m_state->result;
    }

private:
    struct State {
        GMainContext* context = nullptr;
        GCancellable* cancellable = nullptr;
        GAsyncResult* result = nullptr;  // set once the call answered
    };

    static void answered(GObject* /*source*/, GAsyncResult* result, gpointer state) {
        static_cast<State*>(state)->result = G_ASYNC_RESULT(g_object_ref(result));
    }

    std::stop_token m_cancel;
    State* m_state;
    std::optional<std::stop_callback<std::function<void()>>> m_wake;
};

SecretStoreError errorFrom(GError* error) {
    SecretStoreError result;
    result.message = error && error->message ? error->message : "unknown failure";
    if (!error) {
        result.kind = SecretStoreError::Kind::failed;
    } else if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
        result.kind = SecretStoreError::Kind::cancelled;
    } else if (error->domain == SECRET_ERROR && error->code == SECRET_ERROR_IS_LOCKED) {
        result.kind = SecretStoreError::Kind::locked;
    } else if (error->domain == G_DBUS_ERROR || error->domain == G_IO_ERROR ||
               (error->domain == SECRET_ERROR && error->code == SECRET_ERROR_NO_SUCH_OBJECT)) {
        // No bus, no service on it, or no collection to put the item in.
        result.kind = SecretStoreError::Kind::unavailable;
    } else {
        result.kind = SecretStoreError::Kind::failed;
    }
    if (error) g_error_free(error);
    return result;
}

// Runs `start` as a SecretCall and hands its answer to `finish`; `cancelled` when the call was
// given up, before it began as well as while it waited.
//
// libsecret keeps one connection to the Secret Service for the process, bound to the daemon
// that answered first: once that daemon is gone (a keyring restarted, a session's keyring
// replaced) every call through it fails, though a new daemon answers. A call the service
// didn't answer is therefore made once more over a new connection, which finds the daemon
// there is now.
template <typename Result, typename Start, typename Finish>
std::expected<Result, SecretStoreError> callService(std::stop_token cancel, Start start, Finish finish) {
    const auto attempt = [&]() -> std::expected<Result, SecretStoreError> {
        if (cancel.stop_requested()) return std::unexpected(givenUp());
        SecretCall call(cancel, start);
        GAsyncResult* answer = call.wait();
        if (!answer) return std::unexpected(givenUp());
        return finish(answer);
    };
    auto result = attempt();
    if (result || result.error().kind != SecretStoreError::Kind::unavailable) return result;
    secret_service_disconnect();
    return attempt();
}

}  // namespace

std::expected<std::optional<std::string>, SecretStoreError> LibsecretSecretStore::read(const std::string& service,
                                                                                       const std::string& account,
                                                                                       std::stop_token cancel) {
    return callService<std::optional<std::string>>(
        std::move(cancel),
        [&](GCancellable* cancellable, GAsyncReadyCallback answered, gpointer data) {
            secret_password_lookup(genericPasswordSchema(), cancellable, answered, data, "service", service.c_str(),
                                   "account", account.c_str(), nullptr);
        },
        [](GAsyncResult* answer) -> std::expected<std::optional<std::string>, SecretStoreError> {
            GError* error = nullptr;
            SecretValue* value = secret_password_lookup_binary_finish(answer, &error);
            if (error) {
                if (value) secret_value_unref(value);
                return std::unexpected(errorFrom(error));
            }
            if (!value) return std::optional<std::string>();
            gsize length = 0;
            const gchar* bytes = secret_value_get(value, &length);
            std::optional<std::string> secret(std::string(bytes ? bytes : "", bytes ? length : 0));
            secret_value_unref(value);
            return secret;
        });
}

std::expected<void, SecretStoreError> LibsecretSecretStore::remove(const std::string& service,
                                                                   const std::string& account, std::stop_token cancel) {
    return callService<void>(
        std::move(cancel),
        [&](GCancellable* cancellable, GAsyncReadyCallback answered, gpointer data) {
            secret_password_clear(genericPasswordSchema(), cancellable, answered, data, "service", service.c_str(),
                                  "account", account.c_str(), nullptr);
        },
        [](GAsyncResult* answer) -> std::expected<void, SecretStoreError> {
            GError* error = nullptr;
            // FALSE without an error: there was nothing to delete.
            secret_password_clear_finish(answer, &error);
            if (error) return std::unexpected(errorFrom(error));
            return {};
        });
}

std::expected<void, SecretStoreError> LibsecretSecretStore::store(const std::string& service,
                                                                  const std::string& account,
                                                                  const std::string& secret, std::stop_token cancel) {
    if (auto removed = remove(service, account, cancel); !removed) return removed;
    SecretValue* value = secret_value_new(secret.data(), static_cast<gssize>(secret.size()), "text/plain");
    auto stored = callService<void>(
        std::move(cancel),
        [&](GCancellable* cancellable, GAsyncReadyCallback answered, gpointer data) {
            secret_password_store_binary(genericPasswordSchema(), SECRET_COLLECTION_DEFAULT, account.c_str(), value,
                                         cancellable, answered, data, "service", service.c_str(), "account",
                                         account.c_str(), nullptr);
        },
        [](GAsyncResult* answer) -> std::expected<void, SecretStoreError> {
            GError* error = nullptr;
            const gboolean kept = secret_password_store_finish(answer, &error);
            if (error) return std::unexpected(errorFrom(error));
            if (!kept) return std::unexpected(SecretStoreError{SecretStoreError::Kind::failed, "the item was not stored"});
            return {};
        });
    secret_value_unref(value);
    return stored;
}

}  // namespace platform
