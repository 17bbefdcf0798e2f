#include "cloud/CloudSidecarUpload.h"

#include <cctype>
#include <cstdio>

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QUuid>

#include "cloud/CloudSidecarImages.h"
#include "cloud/CloudTranscriptPayload.h"
#include "recorder/RecordingSession.h"

namespace cloud {

namespace {

constexpr std::string_view kCrLf = "\r\n";

std::string trimmed(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).trimmed().toStdString();
}

// The id as one path segment, so it can't reach another path or the query.
std::string pathSegment(std::string_view text) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        const bool unreserved = (byte < 0x80 && std::isalnum(byte)) || c == '-' || c == '.' || c == '_' || c == '~';
        if (unreserved) {
            out += c;
        } else {
            out += '%';
            out += hex[byte >> 4];
            out += hex[byte & 0xF];
        }
    }
    return out;
}

}  // namespace

std::string defaultTitle(std::chrono::system_clock::time_point date) {
    const auto msecs = std::chrono::duration_cast<std::chrono::milliseconds>(date.time_since_epoch()).count();
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(msecs).toLocalTime();
    return "Screen Recording - " + QLocale().toString(local, QStringLiteral("MMM d 'at' h:mm AP")).toStdString();
}

std::string newSidecarBoundary() {
    return "kestrelcapture-" + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toStdString();
}

std::string multipartBody(std::string_view boundary, const std::vector<SidecarTextField>& fields,
                          const std::vector<SidecarFilePart>& files) {
    std::string body;
    const auto line = [&body](std::string_view text) {
        body += text;
        body += kCrLf;
    };
    const std::string separator = "--" + std::string(boundary);
    for (const SidecarTextField& field : fields) {
        line(separator);
        line("Content-Disposition: form-data; name=\"" + field.name + "\"");
        line("");
        line(field.value);
    }
    for (const SidecarFilePart& file : files) {
        line(separator);
        line("Content-Disposition: form-data; name=\"" + file.name + "\"; filename=\"" + file.fileName + "\"");
        line("Content-Type: " + file.contentType);
        line("");
        line(file.bytes);
    }
    line(separator + "--");
    return body;
}

std::expected<platform::HttpRequest, CloudUploadError> makeAssetsRequest(
    std::string_view assetID, const std::vector<SidecarTextField>& fields, const std::vector<SidecarFilePart>& files,
    std::string_view workerURL, std::string_view token, std::string_view boundary) {
    auto url = workerEndpoint(workerURL, "/api/assets/" + pathSegment(assetID));
    if (!url) return std::unexpected(url.error());
    auto authorization = bearerAuthorization(token);
    if (!authorization) return std::unexpected(authorization.error());
    platform::HttpRequest request;
    request.method = "POST";
    request.url = std::move(*url);
    request.headers = {{"Authorization", std::move(*authorization)},
                       {"Content-Type", "multipart/form-data; boundary=" + std::string(boundary)}};
    request.body = multipartBody(boundary, fields, files);
    request.idleTimeout = std::chrono::seconds(120);
    return request;
}

std::expected<void, CloudUploadError> postAssets(platform::Http& http, std::string_view assetID,
                                                 const std::vector<SidecarTextField>& fields,
                                                 const std::vector<SidecarFilePart>& files,
                                                 std::string_view workerURL, std::string_view token,
                                                 const foundation::CancellationToken& cancel) {
    if (fields.empty() && files.empty()) return {};
    const auto request = makeAssetsRequest(assetID, fields, files, workerURL, token, newSidecarBoundary());
    if (!request) return std::unexpected(request.error());
    const auto sent = http.send(*request, {}, cancel);
    if (sent && sent->status == 200) return {};
    CloudUploadError error = sent ? serverFailure(*sent) : transportFailure(sent.error());
    // A server may say back what it was sent.
    error.removeSecret(token);
    return std::unexpected(error);
}

void uploadSidecars(const SidecarJob& job, const platform::MovieReader& reader, platform::Http& http,
                    const foundation::CancellationToken& cancel) {
    if (cancel.isCancelled()) return;
    std::vector<SidecarTextField> fields;
    std::vector<SidecarFilePart> files;

    std::string title = job.title ? trimmed(*job.title) : std::string();
    if (title.empty()) title = defaultTitle(job.date);
    fields.push_back({"title", std::move(title)});

    if (const auto poster = posterJPEG(reader, job.movieURL))
        files.push_back({"poster", "poster.jpg", "image/jpeg", poster->toStdString()});
    if (cancel.isCancelled()) return;
    if (const auto board = storyboard(reader, job.movieURL, cancel)) {
        files.push_back({"storyboard", "storyboard.jpg", "image/jpeg", board->jpeg.toStdString()});
        fields.push_back({"storyboard_meta", board->meta});
    }
    if (job.sessionURL) {
        const recorder::RecordingSession session(*job.sessionURL);
        if (const auto payload = transcript(session, job.movieURL)) {
            if (std::string text = payload->encoded(); !text.empty())
                fields.push_back({"transcript", std::move(text)});
        }
    }

    if (cancel.isCancelled()) return;
    const auto posted = postAssets(http, job.assetID, fields, files, job.workerURL, job.token, cancel);
    if (!posted && !cancel.isCancelled()) {
        const std::string line = "Sidecar upload failed for " + job.assetID + ": " + posted.error().description() + "\n";
        std::fputs(line.c_str(), stdout);
        std::fflush(stdout);
    }
}

}  // namespace cloud
