#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QDateTime>
#include <QLocale>

#include "foundation/AtomicFile.h"
#include "foundation/JsonCoding.h"
#include "recorder/RecordingProjectMetadata.h"
#include "studio/document/RecordingEditDocument.h"

namespace recorder {

namespace fs = std::filesystem;

// One recording's session folder, "Kestrelcapture_<yyyy-MM-dd-HH-mm-ss>_<6 hex>.zephyrsnaprec"
// under the storage root's "Recordings" folder. It holds the screen movie, an optional camera
// movie, the JSON side files and at most one exported movie. Nothing is cached: every operation
// reads the disk anew. Every session file is written and read with the session coding.
class RecordingSession {
public:
    static constexpr std::string_view kPathExtension = "zephyrsnaprec";
    static constexpr std::string_view kScreenMovie = "screen.mov";
    static constexpr std::string_view kCameraMovie = "camera.mov";
    static constexpr std::string_view kManifest = "capture.json";
    static constexpr std::string_view kInput = "input.json";
    static constexpr std::string_view kProject = "project.json";
    static constexpr std::string_view kEdit = "edit.json";
    static constexpr std::string_view kEditDraft = "edit.draft.json";
    static constexpr std::string_view kRenderStamp = "render.json";
    static constexpr std::string_view kStartingZooms = "starting-zooms.json";
    // Disk space the recorder holds while it records, so the side files still fit when the
    // movie has filled the disk; given back before they are written at the stop.
    static constexpr std::string_view kSpaceReserve = ".reserved-space";

    explicit RecordingSession(fs::path directoryURL) : m_directoryURL(std::move(directoryURL)) {}

    const fs::path& directoryURL() const { return m_directoryURL; }
    bool operator==(const RecordingSession&) const = default;

    // The storage root's "Recordings" folder; neither is created here.
    static fs::path recordingsRootURL();
    // Names and creates a new session folder, with the storage root and the Recordings folder
    // when they don't exist yet. `now` names it, in the user's time zone.
    [[nodiscard]] static std::expected<RecordingSession, foundation::FileError> makeNew(
        foundation::Date now = foundation::Date::now());
    // The sessions in the Recordings folder, in the order the file system lists them; empty when
    // the folder can't be listed.
    static std::vector<RecordingSession> allSessions();
    // A folder with the extension "zephyrsnaprec" (case-sensitive) that holds "screen.mov".
    static bool isRecordingFolder(const fs::path& url);
    // The local date and time a folder base name was made at ("…_2025-03-05-14-07-09_…"),
    // when it has six numbers that make one.
    static std::optional<QDateTime> startTimeInName(std::string_view baseName);
    // How finely a default title gives the start time.
    enum class TitleTime { minute, second };
    // "Recording · Mar 5, 2:07 PM" for a base name with its start time; otherwise the name.
    // With `second`, "Recording · Mar 5, 2:07:09 PM": recordings of one minute told apart.
    static std::string displayTitle(std::string_view baseName, const QLocale& locale = QLocale::system(),
                                    TitleTime precision = TitleTime::minute);

    // The session coding of every session file.
    template <typename T>
    static std::expected<std::string, foundation::json::EncodeError> encode(const T& record) {
        return foundation::json::encode(record, foundation::json::Coding::Session);
    }
    // `dropped` gets the values a decode left out (foundation::json::decode).
    template <typename T>
    static std::expected<T, foundation::json::DecodeError> decode(
        std::string_view bytes, std::vector<foundation::json::DroppedValue>* dropped = nullptr) {
        return foundation::json::decode<T>(bytes, foundation::json::Coding::Session, dropped);
    }
    // Reads and decodes a side file; a missing, unreadable or undecodable one gives nothing.
    template <typename T>
    std::optional<T> readRecord(std::string_view fileName,
                                std::vector<foundation::json::DroppedValue>* dropped = nullptr) const {
        auto bytes = foundation::readFile(fileURL(fileName));
        if (!bytes) return std::nullopt;
        auto record = decode<T>(*bytes, dropped);
        if (!record) return std::nullopt;
        return std::move(*record);
    }

    // The folder's name without its extension.
    std::string baseName() const;
    fs::path fileURL(std::string_view fileName) const { return m_directoryURL / fileName; }

    bool hasCameraRecording() const;
    // A readable draft that differs from "edit.json", or one with no readable "edit.json".
    bool hasUnsavedDraft() const;
    // The exported movie that exists; the ".mov" one when both do.
    std::optional<fs::path> exportedMovieURL() const;
    fs::path exportURL(studio::VideoExportContainer container) const;
    // The exported movie when it shows `document`.
    std::optional<fs::path> upToDateExportURL(const std::optional<studio::RecordingEditDocument>& document) const;
    // Moves a rendered movie into the folder under the name of its container (an unknown
    // extension counts as mov), removes the other container's export and stamps it.
    [[nodiscard]] std::expected<fs::path, foundation::FileError> adoptExport(
        const fs::path& movie, const std::optional<studio::RecordingEditDocument>& document) const;
    // Writes "render.json" for the edit state the export shows; failures are ignored.
    void writeRenderStamp(const std::optional<studio::RecordingEditDocument>& document) const;
    void removeExports() const;
    void removeDraft() const;
    // Removes the folder and everything in it, not to the Trash; failures are ignored.
    void deleteFolder() const;
    // Sets the length "capture.json" gives, the rest of the record as it was: for a screen movie
    // cut off short of the length the recording ended with, the length it holds. Nothing without
    // a readable record; a failed write is logged.
    void setManifestDuration(double seconds) const;

    // "project.json": each write reads the record afresh, changes one field, sets the version
    // to 1 and writes it back atomically; nothing is reported and a missing folder isn't made.
    RecordingProjectMetadata projectMetadata() const;
    void markProjectOpened(foundation::Date now = foundation::Date::now()) const;
    void markProjectSaved(foundation::Date now = foundation::Date::now()) const;
    // Stores the name as given (the Library trims it and calls only with a changed name).
    void renameProject(const std::string& name) const;
    // The Studio's rename: an empty name brings back the default title.
    void setProjectDisplayName(const std::string& name) const;

private:
    template <typename Change>
    void updateProjectMetadata(Change change) const;

    fs::path m_directoryURL;
};

}  // namespace recorder
