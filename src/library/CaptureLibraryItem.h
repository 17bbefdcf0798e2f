#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include <QLocale>

#include "foundation/Date.h"
#include "foundation/Uuid.h"
#include "recorder/RecordingSession.h"

namespace library {

namespace fs = std::filesystem;

struct ScreenshotHistoryItem;

// Names the history gives automatically: "Kestrel Capture 2025-03-05 at 14.07.09.png" and
// their older spellings. Anchored at the start only, so a copy number or extension may follow.
bool isAutomaticCaptureName(const std::string& name);
// The automatic title of a capture of `kind` ("Screenshot", "GIF", "Motion"): the kind, " · "
// and its time ("Mar 4, 9:05 AM"); a card shows the time alone in its place.
std::string automaticCaptureTitle(std::string_view kind, foundation::Date createdAt,
                                  const QLocale& locale = QLocale::system());

// One entry of the Library: a screenshot, GIF, Motion video or imported movie of the history,
// or a recording session folder with the history rows that name it. Made only by the Library
// scan and replaced whole by the next one; a plain value, safe to hand between threads.
struct CaptureLibraryItem {
    // A history row's id as upper-case UUID text, or "recording:" + the folder's standardized path.
    std::string id;
    std::set<foundation::Uuid> historyIDs;  // the history rows this entry stands for
    std::string name;
    fs::path fileURL;  // what is opened, copied, exported, previewed and thumbnailed
    std::optional<recorder::RecordingSession> session;
    foundation::Date createdAt;
    foundation::Date modifiedAt;
    std::int64_t pixelWidth = 0;
    std::int64_t pixelHeight = 0;
    std::optional<double> duration;  // seconds
    bool isVideo = false;
    bool isMotion = false;
    bool hasEdits = false;
    bool hasDraft = false;
    std::optional<std::string> cloudURL;
    // The file's path, ":" and a modification date in seconds since 1970: a new key whenever
    // the picture may have changed.
    std::string thumbnailKey;

    bool operator==(const CaptureLibraryItem&) const = default;

    // The Library order: newest createdAt first; equal dates by ascending id (a history item,
    // whose id starts with a hex digit, before a recording).
    static bool libraryOrder(const CaptureLibraryItem& a, const CaptureLibraryItem& b);

    // fileURL's extension, lower-cased, without the dot.
    std::string pathExtension() const;

    // Texts of a card. Dates are shown in the user's time zone, in `locale`'s words.
    std::string displayTitle(const QLocale& locale = QLocale::system()) const;
    // The card's title: an automatic title ("Screenshot · …") gives way to the capture's
    // time, "Today, 2:07 PM", "Yesterday, 9:15 AM" or "Mar 5, 2:07 PM" as seen at `now`; a
    // name of the user's own stays.
    std::string cardTitle(foundation::Date now, const QLocale& locale = QLocale::system()) const;
    std::string kindLabel() const;
    // The creation date, " · ", then a video's duration or a picture's size.
    std::string detailText(const QLocale& locale = QLocale::system()) const;
    // A grid card's second line: "GIF · 640 × 400", "Screenshot · 1920 × 1080", "Video",
    // "Recording" or "Recording · Edited".
    std::string gridSubtitle() const;
    std::string durationText() const;
    std::string dimensionsText() const;
    // A GIF, or a movie that isn't a recording project: played rather than edited.
    bool isPlayable() const;
    // What stands for the capture on disk as a whole: a recording's folder, else the file.
    fs::path locationURL() const;
    // What a drag of the card carries: the file; for a recording its exported movie, and
    // nothing while the recording has unsaved edits or was never exported.
    std::optional<fs::path> dragURL() const;
    // The movie that plays over the card under the pointer: a video's own file; for a
    // recording its exported movie, or "screen.mov" while it has unsaved edits or was never
    // exported. Nothing for a picture or a GIF.
    std::optional<fs::path> previewURL() const;
};

// A copy of one history row that a scan off the main thread can read.
struct CaptureLibraryHistorySnapshot {
    foundation::Uuid id;
    std::string name;  // the display name when there is one (even empty), else the file name
    std::string fileName;
    std::optional<std::string> sessionPath;
    foundation::Date createdAt;
    foundation::Date modifiedAt;
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::optional<double> duration;
    bool isVideo = false;
    std::optional<bool> isMotion;
    bool hasEdits = false;
    std::optional<std::string> cloudURL;

    explicit CaptureLibraryHistorySnapshot(const ScreenshotHistoryItem& item);
    CaptureLibraryHistorySnapshot() = default;
};

// Seconds written as a double's shortest text that reads back the same, whole numbers with a
// trailing ".0" ("1741180029.0", "1741180029.25").
std::string secondsText(double seconds);

}  // namespace library
