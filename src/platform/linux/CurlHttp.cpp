#include "platform/linux/CurlHttp.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <utility>

#include <linux/sockios.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/ioctl.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform {

namespace {

void initialiseOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Transfer {
    // The connection's socket once libcurl has made it (libcurl names it only after the
    // transfer).
    curl_socket_t socket = CURL_SOCKET_BAD;
    std::FILE* file = nullptr;
    const HttpProgress* progress = nullptr;
    const foundation::CancellationToken* cancel = nullptr;
    std::string body;
    bool tooLarge = false;
    curl_off_t lastSent = -1;
};

size_t readBody(char* buffer, size_t size, size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    if (!transfer->file) return 0;
    const size_t read = std::fread(buffer, 1, size * count, transfer->file);
    if (read == 0 && std::ferror(transfer->file)) return CURL_READFUNC_ABORT;
    return read;
}

size_t writeAnswer(char* data, size_t size, size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    const size_t length = size * count;
    if (transfer->body.size() + length > Http::maxResponseBytes) {
        transfer->tooLarge = true;
        return 0;  // ends the transfer
    }
    transfer->body.append(data, length);
    return length;
}

// Keeps the socket libcurl made for the connection. It is made writable again as soon as
// little of what was handed to it waits to go out, rather than when half its buffer of a few
// megabytes has drained: libcurl then comes back, and reports progress, as the other end takes
// the bytes, whatever its pace (what is in flight is not limited by this).
int noteSocket(void* user, curl_socket_t socket, curlsocktype purpose) {
    if (purpose != CURLSOCKTYPE_IPCXN) return CURL_SOCKOPT_OK;
    static_cast<Transfer*>(user)->socket = socket;
    const int waitingAtMost = 128 * 1024;
    ::setsockopt(socket, IPPROTO_TCP, TCP_NOTSENT_LOWAT, &waitingAtMost, sizeof waitingAtMost);
    return CURL_SOCKOPT_OK;
}

// Bytes written to the connection that the other end has not acknowledged yet: they sit in
// this computer's send buffer, which takes a few megabytes at once. 0 when it can't be told.
curl_off_t unacknowledgedBytes(curl_socket_t socket) {
    if (socket == CURL_SOCKET_BAD) return 0;
    int queued = 0;
    if (::ioctl(socket, SIOCOUTQ, &queued) != 0 || queued < 0) return 0;
    return queued;
}

// Reports the body bytes the other end has taken, not those merely handed to the kernel: a
// small file would otherwise read as sent at once while a slow endpoint is still reading it.
// libcurl calls this often while bytes move and about once a second while they don't, so the
// figure follows the acknowledgements and a cancel is seen within a second.
// Cuts a cancelled transfer's connection at once with a reset, so that what the other end reads
// fails. A plain close, and the TLS closing alert libcurl sends before it, would end the body as
// a sender that had finished ends it, and an endpoint that keeps what came before a clean end
// would keep a cut file. The descriptor number stays libcurl's: it then names a socket that was
// never connected, on which libcurl's last reads and writes fail and which it closes.
void cutConnection(curl_socket_t socket) {
    if (socket == CURL_SOCKET_BAD) return;
    const linger abortive{.l_onoff = 1, .l_linger = 0};
    ::setsockopt(socket, SOL_SOCKET, SO_LINGER, &abortive, sizeof abortive);
    const int unconnected = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (unconnected < 0) return;  // the reset comes with libcurl's close, after its alert
    ::dup3(unconnected, socket, O_CLOEXEC);  // closes the connection's socket: the reset goes now
    ::close(unconnected);
}

int reportProgress(void* user, curl_off_t, curl_off_t, curl_off_t totalUp, curl_off_t sentUp) {
    auto* transfer = static_cast<Transfer*>(user);
    if (transfer->cancel->isCancelled()) {
        cutConnection(std::exchange(transfer->socket, CURL_SOCKET_BAD));
        return 1;
    }
    // The queue also holds TLS framing, so the difference can dip a little: it never goes back.
    const curl_off_t taken =
        std::max<curl_off_t>({0, transfer->lastSent, sentUp - unacknowledgedBytes(transfer->socket)});
    if (taken != transfer->lastSent && (taken > 0 || totalUp > 0)) {
        transfer->lastSent = taken;
        if (*transfer->progress) (*transfer->progress)(taken, totalUp);
    }
    return 0;
}

HttpError errorFor(CURLcode code, const char* detail, const Transfer& transfer) {
    HttpError error;
    error.message = detail && *detail ? detail : curl_easy_strerror(code);
    switch (code) {
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT: error.kind = HttpError::Kind::unsupportedURL; break;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY: error.kind = HttpError::Kind::hostNotFound; break;
    case CURLE_COULDNT_CONNECT: error.kind = HttpError::Kind::connection; break;
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_PARTIAL_FILE:
    case CURLE_GOT_NOTHING: error.kind = HttpError::Kind::closed; break;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE: error.kind = HttpError::Kind::tls; break;
    case CURLE_SSL_CONNECT_ERROR: error.kind = HttpError::Kind::handshake; break;
    case CURLE_OPERATION_TIMEDOUT: error.kind = HttpError::Kind::timedOut; break;
    case CURLE_ABORTED_BY_CALLBACK: error.kind = HttpError::Kind::cancelled; break;
    case CURLE_WRITE_ERROR: error.kind = transfer.tooLarge ? HttpError::Kind::tooLarge : HttpError::Kind::failed; break;
    case CURLE_READ_ERROR: error.kind = HttpError::Kind::unreadableFile; break;
    default: error.kind = HttpError::Kind::failed; break;
    }
    if (error.kind == HttpError::Kind::tooLarge) error.message = "The answer is larger than 1 MiB.";
    return error;
}

}  // namespace

CurlHttp::CurlHttp(std::optional<std::filesystem::path> caFile) : m_caFile(std::move(caFile)) {
    if (!m_caFile) {
        if (const char* file = std::getenv("SSL_CERT_FILE"); file && *file) m_caFile = std::filesystem::path(file);
    }
}

std::expected<HttpResponse, HttpError> CurlHttp::send(const HttpRequest& request, const HttpProgress& progress,
                                                      const foundation::CancellationToken& cancel) {
    initialiseOnce();
    if (cancel.isCancelled()) return std::unexpected(HttpError{HttpError::Kind::cancelled, "cancelled"});
    const std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl) return std::unexpected(HttpError{HttpError::Kind::failed, "libcurl could not start a transfer"});
    CURL* handle = curl.get();

    Transfer transfer;
    transfer.progress = &progress;
    transfer.cancel = &cancel;
    const std::unique_ptr<std::FILE, decltype(&std::fclose)> file(
        request.bodyFile ? std::fopen(request.bodyFile->c_str(), "rb") : nullptr, std::fclose);
    std::int64_t fileSize = 0;
    if (request.bodyFile) {
        std::error_code error;
        fileSize = static_cast<std::int64_t>(std::filesystem::file_size(*request.bodyFile, error));
        if (!file || error) {
            return std::unexpected(HttpError{HttpError::Kind::unreadableFile, "The file to send could not be read."});
        }
        transfer.file = file.get();
    }

    char detail[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, detail);
    curl_easy_setopt(handle, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
    if (m_caFile) curl_easy_setopt(handle, CURLOPT_CAINFO, m_caFile->c_str());
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_NOPROXY, "127.0.0.1,localhost,::1");
    const long idle = static_cast<long>(request.idleTimeout.count());
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, idle);
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, idle);

    curl_slist* headers = nullptr;
    for (const auto& [name, value] : request.headers) {
        headers = curl_slist_append(headers, (name + ": " + value).c_str());
    }
    headers = curl_slist_append(headers, "Expect:");
    const std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headerList(headers, curl_slist_free_all);
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers);

    // A file body is read while it is sent; a memory body goes as it is, a PUT's through the same
    // read path.
    std::unique_ptr<std::FILE, decltype(&std::fclose)> memory(nullptr, std::fclose);
    if (!request.bodyFile && request.method != "POST" && !request.body.empty()) {
        memory.reset(fmemopen(const_cast<char*>(request.body.data()), request.body.size(), "rb"));
        if (!memory) return std::unexpected(HttpError{HttpError::Kind::failed, "The body could not be prepared."});
        transfer.file = memory.get();
    }
    if (request.method == "POST" && !request.bodyFile) {
        curl_easy_setopt(handle, CURLOPT_POST, 1L);
        curl_easy_setopt(handle, CURLOPT_POSTFIELDS, request.body.data());
        curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    } else {
        curl_easy_setopt(handle, CURLOPT_UPLOAD, 1L);
        if (request.method != "PUT") curl_easy_setopt(handle, CURLOPT_CUSTOMREQUEST, request.method.c_str());
        curl_easy_setopt(handle, CURLOPT_READFUNCTION, readBody);
        curl_easy_setopt(handle, CURLOPT_READDATA, &transfer);
        const auto size = request.bodyFile ? fileSize : static_cast<std::int64_t>(request.body.size());
        curl_easy_setopt(handle, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(size));
    }
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, writeAnswer);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, reportProgress);
    curl_easy_setopt(handle, CURLOPT_XFERINFODATA, &transfer);
    curl_easy_setopt(handle, CURLOPT_SOCKOPTFUNCTION, noteSocket);
    curl_easy_setopt(handle, CURLOPT_SOCKOPTDATA, &transfer);

    const CURLcode code = curl_easy_perform(handle);
    if (code != CURLE_OK) return std::unexpected(errorFor(code, detail, transfer));
    long status = 0;
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
    return HttpResponse{static_cast<int>(status), std::move(transfer.body)};
}

}  // namespace platform
