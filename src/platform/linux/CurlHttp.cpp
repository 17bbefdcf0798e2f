#include "platform/linux/CurlHttp.h"

#include <curl/curl.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>

namespace platform {

namespace {

void initialiseOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Transfer {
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

int reportProgress(void* user, curl_off_t, curl_off_t, curl_off_t totalUp, curl_off_t sentUp) {
    auto* transfer = static_cast<Transfer*>(user);
    if (transfer->cancel->isCancelled()) return 1;
    if (sentUp != transfer->lastSent && (sentUp > 0 || totalUp > 0)) {
        transfer->lastSent = sentUp;
        if (*transfer->progress) (*transfer->progress)(sentUp, totalUp);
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
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING: error.kind = HttpError::Kind::connection; break;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CACERT_BADFILE: error.kind = HttpError::Kind::tls; break;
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

    const CURLcode code = curl_easy_perform(handle);
    if (code != CURLE_OK) return std::unexpected(errorFor(code, detail, transfer));
    long status = 0;
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
    return HttpResponse{static_cast<int>(status), std::move(transfer.body)};
}

}  // namespace platform
