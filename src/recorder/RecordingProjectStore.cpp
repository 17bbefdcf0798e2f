#include "recorder/RecordingProjectStore.h"

#include <algorithm>
#include <system_error>

#include "foundation/SerialQueue.h"
#include "platform/QtMainThreadPoster.h"
#include "recorder/CaptureManifest.h"
#include "recorder/FileDates.h"
#include "recorder/RecordingProjectMetadata.h"

namespace recorder {

namespace fs = std::filesystem;

RecordingProjectSummary RecordingProjectSummary::make(const RecordingSession& session,
                                                      std::stop_token stop) {
    const auto manifest = session.readRecord<CaptureManifest>(RecordingSession::kManifest);
    const auto metadata = session.readRecord<RecordingProjectMetadata>(RecordingSession::kProject);

    RecordingProjectSummary summary{.session = session};
    if (manifest)
        summary.createdAt = manifest->createdAt;
    else
        summary.createdAt = fileCreationDate(session.directoryURL()).value_or(kDistantPast);
    const auto name = metadata ? metadata->trimmedDisplayName() : std::nullopt;
    summary.displayName = name ? *name : RecordingSession::displayTitle(session.baseName());
    if (manifest) {
        summary.duration = manifest->duration;
        summary.pixelSize = {static_cast<double>(manifest->pixelWidth),
                             static_cast<double>(manifest->pixelHeight)};
    }
    std::error_code error;
    summary.isSaved = fs::exists(session.fileURL(RecordingSession::kEdit), error);
    summary.hasUnsavedDraft = session.hasUnsavedDraft();
    summary.sizeOnDisk = allocatedSize(session.directoryURL(), stop);
    if (metadata) summary.lastOpenedAt = metadata->lastOpenedAt;
    return summary;
}

RecordingProjectStore::RecordingProjectStore(QObject* parent)
    : RecordingProjectStore(scanProjects, parent) {}

RecordingProjectStore::RecordingProjectStore(Scan scan, QObject* parent)
    : QObject(parent),
      m_scan(std::move(scan)),
      m_queue(std::make_unique<foundation::SerialQueue>("project scan")) {}

RecordingProjectStore::~RecordingProjectStore() {
    m_reloads.cancel();
    m_queue.reset();  // joins the job that is running
}

void RecordingProjectStore::setProjects(std::vector<RecordingProjectSummary> projects) {
    if (projects == m_projects) return;
    m_projects = std::move(projects);
    emit projectsChanged();
}

void RecordingProjectStore::reload() {
    // A newer reload cancels this one, even after its scan has finished: the cancelled list is
    // never assigned.
    foundation::runOffMain(
        {.queue = *m_queue,
         .poster = platform::mainThreadPoster(),
         .receiver = m_lifetime.handle(),
         .token = m_reloads.next()},
        [scan = m_scan](const foundation::CancellationToken& token) {
            return scan(token.stopToken());
        },
        [this](std::vector<RecordingProjectSummary> projects) {
            setProjects(std::move(projects));
        });
}

std::vector<RecordingProjectSummary> RecordingProjectStore::scanProjects(std::stop_token stop) {
    std::vector<RecordingProjectSummary> summaries;
    for (const RecordingSession& session : RecordingSession::allSessions()) {
        if (stop.stop_requested()) break;
        summaries.push_back(RecordingProjectSummary::make(session, stop));
    }
    std::stable_sort(summaries.begin(), summaries.end(), [](const auto& a, const auto& b) {
        return a.activityDate() > b.activityDate();
    });
    return summaries;
}

}  // namespace recorder
