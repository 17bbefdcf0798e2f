#pragma once

#include <expected>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// One back end that lives in a shared library of its own, opened on first use so that the
// program starts without its libraries (FFmpeg, Tesseract, OpenCV, libheif, Poppler).
struct BackendModuleName {
    std::string_view file;     // "kestrelcapture-movies.so"
    std::string_view entry;    // the C function that returns the module's table
    std::string_view feature;  // what the user misses without it: "Movie support"
};

// Why a module can't be used; `message` is a sentence for the user and the log.
struct BackendModuleError {
    std::string message;
};

// Finds back-end modules, opens each one once and hands out the table its entry function
// returns. A module whose entry is already part of the process (a program or test that links
// the module) is taken from there; otherwise the folders are searched in order. Modules stay
// open until the process ends. Thread-safe: concurrent first uses open a module once.
class BackendModules {
public:
    explicit BackendModules(std::vector<std::filesystem::path> folders);

    // The program's modules: beside the executable, then the installation's library folder.
    static BackendModules& shared();

    // The table of `module`, or why there is none. An answer, good or bad, is remembered.
    [[nodiscard]] std::expected<void*, BackendModuleError> table(const BackendModuleName& module);

    [[nodiscard]] const std::vector<std::filesystem::path>& folders() const { return m_folders; }

private:
    std::expected<void*, BackendModuleError> open(const BackendModuleName& module) const;

    const std::vector<std::filesystem::path> m_folders;
    std::mutex m_mutex;
    std::map<std::string, std::expected<void*, BackendModuleError>, std::less<>> m_opened;  // guarded by m_mutex
};

}  // namespace platform
