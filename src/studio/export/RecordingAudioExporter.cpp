#include "studio/export/RecordingAudioExporter.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "foundation/Paths.h"
#include "foundation/Uuid.h"
#include "platform/AudioOutput.h"
#include "studio/audio/RecordingAudioGain.h"
#include "studio/export/VideoTrimExportError.h"
#include "studio/document/RecordingCompositionBuilder.h"

namespace studio {

std::string_view rawValue(RecordingAudioFormat format) { return format == RecordingAudioFormat::wav ? "wav" : "m4a"; }

std::string describe(const RecordingAudioExportError& error)
{
    using Kind = RecordingAudioExportError::Kind;
    switch (error.kind) {
    case Kind::writerFailed:
        if (error.writerError) return std::string(platform::describe(*error.writerError));
        return "Writing the exported audio failed.";
    case Kind::noAudioTrack: return "This recording has no audio to export.";
    case Kind::invalidRange: return describe(VideoTrimExportError::invalidRange);
    case Kind::cancelled: return "Export cancelled.";
    case Kind::unreadable:
        return std::string(platform::describe(error.movieError.value_or(platform::MovieError::Unreadable)));
    }
    return "Writing the exported audio failed.";
}

namespace RecordingAudioExporter {

namespace {

using Error = RecordingAudioExportError;
using Kind = RecordingAudioExportError::Kind;
constexpr int kRate = platform::AudioOutput::sampleRate;
constexpr int kChannels = platform::AudioOutput::channelCount;
constexpr int kBlock = 4096;

Error failure(Kind kind) { return Error{kind, std::nullopt, std::nullopt}; }
Error unreadable(platform::MovieError error) { return Error{Kind::unreadable, std::nullopt, error}; }

}  // namespace

std::expected<std::filesystem::path, RecordingAudioExportError> exportAudio(
    const Configuration& config, const RecordingStudioExporter::CancelFlag& cancelFlag,
    const RecordingStudioExporter::Progress& progress, const Services& services)
{
    const auto sourceDuration = services.reading.duration(config.screenURL);
    if (!sourceDuration) return std::unexpected(unreadable(sourceDuration.error()));
    const auto timeline = config.clipTimeline.sanitized(*sourceDuration);
    const double length = timeline.duration();
    if (!(length >= RecordingClipTimeline::minimumSegmentLength)) return std::unexpected(failure(Kind::invalidRange));

    // What is read: the recording cut by the timeline, or the soundtrack from its start.
    platform::MovieComposition composition;
    std::vector<RecordingAudioTrack> tracks;
    RecordingAudioMix mix = config.mix;
    std::vector<RecordingTransitionAudioRamp> ramps;
    double available = length;
    if (config.replacementURL) {
        const auto file = services.reading.loadAsset(*config.replacementURL);
        if (!file) return std::unexpected(unreadable(file.error()));
        for (const auto& track : file->tracks) {
            if (track.kind != platform::MovieTrackKind::audio) continue;
            const int id = int(composition.tracks.size()) + 1;
            composition.tracks.push_back({id, track, 0, {{0, platform::compositionTicks(length), 0, platform::compositionTicks(length)}}});
            tracks.push_back({id, track.channelCount});
        }
        // A shorter soundtrack ends the file where it ends.
        if (const auto own = services.reading.duration(*config.replacementURL); own && *own > 0)
            available = std::min(length, *own);
        mix = {config.mix.volume, 1, 1, false};
    } else {
        const auto asset = services.reading.loadAsset(config.screenURL);
        if (!asset) return std::unexpected(unreadable(asset.error()));
        const auto playable = RecordingCompositionBuilder::build(*asset, timeline, std::nullopt, std::nullopt, *sourceDuration);
        if (const auto* plain = std::get_if<platform::MovieAsset>(&playable)) {
            for (const auto& track : plain->tracks) {
                if (track.kind != platform::MovieTrackKind::audio) continue;
                const int id = int(composition.tracks.size()) + 1;
                composition.tracks.push_back({id, track, 0, {{track.start, platform::compositionTicks(length), track.start, platform::compositionTicks(length)}}});
                tracks.push_back({id, track.channelCount});
            }
        } else {
            for (const auto& track : std::get<platform::MovieComposition>(playable).tracks) {
                if (track.source.kind != platform::MovieTrackKind::audio || track.edits.empty()) continue;
                composition.tracks.push_back(track);
                tracks.push_back({track.trackID, track.source.channelCount});
            }
        }
        ramps = timeline.transitionAudioRamps();
    }
    if (tracks.empty()) return std::unexpected(failure(Kind::noAudioTrack));
    auto reader = services.reading.openSound(composition);
    if (auto built = RecordingAudioGain::audioMix(tracks, mix, std::nullopt, ramps, 1)) reader->setMix(std::move(*built));

    std::error_code ignored;
    (void)foundation::createFolders(services.outputFolder);
    const std::filesystem::path output =
        services.outputFolder / (foundation::Uuid::make().toString() + "." + std::string(rawValue(config.format)));
    platform::AudioFileSettings settings;
    settings.file = output;
    settings.format = config.format == RecordingAudioFormat::wav ? platform::AudioFileSettings::Format::wav
                                                                 : platform::AudioFileSettings::Format::m4a;
    settings.sampleRate = kRate;
    settings.channelCount = kChannels;
    settings.bitRate = 192000;
    auto writer = services.writers.create(settings);
    if (!writer) return std::unexpected(Error{Kind::writerFailed, writer.error(), std::nullopt});

    const std::int64_t total = std::llround(available * kRate);
    std::vector<float> block(std::size_t(kBlock) * kChannels);
    for (std::int64_t done = 0; done < total;) {
        if (cancelFlag.isCancelled()) {
            (*writer)->cancel();
            return std::unexpected(failure(Kind::cancelled));
        }
        const int frames = int(std::min<std::int64_t>(kBlock, total - done));
        reader->render(block.data(), frames);
        if (auto appended = (*writer)->append(std::span(block.data(), std::size_t(frames) * kChannels)); !appended) {
            (*writer)->cancel();
            return std::unexpected(Error{Kind::writerFailed, appended.error(), std::nullopt});
        }
        done += frames;
        if (progress) progress(std::clamp(double(done) / kRate / length, 0.0, 0.98));
    }
    if (auto finished = (*writer)->finish(); !finished) {
        std::filesystem::remove(output, ignored);
        return std::unexpected(Error{Kind::writerFailed, finished.error(), std::nullopt});
    }
    if (progress) progress(1.0);
    return output;
}

}  // namespace RecordingAudioExporter

}  // namespace studio
