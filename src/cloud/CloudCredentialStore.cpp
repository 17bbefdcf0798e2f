#include "cloud/CloudCredentialStore.h"

#include <QByteArrayView>
#include <QStringDecoder>

#include "cloud/CloudUploadRequest.h"
#include "platform/Defaults.h"
#include "platform/SecretStore.h"
#include "settings/Settings.h"

namespace cloud {

namespace {

bool isValidUtf8(const std::string& bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = decoder(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    return !decoder.hasError();
}

std::string_view trimmedText(std::string_view text) {
    const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
    return text;
}

// The Secret Service items of the bucket upload, deleted at every start.
constexpr const char* legacyKeyAccounts[] = {"cloud_s3_access_key_id", "cloud_s3_secret_access_key"};

}  // namespace

CloudCredentialStore::CloudCredentialStore(platform::Defaults& defaults, platform::SecretStore& secrets,
                                           foundation::MainThreadPoster& poster, QObject* parent)
    : QObject(parent), m_defaults(defaults), m_secrets(secrets), m_poster(poster) {
    if (const auto stored = defaults.object(settings::cloudWorkerURL.key); stored && stored->is_string()) {
        m_workerURL = stored->get<std::string>();
    }
    std::optional<std::string> legacyToken;
    if (const auto stored = defaults.object(settings::legacyCloudUploadToken.key); stored && stored->is_string()) {
        legacyToken = stored->get<std::string>();
    }
    purgeLegacyStorageSettings();
    foundation::runOffMain(
        foundation::BackgroundTask{m_queue, poster, m_lifetime.handle(), m_ending},
        [&secrets, legacyToken](const foundation::CancellationToken& ending) {
            return load(secrets, legacyToken, ending.stopToken());
        },
        [this](LoadResult result) { finishLoad(std::move(result)); });
}

CloudCredentialStore::~CloudCredentialStore() {
    // The queue is joined next: a call waiting on an unlock prompt must not hold the end up.
    m_ending.cancel();
    m_lifetime.end();
}

void CloudCredentialStore::setWorkerURL(const std::string& url) {
    if (url == m_workerURL) return;
    m_workerURL = url;
    emit workerURLChanged();
}

void CloudCredentialStore::setUploadToken(const std::string& token) {
    if (token == m_uploadToken) return;
    m_uploadToken = token;
    emit uploadTokenChanged();
}

std::optional<std::string> CloudCredentialStore::workerURLProblem(const std::string& url) {
    const std::string clean(trimmedText(url));
    if (clean.empty()) return std::nullopt;
    if (auto endpoint = workerEndpoint(clean, "/api/upload"); !endpoint) return endpoint.error().description();
    return std::nullopt;
}

std::optional<std::string> CloudCredentialStore::saveWorkerURL(const std::string& url) {
    const std::string clean(trimmedText(url));
    if (!clean.empty()) {
        if (auto problem = workerURLProblem(clean)) return problem;
        m_defaults.setString(settings::cloudWorkerURL.key, clean);
    } else {
        settings::remove(m_defaults, settings::cloudWorkerURL);
    }
    setWorkerURL(clean);
    return std::nullopt;
}

void CloudCredentialStore::saveUploadToken(const std::string& token,
                                           std::function<void(std::optional<std::string>)> done) {
    const std::string clean(trimmedText(token));
    if (!clean.empty()) {
        if (auto header = bearerAuthorization(clean); !header) {
            if (done) done(header.error().description());
            return;
        }
    }
    foundation::runOffMain(
        foundation::BackgroundTask{m_queue, m_poster, m_lifetime.handle(), m_ending},
        [&secrets = m_secrets, clean](const foundation::CancellationToken& ending) -> bool {
            if (clean.empty()) return bool(secrets.remove(keychainService, tokenAccount, ending.stopToken()));
            return storeKeychainValue(secrets, clean, tokenAccount, ending.stopToken());
        },
        [this, clean, done = std::move(done)](bool saved) {
            if (!saved) {
                if (done) {
                    done(clean.empty() ? "The token couldn't be removed from the keyring."
                                       : "The token couldn't be saved: no unlocked keyring answered.");
                }
                return;
            }
            setUploadToken(clean);
            if (done) done(std::nullopt);
        });
}

std::optional<std::string> CloudCredentialStore::keychainValue(platform::SecretStore& secrets,
                                                               const std::string& account, std::stop_token cancel) {
    auto value = secrets.read(keychainService, account, std::move(cancel));
    if (!value || !value->has_value() || !isValidUtf8(**value)) return std::nullopt;
    return std::move(**value);
}

bool CloudCredentialStore::storeKeychainValue(platform::SecretStore& secrets, const std::string& value,
                                              const std::string& account, std::stop_token cancel) {
    if (!secrets.store(keychainService, account, value, cancel)) return false;
    return keychainValue(secrets, account, std::move(cancel)) == value;
}

CloudCredentialStore::LoadResult CloudCredentialStore::load(platform::SecretStore& secrets,
                                                            const std::optional<std::string>& legacyToken,
                                                            const std::stop_token& cancel) {
    LoadResult result;
    result.token = keychainValue(secrets, tokenAccount, cancel);
    if (result.token && result.token->empty()) result.token.reset();
    if (legacyToken && !legacyToken->empty()) {
        if (result.token) {
            // The service already holds a token: it wins, and the old copy can go.
            result.legacyHeld = true;
        } else if (storeKeychainValue(secrets, *legacyToken, tokenAccount, cancel)) {
            result.token = legacyToken;
            result.legacyHeld = true;
        }
    }
    for (const char* account : legacyKeyAccounts) (void)secrets.remove(keychainService, account, cancel);
    return result;
}

void CloudCredentialStore::finishLoad(LoadResult result) {
    if (result.legacyHeld) settings::remove(m_defaults, settings::legacyCloudUploadToken);
    m_loaded = true;
    setUploadToken(result.token.value_or(""));
    emit loaded();
}

void CloudCredentialStore::purgeLegacyStorageSettings() {
    for (const auto* setting : {&settings::legacyCloudBucket, &settings::legacyCloudRegion,
                                &settings::legacyCloudEndpoint, &settings::legacyCloudPublicURLBase}) {
        if (settings::isStored(m_defaults, *setting)) settings::remove(m_defaults, *setting);
    }
}

}  // namespace cloud
