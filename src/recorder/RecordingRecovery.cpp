// The launch-time rescue of recordings that were cut short: the recorder writes "capture.json"
// only when a recording finishes, so a session folder with a screen movie and no readable
// manifest is one the program stopped in the middle of. Its fragmented movie can still be read.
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

bool hasReadableManifest(const RecordingSession& session) {
    return session.readRecord<CaptureManifest>(RecordingSession::kManifest).has_value();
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
                if (hasReadableManifest(session)) continue;
                // A movie that can't be read (or is too short) is left as it is and tried again at
                // the next launch.
                if (auto facts = inspectMovie(services.movies,
                                              session.fileURL(RecordingSession::kScreenMovie))) {
                    candidates.push_back({session, *facts});
                }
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
        if (hasReadableManifest(session)) continue;

        CaptureManifest manifest;
        manifest.version = 1;
        manifest.createdAt = services.now();
        manifest.duration = candidate.facts.duration;
        manifest.pixelWidth = candidate.facts.width;
        manifest.pixelHeight = candidate.facts.height;
        manifest.pixelScale = 1;
        manifest.includesSystemAudio = false;
        manifest.includesMicrophone = false;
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
