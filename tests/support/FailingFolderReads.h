// Makes the reading of one folder fail part-way, as a folder on a failing disk or a share that
// went away does: the C library's readdir, which std::filesystem steps a folder with, is
// replaced in the test program, and once the chosen folder has given `entries` entries (besides
// "." and "..") its next read fails with EIO. Every other folder reads as usual.
//
// It defines readdir and closedir itself, so one source file of a test program includes it.
#pragma once

#include <dirent.h>
#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>

namespace testing_support {

class FailingFolderReads {
public:
    // From now on, until the object goes, `folder` fails after `entries` entries each time it
    // is read.
    FailingFolderReads(const std::filesystem::path& folder, int entries) {
        std::lock_guard lock(state().mutex);
        state().folder = std::filesystem::canonical(folder).string();
        state().entries = entries;
        state().given.reset();
        state().failures = 0;
    }
    ~FailingFolderReads() {
        std::lock_guard lock(state().mutex);
        state().folder.reset();
    }
    FailingFolderReads(const FailingFolderReads&) = delete;
    FailingFolderReads& operator=(const FailingFolderReads&) = delete;

    // How many reads of the folder failed so far.
    int failures() const {
        std::lock_guard lock(state().mutex);
        return state().failures;
    }

    // The replacement's part: whether this read of `dir` fails, counting what it gives.
    static bool failsNext(DIR* dir) {
        std::lock_guard lock(state().mutex);
        if (!state().folder) return false;
        char link[64];
        char target[PATH_MAX];
        std::snprintf(link, sizeof link, "/proc/self/fd/%d", ::dirfd(dir));
        const ssize_t length = ::readlink(link, target, sizeof target - 1);
        if (length <= 0 || std::string(target, static_cast<std::size_t>(length)) != *state().folder) return false;
        // A new listing of the folder starts its count afresh.
        if (!state().given) {
            state().dir = dir;
            state().given = 0;
        }
        if (*state().given < state().entries) return false;
        ++state().failures;
        return true;
    }
    static void closed(DIR* dir) {
        std::lock_guard lock(state().mutex);
        if (state().dir == dir) {
            state().dir = nullptr;
            state().given.reset();
        }
    }
    static void counted(DIR* dir, const dirent* entry) {
        if (!entry || std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) return;
        std::lock_guard lock(state().mutex);
        if (state().folder && state().given && state().dir == dir) ++*state().given;
    }

private:
    struct State {
        std::mutex mutex;
        std::optional<std::string> folder;
        int entries = 0;
        DIR* dir = nullptr;
        std::optional<int> given;
        int failures = 0;
    };
    static State& state() {
        static State shared;
        return shared;
    }
};

}  // namespace testing_support

extern "C" dirent* readdir(DIR* dir) {
    using Readdir = dirent* (*)(DIR*);
    static const auto next = reinterpret_cast<Readdir>(::dlsym(RTLD_NEXT, "readdir"));
    if (testing_support::FailingFolderReads::failsNext(dir)) {
        errno = EIO;
        return nullptr;
    }
    dirent* entry = next(dir);
    testing_support::FailingFolderReads::counted(dir, entry);
    return entry;
}

extern "C" int closedir(DIR* dir) {
    using Closedir = int (*)(DIR*);
    static const auto next = reinterpret_cast<Closedir>(::dlsym(RTLD_NEXT, "closedir"));
    testing_support::FailingFolderReads::closed(dir);
    return next(dir);
}
