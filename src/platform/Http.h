#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "foundation/BackgroundTask.h"

namespace platform {

// One HTTP request: its body streamed from a file, or sent from memory.
struct HttpRequest {
    std::string method;  // "PUT", "POST"
    std::string url;     // http or https only
    std::vector<std::pair<std::string, std::string>> headers;  // in this order
    std::optional<std::filesystem::path> bodyFile;  // read while sending, never loaded whole
    std::string body;                               // used when there is no bodyFile
    // The request fails when no byte moves either way for this long (connecting included).
    std::chrono::seconds idleTimeout{300};
};

struct HttpResponse {
    int status = 0;
    std::string body;  // at most maxResponseBytes
};

struct HttpError {
    enum class Kind {
        unsupportedURL,  // not an http(s) URL
        hostNotFound,    // the host's name has no address
        connection,      // no connection: refused, unreachable
        closed,          // the other end closed or broke the connection, or answered nothing
        tls,             // the server's certificate was not trusted
        handshake,       // no secure connection could be agreed
        timedOut,        // idle for longer than the request allows
        cancelled,       // through the cancellation token
        tooLarge,        // an answer longer than maxResponseBytes
        unreadableFile,  // the body file could not be opened or read
        failed,          // anything else
    };
    Kind kind = Kind::failed;
    std::string message;  // the transport's own words
};

// Body bytes the other end has taken so far (sent and acknowledged, so a slow endpoint's pace
// shows) and expected in all; called on the sending thread.
using HttpProgress = std::function<void(std::int64_t sent, std::int64_t expected)>;

// An HTTP client: certificates verified, redirects never followed (a 3xx answer is an answer),
// only http and https. Blocking: call off the main thread. One instance may send from several
// threads at once.
class Http {
public:
    static constexpr std::size_t maxResponseBytes = 1024 * 1024;

    virtual ~Http() = default;

    virtual std::expected<HttpResponse, HttpError> send(const HttpRequest& request, const HttpProgress& progress,
                                                        const foundation::CancellationToken& cancel) = 0;
};

}  // namespace platform
