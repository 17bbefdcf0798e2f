#include "library/ScreenshotHistoryItem.h"

#include "foundation/Paths.h"
#include "library/HistoryFiles.h"
#include "recorder/RecordingSession.h"

namespace library {

namespace json = foundation::json;
using foundation::Date;
using recorder::RecordingSession;

std::optional<fs::path> ScreenshotHistoryItem::recordingSessionURL() const {
    if (!recordingSessionPath) return std::nullopt;
    const fs::path folder = foundation::standardized(*recordingSessionPath);
    if (!foundation::isInside(folder, RecordingSession::recordingsRootURL())) return std::nullopt;
    if (!RecordingSession::isRecordingFolder(folder)) return std::nullopt;
    return folder;
}

fs::path ScreenshotHistoryItem::fileURL() const {
    if (const auto folder = recordingSessionURL()) {
        const RecordingSession session(*folder);
        return session.exportedMovieURL().value_or(session.fileURL(RecordingSession::kScreenMovie));
    }
    return historyFolderURL() / fileName;
}

fs::path ScreenshotHistoryItem::studioURL() const {
    if (const auto folder = recordingSessionURL()) return *folder;
    return historyFolderURL() / fileName;
}

void ScreenshotHistoryItem::encode(json::ObjectWriter& out) const {
    out.set("id", id)
        .set("createdAt", createdAt)
        .set("updatedAt", updatedAt)
        .set("fileName", fileName)
        .set("pixelWidth", pixelWidth)
        .set("pixelHeight", pixelHeight)
        .set("kind", kind)
        .setIfPresent("duration", duration)
        .setIfPresent("cloudURL", cloudURL)
        .set("hasEdits", hasEdits)
        .setIfPresent("recordingSessionPath", recordingSessionPath)
        .setIfPresent("displayName", displayName)
        .setIfPresent("isMotion", isMotion);
}

std::expected<ScreenshotHistoryItem, json::DecodeError> ScreenshotHistoryItem::decode(const json::ObjectReader& in) {
    ScreenshotHistoryItem item;
    item.id = in.required<foundation::Uuid>("id");
    item.createdAt = in.required<Date>("createdAt");
    item.updatedAt = in.required<Date>("updatedAt");
    item.fileName = in.required<std::string>("fileName");
    item.pixelWidth = in.required<std::int64_t>("pixelWidth");
    item.pixelHeight = in.required<std::int64_t>("pixelHeight");
    item.kind = in.value("kind", PreviewMediaKind::image);
    item.duration = in.optional<double>("duration");
    item.cloudURL = in.optional<std::string>("cloudURL");
    item.hasEdits = in.value("hasEdits", false);
    item.recordingSessionPath = in.optional<std::string>("recordingSessionPath");
    item.displayName = in.optional<std::string>("displayName");
    item.isMotion = in.optional<bool>("isMotion");
    return in.finish(item);
}

}  // namespace library
