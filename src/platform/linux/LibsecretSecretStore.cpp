#include "platform/linux/LibsecretSecretStore.h"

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

SecretStoreError errorFrom(GError* error) {
    SecretStoreError result;
    result.message = error && error->message ? error->message : "unknown failure";
    if (!error) {
        result.kind = SecretStoreError::Kind::failed;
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

}  // namespace

std::expected<std::optional<std::string>, SecretStoreError> LibsecretSecretStore::read(const std::string& service,
                                                                                       const std::string& account) {
    GError* error = nullptr;
    SecretValue* value = secret_password_lookup_binary_sync(genericPasswordSchema(), nullptr, &error, "service",
                                                            service.c_str(), "account", account.c_str(), nullptr);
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
}

std::expected<void, SecretStoreError> LibsecretSecretStore::remove(const std::string& service,
                                                                   const std::string& account) {
    GError* error = nullptr;
    // FALSE without an error: there was nothing to delete.
    secret_password_clear_sync(genericPasswordSchema(), nullptr, &error, "service", service.c_str(), "account",
                               account.c_str(), nullptr);
    if (error) return std::unexpected(errorFrom(error));
    return {};
}

std::expected<void, SecretStoreError> LibsecretSecretStore::store(const std::string& service,
                                                                  const std::string& account,
                                                                  const std::string& secret) {
    if (auto removed = remove(service, account); !removed) return removed;
    SecretValue* value = secret_value_new(secret.data(), static_cast<gssize>(secret.size()), "text/plain");
    GError* error = nullptr;
    const gboolean stored =
        secret_password_store_binary_sync(genericPasswordSchema(), SECRET_COLLECTION_DEFAULT, account.c_str(), value,
                                          nullptr, &error, "service", service.c_str(), "account", account.c_str(),
                                          nullptr);
    secret_value_unref(value);
    if (error) return std::unexpected(errorFrom(error));
    if (!stored) return std::unexpected(SecretStoreError{SecretStoreError::Kind::failed, "the item was not stored"});
    return {};
}

}  // namespace platform
