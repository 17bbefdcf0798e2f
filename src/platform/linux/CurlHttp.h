#pragma once

#include <filesystem>
#include <optional>

#include "platform/Http.h"

namespace platform {

// Http over libcurl. The certificates trusted are the system's, or those of `caFile` when one
// is given, else of the file that $SSL_CERT_FILE names. An empty "Expect:" is sent so a body
// goes at once, without waiting for a "100 Continue".
class CurlHttp final : public Http {
public:
    explicit CurlHttp(std::optional<std::filesystem::path> caFile = std::nullopt);

    std::expected<HttpResponse, HttpError> send(const HttpRequest& request, const HttpProgress& progress,
                                                const foundation::CancellationToken& cancel) override;

private:
    std::optional<std::filesystem::path> m_caFile;
};

}  // namespace platform
