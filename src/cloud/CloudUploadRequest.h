#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Http.h"

namespace platform {
class ImageCodec;
class MovieReader;
}  // namespace platform

namespace cloud {

// The endpoint's record of a stored upload.
struct CloudUploadResult {
    std::string id;
    std::string url;  // the share link
    std::string filename;
    std::int64_t size = 0;
};

struct CloudUploadError {
    enum class Kind {
        serverError,      // an answer other than 201: `status` and `body`
        notConfigured,
        invalidURL,
        insecureURL,      // plain http to another computer
        invalidToken,     // a token that can't go in a header
        invalidResponse,
        unreadableAnswer, // a body that is not JSON: `message` is the reader's
        transport,        // the transfer failed: `message` is the transport's, `transportKind` why
    };
    Kind kind = Kind::invalidResponse;
    int status = 0;
    std::string body;
    std::string message;
    std::optional<platform::HttpError::Kind> transportKind;

    // What happened, in the user's words: "The upload address refused the token".
    [[nodiscard]] std::string summary() const;
    // The server's or the transport's own words, short, for after the summary: "HTTP 401: bad
    // token", "Empty reply from server"; "" when there are none.
    [[nodiscard]] std::string detail() const;
    // The sentence the user reads: the summary, then the detail in brackets.
    [[nodiscard]] std::string description() const;
    // Takes the token out of what the server or the transport said, wherever it stands.
    void removeSecret(std::string_view token);
};

// The failure of a request the transport couldn't carry through.
CloudUploadError transportFailure(const platform::HttpError& error);
// A server's answer that is not the one expected: its status and its body when that is text.
CloudUploadError serverFailure(const platform::HttpResponse& response);

enum class MediaKind { image, video };

// What one upload sends: the file and the facts about it, with the settings it goes by.
struct UploadFacts {
    std::filesystem::path file;  // streamed from disk while sending
    std::string fileName;
    std::string mimeType;
    MediaKind mediaKind = MediaKind::image;
    std::optional<std::pair<int, int>> pixelSize;
    std::optional<double> duration;
    std::optional<std::string> title;
    bool socialEnabled = true;
    std::string workerURL;
    std::string uploadToken;
};

// By the file's extension, in any case; "application/octet-stream" when unknown.
std::string mimeType(const std::filesystem::path& file);
// Video for "video/…", image for everything else.
MediaKind mediaKind(std::string_view mimeType);

// The pixel width and height of the file's first image, as stored (no orientation applied),
// read by the program's own picture decoders (HEIC included); none when the file can't be read
// as a picture. Reads the file: off the main thread only.
std::optional<std::pair<int, int>> imagePixelSize(const platform::ImageCodec& images, const std::filesystem::path& file);

struct VideoMetadata {
    std::optional<std::pair<int, int>> pixelSize;  // upright, rotation applied
    std::optional<double> duration;                // seconds, finite and above 0
};
// Whatever can be read of the movie, each fact on its own: a movie whose length can't be read
// keeps its size. Never fails. Reads the file: off the main thread only.
VideoMetadata videoMetadata(const platform::MovieReader& movies, const std::filesystem::path& file);

// The worker URL trimmed of white space and of "/" at both ends, with "https://" in front unless
// it starts with "http" in any case.
std::string normalizedWorkerBase(std::string_view workerURL);
// normalizedWorkerBase + `path`, when that is an absolute http(s) URL with a host; plain http
// only to this computer (loopback).
std::expected<std::string, CloudUploadError> workerEndpoint(std::string_view workerURL, std::string_view path);

// The "X-Title" form: letters, digits and - . _ ~ ! $ & ' ( ) * + , ; = : @ / ? kept, every other
// byte as %XX (upper-case hex).
std::string percentEncodedTitle(std::string_view title);
// The "X-Filename" form: the name as it is, but control bytes and bytes that are not part of
// valid UTF-8 as %XX, so a name can't split the header.
std::string headerSafeFileName(std::string_view name);
// The shortest text that reads back as `seconds`, with at least one digit after the point.
std::string durationText(double seconds);
// "Bearer " + the token trimmed; a token holding a control character is refused.
std::expected<std::string, CloudUploadError> bearerAuthorization(std::string_view token);

// The PUT to "<base>/api/upload".
std::expected<platform::HttpRequest, CloudUploadError> makeUploadRequest(const UploadFacts& facts);
// Only a 201 with "id", "url", "filename" as texts and "size" as a whole number succeeds.
std::expected<CloudUploadResult, CloudUploadError> parseUploadResponse(const platform::HttpResponse& response);

// Sends one upload and reads its answer. The progress fractions (0…1) come on the sending
// thread; after a valid answer a last 1.0. Blocking: off the main thread only.
std::expected<CloudUploadResult, CloudUploadError> performUpload(platform::Http& http, const UploadFacts& facts,
                                                                 const std::function<void(double)>& progress,
                                                                 const foundation::CancellationToken& cancel);

}  // namespace cloud
