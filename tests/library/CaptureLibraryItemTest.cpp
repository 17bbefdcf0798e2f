#include <cmath>
#include <limits>

#include <QDateTime>
#include <QUrl>
#include <gtest/gtest.h>

#include "library/CaptureLibraryItem.h"
#include "library/view/CaptureCard.h"
#include "support/TempStorage.h"

namespace library {
namespace {

namespace fs = std::filesystem;
using foundation::Date;
using recorder::RecordingSession;

const QLocale kUS(QLocale::English, QLocale::UnitedStates);

// 2026-03-04 09:05 in the user's time zone.
Date morning() {
    const QDateTime local(QDate(2026, 3, 4), QTime(9, 5, 30));
    return Date::fromUnixSeconds(static_cast<double>(local.toSecsSinceEpoch()));
}

CaptureLibraryItem item(const std::string& name, const std::string& file, bool isVideo = false) {
    CaptureLibraryItem result;
    result.name = name;
    result.fileURL = "/data/History/" + file;
    result.isVideo = isVideo;
    result.createdAt = morning();
    return result;
}

TEST(CaptureLibraryItemTest, DisplayTitles) {
    struct Case {
        const char* name;
        const char* file;
        bool isVideo;
        const char* expected;
    };
    const Case cases[] = {
        {"Kestrel Capture 2026-03-04 at 09.05.30.png", "a.png", false,
         "Screenshot \u00B7 Mar 4, 9:05 AM"},
        {"KestrelCapture_2026-03-04_09.05.30-2.png", "a.png", false,
         "Screenshot \u00B7 Mar 4, 9:05 AM"},
        {"Zephyrsnap 2026-03-04 09.05.30", "a.png", false, "Screenshot \u00B7 Mar 4, 9:05 AM"},
        // A GIF is titled as one even though it counts as a video.
        {"Kestrel Capture 2026-03-04 at 09.05.30.gif", "a.GIF", true, "GIF \u00B7 Mar 4, 9:05 AM"},
        {"Renamed shot", "a.png", false, "Renamed shot"},
        // Anchored at the start: a leading word keeps the name.
        {"Copy of Kestrel Capture 2026-03-04 at 09.05.30", "a.png", false,
         "Copy of Kestrel Capture 2026-03-04 at 09.05.30"},
        {"kestrel capture 2026-03-04 at 09.05.30", "a.png", false,
         "kestrel capture 2026-03-04 at 09.05.30"},
        // Movies always show their name.
        {"Kestrel Capture 2026-03-04 at 09.05.30.mp4", "a.mp4", true,
         "Kestrel Capture 2026-03-04 at 09.05.30.mp4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(item(c.name, c.file, c.isVideo).displayTitle(kUS), c.expected);
    }
}

TEST(CaptureLibraryItemTest, CardTitlesNameTheDayOfAnAutomaticTitle) {
    const auto at = [](int days, int hour) {
        const QDateTime local(QDate(2026, 3, 4).addDays(days), QTime(hour, 0));
        return Date::fromUnixSeconds(static_cast<double>(local.toSecsSinceEpoch()));
    };
    const std::string automatic = "Kestrel Capture 2026-03-04 at 09.05.30.png";
    struct Case {
        const char* name;
        std::string itemName;
        Date now;
        const char* expected;
    };
    const Case cases[] = {
        {"later the same day", automatic, at(0, 23), "Today, 9:05 AM"},
        {"the next day", automatic, at(1, 0), "Yesterday, 9:05 AM"},
        {"two days on", automatic, at(2, 12), "Mar 4, 9:05 AM"},
        {"a name of the user's own", "Login page", at(0, 23), "Login page"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(item(c.itemName, "a.png").cardTitle(c.now, kUS), c.expected);
    }
    EXPECT_EQ(item(automatic, "a.gif", true).cardTitle(at(0, 23), kUS), "Today, 9:05 AM");
    EXPECT_EQ(item(automatic, "a.png").cardTitle(at(1, 0), QLocale(QLocale::German, QLocale::Germany)),
              "Yesterday, 09:05");
}

TEST(CaptureLibraryItemTest, DurationTexts) {
    struct Case {
        std::optional<double> seconds;
        const char* expected;
    };
    const Case cases[] = {
        {59.5, "1:00"},  // to the nearest second, as every clock of the program reads
        {86.6, "1:27"},  // the Studio reads 1:27 and 1:26.6
        {0, "0:00"},
        {75, "1:15"},
        {3599, "59:59"},
        {3600, "1:00:00"},
        {3725.4, "1:02:05"},
        {std::nullopt, "\u2014"},
        {-1, "\u2014"},
        {std::numeric_limits<double>::infinity(), "\u2014"},
        {std::nan(""), "\u2014"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        CaptureLibraryItem movie = item("m", "m.mp4", true);
        movie.duration = c.seconds;
        EXPECT_EQ(movie.durationText(), c.expected);
    }
    CaptureLibraryItem huge = item("m", "m.mp4", true);
    huge.duration = 1e300;
    EXPECT_FALSE(huge.durationText().empty());
}

TEST(CaptureLibraryItemTest, KindsSizesAndPlayability) {
    CaptureLibraryItem shot = item("s", "s.png");
    shot.pixelWidth = 1920;
    shot.pixelHeight = 1080;
    EXPECT_EQ(shot.dimensionsText(), "1920 \u00D7 1080");
    EXPECT_EQ(shot.kindLabel(), "Screenshot");
    EXPECT_FALSE(shot.isPlayable());
    EXPECT_EQ(shot.detailText(kUS), "Mar 4, 2026 \u00B7 1920 \u00D7 1080");
    shot.pixelWidth = 0;
    EXPECT_EQ(shot.dimensionsText(), "Unknown");

    CaptureLibraryItem motion = item("m", "m.mp4", true);
    motion.isMotion = true;
    motion.duration = 8;
    EXPECT_EQ(motion.kindLabel(), "Video");
    EXPECT_TRUE(motion.isPlayable());
    EXPECT_EQ(motion.detailText(kUS), "Mar 4, 2026 \u00B7 0:08");
    EXPECT_EQ(motion.locationURL(), motion.fileURL);

    EXPECT_TRUE(item("g", "g.gif").isPlayable());

    CaptureLibraryItem recording = item("r", "screen.mov", true);
    recording.session = RecordingSession("/data/Recordings/R.zephyrsnaprec");
    EXPECT_EQ(recording.kindLabel(), "Recording Project");
    EXPECT_FALSE(recording.isPlayable());
    EXPECT_EQ(recording.locationURL(), "/data/Recordings/R.zephyrsnaprec");
}

class CaptureLibraryItemFilesTest : public testing_support::TempStorage {};

TEST_F(CaptureLibraryItemFilesTest, TheHoverVideoIsTheVideoTheExportOrTheScreenMovie) {
    EXPECT_EQ(item("s", "shot.png").previewURL(), std::nullopt);
    EXPECT_EQ(item("g", "Clip.GIF", true).previewURL(), std::nullopt);
    const CaptureLibraryItem video = item("v", "talk.mp4", true);
    EXPECT_EQ(video.previewURL(), video.fileURL);

    CaptureLibraryItem recording = item("r", "screen.mov", true);
    recording.session = RecordingSession(root() / "R.zephyrsnaprec");
    fs::create_directories(recording.session->directoryURL());
    const fs::path screen = recording.session->directoryURL() / "screen.mov";
    EXPECT_EQ(recording.previewURL(), screen);  // never exported
    const fs::path movie = recording.session->exportURL(studio::VideoExportContainer::mp4);
    writeFile(movie, "movie");
    EXPECT_EQ(recording.previewURL(), movie);
    recording.hasDraft = true;  // unsaved edits: the footage, not the stale export
    EXPECT_EQ(recording.previewURL(), screen);
}

TEST_F(CaptureLibraryItemFilesTest, ADragOffersTheFileOrTheExportedMovie) {
    const CaptureLibraryItem shot = item("s", "shot.png");
    EXPECT_EQ(shot.dragURL(), shot.fileURL);

    CaptureLibraryItem recording = item("r", "screen.mov", true);
    recording.session = RecordingSession(root() / "R.zephyrsnaprec");
    fs::create_directories(recording.session->directoryURL());
    EXPECT_EQ(recording.dragURL(), std::nullopt);  // never exported

    const fs::path movie = recording.session->exportURL(studio::VideoExportContainer::mp4);
    writeFile(movie, "movie");
    EXPECT_EQ(recording.dragURL(), movie);
    recording.hasDraft = true;  // unsaved edits: the export no longer shows it
    EXPECT_EQ(recording.dragURL(), std::nullopt);

    // The card's drag carries the file URL, or nothing at all.
    const auto data = CaptureCard::dragData(shot);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->urls(), QList<QUrl>{QUrl::fromLocalFile(QString::fromStdString(shot.fileURL.string()))});
    EXPECT_EQ(CaptureCard::dragData(recording), nullptr);
}

TEST(CaptureLibraryItemTest, AGridCardsSecondLineNamesTheKindItsSizeOrItsEdits) {
    CaptureLibraryItem shot = item("s", "s.png");
    shot.pixelWidth = 1920;
    shot.pixelHeight = 1080;
    CaptureLibraryItem unsized = shot;
    unsized.pixelHeight = 0;
    CaptureLibraryItem gif = item("g", "Clip.GIF", true);
    gif.pixelWidth = 640;
    gif.pixelHeight = 400;
    gif.isMotion = true;  // the file's kind comes first
    CaptureLibraryItem video = item("v", "talk.mp4", true);
    video.hasEdits = true;  // a video without a recording has nothing to edit in the Studio
    CaptureLibraryItem recording = item("r", "screen.mov", true);
    recording.session = RecordingSession("/data/Recordings/R.zephyrsnaprec");
    CaptureLibraryItem edited = recording;
    edited.hasEdits = true;
    const struct {
        const char* name;
        CaptureLibraryItem item;
        std::string line;
    } cases[] = {
        {"screenshot", shot, "Screenshot \u00B7 1920 \u00D7 1080"},
        {"screenshot without a size", unsized, "Screenshot \u00B7 Unknown"},
        {"GIF", gif, "GIF \u00B7 640 \u00D7 400"},
        {"imported video", video, "Video \u00B7 Edited"},
        {"recording", recording, "Recording"},
        {"edited recording", edited, "Recording \u00B7 Edited"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.item.gridSubtitle(), c.line);
    }
}

TEST(CaptureLibraryItemTest, SecondsTexts) {
    EXPECT_EQ(secondsText(1741180029.0), "1741180029.0");
    EXPECT_EQ(secondsText(1741180029.25), "1741180029.25");
    EXPECT_EQ(secondsText(0), "0.0");
    EXPECT_EQ(secondsText(-62135596800.0), "-62135596800.0");
}

}  // namespace
}  // namespace library
