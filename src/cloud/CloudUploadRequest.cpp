#include "cloud/CloudUploadRequest.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <map>

#include <QStringList>
#include <QUrl>

#include "foundation/Json.h"
#include "platform/ImageCodec.h"
#include "platform/MovieReader.h"

namespace cloud {

namespace {

constexpr std::chrono::seconds uploadIdleTimeout{300};

bool isSpace(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

std::string_view trimmedView(std::string_view text) {
    while (!text.empty() && isSpace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && isSpace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    return text;
}

std::string lowercased(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

void appendPercent(std::string& out, unsigned char byte) {
    static constexpr char hex[] = "0123456789ABCDEF";
    out += '%';
    out += hex[byte >> 4];
    out += hex[byte & 0xF];
}

// The length of the valid UTF-8 sequence at `at`, or 0.
std::size_t utf8SequenceLength(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    std::size_t length = 0;
    std::uint32_t lowest = 0;
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) length = 2, lowest = 0x80;
    else if (lead >= 0xE0 && lead <= 0xEF) length = 3, lowest = 0x800;
    else if (lead >= 0xF0 && lead <= 0xF4) length = 4, lowest = 0x10000;
    else return 0;
    if (at + length > text.size()) return 0;
    std::uint32_t code = lead & (0xFF >> (length + 1));
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) return 0;
        code = (code << 6) | (byte(at + i) & 0x3F);
    }
    if (code < lowest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return length;
}

bool isUtf8Text(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = utf8SequenceLength(text, at);
        if (length == 0) return false;
        at += length;
    }
    return true;
}

// "localhost", 127.0.0.0/8 written as four numbers, or ::1.
bool isLoopbackHost(const QString& host) {
    if (host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0) return true;
    if (host == QStringLiteral("::1")) return true;
    const QStringList numbers = host.split(u'.');
    if (numbers.size() != 4) return false;
    for (const QString& number : numbers) {
        bool ok = false;
        const int value = number.toInt(&ok);
        if (!ok || value < 0 || value > 255 || number.isEmpty() || number.size() > 3) return false;
    }
    return numbers.front() == QStringLiteral("127");
}

}  // namespace

// What happened in the user's words, the server's or the transport's own detail after it: the
// raw "Server error (401): {…" cut in a pill told a user nothing they could act on.
std::string CloudUploadError::summary() const {
    using Transport = platform::HttpError::Kind;
    switch (kind) {
    case Kind::serverError:
        if (status == 401 || status == 403) return "The upload address refused the token";
        if (status == 404 || status == 405) return "The upload address doesn’t take uploads";
        if (status == 413) return "The file is too large for the upload address";
        if (status == 429) return "The upload address is busy: try again later";
        if (status >= 500 && status <= 599) return "The upload address failed to store the file";
        if (status >= 300 && status <= 399) return "The upload address sent the upload elsewhere";
        if (status >= 200 && status <= 299) return "The upload address didn’t confirm the upload";
        return "The upload address turned the upload down";
    case Kind::notConfigured:
        return "Cloud upload is not configured. Set your worker URL and upload token in Settings.";
    case Kind::invalidURL: return "Invalid worker URL.";
    case Kind::insecureURL: return "The worker URL must start with https:// unless it points to this computer.";
    case Kind::invalidToken: return "The upload token holds characters that can't be sent.";
    case Kind::invalidResponse: return "Invalid response from server.";
    case Kind::unreadableAnswer: return "The server’s answer couldn’t be read";
    case Kind::transport:
        switch (transportKind.value_or(Transport::failed)) {
        case Transport::unsupportedURL: return "Invalid worker URL.";
        case Transport::hostNotFound: return "The upload address’s server wasn’t found";
        case Transport::connection: return "The upload address couldn’t be reached";
        case Transport::closed: return "The server closed the connection";
        case Transport::tls: return "The server’s certificate isn’t trusted";
        case Transport::handshake: return "A secure connection to the server couldn’t be made";
        case Transport::timedOut: return "The server stopped answering";
        case Transport::cancelled: return "The upload was cancelled";
        case Transport::tooLarge: return "The server’s answer was too long";
        case Transport::unreadableFile: return "The file couldn’t be read";
        case Transport::failed: break;
        }
        return "The upload couldn’t be sent";
    }
    return "The upload couldn’t be sent";
}

namespace {

constexpr std::size_t kLongestDetail = 120;

// One line of at most kLongestDetail characters, runs of white space as one space.
std::string oneShortLine(std::string_view text) {
    std::string line;
    bool space = false;
    for (const char c : text) {
        if (isSpace(static_cast<unsigned char>(c))) {
            space = !line.empty();
            continue;
        }
        if (space) line += ' ';
        space = false;
        line += c;
    }
    const QString whole = QString::fromStdString(line);
    if (whole.size() <= static_cast<qsizetype>(kLongestDetail)) return line;
    return whole.left(static_cast<qsizetype>(kLongestDetail) - 1).toStdString() + "…";
}

// What a server's body says: the text of its "error" or "message" when it is a JSON object
// with one, else the body itself.
std::string serverWords(const std::string& body) {
    if (auto json = foundation::json::parse(body); json && json->is_object()) {
        for (const char* key : {"error", "message"}) {
            if (json->contains(key) && (*json)[key].is_string()) return (*json)[key].get<std::string>();
        }
    }
    return body;
}

}  // namespace

std::string CloudUploadError::detail() const {
    switch (kind) {
    case Kind::serverError: {
        const std::string words = oneShortLine(serverWords(body));
        return "HTTP " + std::to_string(status) + (words.empty() ? "" : ": " + words);
    }
    case Kind::unreadableAnswer:
    case Kind::transport:
        if (transportKind == platform::HttpError::Kind::tooLarge) return "";
        return oneShortLine(message);
    default: return "";
    }
}

std::string CloudUploadError::description() const {
    const std::string words = summary();
    const std::string more = detail();
    if (more.empty()) return words.ends_with('.') ? words : words + ".";
    return words + " (" + more + ").";
}

void CloudUploadError::removeSecret(std::string_view token) {
    const std::string_view secret = trimmedView(token);
    if (secret.empty()) return;
    for (std::string* text : {&body, &message}) {
        for (std::size_t at = text->find(secret); at != std::string::npos; at = text->find(secret, at + 3)) {
            text->replace(at, secret.size(), "…");
        }
    }
}

CloudUploadError transportFailure(const platform::HttpError& error) {
    CloudUploadError failure{CloudUploadError::Kind::transport};
    failure.message = error.message;
    failure.transportKind = error.kind;
    return failure;
}

CloudUploadError serverFailure(const platform::HttpResponse& response) {
    CloudUploadError failure{CloudUploadError::Kind::serverError};
    failure.status = response.status;
    if (isUtf8Text(response.body)) failure.body = response.body;
    return failure;
}

std::string mimeType(const std::filesystem::path& file) {
    static const std::map<std::string, std::string, std::less<>> types = {
        {"png", "image/png"},   {"jpg", "image/jpeg"},       {"jpeg", "image/jpeg"}, {"heic", "image/heic"},
        {"gif", "image/gif"},   {"webp", "image/webp"},      {"mov", "video/quicktime"},
        {"mp4", "video/mp4"},   {"m4v", "video/mp4"},        {"mkv", "video/x-matroska"},
        {"webm", "video/webm"},
    };
    std::string extension = file.extension().string();
    if (!extension.empty()) extension.erase(0, 1);
    const auto found = types.find(lowercased(extension));
    return found == types.end() ? "application/octet-stream" : found->second;
}

MediaKind mediaKind(std::string_view mimeType) {
    return mimeType.starts_with("video/") ? MediaKind::video : MediaKind::image;
}

std::optional<std::pair<int, int>> imagePixelSize(const platform::ImageCodec& images, const std::filesystem::path& file) {
    const auto size = images.pixelSize(file);
    if (!size || size->stored.isEmpty()) return std::nullopt;
    return std::pair(size->stored.width(), size->stored.height());
}

VideoMetadata videoMetadata(const platform::MovieReader& movies, const std::filesystem::path& file) {
    VideoMetadata metadata;
    const auto info = movies.probe(file);
    if (!info) return metadata;
    if (info->hasVideo && info->pixelWidth > 0 && info->pixelHeight > 0) {
        metadata.pixelSize = std::pair(info->pixelWidth, info->pixelHeight);
    }
    if (info->duration && std::isfinite(*info->duration) && *info->duration > 0) metadata.duration = info->duration;
    return metadata;
}

std::string normalizedWorkerBase(std::string_view workerURL) {
    std::string_view text = trimmedView(workerURL);
    while (!text.empty() && text.front() == '/') text.remove_prefix(1);
    while (!text.empty() && text.back() == '/') text.remove_suffix(1);
    if (lowercased(text).starts_with("http")) return std::string(text);
    return "https://" + std::string(text);
}

std::expected<std::string, CloudUploadError> workerEndpoint(std::string_view workerURL, std::string_view path) {
    const std::string base = normalizedWorkerBase(workerURL);
    // Another scheme ("ftp://host") is refused rather than read as the host "ftp".
    if (const auto scheme = base.find("://"); base.find("://", scheme + 3) != std::string::npos) {
        return std::unexpected(CloudUploadError{CloudUploadError::Kind::invalidURL});
    }
    const std::string endpoint = base + std::string(path);
    const QUrl url(QString::fromStdString(endpoint), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    // No guessing: "httpbin.example" is not read as a scheme.
    if (!url.isValid() || url.host().isEmpty() || (scheme != "http" && scheme != "https") ||
        !lowercased(endpoint).starts_with(scheme.toStdString() + "://")) {
        return std::unexpected(CloudUploadError{CloudUploadError::Kind::invalidURL});
    }
    if (scheme == "http" && !isLoopbackHost(url.host())) {
        return std::unexpected(CloudUploadError{CloudUploadError::Kind::insecureURL});
    }
    return endpoint;
}

std::string percentEncodedTitle(std::string_view title) {
    static constexpr std::string_view kept = "-._~!$&'()*+,;=:@/?";
    std::string out;
    for (const char c : title) {
        const auto byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte) && byte < 0x80) {
            out += c;
        } else if (kept.find(c) != std::string_view::npos) {
            out += c;
        } else {
            appendPercent(out, byte);
        }
    }
    return out;
}

std::string headerSafeFileName(std::string_view name) {
    std::string out;
    for (std::size_t at = 0; at < name.size();) {
        const auto byte = static_cast<unsigned char>(name[at]);
        if (byte < 0x20 || byte == 0x7F) {
            appendPercent(out, byte);
            ++at;
            continue;
        }
        const std::size_t length = utf8SequenceLength(name, at);
        if (length == 0) {
            appendPercent(out, byte);
            ++at;
            continue;
        }
        out.append(name.substr(at, length));
        at += length;
    }
    return out;
}

std::string durationText(double seconds) {
    std::array<char, 64> buffer{};
    const auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), seconds,
                                            std::chars_format::fixed);
    std::string text(buffer.data(), error == std::errc() ? end : buffer.data());
    if (text.find('.') == std::string::npos) text += ".0";
    return text;
}

std::expected<std::string, CloudUploadError> bearerAuthorization(std::string_view token) {
    const std::string_view clean = trimmedView(token);
    for (const char c : clean) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) return std::unexpected(CloudUploadError{CloudUploadError::Kind::invalidToken});
    }
    return "Bearer " + std::string(clean);
}

std::expected<platform::HttpRequest, CloudUploadError> makeUploadRequest(const UploadFacts& facts) {
    auto endpoint = workerEndpoint(facts.workerURL, "/api/upload");
    if (!endpoint) return std::unexpected(endpoint.error());
    auto authorization = bearerAuthorization(facts.uploadToken);
    if (!authorization) return std::unexpected(authorization.error());

    platform::HttpRequest request;
    request.method = "PUT";
    request.url = std::move(*endpoint);
    request.idleTimeout = uploadIdleTimeout;
    request.bodyFile = facts.file;
    auto& headers = request.headers;
    headers.emplace_back("Authorization", std::move(*authorization));
    headers.emplace_back("Content-Type", facts.mimeType);
    headers.emplace_back("X-Filename", headerSafeFileName(facts.fileName));
    headers.emplace_back("X-Media-Type", facts.mediaKind == MediaKind::video ? "video" : "image");
    if (facts.pixelSize) {
        headers.emplace_back("X-Width", std::to_string(facts.pixelSize->first));
        headers.emplace_back("X-Height", std::to_string(facts.pixelSize->second));
    }
    if (facts.duration) headers.emplace_back("X-Duration", durationText(*facts.duration));
    if (facts.title && !trimmedView(*facts.title).empty()) {
        headers.emplace_back("X-Title", percentEncodedTitle(*facts.title));
    }
    headers.emplace_back("X-Social-Enabled", facts.socialEnabled ? "true" : "false");
    return request;
}

std::expected<CloudUploadResult, CloudUploadError> parseUploadResponse(const platform::HttpResponse& response) {
    if (response.status != 201) return std::unexpected(serverFailure(response));
    auto parsed = foundation::json::parse(response.body);
    if (!parsed) {
        CloudUploadError error{CloudUploadError::Kind::unreadableAnswer};
        error.message = parsed.error().description;
        return std::unexpected(error);
    }
    const auto& json = *parsed;
    const auto isText = [&](const char* key) { return json.contains(key) && json[key].is_string(); };
    if (!json.is_object() || !isText("id") || !isText("url") || !isText("filename") || !json.contains("size") ||
        !json["size"].is_number_integer()) {
        return std::unexpected(CloudUploadError{CloudUploadError::Kind::invalidResponse});
    }
    return CloudUploadResult{json["id"].get<std::string>(), json["url"].get<std::string>(),
                             json["filename"].get<std::string>(), json["size"].get<std::int64_t>()};
}

std::expected<CloudUploadResult, CloudUploadError> performUpload(platform::Http& http, const UploadFacts& facts,
                                                                 const std::function<void(double)>& progress,
                                                                 const foundation::CancellationToken& cancel) {
    auto request = makeUploadRequest(facts);
    if (!request) return std::unexpected(request.error());
    const auto sent = http.send(
        *request,
        [&](std::int64_t done, std::int64_t expected) {
            if (expected <= 0 || !progress) return;
            progress(std::min(1.0, static_cast<double>(done) / static_cast<double>(expected)));
        },
        cancel);
    auto result = sent ? parseUploadResponse(*sent) : std::unexpected(transportFailure(sent.error()));
    if (!result) {
        // A server may say back what it was sent.
        result.error().removeSecret(facts.uploadToken);
        return result;
    }
    if (progress) progress(1.0);
    return result;
}

}  // namespace cloud
