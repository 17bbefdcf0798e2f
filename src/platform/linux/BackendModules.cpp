#include "platform/linux/BackendModules.h"

#include <dlfcn.h>

#include <system_error>

#include "foundation/Log.h"

namespace platform {

namespace fs = std::filesystem;

namespace {

using Entry = void* (*)();

std::vector<fs::path> programFolders() {
    std::vector<fs::path> folders;
    std::error_code error;
    const fs::path executable = fs::read_symlink("/proc/self/exe", error);
    if (!error) folders.push_back(executable.parent_path());
#ifdef KC_MODULE_INSTALL_DIR
    folders.emplace_back(KC_MODULE_INSTALL_DIR);
#endif
    return folders;
}

std::string quotedList(const std::vector<fs::path>& folders) {
    std::string text;
    for (std::size_t i = 0; i < folders.size(); ++i) {
        if (i > 0) text += i + 1 == folders.size() ? " or " : ", ";
        text += folders[i].string();
    }
    return text.empty() ? std::string("any folder") : text;
}

}  // namespace

BackendModules::BackendModules(std::vector<fs::path> folders) : m_folders(std::move(folders)) {}

BackendModules& BackendModules::shared() {
    static BackendModules modules(programFolders());
    return modules;
}

std::expected<void*, BackendModuleError> BackendModules::table(const BackendModuleName& module) {
    const std::lock_guard lock(m_mutex);
    if (const auto found = m_opened.find(module.file); found != m_opened.end()) return found->second;
    auto opened = open(module);
    if (!opened) foundation::log::notice(opened.error().message);
    m_opened.emplace(std::string(module.file), opened);
    return opened;
}

// Called with m_mutex held, once per module.
std::expected<void*, BackendModuleError> BackendModules::open(const BackendModuleName& module) const {
    const std::string entryName(module.entry);
    // Linked into this program already (tests and benchmarks link modules directly).
    if (void* linked = dlsym(RTLD_DEFAULT, entryName.c_str())) {
        return reinterpret_cast<Entry>(linked)();
    }
    std::string failure;
    for (const fs::path& folder : m_folders) {
        const fs::path candidate = folder / module.file;
        std::error_code error;
        if (!fs::is_regular_file(candidate, error)) continue;
        // Symbols stay local to the module: every module carries its own copy of the helpers
        // it needs, and none of them may stand in for the program's.
        void* handle = dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            const char* reason = dlerror();
            failure = std::string(module.feature) + " couldn't be loaded from " + candidate.string() + ": " +
                      (reason ? reason : "unknown error");
            continue;
        }
        void* entry = dlsym(handle, entryName.c_str());
        if (!entry) {
            failure = std::string(module.feature) + " couldn't be loaded: " + candidate.string() +
                      " is not a module of this version of Kestrel Capture";
            dlclose(handle);
            continue;
        }
        if (void* table = reinterpret_cast<Entry>(entry)()) return table;
        failure = std::string(module.feature) + " couldn't be started from " + candidate.string();
    }
    if (failure.empty()) {
        failure = std::string(module.feature) + " is not installed: " + std::string(module.file) +
                  " was not found in " + quotedList(m_folders);
    }
    return std::unexpected(BackendModuleError{std::move(failure)});
}

}  // namespace platform
