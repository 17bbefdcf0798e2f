// The sound that joins a recording: an imported soundtrack or music, the edits of the music's
// settings, the rebuilds they lead to, and the synthesized sound-effects track.

#include <cmath>
#include <set>
#include <string_view>
#include <utility>

#include <QPointer>

#include "foundation/Log.h"
#include "foundation/Paths.h"
#include "platform/AudioTranscoder.h"
#include "studio/model/RecordingStudioModel.h"

namespace studio {

namespace fs = std::filesystem;

namespace {

constexpr double kMusicRebuildDelay = 0.15;
constexpr double kSoundEffectsDelay = 0.25;
constexpr double kLengthTolerance = 0.25;
constexpr std::string_view kTimelineFailure = "Could not update the recording timeline: ";
constexpr std::string_view kNoAudioTrack = "That file has no audio track.";
constexpr std::string_view kNoEffectsTrack = "The sound effects file has no audio track.";
constexpr std::string_view kImportFailure = "Could not import that file.";

// Fresh import settings: whatever the replaced music had is not carried over.
RecordingMusicSettings importedMusicSettings(const std::string& name) {
    return RecordingMusicSettings{.fileName = name,
                                  .displayName = name,
                                  .songStart = 0,
                                  .volume = 0.3,
                                  .ducksUnderVoice = true,
                                  .fades = true,
                                  .videoStart = std::nullopt,
                                  .videoEnd = std::nullopt};
}

// The facts of a sound file, when it has a sound track and a length above zero.
std::optional<platform::MovieAssetFacts> loadSound(const platform::MovieAssetProbe& probe, const fs::path& file) {
    auto facts = probe.probeAsset(file);
    if (!facts || !std::isfinite(facts->duration) || !(facts->duration > 0)) return std::nullopt;
    if (!facts->firstTrack(platform::MovieTrackKind::audio)) return std::nullopt;
    return std::move(*facts);
}

void removeQuietly(const fs::path& file) {
    std::error_code ignored;
    fs::remove(file, ignored);
}

}  // namespace

// --- Soundtrack ------------------------------------------------------------------------------

void RecordingStudioModel::importReplacementAudio(const fs::path& file) {
    if (!m_isLoaded) return;
    pause();
    const foundation::CancellationToken token = m_replacementAudioTask.next();
    notify(StudioProperty::replacementAudioTask);
    write(StudioProperty::replacementAudioError, m_replacementAudioError, std::optional<std::string>());

    struct Imported {
        std::optional<RecordingReplacementAudio> audio;
        std::optional<std::string> error;
    };
    const platform::MovieAssetProbe& probe = m_services.probe;
    std::optional<fs::path> folder;
    if (m_session) folder = m_session->directoryURL();
    foundation::runOffMain(
        foundation::BackgroundTask{m_services.mediaQueue, m_services.poster, m_lifetime.handle(), token},
        [&probe, file, folder, displayName = file.filename().string()](const foundation::CancellationToken& token) {
            const auto picked = loadSound(probe, file);
            if (!picked) return Imported{.error = std::string(kNoAudioTrack)};
            if (!folder) return Imported{.audio = RecordingReplacementAudio{file, displayName, *picked, picked->duration}};
            if (token.isCancelled()) return Imported{};

            const std::string extension = file.has_extension() ? file.extension().string() : ".m4a";
            const fs::path copy = *folder / ("audio-replacement-" + foundation::Uuid::make().toString() + extension);
            std::error_code error;
            if (!fs::copy_file(file, copy, error)) {
                removeQuietly(copy);
                return Imported{.error = "Could not import that file: " + error.message()};
            }
            const auto copied = loadSound(probe, copy);
            if (token.isCancelled() || !copied) {
                removeQuietly(copy);
                return copied ? Imported{} : Imported{.error = std::string(kImportFailure)};
            }
            return Imported{.audio = RecordingReplacementAudio{copy, displayName, *copied, copied->duration}};
        },
        [this](Imported imported) {
            if (m_isTornDown) return;
            if (imported.error) {
                write(StudioProperty::replacementAudioError, m_replacementAudioError, std::move(imported.error));
                return;
            }
            if (!imported.audio) return;
            write(StudioProperty::replacementAudio, m_replacementAudio, std::move(imported.audio));
            replacementAudioDidChange();
            if (m_session) removeOrphanedReplacementAudioFiles(m_session->directoryURL());
        });
}

void RecordingStudioModel::removeReplacementAudio() {
    if (!m_replacementAudio) return;
    m_replacementAudioTask.cancel();
    notify(StudioProperty::replacementAudioTask);
    pause();
    write(StudioProperty::replacementAudioError, m_replacementAudioError, std::optional<std::string>());
    clearReplacementAudio();
    if (m_session) removeOrphanedReplacementAudioFiles(m_session->directoryURL());
}

void RecordingStudioModel::clearReplacementAudio() {
    if (!m_replacementAudio) return;
    write(StudioProperty::replacementAudio, m_replacementAudio, std::optional<RecordingReplacementAudio>());
    replacementAudioDidChange();
}

void RecordingStudioModel::replacementAudioDidChange() {
    if (const auto failed = rebuildPlayback(m_currentTime)) {
        write(StudioProperty::loadError, m_loadError, std::optional(std::string(kTimelineFailure) + *failed));
    }
    scheduleProjectSave();
}

std::optional<double> RecordingStudioModel::soundtrackLengthMismatch() const {
    if (!m_replacementAudio) return std::nullopt;
    const double difference = m_replacementAudio->duration - m_duration;
    if (!std::isfinite(difference) || std::abs(difference) <= kLengthTolerance) return std::nullopt;
    return difference;
}

// --- Music import ----------------------------------------------------------------------------

void RecordingStudioModel::importMusic(const fs::path& file) {
    if (!m_isLoaded) return;
    pause();
    const foundation::CancellationToken token = m_musicTask.next();
    write(StudioProperty::musicError, m_musicError, std::optional<std::string>());

    struct Imported {
        std::optional<RecordingBackgroundMusic> music;
        std::optional<std::string> error;
        bool converted = false;  // a new copy was written into the session folder
    };
    const platform::MovieAssetProbe& probe = m_services.probe;
    const platform::AudioTranscoder* transcoder = m_services.transcoder;
    std::optional<fs::path> folder;
    if (m_session) folder = m_session->directoryURL();
    foundation::runOffMain(
        foundation::BackgroundTask{m_services.mediaQueue, m_services.poster, m_lifetime.handle(), token},
        [&probe, transcoder, file, folder](const foundation::CancellationToken& token) {
            RecordingMusicSettings settings = importedMusicSettings(file.filename().string());
            if (!loadSound(probe, file)) return Imported{.error = std::string(kNoAudioTrack)};
            const auto failure = [](platform::AudioTranscodeError error) {
                return Imported{.error = "Could not add that file: " + std::string(platform::describe(error))};
            };
            fs::path inUse = file;
            if (folder) {
                if (!transcoder) return failure(platform::AudioTranscodeError::EncoderUnavailable);
                inUse = *folder / ("music-" + foundation::Uuid::make().toString() + ".m4a");
                if (auto converted = transcoder->transcodeToM4a(file, inUse, token); !converted) {
                    if (converted.error() == platform::AudioTranscodeError::Cancelled) return Imported{};
                    return failure(converted.error());
                }
            }
            settings.fileName = inUse.filename().string();
            if (token.isCancelled()) {
                if (folder) removeQuietly(inUse);
                return Imported{};
            }
            const auto loaded = loadSound(probe, inUse);
            if (!loaded) {
                // A converted copy nothing can be read from is of no use to anyone.
                if (folder) removeQuietly(inUse);
                return Imported{.error = std::string(kImportFailure)};
            }
            return Imported{.music = RecordingBackgroundMusic{inUse, std::move(settings), *loaded, loaded->duration},
                            .converted = bool(folder)};
        },
        [this](Imported imported) {
            if (m_isTornDown) return;
            // The stored export no longer matches the sound once a conversion finished.
            if (imported.converted && m_session) m_session->removeExports();
            if (imported.error) {
                write(StudioProperty::musicError, m_musicError, std::move(imported.error));
                return;
            }
            if (!imported.music) return;
            write(StudioProperty::music, m_music, std::move(imported.music));
            if (m_session) removeOrphanedMusicFiles(m_session->directoryURL());
            startSpeechAnalysisIfNeeded();
            musicSettingsDidChange(true, false);
        });
}

// --- Music settings --------------------------------------------------------------------------

void RecordingStudioModel::musicSettingsDidChange(bool timingChanged, bool debounce) {
    if (!timingChanged) {
        updatePlaybackAudioMix();
    } else if (debounce) {
        m_musicRebuildTask.cancel();
        QPointer<RecordingStudioModel> self(this);
        m_musicRebuildTask = m_services.scheduler.schedule(kMusicRebuildDelay, [self] {
            if (!self || self->m_isTornDown) return;
            self->m_musicRebuildTask = {};
            self->musicSettingsDidChange(true, false);
        });
    } else {
        // A rebuild now covers a pending one.
        m_musicRebuildTask.cancel();
        m_musicRebuildTask = {};
        if (const auto failed = rebuildPlayback(m_currentTime)) {
            write(StudioProperty::loadError, m_loadError, std::optional(std::string(kTimelineFailure) + *failed));
        }
    }
    scheduleProjectSave();
}

void RecordingStudioModel::changeMusicSettings(const std::function<void(RecordingMusicSettings&)>& change) {
    if (!m_music) return;
    const RecordingMusicSettings previous = m_music->settings;
    RecordingMusicSettings next = previous;
    change(next);
    const auto finite = [](std::optional<double> value) { return !value || std::isfinite(*value); };
    if (!std::isfinite(next.songStart) || !std::isfinite(next.volume) || !finite(next.videoStart) ||
        !finite(next.videoEnd)) {
        foundation::log::notice("Studio: a music setting that is not finite was refused");
        return;
    }
    if (next == previous) return;
    RecordingBackgroundMusic music = *m_music;
    music.settings = next;
    write(StudioProperty::music, m_music, std::optional(std::move(music)));
    startSpeechAnalysisIfNeeded();
    const bool timing = next.songStart != previous.songStart || next.videoStart != previous.videoStart ||
                        next.videoEnd != previous.videoEnd;
    musicSettingsDidChange(timing, true);
}

void RecordingStudioModel::setMusicVideoEnd(double editorTime) {
    changeMusicSettings([&](RecordingMusicSettings& settings) { settings.videoEnd = editorTime; });
}

void RecordingStudioModel::playMusicOverWholeVideo() {
    changeMusicSettings([](RecordingMusicSettings& settings) {
        settings.videoStart.reset();
        settings.videoEnd.reset();
    });
}

void RecordingStudioModel::moveMusicBlock(double start, double length, bool movesEnd) {
    changeMusicSettings([&](RecordingMusicSettings& settings) {
        settings.videoStart = start;
        if (movesEnd) settings.videoEnd = start + length;
    });
}

void RecordingStudioModel::trimMusicStart(double start, double end, double songStart, double shift) {
    changeMusicSettings([&](RecordingMusicSettings& settings) {
        settings.videoStart = start;
        settings.songStart = songStart + shift;
        settings.videoEnd = end;
    });
}

void RecordingStudioModel::setMusicSetting(double RecordingMusicSettings::* field, double value) {
    changeMusicSettings([&](RecordingMusicSettings& settings) { settings.*field = value; });
}

void RecordingStudioModel::setMusicSetting(bool RecordingMusicSettings::* field, bool value) {
    changeMusicSettings([&](RecordingMusicSettings& settings) { settings.*field = value; });
}

// --- Sound effects ---------------------------------------------------------------------------

// Renders after 0.25 s of quiet, so a burst of edits renders once, for its last events.
// Events equal to those of the track in use or on its way render nothing: most cue and clip
// edits leave the clicks and keys where they were, and a render takes a while.
void RecordingStudioModel::rebuildSoundEffects() {
    if (!(m_sourceDuration > 0) || m_isSessionFolderGone) return;
    const std::vector<zoom::ZoomCue> noCues;
    RecordingSoundEffects::Events events =
        RecordingSoundEffects::Events(m_pointerCapture, m_zoomEnabled ? m_zoomCues : noCues, m_soundEffects);
    if (m_renderedEffects && *m_renderedEffects == events) return;
    m_renderedEffects = events;
    m_soundEffectsDelay.cancel();
    m_soundEffectsTask.cancel();
    const fs::path folder = effectsDirectory();
    // No sounds and no track to take out of playback, or nowhere to make one: nothing is left
    // to wait for.
    if ((events.isEmpty() && !m_soundEffectsFile) || folder.empty()) return applySoundEffectsFile(std::nullopt, folder);
    m_soundEffectsPending = true;
    std::error_code ignored = foundation::createFolders(folder);
    if (!m_session) fs::permissions(folder, fs::perms::owner_all, ignored);
    QPointer<RecordingStudioModel> self(this);
    m_soundEffectsDelay = m_services.scheduler.schedule(kSoundEffectsDelay, [self, events = std::move(events), folder] {
        if (self) self->renderSoundEffectsTrack(events, folder);
    });
}

std::expected<fs::path, std::string> RecordingStudioModel::renderSoundEffectsFile(
    SoundEffectsRenderer& renderer, const RecordingSoundEffects::Events& events, const fs::path& folder,
    double duration) {
    fs::path file = folder / ("sound-effects-" + foundation::Uuid::make().toString() + ".m4a");
    if (auto failed = renderer.render(events, file, duration)) {
        foundation::log::notice("Studio: the sound effects could not be rendered: " + *failed);
        return std::unexpected(std::move(*failed));
    }
    return file;
}

// A render that fails, or finds no sound in its file, leaves playback without effects and
// says why; the same events are rendered again by the next rebuild.
void RecordingStudioModel::renderSoundEffectsTrack(RecordingSoundEffects::Events events, fs::path folder) {
    if (m_isTornDown) return;
    if (events.isEmpty() || !m_services.effectsRenderer || m_isSessionFolderGone) {
        return applySoundEffectsFile(std::nullopt, folder);
    }
    SoundEffectsRenderer& renderer = *m_services.effectsRenderer;
    const platform::MovieAssetProbe& probe = m_services.probe;
    const double duration = m_sourceDuration;
    const foundation::BackgroundTask task{m_services.mediaQueue, m_services.poster, m_lifetime.handle(),
                                          m_soundEffectsTask.next()};
    foundation::runOffMain(
        task,
        [&renderer, &probe, events = std::move(events), folder,
         duration]() -> std::expected<RecordingSoundEffectsFile, std::string> {
            const auto file = renderSoundEffectsFile(renderer, events, folder, duration);
            if (!file) return std::unexpected(file.error());
            const auto facts = probe.probeAsset(*file);
            if (!facts) return std::unexpected(std::string(platform::describe(facts.error())));
            const platform::MovieAssetTrack* track = facts->firstTrack(platform::MovieTrackKind::audio);
            if (!track) return std::unexpected(std::string(kNoEffectsTrack));
            return RecordingSoundEffectsFile{*file, *track};
        },
        [this, folder](std::expected<RecordingSoundEffectsFile, std::string> rendered) {
            if (m_isTornDown) return;
            if (rendered) return applySoundEffectsFile(std::move(*rendered), folder);
            m_renderedEffects.reset();
            // Said, but not as the Studio's error: that replaces the whole editor with a page
            // saying the recording didn't open, over a recording that plays and edits; the effects
            // are tried again at the next rebuild, playback or export.
            foundation::log::notice(std::string(kTimelineFailure) + rendered.error());
            applySoundEffectsFile(std::nullopt, folder);
        });
}

void RecordingStudioModel::applySoundEffectsFile(std::optional<RecordingSoundEffectsFile> file, const fs::path& folder) {
    const bool hadFile = m_soundEffectsFile.has_value();
    m_soundEffectsFile = std::move(file);
    RecordingSoundEffects::removeStaleFiles(folder, m_soundEffectsFile ? std::optional(m_soundEffectsFile->url)
                                                                       : std::nullopt);
    // Without a file before or after, playback would come out the same.
    if (hadFile || m_soundEffectsFile) {
        if (const auto failed = rebuildPlayback(m_currentTime)) {
            write(StudioProperty::loadError, m_loadError, std::optional(std::string(kTimelineFailure) + *failed));
        }
    }
    m_soundEffectsPending = false;
    auto waiters = std::exchange(m_soundEffectsWaiters, {});
    for (auto& waiter : waiters) {
        if (m_isTornDown) {
            if (waiter.dropped) waiter.dropped();
            continue;
        }
        waiter.then();
    }
}

void RecordingStudioModel::whenSoundEffectsReady(std::function<void()> then, std::function<void()> dropped) {
    if (!then) return;
    if (m_isTornDown) {
        if (dropped) dropped();
        return;
    }
    // Effects whose last render failed are tried again, so what waits carries them if they
    // come out this time.
    if (!m_renderedEffects) rebuildSoundEffects();
    if (!m_soundEffectsPending) return then();
    m_soundEffectsWaiters.push_back({std::move(then), std::move(dropped)});
}

}  // namespace studio
