#pragma once

#include <chrono>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cloud/CloudUploadRequest.h"
#include "foundation/BackgroundTask.h"

namespace platform {
class MovieReader;
}  // namespace platform

namespace cloud {

// The side files of an uploaded recording: one multipart form POSTed to
// "<worker>/api/assets/<id>" with the title, the poster, the storyboard and the transcript.

struct SidecarTextField {
    std::string name;
    std::string value;
    bool operator==(const SidecarTextField&) const = default;
};

struct SidecarFilePart {
    std::string name;
    std::string fileName;
    std::string contentType;
    std::string bytes;
    bool operator==(const SidecarFilePart&) const = default;
};

// "Screen Recording - " and the date as "MMM d 'at' h:mm AP", in the program's locale (the
// system's unless set) and this computer's time zone.
std::string defaultTitle(std::chrono::system_clock::time_point date);

// "kestrelcapture-" and a new UUID in upper case.
std::string newSidecarBoundary();

// The form: the text fields, then the file parts, each in its order, every line ending in CR LF.
std::string multipartBody(std::string_view boundary, const std::vector<SidecarTextField>& fields,
                          const std::vector<SidecarFilePart>& files);

// The POST of the form to "<worker>/api/assets/<id>", the id as one path segment (every byte but
// letters, digits and - . _ ~ as %XX), with only the bearer and the form's content type.
std::expected<platform::HttpRequest, CloudUploadError> makeAssetsRequest(
    std::string_view assetID, const std::vector<SidecarTextField>& fields, const std::vector<SidecarFilePart>& files,
    std::string_view workerURL, std::string_view token, std::string_view boundary);

// Sends the form and takes only a 200 as success. Nothing is sent when both lists are empty.
// Blocking: off the main thread only.
std::expected<void, CloudUploadError> postAssets(platform::Http& http, std::string_view assetID,
                                                 const std::vector<SidecarTextField>& fields,
                                                 const std::vector<SidecarFilePart>& files,
                                                 std::string_view workerURL, std::string_view token,
                                                 const foundation::CancellationToken& cancel = {});

// What the uploader hands the side-file job once a movie is up.
struct SidecarJob {
    std::string assetID;
    std::filesystem::path movieURL;
    std::optional<std::filesystem::path> sessionURL;  // none: no transcript is sent
    std::chrono::system_clock::time_point date;       // for the default title
    std::optional<std::string> title;
    std::string workerURL;
    std::string token;
};

// Makes the poster, the storyboard and the transcript one after another, leaving out what
// can't be made, and posts the form. A failure only prints "Sidecar upload failed for <id>: …"
// to standard output. Blocking: run it as a background task nobody waits for. Once `cancel`
// is cancelled (the program quits) it stops at the next step, the post included, and says
// nothing.
void uploadSidecars(const SidecarJob& job, const platform::MovieReader& reader, platform::Http& http,
                    const foundation::CancellationToken& cancel = {});

}  // namespace cloud
