#pragma once

#include <expected>
#include <functional>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <QObject>

#include "foundation/BackgroundTask.h"
#include "foundation/SerialQueue.h"
#include "library/HistoryIndexDamage.h"
#include "library/ScreenshotHistoryItem.h"

namespace platform {
class MovieReader;
}

namespace library {

struct HistoryError {
    enum class Kind {
        ImportFailed,  // the file couldn't be copied into "History"; nothing was entered
        SaveFailed,    // the list changed in memory but "history.json" wasn't written
        NoSuchFile,    // a file the operation needs is missing (an edited screenshot's base file)
        WriteFailed,   // files couldn't be written or put in place; what was there is back
        // Files couldn't be put back either: the copies are kept in the folder the
        // description names.
        RestoreFailed,
    };
    Kind kind;
    std::string description;
    int code = 0;  // errno of the failing call (ENOSPC, EROFS…), 0 when there was none
};

// Why an edited screenshot couldn't be saved or reverted; nothing changed unless the sentence
// names a folder of recovery files.
struct EditedScreenshotError {
    enum class Kind {
        fileWriteUnknown,    // the screenshot couldn't be entered into "History"
        fileReadNoSuchFile,  // a revert without a kept base image
        encoding,            // the document couldn't be encoded
        fileSystem,          // writing the document or replacing the files failed
    };
    Kind kind;
    std::string description;
};

// The screenshot history: every screenshot, GIF, Motion video, imported movie and entered
// recording, newest first, kept in "history.json" in the storage root with the files in its
// "History" folder. Loaded once, when it is made; from then on `items` is the truth and every
// change rewrites the whole index. Lives on the main thread.
//
// A row whose file is missing at load is hidden from `items` but kept in the index, so a folder
// that is briefly unreadable doesn't wipe the history; rows that can't be decoded are dropped,
// and the index they came from is copied aside once. An index cut short or with a damaged byte
// still gives every row that reads whole. A row must name a plain file inside "History" (or a
// recording session); one that leads elsewhere or names a symbolic link is dropped and logged.
// The index and imported files are the user's alone (0600).
class ScreenshotHistoryStore : public QObject {
    Q_OBJECT

public:
    explicit ScreenshotHistoryStore(const platform::MovieReader& movies, QObject* parent = nullptr);

    static fs::path storageRootURL();
    static fs::path indexURL();

    const std::vector<ScreenshotHistoryItem>& items() const { return m_items; }
    // Emits itemsChanged() unless the new list equals the current one.
    void setItems(std::vector<ScreenshotHistoryItem> items);

    // Writes the index atomically, after the writes still running in the background. A
    // failure is printed and returned; the list stays as it is and the next save tries again.
    [[nodiscard]] std::expected<void, HistoryError> save();
    // Returns once every index write begun so far is on disk.
    void waitForIndexWrites();

    // Copies a still image or GIF into "History" and enters it at the front. The source stays
    // where it is: a caller that made it as a temporary file deletes it once this succeeds.
    // A failure leaves nothing: no part of a copy, and no row or copy when the index couldn't
    // be saved (a row that isn't on disk would be gone after a restart).
    // A file that is missing or doesn't decode as a picture is refused, with the cause.
    [[nodiscard]] std::expected<fs::path, HistoryError> addScreenshot(const fs::path& source);
    // The same for a Motion video or an imported movie, probed for its size and duration.
    [[nodiscard]] std::expected<fs::path, HistoryError> addVideo(const fs::path& source, bool isMotion);

    // addScreenshot and addVideo in two halves, so a caller can copy a large file without
    // holding up the main thread. The first half checks the file, copies it into "History"
    // and reads its size; it may run on any thread (it touches nothing of the list), and a
    // cancelled token stops the copy and leaves nothing. enterImportedFile (main thread)
    // enters the copy at the front and saves, as addScreenshot does; a failure of either half
    // is what lastAddFailure tells afterwards.
    struct ImportedFile {
        ScreenshotHistoryItem item;
        fs::path copy;
    };
    [[nodiscard]] static std::expected<ImportedFile, HistoryError> copyScreenshotIn(
        const fs::path& source, const foundation::CancellationToken& cancel = {});
    [[nodiscard]] std::expected<ImportedFile, HistoryError> copyVideoIn(
        const fs::path& source, bool isMotion, const foundation::CancellationToken& cancel = {}) const;
    [[nodiscard]] std::expected<fs::path, HistoryError> enterImportedFile(
        std::expected<ImportedFile, HistoryError> imported);
    // A file the user brings in (dropped on the Library, opened with the program) keeps its own
    // name as the capture's name, where its copy in History takes a name of the history's.
    static std::expected<ImportedFile, HistoryError> namedAfterSource(
        std::expected<ImportedFile, HistoryError> imported, const fs::path& source);
    // Enters a finished recording that stays in its session folder; once per folder. Returns
    // the recording's movie. Only a save can fail, and the row stays in the list then.
    [[nodiscard]] std::expected<fs::path, HistoryError> addRecording(const fs::path& sessionURL);

    // A name of blanks only removes the name, so the automatic title shows again.
    [[nodiscard]] std::expected<void, HistoryError> rename(const foundation::Uuid& id, const std::string& name);
    [[nodiscard]] std::expected<void, HistoryError> setCloudURL(const std::string& link, const fs::path& fileURL);
    [[nodiscard]] std::expected<void, HistoryError> setCloudURL(const std::string& link, const foundation::Uuid& id);
    // Removes rows only; the files stay where they are.
    [[nodiscard]] std::expected<void, HistoryError> remove(const std::set<foundation::Uuid>& ids);
    [[nodiscard]] std::expected<void, HistoryError> removeItems(const fs::path& recordingSessionURL);

    // Edited screenshots keep the clean capture beside them ("shot.base.png") and the annotation
    // document ("shot.png.zephyrsnap") while "shot.png" holds the flattened result.
    //
    // Saves an edit as one change: the base image (written unless it is kept already), the
    // flattened picture over the screenshot and the document, then marks the row edited. A
    // screenshot outside "History" is entered from `baseSource` first and the edit lands on that
    // copy, whose URL is returned; the outside file is never changed. `encodeDocument` gets the
    // base image's file name to store in the document and gives back its JSON. The flattened
    // picture stays the caller's.
    using DocumentEncoder = std::function<std::expected<std::string, std::string>(const std::string& baseImageFileName)>;
    [[nodiscard]] std::expected<fs::path, EditedScreenshotError> saveEditedScreenshot(
        const fs::path& screenshot, const fs::path& baseSource, const fs::path& flattened,
        const DocumentEncoder& encodeDocument);

    // The same save in three steps, so a caller can write the files off the main thread:
    // editedScreenshotFiles (main thread) names the files of a save to a screenshot inside
    // "History", nothing for one outside (whose save must import it: saveEditedScreenshot);
    // writeEditedScreenshotFiles (any thread) writes them as one change; finishEditedSave
    // (main thread, after a write that succeeded) marks the row edited and writes the index in
    // the background, in order with every other index write.
    struct EditedScreenshotFiles {
        fs::path screenshot;
        fs::path base;
        // The picture copied to `base`; nothing when the base file is kept as it is.
        std::optional<fs::path> baseSource;
    };
    std::optional<EditedScreenshotFiles> editedScreenshotFiles(const fs::path& screenshot,
                                                               const fs::path& baseSource) const;
    // A save ends any saved edit waiting aside (keepEditedScreenshotFiles).
    [[nodiscard]] static std::expected<void, EditedScreenshotError> writeEditedScreenshotFiles(
        const EditedScreenshotFiles& files, const fs::path& flattened, const DocumentEncoder& encodeDocument);
    void finishEditedSave(const fs::path& screenshot);

    // Edits kept for later (not saved into the picture, which stays as it is): the base and the
    // document are written as one change. Kept over a saved edit (`standing` says what the
    // document there holds), the saved document, and the saved base image when the kept edits
    // replace it, first go aside (savedAnnotationDocumentURL, savedBaseImageURL), where they wait
    // until a save or a revert ends them or dropKeptEditedScreenshotFiles puts them back. Main
    // thread.
    enum class StandingDocument { none, saved, kept };
    [[nodiscard]] std::expected<void, EditedScreenshotError> keepEditedScreenshotFiles(
        const EditedScreenshotFiles& files, StandingDocument standing, const DocumentEncoder& encodeDocument);
    // Drops kept edits as one change: a saved edit waiting aside comes back; a screenshot never
    // saved loses its document and base image, its picture being as captured. Kept edits that
    // stand over a save with nothing aside stay, so no picture is left whose marks can't be
    // edited again.
    [[nodiscard]] std::expected<void, EditedScreenshotError> dropKeptEditedScreenshotFiles(const fs::path& screenshot);

    // Puts the base image back over the screenshot and removes it and the document as one
    // change, and marks the row unedited. Outside "History" nothing happens; a missing base
    // image fails and changes nothing.
    [[nodiscard]] std::expected<fs::path, EditedScreenshotError> revertEditedScreenshot(const fs::path& screenshot);

    // What the load at start couldn't take from "history.json" (entries lost, the index
    // unreadable); none when it read whole. The user is told once, at launch.
    const std::optional<HistoryLoadProblem>& loadProblem() const { return m_loadProblem; }

    // Why the latest addScreenshot or addVideo failed; cleared by one that succeeds.
    const std::optional<HistoryError>& lastAddFailure() const { return m_lastAddFailure; }

    // Enters every picture in "History" that no row names (a capture copied in by a process
    // killed before its index was written, or every capture when the index was lost), taken at
    // the time its name holds, else at its file's time; changed at its file's time. Side files and
    // links are left alone. Saves once when anything was added; returns how many were.
    [[nodiscard]] std::expected<std::size_t, HistoryError> indexUnlistedFiles();


    std::optional<std::string> displayName(const fs::path& fileURL) const;
    // The five newest rows, or all when there are fewer.
    std::vector<ScreenshotHistoryItem> recentItems() const;
    // What the Studio opens for a file: the session folder of the recording row that has this
    // file, else the file itself.
    fs::path studioURL(const fs::path& fileURL) const;

signals:
    void itemsChanged();

private:
    // Marks the row; `inBackground`: its index write doesn't hold up the caller.
    void markEdited(const fs::path& screenshot, bool hasEdits, bool inBackground = false);
    // The index as it is to be written; a failure is printed.
    std::expected<std::string, HistoryError> indexBytes();
    // The index written off the calling thread; a failure is printed.
    void saveInBackground();
    void load();
    // Copies an index that didn't read as expected aside; where it is kept, none (logged) when
    // that failed.
    std::optional<fs::path> preserveUnreadableHistory(const std::string& bytes) const;
    // Makes sure the index on disk may be replaced: true once nothing of it would be lost.
    bool keepOldIndexBeforeReplacing();
    void insertFront(ScreenshotHistoryItem item);
    std::optional<size_t> indexOf(const foundation::Uuid& id) const;
    std::optional<size_t> indexOf(const fs::path& fileURL) const;
    std::expected<void, HistoryError> updateItem(std::optional<size_t> index,
                                                 const std::function<void(ScreenshotHistoryItem&)>& change);

    const platform::MovieReader& m_movies;
    std::vector<ScreenshotHistoryItem> m_items;
    // Rows whose file was missing at load; written back after `m_items` on every save.
    std::vector<ScreenshotHistoryItem> m_hiddenItems;
    // Set when the index didn't read as expected and no copy of it is kept: until one is,
    // save() leaves the index as it is.
    bool m_indexNotKept = false;
    std::optional<HistoryError> m_lastAddFailure;
    std::optional<HistoryLoadProblem> m_loadProblem;
    // Every write of the index, in the order asked. Last: its end finishes them first.
    foundation::SerialQueue m_indexWrites{"library.history.index"};
};

}  // namespace library
