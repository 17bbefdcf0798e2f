// The launch-time rescue of recordings that were cut short. The recorder writes "capture.json"
// as the recording starts, with a length of 0, and again with its length when it finishes; so a
// session folder with a screen movie and no manifest of some length is one the program stopped
// in the middle of. Its fragmented movie can still be read, and the manifest it started with
// still says when it began, what it recorded and how.
#include <cmath>

#include "foundation/AtomicFile.h"
#include "foundation/BackgroundTask.h"
#include "foundation/Log.h"
#include "foundation/Paths.h"
#include "foundation/SerialQueue.h"
#include "platform/MovieReader.h"
#include "platform/QtMainThreadPoster.h"
#include "recorder/CaptureManifest.h"
#include "recorder/RecordingProjectStore.h"

namespace recorder {

namespace fs = std::filesystem;

namespace {

constexpr double kShortestRecoverableSeconds = 0.1;

std::optional<CaptureManifest> manifestOf(const RecordingSession& session) {
    auto manifest = session.readRecord<CaptureManifest>(RecordingSession::kManifest);
    if (!manifest) return std::nullopt;
    return *manifest;
}

// A recording that finished has its length in its manifest.
bool hasFinishedManifest(const RecordingSession& session) {
    const auto manifest = manifestOf(session);
    return manifest && manifest->duration > 0;
}

// When the recording began: as its manifest says, else as its folder's name says, else now.
foundation::Date startOf(const RecordingSession& session, const std::optional<CaptureManifest>& started,
                         const std::function<foundation::Date()>& now) {
    if (started) return started->createdAt;
    if (const auto named = RecordingSession::startTimeInName(session.baseName())) {
        return foundation::Date::fromUnixSeconds(double(named->toSecsSinceEpoch()));
    }
    return now();
}

std::optional<std::string> standardizedPath(const std::optional<fs::path>& folder) {
    if (!folder) return std::nullopt;
    return foundation::standardized(*folder).string();
}

}  // namespace

std::optional<MovieFacts> RecordingProjectStore::inspectMovie(const platform::MovieReader& movies,
                                                              const fs::path& movie) {
    const auto info = movies.probe(movie);
    if (!info || !info->hasVideo || !info->duration) return std::nullopt;
    const double seconds = *info->duration;
    if (!std::isfinite(seconds) || seconds <= kShortestRecoverableSeconds) return std::nullopt;
    // The reader gives the size as shown: the track's rotation is applied already.
    return MovieFacts{seconds, std::abs(static_cast<std::int64_t>(info->pixelWidth)),
                      std::abs(static_cast<std::int64_t>(info->pixelHeight))};
}

std::string RecordingProjectStore::recoveryMessage(int count) {
    if (count == 1) return "Recovered an interrupted recording";
    return "Recovered " + std::to_string(count) + " interrupted recordings";
}

void RecordingProjectStore::recoverInterruptedRecordings(RecoveryServices services) {
    const std::optional<std::string> activeAtStart =
        standardizedPath(services.activeSession ? services.activeSession() : std::nullopt);
    foundation::runOffMain(
        {.queue = *m_queue,
         .poster = platform::mainThreadPoster(),
         .receiver = m_lifetime.handle()},
        [services, activeAtStart] {
            std::vector<Candidate> candidates;
            for (const RecordingSession& session : RecordingSession::allSessions()) {
                if (activeAtStart &&
                    foundation::standardized(session.directoryURL()).string() == *activeAtStart)
                    continue;
                std::optional<CaptureManifest> started = manifestOf(session);
                if (started && started->duration > 0) continue;
                // A movie that can't be read (or is too short) is left as it is and tried again at
                // the next launch.
                candidates.push_back({session,
                                      inspectMovie(services.movies, session.fileURL(RecordingSession::kScreenMovie)),
                                      std::move(started)});
            }
            return candidates;
        },
        [this, services](std::vector<Candidate> candidates) {
            finishRecovery(services, std::move(candidates));
        });
}

void RecordingProjectStore::finishRecovery(const RecoveryServices& services,
                                           std::vector<Candidate> candidates) {
    // A recording may have started (or finished) while the movies were read: look again.
    const std::optional<std::string> active =
        standardizedPath(services.activeSession ? services.activeSession() : std::nullopt);
    int recovered = 0;
    for (const Candidate& candidate : candidates) {
        const RecordingSession& session = candidate.session;
        if (active && foundation::standardized(session.directoryURL()).string() == *active)
            continue;
        if (hasFinishedManifest(session)) continue;
        // The space the recorder held for the stop it never reached.
        std::error_code ignored;
        fs::remove(session.fileURL(RecordingSession::kSpaceReserve), ignored);
        if (!candidate.facts) continue;

        // The manifest the recording started with keeps its start time, its sound and pointer
        // facts; the movie gives the length.
        CaptureManifest manifest = candidate.started.value_or(CaptureManifest{});
        manifest.version = 1;
        manifest.createdAt = startOf(session, candidate.started, services.now);
        manifest.duration = candidate.facts->duration;
        if (!candidate.started || manifest.pixelWidth < 1 || manifest.pixelHeight < 1) {
            manifest.pixelWidth = candidate.facts->width;
            manifest.pixelHeight = candidate.facts->height;
        }
        if (!candidate.started) {
            manifest.pixelScale = 1;
            manifest.includesSystemAudio = false;
            manifest.includesMicrophone = false;
        }
        // A failed write is logged and not shown: the history entry still makes the footage
        // findable, and the next launch tries the manifest again.
        const fs::path manifestURL = session.fileURL(RecordingSession::kManifest);
        std::string failure;
        if (const auto bytes = RecordingSession::encode(manifest); !bytes) {
            failure = bytes.error().description;
        } else if (auto written = foundation::writeFileAtomically(manifestURL, *bytes); !written) {
            failure = written.error().description;
        }
        if (!failure.empty()) {
            foundation::log::notice("Couldn't write the recovered recording's manifest " +
                                    manifestURL.string() + ": " + failure);
        }
        if (services.addRecording) services.addRecording(session.directoryURL());
        ++recovered;
    }
    if (recovered > 0 && services.announce)
        services.announce(recoveryMessage(recovered), kRecoveryInformativeText);
    emit recoveryFinished(recovered);
}

}  // namespace recorder
