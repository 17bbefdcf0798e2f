#pragma once

#include <atomic>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QUuid>

#include "foundation/BackgroundTask.h"
#include "foundation/Clock.h"
#include "foundation/Date.h"
#include "foundation/SerialQueue.h"
#include "motion/MotionCameraPath.h"
#include "motion/MotionExporter.h"
#include "motion/MotionPlan.h"
#include "motion/MotionSoundtrack.h"
#include "platform/MovieAssetProbe.h"
#include "platform/MovieRemuxer.h"
#include "platform/MoviePlayer.h"

namespace annotation {
class AnnotationEditorModel;
}
namespace library {
class ScreenshotHistoryStore;
}
namespace notch {
struct NotchNotice;
}
namespace platform {
class AudioFileWriterFactory;
class ImageCodec;
class MovieReader;
class MovieSoundReader;
class MovieWriterFactory;
}  // namespace platform

namespace motion {

// The Library's title for the film of a screenshot the Library calls `screenshotName`: that
// name, or, for a name the history gave, the automatic "Motion · " title of `createdAt`.
std::string motionItemTitle(const std::string& screenshotName, foundation::Date createdAt);

// The observed properties of a Motion session; `propertyChanged` names the one that changed.
enum class MotionProperty {
    plan,
    selectedShotID,
    time,
    isPlaying,
    isPlanning,
    isExporting,
    exportProgress,
    videoSize,
    motionBlur,
    soundtrack,
    soundtrackError,
    soundtrackVolume,
    fadesSoundtrack,
    soundtrackStart,
    lastSaved,
    keepsToBeat,
};

// What a Motion session uses from the rest of the program. Everything given by reference
// must outlive the session; a service left empty turns off what needs it (no planner: the
// standard shots; no player maker: a silent preview; no export services: no export).
struct ScreenshotMotionServices {
    // Its uptime feeds the playback clock; the scheduler runs the 16 ms playback tick and the
    // debounced save.
    const foundation::Clock& clock;
    foundation::Scheduler& scheduler;
    foundation::MainThreadPoster& poster;
    // Proposes a plan for a picture laid out as the film shows it, when its layout is known
    // (the shot planner over the picture's findings). Runs on a worker of the session's; only
    // its shots are used.
    std::function<MotionPlan(const QImage& picture, const std::optional<MotionLayout>& layout)> planner;
    // Reads a sound file's length and tracks (on a worker).
    const platform::MovieAssetProbe* probe = nullptr;
    // Makes the preview music's player.
    std::function<std::unique_ptr<platform::MoviePlayer>()> makePlayer;

    // Export.
    const platform::ImageCodec* codec = nullptr;
    platform::MovieWriterFactory* writers = nullptr;
    const platform::MovieReader* movies = nullptr;
    const platform::MovieSoundReader* sound = nullptr;
    platform::AudioFileWriterFactory* audioFiles = nullptr;
    std::string encoderPreset = "ultrafast";
    // Gives a finished film its poster as its cover picture (on a worker); a failure leaves the
    // film without one.
    std::function<std::expected<void, platform::MovieRemuxError>(
        const std::filesystem::path& movie, const QImage& poster, const std::filesystem::path& destination)>
        setCover = platform::setMovieCover;
    // The export folder, read on the main thread when an export starts.
    std::function<std::filesystem::path()> exportFolder;
    library::ScreenshotHistoryStore* history = nullptr;
    std::function<void(notch::NotchNotice)> showNotice;
    // The notice's "Play" and "Show".
    std::function<void(const std::filesystem::path&)> openFile;
    std::function<void(const std::filesystem::path&)> showInFiles;

    // The data folder holding "Motion"; none: the history store's storage root.
    std::function<std::filesystem::path()> storageRoot;
};

// The model of an editor window's Motion mode: the plan being edited, the selected shot, the
// playhead and preview playback with its music, the music settings, the export and the
// stored copy. It never draws: at each playhead change it writes the look with the Motion
// camera and the titles at the playhead into the editor model, whose canvas shows them.
//
// Main thread only. Observed properties notify only when a written value differs; the side
// effects of a write (the debounced save, the music level) run on every write. Work leaves the
// main thread for planning, reading music and exporting; its results come back only while the
// session lives.
class ScreenshotMotionSession : public QObject {
    Q_OBJECT

public:
    static constexpr double kTickInterval = 0.016;  // the playback clock while playing
    static constexpr double kSaveDelay = 0.5;

    explicit ScreenshotMotionSession(ScreenshotMotionServices services, QObject* parent = nullptr);
    ~ScreenshotMotionSession() override;

    // --- state -------------------------------------------------------------------------
    const MotionPlan& plan() const { return m_plan; }
    // A plan that differs schedules a save.
    void setPlan(MotionPlan plan);
    const std::optional<QUuid>& selectedShotID() const { return m_selectedShotID; }
    void setSelectedShotID(std::optional<QUuid> id);
    // The playhead, seconds, 0 … the plan's total length.
    double time() const { return m_time; }
    bool isPlaying() const { return m_isPlaying; }
    bool isPlanning() const { return m_isPlanning; }
    bool isExporting() const { return m_isExporting; }
    double exportProgress() const { return m_exportProgress; }
    MotionVideoSize videoSize() const { return m_videoSize; }
    void setVideoSize(MotionVideoSize size);
    bool motionBlur() const { return m_motionBlur; }
    void setMotionBlur(bool motionBlur);
    const std::optional<MotionSoundtrack>& soundtrack() const { return m_soundtrack; }
    // The message of the last music file that couldn't be used.
    const std::optional<std::string>& soundtrackError() const { return m_soundtrackError; }
    void setSoundtrackError(std::optional<std::string> message);
    double soundtrackVolume() const { return m_soundtrackVolume; }
    void setSoundtrackVolume(double volume);  // held to 0…1; a non-finite value is ignored
    bool fadesSoundtrack() const { return m_fadesSoundtrack; }
    void setFadesSoundtrack(bool fades);
    // Seconds into the music at which the film begins.
    double soundtrackStart() const { return m_soundtrackStart; }
    void setSoundtrackStart(double start);  // a negative or non-finite value counts as 0
    const std::optional<foundation::Date>& lastSaved() const { return m_lastSaved; }
    bool keepsToBeat() const { return m_keepsToBeat; }
    void setKeepsToBeat(bool keepsToBeat);

    std::optional<std::size_t> selectedShotIndex() const;
    // A soundtrack with a known tempo above 0: keeping to the beat can be offered.
    bool soundtrackHasBeat() const;
    annotation::AnnotationEditorModel* model() const;

    // --- editor and playback -----------------------------------------------------------
    // Binds the session to the editor's picture; the first call loads the stored Motion or
    // plans one.
    void attach(annotation::AnnotationEditorModel& model);
    // Stops playback and takes the Motion preview off the editor's canvas. Until the next
    // attach the session leaves the canvas alone: a plan or a song that arrives meanwhile
    // starts no playback and waits for Motion to be shown again. An edit whose save still
    // waits is saved now (savePending).
    void detach();
    // Moves the playhead, held to 0 … the total length; the selection follows it.
    void seek(double time);
    void pause();
    // From the start when at the end; nothing while the plan has no length.
    void play();
    // The playback clock's reading `now` (seconds, monotonic): moves the playhead while playing
    // and stops at the end. Playback never loops.
    void advance(double now);
    // Writes the look, camera and overlay at the playhead into the editor model, while
    // attached.
    void refreshCanvas();
    // Starts automatic planning of the editor's picture.
    void planShots();
    void duplicateShot(const QUuid& id);
    // A plan keeps at least one shot.
    void deleteShot(const QUuid& id);
    void moveSelection(int offset);
    // Another of the nine tilts than the selected shot's, drawn at random.
    void turnSelectedShotToRandomAngle();
    // Pauses with the playhead just after the shot's start.
    void showShot(std::size_t index);
    void select(const QUuid& shotID);
    void selectShotUnderPlayhead();
    // The plan's beat from the soundtrack's tempo while keeping to the beat.
    void syncBeat();
    void applySoundtrackLevel();
    void startSoundtrack();
    // Saves kSaveDelay after the last call, once saving is allowed.
    void scheduleSave();
    // Saves now when a save is still waiting: the editor is letting go of its picture.
    void savePending();

    // --- plan edits: each shows its effect at the playhead --------------------------------
    void replaceShot(const MotionShot& shot, bool showingStart);
    void addShot();
    void moveShot(const QUuid& id, int offset);
    void setOpening(MotionOpening opening);
    void setEnding(MotionEnding ending);
    void setIntro(const MotionCard& card);
    void setOutro(const MotionCard& card);

    // --- stored copy -------------------------------------------------------------------
    // <data folder>/Motion/<24 hex digits>.json for the editor's screenshot; none without one.
    std::optional<std::filesystem::path> storeURL() const;
    // Applies the stored Motion; false when there is none usable. A file that can't be read is
    // copied aside and the user told where (with "Show" for the copy); until that copy is made
    // it is not replaced.
    bool loadStored();
    void save();

    // --- music and export --------------------------------------------------------------
    // Loads a sound file as the soundtrack. `title` none: the file's name; `start` none: a new
    // choice that plays from the top at once. A load overtaken by a newer one is dropped.
    void loadSoundtrack(const std::filesystem::path& url, std::optional<std::string> title,
                        std::optional<double> start);
    // Chooses a built-in track, or turns the music off when it is already the soundtrack.
    void chooseBundledMusic(BundledMusic music);
    void removeSoundtrack();
    // Renders the plan into the export folder and the history, with a notice; nothing while
    // an export runs or without a picture.
    void exportVideo();
    // Cancels a running export: no message, no file.
    void cancelExport();

signals:
    void propertyChanged(motion::MotionProperty property);

private:
    // One export run. The worker reads `cancel` between its steps and inside the exporter;
    // the main thread sets it.
    struct ExportJob {
        std::atomic<bool> cancel{false};
    };

    template <typename T>
    bool assign(T& field, T value, MotionProperty property) {
        if (field == value) return false;
        field = std::move(value);
        emit propertyChanged(property);
        return true;
    }
    void setTime(double time);
    void setIsPlaying(bool playing);
    void setIsPlanning(bool planning);
    void setIsExporting(bool exporting);
    void setExportProgress(double progress);
    void setSoundtrack(std::optional<MotionSoundtrack> soundtrack);
    void setLastSaved(std::optional<foundation::Date> date);
    void scheduleTick();
    // The film's layout of the editor's picture in the plan's shape; none without a picture.
    std::optional<MotionLayout> filmLayout() const;
    // Copies the unreadable stored file aside; false (with why) when that couldn't be done.
    bool keepUnreadableStoreAside(const std::filesystem::path& url, std::string& failure);
    void reportUnreadableStore(const std::filesystem::path& url);
    void finishPlanning(const MotionPlan& proposal);
    void finishExport();

    ScreenshotMotionServices m_services;

    MotionPlan m_plan = MotionPlan::standard();
    std::optional<QUuid> m_selectedShotID;
    double m_time = 0;
    bool m_isPlaying = false;
    bool m_isPlanning = false;
    bool m_isExporting = false;
    double m_exportProgress = 0;
    MotionVideoSize m_videoSize = MotionVideoSize::hd;
    bool m_motionBlur = true;
    std::optional<MotionSoundtrack> m_soundtrack;
    std::optional<std::string> m_soundtrackError;
    double m_soundtrackVolume = 0.8;
    bool m_fadesSoundtrack = true;
    double m_soundtrackStart = 0;
    std::optional<foundation::Date> m_lastSaved;
    bool m_keepsToBeat = true;

    foundation::ScheduledTask m_saveTask;
    bool m_savePending = false;  // m_saveTask is yet to run
    foundation::ScheduledTask m_tickTask;
    bool m_canSave = false;
    bool m_hasPlanned = false;
    // Between attach and detach: the editor shows Motion. The model stays known after a
    // detach (the store and an export name its picture).
    bool m_attached = false;
    // The stored file couldn't be read and no copy of it is kept yet: saves don't replace it.
    bool m_unreadableStoreNotKept = false;
    std::optional<std::filesystem::path> m_unreadableStoreCopy;
    QPointer<annotation::AnnotationEditorModel> m_model;
    std::optional<double> m_playbackOrigin;
    std::unique_ptr<platform::MoviePlayer> m_soundtrackPlayer;
    std::shared_ptr<platform::AudioLevel> m_soundtrackLevel;
    foundation::CancellationSeries m_soundtrackLoads;
    std::shared_ptr<ExportJob> m_exportJob;
    foundation::Lifetime m_lifetime;
    // Last: their destructors finish the work still queued before the rest goes.
    std::unique_ptr<foundation::SerialQueue> m_planningQueue;
    std::unique_ptr<foundation::SerialQueue> m_musicQueue;
    std::unique_ptr<foundation::SerialQueue> m_exportQueue;
};

}  // namespace motion
