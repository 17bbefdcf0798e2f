#include "annotation/editor/look/AnnotationWallpaperStore.h"

#include <algorithm>
#include <system_error>

#include <QString>

#include "foundation/Paths.h"
#include "platform/Defaults.h"
#include "settings/Settings.h"

namespace annotation {

namespace fs = std::filesystem;

namespace {

std::string lowercase(std::string text) {
    std::ranges::transform(text, text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The file manager's order of names: runs of digits by their value, other text without regard
// to case.
int fileNameOrder(const QString& a, const QString& b) {
    qsizetype i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (a[i].isDigit() && b[j].isDigit()) {
            qsizetype ei = i, ej = j;
            while (ei < a.size() && a[ei].isDigit()) ++ei;
            while (ej < b.size() && b[ej].isDigit()) ++ej;
            QStringView x = QStringView(a).mid(i, ei - i), y = QStringView(b).mid(j, ej - j);
            while (x.size() > 1 && x.front() == u'0') x = x.mid(1);
            while (y.size() > 1 && y.front() == u'0') y = y.mid(1);
            if (x.size() != y.size()) return x.size() < y.size() ? -1 : 1;
            if (const int c = x.compare(y); c != 0) return c;
            i = ei;
            j = ej;
            continue;
        }
        if (const int c = QStringView(a).mid(i, 1).compare(QStringView(b).mid(j, 1), Qt::CaseInsensitive); c != 0) return c;
        ++i;
        ++j;
    }
    return (a.size() - i) < (b.size() - j) ? -1 : (a.size() - i) > (b.size() - j) ? 1 : 0;
}

std::vector<fs::path> usable(const std::vector<std::string>& paths) {
    std::vector<fs::path> kept;
    for (const std::string& path : paths)
        if (AnnotationWallpaperStore::isUsableWallpaperFile(path)) kept.emplace_back(path);
    return kept;
}

std::vector<std::string> asStrings(const std::vector<fs::path>& files) {
    std::vector<std::string> paths;
    for (const fs::path& file : files) paths.push_back(file.string());
    return paths;
}

std::vector<AnnotationCustomWallpaper> wrapped(const std::vector<fs::path>& files) {
    std::vector<AnnotationCustomWallpaper> wallpapers;
    for (const fs::path& file : files) wallpapers.push_back({file});
    return wallpapers;
}

}  // namespace

AnnotationWallpaperStore::AnnotationWallpaperStore(platform::Defaults& defaults, foundation::MainThreadPoster& poster,
                                                   fs::path storageRoot, QObject* parent)
    : QObject(parent), m_defaults(defaults), m_poster(poster), m_storageRoot(std::move(storageRoot)) {
    refresh();
}

AnnotationWallpaperStore::~AnnotationWallpaperStore() { m_lifetime.end(); }

const std::vector<AnnotationWallpaperPack>& AnnotationWallpaperStore::availablePacks() {
    static const std::vector<AnnotationWallpaperPack> packs;
    return packs;
}

const std::set<std::string>& AnnotationWallpaperStore::acceptedImageExtensions() {
    static const std::set<std::string> extensions{"bmp", "gif", "heic", "heif", "jpeg",
                                                  "jpg", "png", "tif", "tiff", "webp"};
    return extensions;
}

bool AnnotationWallpaperStore::isUsableWallpaperFile(const fs::path& file) {
    std::error_code error;
    if (!fs::exists(file, error)) return false;
    if (file.filename().string().starts_with("._")) return false;
    for (const fs::path& part : file)
        if (part == "__MACOSX") return false;
    std::string extension = file.extension().string();
    if (extension.empty()) return false;
    return acceptedImageExtensions().contains(lowercase(extension.substr(1)));
}

std::vector<fs::path> AnnotationWallpaperStore::wallpaperFiles(const fs::path& folder) {
    std::vector<fs::path> files;
    std::error_code error;
    fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, error);
    if (error) return files;
    for (const fs::recursive_directory_iterator end; it != end; it.increment(error)) {
        if (error) break;
        const fs::path& path = it->path();
        if (path.filename().string().starts_with('.')) {
            if (it->is_directory(error)) it.disable_recursion_pending();
            continue;
        }
        if (!it->is_regular_file(error)) continue;
        if (isUsableWallpaperFile(path)) files.push_back(path);
    }
    std::ranges::stable_sort(files, [](const fs::path& a, const fs::path& b) {
        return fileNameOrder(QString::fromStdString(a.filename().string()),
                             QString::fromStdString(b.filename().string())) < 0;
    });
    return files;
}

std::vector<std::string> AnnotationWallpaperStore::storedRecentPaths() const {
    std::vector<std::string> paths;
    const auto value = settings::read(m_defaults, settings::recentWallpaperPaths);
    if (!value || !value->is_array()) return paths;
    for (const auto& entry : *value)
        if (entry.is_string()) paths.push_back(entry.get<std::string>());
    return paths;
}

void AnnotationWallpaperStore::publishRecent(const std::vector<fs::path>& files) {
    auto recent = wrapped(files);
    if (recent == m_recent) return;
    m_recent = std::move(recent);
    emit recentWallpapersChanged();
}

void AnnotationWallpaperStore::refresh() {
    std::vector<std::pair<std::string, fs::path>> packFolders;
    for (const AnnotationWallpaperPack& pack : availablePacks())
        packFolders.emplace_back(pack.id, m_storageRoot / "Wallpapers" / pack.id);
    const std::vector<std::string> stored = storedRecentPaths();
    foundation::runOffMain(
        {m_queue, m_poster, m_lifetime.handle()},
        [stored, packFolders] {
            WallpaperURLSnapshot snapshot;
            for (const auto& [id, folder] : packFolders) snapshot.installed[id] = wallpaperFiles(folder);
            snapshot.recent = usable(stored);
            return snapshot;
        },
        [this, stored](WallpaperURLSnapshot snapshot) {
            // A list changed since this scan began was published by its change, and the scan
            // that change started follows: this older one would only bring back the old list.
            const std::vector<std::string> now = storedRecentPaths();
            if (now == stored) {
                // Forget pictures deleted or moved since.
                const std::vector<std::string> kept = asStrings(snapshot.recent);
                if (kept != now) {
                    foundation::json::Value list = foundation::json::Value::array();
                    for (const std::string& path : kept) list.push_back(path);
                    settings::write(m_defaults, settings::recentWallpaperPaths, list);
                }
                publishRecent(snapshot.recent);
            }
            std::map<std::string, std::vector<AnnotationCustomWallpaper>> installed;
            for (const auto& [id, files] : snapshot.installed) installed[id] = wrapped(files);
            if (installed != m_installed) {
                m_installed = std::move(installed);
                emit installedWallpapersChanged();
            }
            emit refreshed();
        });
}

void AnnotationWallpaperStore::rememberRecent(const fs::path& file) {
    std::error_code error;
    const fs::path absolute = fs::absolute(file, error);
    if (error) return;
    const fs::path standard = foundation::standardized(absolute);
    if (!isUsableWallpaperFile(standard)) return;
    std::vector<std::string> paths = storedRecentPaths();
    if (std::ranges::find(paths, standard.string()) != paths.end()) return;
    paths.insert(paths.begin(), standard.string());
    std::vector<fs::path> kept = usable(paths);
    if (kept.size() > kRecentLimit) kept.resize(kRecentLimit);
    foundation::json::Value list = foundation::json::Value::array();
    for (const fs::path& path : kept) list.push_back(path.string());
    settings::write(m_defaults, settings::recentWallpaperPaths, list);
    publishRecent(kept);
    refresh();
}

void AnnotationWallpaperStore::setDesktopPictureSource(
    std::function<std::optional<std::filesystem::path>()> source) {
    m_desktopPicture = std::move(source);
}

std::optional<std::filesystem::path> AnnotationWallpaperStore::desktopPicture() const {
    return m_desktopPicture ? m_desktopPicture() : std::nullopt;
}

}  // namespace annotation
