#include "library/CaptureLibraryEditorRegistration.h"

#include "foundation/Paths.h"

namespace library {

namespace {

std::string key(const fs::path& url) { return foundation::standardized(url).string(); }

}  // namespace

void EditorOpenFiles::registerFile(const fs::path& url) { ++m_counts[key(url)]; }

void EditorOpenFiles::unregisterFile(const fs::path& url) {
    const auto found = m_counts.find(key(url));
    if (found == m_counts.end()) return;
    if (found->second <= 1) {
        m_counts.erase(found);
    } else {
        --found->second;
    }
}

bool EditorOpenFiles::isOpenInEditor(const fs::path& url) const {
    std::string path = key(url);
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    const std::string inside = path + "/";
    for (const auto& [open, count] : m_counts) {
        if (open == path || open.starts_with(inside)) return true;
    }
    return false;
}

int EditorOpenFiles::count(const fs::path& url) const {
    const auto found = m_counts.find(key(url));
    return found == m_counts.end() ? 0 : found->second;
}

EditorOpenFiles& openEditorFiles() {
    static EditorOpenFiles files;
    return files;
}

void CaptureLibraryEditorRegistration::update(const std::optional<fs::path>& url) {
    if (url == m_registered) return;
    if (m_registered) m_files.unregisterFile(*m_registered);
    m_registered = url;
    if (m_registered) m_files.registerFile(*m_registered);
}

}  // namespace library
