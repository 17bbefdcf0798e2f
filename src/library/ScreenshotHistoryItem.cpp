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
    // A name that isn't a plain file name leads nowhere: the empty path names no file.
    return historyFileURL(fileName).value_or(fs::path());
}

fs::path ScreenshotHistoryItem::studioURL() const {
    if (const auto folder = recordingSessionURL()) return *folder;
    return historyFileURL(fileName).value_or(fs::path());
}

namespace {

using I = ScreenshotHistoryItem;
constexpr std::tuple kFields{
    json::Field{"id", &I::id},
    json::Field{"createdAt", &I::createdAt},
    json::Field{"updatedAt", &I::updatedAt},
    json::Field{"fileName", &I::fileName},
    json::Field{"pixelWidth", &I::pixelWidth},
    json::Field{"pixelHeight", &I::pixelHeight},
    // A row of a kind this version doesn't know is no picture: it is left out, not read as one.
    json::Field{"kind", &I::kind, json::Missing::keepsDefault, json::Unreadable::fails},
    json::Field{"duration", &I::duration},
    json::Field{"cloudURL", &I::cloudURL},
    json::Field{"hasEdits", &I::hasEdits, json::Missing::keepsDefault},
    json::Field{"recordingSessionPath", &I::recordingSessionPath},
    json::Field{"displayName", &I::displayName},
    json::Field{"isMotion", &I::isMotion},
};

}  // namespace

void ScreenshotHistoryItem::encode(json::ObjectWriter& out) const {
    json::encodeFields(out, *this, kFields);
}

std::expected<ScreenshotHistoryItem, json::DecodeError> ScreenshotHistoryItem::decode(const json::ObjectReader& in) {
    return json::decodeFields<ScreenshotHistoryItem>(in, kFields);
}

}  // namespace library
