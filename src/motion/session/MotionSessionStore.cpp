// The session's stored copy: where it lives, loading it on the first attach and saving it.
#include <QFileInfo>
#include <QString>

#include "annotation/editor/AnnotationEditorModel.h"
#include "foundation/AtomicFile.h"
#include "foundation/Log.h"
#include "foundation/Paths.h"
#include "library/ScreenshotHistoryStore.h"
#include "motion/session/ScreenshotMotionSession.h"
#include "motion/session/StoredMotion.h"

namespace motion {

namespace fs = std::filesystem;

std::optional<fs::path> ScreenshotMotionSession::storeURL() const {
    if (!m_model || !m_model->sourceURL()) return std::nullopt;
    const fs::path root = m_services.storageRoot ? m_services.storageRoot()
                                                 : library::ScreenshotHistoryStore::storageRootURL();
    return storedMotionURL(root, *m_model->sourceURL());
}

bool ScreenshotMotionSession::loadStored() {
    const auto url = storeURL();
    if (!url) return false;
    const auto text = foundation::readFile(*url);
    if (!text) return false;
    auto stored = decodeStoredMotion(*text);
    if (!stored || stored->plan.shots.empty()) return false;

    setPlan(std::move(stored->plan));
    setSelectedShotID(m_plan.shots.front().id);
    setSoundtrackVolume(stored->musicVolume);
    setFadesSoundtrack(stored->musicFades);
    setKeepsToBeat(stored->keepsToBeat);
    if (stored->musicPath) {
        const fs::path music(*stored->musicPath);
        std::error_code error;
        if (fs::is_regular_file(music, error)) {
            setSoundtrackError(std::nullopt);
            loadSoundtrack(music, stored->musicTitle, stored->musicStart);
        }
    }
    const QFileInfo info(QString::fromStdString(url->string()));
    const QDateTime modified = info.lastModified();
    setLastSaved(modified.isValid()
                     ? foundation::Date::fromUnixSeconds(
                           static_cast<double>(modified.toMSecsSinceEpoch()) / 1000.0)
                     : m_services.clock.now());
    seek(0);
    return true;
}

void ScreenshotMotionSession::save() {
    if (!m_canSave) return;
    const auto url = storeURL();
    if (!url) return;
    StoredMotion stored;
    stored.plan = m_plan;
    if (m_soundtrack) {
        stored.musicPath = m_soundtrack->url.string();
        stored.musicTitle = m_soundtrack->title;
    }
    stored.musicVolume = m_soundtrackVolume;
    stored.musicFades = m_fadesSoundtrack;
    stored.musicStart = m_soundtrackStart;
    stored.keepsToBeat = m_keepsToBeat;

    const auto fail = [](const std::string& description) {
        foundation::log::diagnostic("Couldn't save the Motion: " + description);
    };
    if (const std::error_code error = foundation::createFolders(url->parent_path())) {
        fail(foundation::fileError(error, url->parent_path()).description);
        return;
    }
    const auto bytes = encodeStoredMotion(stored);
    if (!bytes) {
        fail(bytes.error());
        return;
    }
    if (const auto written = foundation::writeFileAtomically(*url, *bytes); !written) {
        fail(written.error().description);
        return;
    }
    setLastSaved(m_services.clock.now());
}

}  // namespace motion
