// Playback of the edited recording: the screen player with its item and audio mix, the camera
// player kept in step, the playhead, the hover preview and the volumes.

#include <algorithm>
#include <cmath>

#include <QPointer>

#include "foundation/Log.h"
#include "studio/audio/RecordingSpeechRanges.h"
#include "studio/document/RecordingCompositionBuilder.h"
#include "studio/model/RecordingStudioModel.h"

namespace studio {

namespace {

constexpr double kTickInterval = 0.02;
constexpr double kFrame = 1.0 / 30.0;
constexpr double kEndSlack = 0.05;
constexpr double kShortest = 0.12;
constexpr double kCameraDrift = 0.12;
constexpr platform::SeekTolerance kExact{};
constexpr platform::SeekTolerance kScrub{20.0 / 600.0, 20.0 / 600.0};

bool refuseNonFinite(double value, std::string_view what) {
    if (std::isfinite(value)) return false;
    foundation::log::notice("Studio: a " + std::string(what) + " that is not finite was refused");
    return true;
}

}  // namespace

// --- Time ------------------------------------------------------------------------------------

double RecordingStudioModel::sourceTime(double editorTime) const {
    const auto location = m_clipTimeline.location(editorTime);
    return location ? location->sourceTime : 0.0;
}

double RecordingStudioModel::clipSpeed(double editorTime) const {
    const auto location = m_clipTimeline.location(editorTime);
    if (!location || location->segmentIndex >= m_clipTimeline.segments.size()) return 1.0;
    return m_clipTimeline.segments[location->segmentIndex].speed;
}

double RecordingStudioModel::displayTime() const {
    if (m_isPlaying) {
        const double t = m_screenPlayer->currentTime();
        return std::isfinite(t) ? t : m_currentTime;
    }
    return m_hoverPreviewTime.value_or(m_currentTime);
}

void RecordingStudioModel::setPlaying(bool playing) { write(StudioProperty::isPlaying, m_isPlaying, playing); }

void RecordingStudioModel::setCurrentTime(double time) { write(StudioProperty::currentTime, m_currentTime, time); }

std::optional<std::size_t> RecordingStudioModel::transcriptWordIndex(const std::vector<RecordingTranscriptWord>& words,
                                                                     double x) {
    if (!std::isfinite(x) || words.empty()) return std::nullopt;
    const auto after = std::ranges::upper_bound(words, x, {}, &RecordingTranscriptWord::start);
    const auto k = static_cast<std::size_t>(after - words.begin());
    if (k == 0) return std::nullopt;
    if (x <= words[k - 1].end + 0.25) return k - 1;
    return std::nullopt;
}

void RecordingStudioModel::updateActiveTranscriptWord() {
    std::optional<std::size_t> index;
    if (!m_transcriptWords.empty()) index = transcriptWordIndex(m_transcriptWords, sourceTime(m_currentTime));
    write(StudioProperty::activeTranscriptWordIndex, m_activeTranscriptWordIndex, index);
}

// --- Play, pause, seek -----------------------------------------------------------------------

void RecordingStudioModel::play() {
    if (m_isPlaying) return;
    if (m_hoverPreviewTime) setHoverPreviewTime(std::nullopt);
    if (m_duration < kShortest) return;
    // Effects whose last render failed get another try, heard once they are in playback.
    if (!m_renderedEffects) rebuildSoundEffects();
    if (m_audioTapNeedsRebuild || m_currentTime >= m_duration - kEndSlack) {
        m_audioTapNeedsRebuild = false;
        m_playbackAudioMix.reset();
        updatePlaybackAudioMix();
    }
    if (m_currentTime >= 0 && m_currentTime < m_duration - kEndSlack) {
        setPlaying(true);
        m_screenPlayer->play();
        startCameraPlayback();
        return;
    }
    seek(0);
    setPlaying(true);
    resumeAfterSeek(0);
}

void RecordingStudioModel::pause() {
    if (!m_isPlaying) return;
    setPlaying(false);
    m_screenPlayer->pause();
    m_cameraPlayer->pause();
}

void RecordingStudioModel::pauseForRender() {
    pause();
    m_screenPlayer->closeReaders();
    if (m_hasCameraVideo) m_cameraPlayer->closeReaders();
}

void RecordingStudioModel::seek(double editorTime) {
    const double t = std::min(std::max(m_duration, 0.0), std::isfinite(editorTime) ? std::max(editorTime, 0.0) : 0.0);
    setCurrentTime(t);
    updateActiveTranscriptWord();
    seekPlayers(t);
    if (m_isPlaying) startCameraPlayback();
}

void RecordingStudioModel::seekPlayers(double editorTime) {
    const double t = std::min(std::max(m_duration, 0.0), std::isfinite(editorTime) ? std::max(editorTime, 0.0) : 0.0);
    const double s = sourceTime(t);
    m_screenPlayer->seek(std::min(std::max(m_duration - kFrame, 0.0), t), kExact);
    if (!m_hasCameraVideo) return;
    if (s >= m_cameraOffset) {
        m_cameraPlayer->seek(std::max(s - m_cameraOffset, 0.0), kExact);
    } else {
        m_cameraPlayer->pause();
        m_cameraPlayer->seek(0, kExact);
    }
}

void RecordingStudioModel::startCameraPlayback() {
    if (!m_hasCameraVideo) return;
    const double s = sourceTime(m_currentTime);
    if (s >= m_cameraOffset) {
        const auto rate = static_cast<float>(clipSpeed(m_currentTime));
        QPointer<RecordingStudioModel> self(this);
        m_cameraPlayer->seek(std::max(s - m_cameraOffset, 0.0), kExact, [self, rate](platform::SeekOutcome) {
            if (self) self->applyCameraRate(rate);
        });
    } else {
        m_cameraPlayer->pause();
        m_cameraPlayer->seek(0, kExact);
    }
}

// Called from a seek's completion, which already comes on the main thread to a model it holds
// weakly; the rate is set there unless playback stopped meanwhile.
void RecordingStudioModel::applyCameraRate(float rate) {
    if (m_isPlaying) m_cameraPlayer->setRate(rate);
}

void RecordingStudioModel::syncCameraPlayer() {
    if (!m_hasCameraVideo || !m_isPlaying) return;
    const double s = sourceTime(m_currentTime);
    if (s < m_cameraOffset) {
        m_cameraPlayer->pause();
        return;
    }
    if (m_cameraPlayer->rate() == 0) {
        startCameraPlayback();
        return;
    }
    const auto rate = static_cast<float>(clipSpeed(m_currentTime));
    if (std::abs(m_cameraPlayer->rate() - rate) > 0.01f) m_cameraPlayer->setRate(rate);
    const double expected = s - m_cameraOffset;
    const double actual = m_cameraPlayer->currentTime();
    if (std::isfinite(expected) && std::isfinite(actual) && std::abs(expected - actual) > kCameraDrift) {
        m_cameraPlayer->seek(std::max(expected, 0.0), kExact);
    }
}

// --- Observers of the screen player ----------------------------------------------------------

void RecordingStudioModel::installTimeObserver() {
    QPointer<RecordingStudioModel> self(this);
    m_screenPlayer->setTickHandler(kTickInterval, [self](double seconds) {
        if (self) self->handleTimeTick(seconds);
    });
    m_observesTime = true;
    notify(StudioProperty::timeObserver);
}

void RecordingStudioModel::installEndObserver() {
    QPointer<RecordingStudioModel> self(this);
    m_screenPlayer->setEndHandler([self] {
        if (self) self->handlePlaybackEnd();
    });
    notify(StudioProperty::endObserver);
}

void RecordingStudioModel::handleTimeTick(double seconds) {
    if (!m_isPlaying) return;
    if (seconds >= m_duration - 0.001) {
        m_audioTapNeedsRebuild = true;
        pause();
        setCurrentTime(m_duration);
        m_screenPlayer->seek(m_duration, kExact);
        return;
    }
    setCurrentTime(seconds);
    updateActiveTranscriptWord();
    syncCameraPlayer();
}

void RecordingStudioModel::handlePlaybackEnd() {
    m_audioTapNeedsRebuild = true;
    setPlaying(false);
    m_cameraPlayer->pause();
    setCurrentTime(m_duration);
    m_screenPlayer->seek(std::max(m_duration - kFrame, 0.0), kExact);
}

// --- Hover preview ---------------------------------------------------------------------------

void RecordingStudioModel::setHoverPreviewTime(std::optional<double> time) {
    if (time && !std::isfinite(*time)) return;
    write(StudioProperty::hoverPreviewTime, m_hoverPreviewTime, time);
    updateHoverScrub();
}

void RecordingStudioModel::setTimelineHoverTime(std::optional<double> time) {
    if (time && !std::isfinite(*time)) return;
    write(StudioProperty::timelineHoverTime, m_timelineHoverTime, time);
}

void RecordingStudioModel::updateHoverScrub() {
    if (!m_isLoaded || m_duration <= 0 || m_isPlaying) return;
    m_pendingScrubTime = m_hoverPreviewTime;
    if (!m_hoverPreviewTime) {
        seekPlayers(m_currentTime);
        return;
    }
    if (!m_isScrubSeeking) startScrubSeek();
}

void RecordingStudioModel::startScrubSeek() {
    if (!m_pendingScrubTime) return;
    const double t = std::min(std::max(m_duration, 0.0), std::max(*m_pendingScrubTime, 0.0));
    m_pendingScrubTime.reset();
    m_isScrubSeeking = true;
    const double s = sourceTime(t);
    if (m_hasCameraVideo && s >= m_cameraOffset) m_cameraPlayer->seek(std::max(s - m_cameraOffset, 0.0), kScrub);
    QPointer<RecordingStudioModel> self(this);
    m_screenPlayer->seek(std::min(std::max(m_duration - kFrame, 0.0), t), kScrub, [self](platform::SeekOutcome) {
        if (!self) return;
        self->m_isScrubSeeking = false;
        self->startScrubSeek();
    });
}

// --- Playback item ---------------------------------------------------------------------------

std::optional<std::string> RecordingStudioModel::rebuildPlayback(double editorTime) {
    const bool paused = pauseForSwap();
    if (auto failed = rebuildScreenPlayerItem(editorTime)) return failed;
    if (paused) resumeAfterSwap();
    return std::nullopt;
}

std::optional<std::string> RecordingStudioModel::rebuildScreenPlayerItem(double editorTime) {
    if (!m_screenAsset) return std::nullopt;
    std::optional<platform::MovieComposition> composition;
    const platform::MovieAssetTrack* video = m_screenAsset->firstTrack(platform::MovieTrackKind::video);
    const platform::MovieAssetTrack* replacement =
        m_replacementAudio ? m_replacementAudio->facts.firstTrack(platform::MovieTrackKind::audio) : nullptr;
    if (replacement && video) {
        auto built = RecordingCompositionBuilder::buildWithReplacementAudio(*video, m_clipTimeline, *replacement,
                                                                            m_replacementAudio->duration, m_sourceDuration);
        if (!built) return std::string(RecordingCompositionBuilder::describe(built.error()));
        composition = std::move(*built);
    } else {
        std::optional<RecordingCompositionBuilder::Music> music;
        if (m_music) {
            if (const auto* track = m_music->facts.firstTrack(platform::MovieTrackKind::audio)) {
                music = RecordingCompositionBuilder::Music::placed(*track, m_music->settings, m_music->duration);
            }
        }
        std::optional<platform::MovieAssetTrack> effects;
        if (m_soundEffectsFile) effects = m_soundEffectsFile->track;
        auto playable = RecordingCompositionBuilder::build(m_screenAsset->asset, m_clipTimeline, music, effects, m_sourceDuration);
        if (auto* built = std::get_if<platform::MovieComposition>(&playable)) composition = std::move(*built);
    }
    m_composition = std::move(composition);
    m_screenPlayer->replaceItem(m_composition ? platform::PlayerItem(*m_composition)
                                              : platform::PlayerItem(m_screenAsset->asset.file));
    ++m_itemGeneration;
    // The end handler follows the player to its new item; before it is installed there is none.
    if (m_observesTime) notify(StudioProperty::endObserver);
    updatePlaybackAudioMix();
    refreshTransitionStills();
    setCurrentTime(std::min(m_duration, std::isfinite(editorTime) ? std::max(editorTime, 0.0) : 0.0));
    seekPlayers(m_currentTime);
    return std::nullopt;
}

// --- Audio mix -------------------------------------------------------------------------------

RecordingAudioMix RecordingStudioModel::audioMix() const {
    return RecordingAudioMix{m_audioVolume, m_voiceVolume, m_systemVolume, m_enhancesVoice};
}

bool RecordingStudioModel::hasSeparateVoiceAndSystemAudio() const {
    return m_hasRecordedVoice && m_hasRecordedSystemAudio && !m_replacementAudio;
}

int RecordingStudioModel::channelsOf(const platform::MovieAssetTrack& track) const {
    if (m_replacementAudio && track.file == m_replacementAudio->facts.asset.file) {
        return m_replacementAudio->facts.channelsOf(track);
    }
    return m_screenAsset ? m_screenAsset->channelsOf(track) : 0;
}

void RecordingStudioModel::updatePlaybackAudioMix() {
    if (!m_screenPlayer->hasItem()) return;
    const RecordingAudioMix mix = playbackMix();
    if (m_playbackAudioMix && m_playbackAudioMix->itemGeneration == m_itemGeneration &&
        m_playbackAudioMix->mix.enhancesVoice == mix.enhancesVoice && m_playbackAudioMix->music == playbackMusicLevel() &&
        m_playbackAudioMix->effectsVolume == m_soundEffects.volume) {
        m_playbackAudioMix->mix.update(mix.volume, mix.voiceVolume, mix.systemVolume);
        return;
    }
    reapplyPlaybackMix();
}

// Replacement audio plays at the master volume alone, without music or clean-up.
RecordingAudioMix RecordingStudioModel::playbackMix() const {
    return m_replacementAudio ? RecordingAudioMix{m_audioVolume, 1, 1, false} : audioMix();
}

// The music ducks under the speech once it has been found; until then it plays at its level.
std::optional<RecordingMusicLevel> RecordingStudioModel::playbackMusicLevel() const {
    if (!m_music || m_replacementAudio) return std::nullopt;
    std::vector<TimeRange> speech;
    if (m_music->settings.ducksUnderVoice && m_recordedSpeech) {
        speech = m_clipTimeline.editorRanges(*m_recordedSpeech).ranges;
    }
    return RecordingMusicLevel{m_music->settings, std::move(speech), m_duration};
}

void RecordingStudioModel::startSpeechAnalysisIfNeeded() {
    // The speech is the recording's own, so one detection serves every music setting: while
    // one reads the voice track, an edit starts no other.
    if (m_recordedSpeech || m_isDetectingSpeech || !m_services.reading || !m_screenAsset) return;
    if (!m_music || !m_music->settings.ducksUnderVoice) return;
    const platform::CompositionReading& reading = *m_services.reading;
    platform::MovieAsset asset = m_screenAsset->asset;
    for (auto& track : asset.tracks) {
        if (track.channelCount == 0) track.channelCount = m_screenAsset->channelsOf(track);
    }
    const foundation::BackgroundTask task{m_services.mediaQueue, m_services.poster, m_lifetime.handle(),
                                          m_speechTask.next()};
    m_isDetectingSpeech = true;
    foundation::runOffMain(
        task, [&reading, asset = std::move(asset)] { return RecordingSpeechRanges::detect(asset, reading); },
        [this](std::vector<TimeRange> ranges) {
            m_isDetectingSpeech = false;
            if (m_isTornDown) return;
            m_recordedSpeech = std::move(ranges);
            updatePlaybackAudioMix();
        });
}

void RecordingStudioModel::reapplyPlaybackMix() {
    const bool paused = pauseForSwap();
    installPlaybackAudioMix();
    if (paused) resumeAfterSwap();
}

// A running player is paused while its item or mix is swapped, then sought back to the
// playhead (held a frame before the end) and resumed when that seek lands.
bool RecordingStudioModel::pauseForSwap() {
    const bool paused = m_isPlaying && m_screenPlayer->rate() != 0;
    if (paused) {
        m_screenPlayer->pause();
        if (m_hasCameraVideo) m_cameraPlayer->pause();
    }
    return paused;
}

void RecordingStudioModel::resumeAfterSwap() {
    resumeAfterSeek(std::min(std::max(m_currentTime, 0.0), std::max(m_duration - kFrame, 0.0)));
}

void RecordingStudioModel::resumeAfterSeek(double seconds) {
    QPointer<RecordingStudioModel> self(this);
    m_screenPlayer->seek(seconds, kExact, [self](platform::SeekOutcome) {
        if (!self || !self->m_isPlaying) return;
        self->m_screenPlayer->play();
        self->startCameraPlayback();
    });
}

void RecordingStudioModel::installPlaybackAudioMix() {
    std::vector<RecordingAudioTrack> tracks;
    if (m_composition) {
        for (const auto& track : m_composition->tracks) {
            if (track.source.kind == platform::MovieTrackKind::audio) {
                tracks.push_back({track.trackID, channelsOf(track.source)});
            }
        }
    } else if (m_screenAsset) {
        for (const auto& track : m_screenAsset->asset.tracks) {
            if (track.kind == platform::MovieTrackKind::audio) tracks.push_back({track.stream + 1, channelsOf(track)});
        }
    }
    const std::vector<RecordingTransitionAudioRamp> ramps =
        m_replacementAudio ? std::vector<RecordingTransitionAudioRamp>{} : m_clipTimeline.transitionAudioRamps();
    const std::optional<RecordingMusicLevel> music = playbackMusicLevel();
    auto mix = RecordingPlaybackAudioMix::make(tracks, playbackMix(), music, ramps, m_soundEffects.volume);
    if (!mix) {
        m_playbackAudioMix.reset();
        m_screenPlayer->setAudioMix({});
        return;
    }
    m_screenPlayer->setAudioMix(mix->audioMix);
    m_playbackAudioMix = InstalledMix{std::move(*mix), music, m_soundEffects.volume, m_itemGeneration};
}

// --- Volumes and sound effects ---------------------------------------------------------------

void RecordingStudioModel::setAudioVolume(double volume) {
    if (refuseNonFinite(volume, "volume")) return;
    write(StudioProperty::audioVolume, m_audioVolume, volume);
    updatePlaybackAudioMix();
    scheduleProjectSave();
}

void RecordingStudioModel::setVoiceVolume(double volume) {
    if (refuseNonFinite(volume, "voice volume")) return;
    if (!write(StudioProperty::voiceVolume, m_voiceVolume, volume)) return;
    updatePlaybackAudioMix();
    scheduleProjectSave();
}

void RecordingStudioModel::setSystemVolume(double volume) {
    if (refuseNonFinite(volume, "system volume")) return;
    if (!write(StudioProperty::systemVolume, m_systemVolume, volume)) return;
    updatePlaybackAudioMix();
    scheduleProjectSave();
}

void RecordingStudioModel::setEnhancesVoice(bool on) {
    if (!write(StudioProperty::enhancesVoice, m_enhancesVoice, on)) return;
    updatePlaybackAudioMix();
    scheduleProjectSave();
}

void RecordingStudioModel::setSoundEffects(RecordingSoundEffectsSettings settings) {
    if (refuseNonFinite(settings.volume, "sound-effect volume")) return;
    const RecordingSoundEffectsSettings old = m_soundEffects;
    write(StudioProperty::soundEffects, m_soundEffects, settings);
    if (settings == old) return;
    RecordingSoundEffectsSettings volumeOnly = settings;
    volumeOnly.volume = old.volume;
    if (volumeOnly == old) {
        updatePlaybackAudioMix();
    } else {
        rebuildSoundEffects();
    }
    scheduleProjectSave();
}

// --- Clip timeline ---------------------------------------------------------------------------

void RecordingStudioModel::setClipTimeline(RecordingClipTimeline timeline) {
    const auto finite = [](const RecordingClipSegment& segment) {
        return std::isfinite(segment.sourceStart) && std::isfinite(segment.sourceEnd) && std::isfinite(segment.speed);
    };
    if (!std::ranges::all_of(timeline.segments, finite)) {
        foundation::log::notice("Studio: clips with a number that is not finite were refused");
        return;
    }
    write(StudioProperty::clipTimeline, m_clipTimeline, std::move(timeline));
    write(StudioProperty::duration, m_duration, m_clipTimeline.duration());
    if (m_currentTime > m_duration) setCurrentTime(m_duration);
    if (m_isLoaded) {
        if (const auto failed = rebuildPlayback()) {
            write(StudioProperty::loadError, m_loadError, std::optional("Could not update the recording timeline: " + *failed));
        }
        rebuildPointerTimeline();
        rebuildViewportTimeline();
    }
    scheduleProjectSave();
}

}  // namespace studio
