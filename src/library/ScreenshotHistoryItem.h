#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "foundation/JsonCoding.h"
#include "library/PreviewMediaKind.h"

namespace library {

namespace fs = std::filesystem;

// One row of the screenshot history: a capture file in the storage root's "History" folder, or
// a recording that stays in its session folder. Stored in "history.json" with the history
// coding, keys in this order; absent optional fields are left out.
struct ScreenshotHistoryItem {
    foundation::Uuid id;
    foundation::Date createdAt;
    foundation::Date updatedAt;
    std::string fileName;  // a plain name inside "History"
    std::int64_t pixelWidth = 0;
    std::int64_t pixelHeight = 0;
    PreviewMediaKind kind = PreviewMediaKind::image;
    std::optional<double> duration;  // seconds
    std::optional<std::string> cloudURL;  // the share link
    bool hasEdits = false;
    std::optional<std::string> recordingSessionPath;  // absolute path of the session folder
    std::optional<std::string> displayName;
    std::optional<bool> isMotion;  // a missing value stays absent, it doesn't become false

    bool operator==(const ScreenshotHistoryItem&) const = default;

    // The session folder this row names, when it is a recording session inside the storage
    // root's "Recordings" folder. A path anywhere else is never acted on.
    std::optional<fs::path> recordingSessionURL() const;
    // The capture file: a recording's exported movie, else its "screen.mov"; for every other
    // row (and a recording whose folder doesn't resolve) the file named fileName in "History";
    // the empty path when fileName is not a plain file name.
    fs::path fileURL() const;
    // What the Studio opens for this row: the session folder of a recording, else fileURL().
    fs::path studioURL() const;

    void encode(foundation::json::ObjectWriter& out) const;
    static std::expected<ScreenshotHistoryItem, foundation::json::DecodeError> decode(
        const foundation::json::ObjectReader& in);
};

}  // namespace library
