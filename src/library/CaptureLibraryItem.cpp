#include "library/CaptureLibraryItem.h"

#include <cmath>
#include <cstdio>
#include <regex>

#include <QDateTime>
#include <QRegularExpression>
#include <QString>

#include "foundation/Json.h"
#include "library/ScreenshotHistoryItem.h"
#include "ui/ReadoutTexts.h"

namespace library {

namespace {

QDateTime localDateTime(foundation::Date date) {
    return QDateTime::fromMSecsSinceEpoch(
        static_cast<qint64>(std::floor(date.unixSeconds() * 1000.0)));
}

// Abbreviated month, day, hour and minute ("Mar 4, 9:05 AM"); with a day period only where
// the locale writes its times so.
bool writesTwelveHours(const QLocale& locale) {
    return locale.timeFormat(QLocale::ShortFormat).contains(QLatin1String("a"), Qt::CaseInsensitive);
}

QString shortDateTime(foundation::Date date, const QLocale& locale) {
    const QString pattern =
        writesTwelveHours(locale) ? QStringLiteral("MMM d, h:mm AP") : QStringLiteral("d MMM, HH:mm");
    return locale.toString(localDateTime(date), pattern);
}

// Hour and minute ("9:05 AM", "09:05").
QString shortTime(foundation::Date date, const QLocale& locale) {
    return locale.toString(localDateTime(date).time(),
                           writesTwelveHours(locale) ? QStringLiteral("h:mm AP") : QStringLiteral("HH:mm"));
}

// The locale's long date without the weekday and with an abbreviated month ("Mar 4, 2026",
// "4. März 2026").
QString abbreviatedDate(foundation::Date date, const QLocale& locale) {
    QString pattern = locale.dateFormat(QLocale::LongFormat);
    static const QRegularExpression weekday(QStringLiteral("d{4}[,.]?\\s*"));
    pattern.remove(weekday);
    pattern.replace(QStringLiteral("MMMM"), QStringLiteral("MMM"));
    return locale.toString(localDateTime(date).date(), pattern.trimmed());
}

}  // namespace

bool isAutomaticCaptureName(const std::string& name) {
    static const std::regex pattern(
        R"(^(Kestrel ?Capture|Zephyrsnap)[ _]\d{4}-\d{2}-\d{2}[ _](at )?\d{2}\.\d{2}\.\d{2})");
    return std::regex_search(name, pattern);
}

std::string automaticCaptureTitle(std::string_view kind, foundation::Date createdAt, const QLocale& locale) {
    return std::string(kind) + " \u00B7 " + shortDateTime(createdAt, locale).toStdString();
}

bool CaptureLibraryItem::libraryOrder(const CaptureLibraryItem& a, const CaptureLibraryItem& b) {
    if (a.createdAt == b.createdAt) return a.id < b.id;
    return a.createdAt > b.createdAt;
}

std::string CaptureLibraryItem::pathExtension() const {
    std::string extension = fileURL.extension().string();
    if (!extension.empty()) extension.erase(0, 1);
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension;
}

std::string CaptureLibraryItem::displayTitle(const QLocale& locale) const {
    const bool gif = pathExtension() == "gif";
    if (isVideo && !gif) return name;
    if (!isAutomaticCaptureName(name)) return name;
    return automaticCaptureTitle(gif ? "GIF" : "Screenshot", createdAt, locale);
}

std::string CaptureLibraryItem::cardTitle(foundation::Date now, const QLocale& locale) const {
    const bool gif = pathExtension() == "gif";
    const char* kind = gif ? "GIF" : isMotion ? "Motion" : isVideo ? "Recording" : "Screenshot";
    const std::string title = displayTitle(locale);
    if (!title.starts_with(std::string(kind) + " \u00B7 ")) return title;
    const QDate created = localDateTime(createdAt).date();
    const QDate today = localDateTime(now).date();
    const QString time = shortTime(createdAt, locale);
    if (created == today) return ("Today, " + time).toStdString();
    if (created == today.addDays(-1)) return ("Yesterday, " + time).toStdString();
    const QString day = locale.toString(
        created, writesTwelveHours(locale) ? QStringLiteral("MMM d") : QStringLiteral("d MMM"));
    return (day + ", " + time).toStdString();
}

std::string CaptureLibraryItem::kindLabel() const {
    if (session) return "Recording Project";
    return isVideo ? "Video" : "Screenshot";
}

std::string CaptureLibraryItem::detailText(const QLocale& locale) const {
    return abbreviatedDate(createdAt, locale).toStdString() + " \u00B7 " +
           (isVideo ? durationText() : dimensionsText());
}

std::string CaptureLibraryItem::gridSubtitle() const {
    if (pathExtension() == "gif") return "GIF \u00B7 " + dimensionsText();
    if (!isVideo) return "Screenshot \u00B7 " + dimensionsText();
    return std::string(session ? "Recording" : "Video") + (hasEdits ? " \u00B7 Edited" : "");
}

std::string CaptureLibraryItem::durationText() const {
    if (!duration || !std::isfinite(*duration) || *duration < 0) return "\u2014";
    return ui::clockText(*duration);
}

std::string CaptureLibraryItem::dimensionsText() const {
    if (pixelWidth <= 0 || pixelHeight <= 0) return "Unknown";
    return std::to_string(pixelWidth) + " \u00D7 " + std::to_string(pixelHeight);
}

bool CaptureLibraryItem::isPlayable() const {
    if (pathExtension() == "gif") return true;
    return isVideo && !session;
}

fs::path CaptureLibraryItem::locationURL() const {
    return session ? session->directoryURL() : fileURL;
}

CaptureLibraryHistorySnapshot::CaptureLibraryHistorySnapshot(const ScreenshotHistoryItem& item)
    : id(item.id),
      name(item.displayName.value_or(item.fileName)),
      fileName(item.fileName),
      sessionPath(item.recordingSessionPath),
      createdAt(item.createdAt),
      modifiedAt(item.updatedAt),
      width(item.pixelWidth),
      height(item.pixelHeight),
      duration(item.duration),
      isVideo(item.kind == PreviewMediaKind::video),
      isMotion(item.isMotion),
      hasEdits(item.hasEdits),
      cloudURL(item.cloudURL) {}

std::string secondsText(double seconds) {
    // Plain decimals from 1e-4 up to 2^53, the exponent form outside, as a double's text reads.
    std::string text = foundation::json::formatDouble(seconds);
    if (std::isfinite(seconds) && text.find_first_of(".e") == std::string::npos) text += ".0";
    return text;
}

std::optional<fs::path> CaptureLibraryItem::previewURL() const {
    if (!isVideo || pathExtension() == "gif") return std::nullopt;
    if (!session) return fileURL;
    const fs::path screen = session->fileURL("screen.mov");
    if (hasDraft) return screen;
    return session->exportedMovieURL().value_or(screen);
}

std::optional<fs::path> CaptureLibraryItem::dragURL() const {
    if (!session) return fileURL;
    if (hasDraft) return std::nullopt;
    return session->exportedMovieURL();
}

}  // namespace library
