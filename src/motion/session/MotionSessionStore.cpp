// The session's stored copy: where it lives, loading it on the first attach and saving it.
#include <cerrno>
#include <chrono>

#include <QFileInfo>
#include <QString>

#include "annotation/editor/AnnotationEditorModel.h"
#include "foundation/AtomicFile.h"
#include "foundation/Log.h"
#include "foundation/Paths.h"
#include "library/ScreenshotHistoryStore.h"
#include "motion/session/ScreenshotMotionSession.h"
#include "motion/session/StoredMotion.h"
#include "notch/NotchNotice.h"

namespace motion {

namespace fs = std::filesystem;

std::optional<fs::path> ScreenshotMotionSession::storeURL() const {
    if (!m_model || !m_model->sourceURL()) return std::nullopt;
    const fs::path root = m_services.storageRoot ? m_services.storageRoot()
                                                 : library::ScreenshotHistoryStore::storageRootURL();
    return storedMotionURL(root, *m_model->sourceURL());
}

bool ScreenshotMotionSession::keepUnreadableStoreAside(const fs::path& url, std::string& failure) {
    const auto bytes = foundation::readFile(url);
    if (!bytes) {
        if (bytes.error().code == ENOENT) return true;  // gone: nothing left to lose
        failure = bytes.error().description;
        return false;
    }
    const fs::path aside = unreadableStoredMotionURL(url, *bytes);
    if (auto copied = foundation::copyAside(url, aside); !copied) {
        failure = copied.error().description;
        return false;
    }
    m_unreadableStoreCopy = aside;
    return true;
}

void ScreenshotMotionSession::reportUnreadableStore(const fs::path& url) {
    std::string failure;
    m_unreadableStoreNotKept = !keepUnreadableStoreAside(url, failure);
    std::string detail;
    if (m_unreadableStoreNotKept) {
        foundation::log::notice("Motion: “" + url.string() + "” could not be read, nor copied aside (" +
                                failure + "); it is left as it is");
        detail = "Its shots were planned afresh. The old file couldn't be copied aside, so it is left as it is: " +
                 failure;
    } else {
        foundation::log::notice("Motion: “" + url.string() + "” could not be read; a copy is at " +
                                m_unreadableStoreCopy->string());
        detail = "Its shots were planned afresh; the old file is kept aside.";
    }
    if (!m_services.showNotice) return;
    notch::NotchNotice notice;
    notice.symbol = "exclamationmark.triangle";
    notice.title = "The Motion couldn't be read";
    notice.detail = std::move(detail);
    notice.detailLines = 2;  // read whole
    if (!m_unreadableStoreNotKept) {
        notice.actions = {{.title = "Show", .isPrimary = false,
                           .perform = [show = m_services.showInFiles, file = *m_unreadableStoreCopy] {
                               if (show) show(file);
                           }}};
    }
    notice.duration = std::chrono::duration<double>(8);
    m_services.showNotice(std::move(notice));
}

bool ScreenshotMotionSession::loadStored() {
    const auto url = storeURL();
    if (!url) return false;
    const auto text = foundation::readFile(*url);
    if (!text && text.error().code == ENOENT) return false;  // never stored
    auto stored = text ? decodeStoredMotion(*text) : std::nullopt;
    if (!stored) {
        // Titles, cards and music would be lost to the next save: kept aside and told.
        reportUnreadableStore(*url);
        return false;
    }
    if (stored->plan.shots.empty()) return false;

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
    m_savePending = false;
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
    if (m_unreadableStoreNotKept) {
        std::string failure;
        m_unreadableStoreNotKept = !keepUnreadableStoreAside(*url, failure);
        if (m_unreadableStoreNotKept) {
            fail("the file that couldn't be read isn't copied aside (" + failure + "), so it is not replaced");
            return;
        }
    }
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
