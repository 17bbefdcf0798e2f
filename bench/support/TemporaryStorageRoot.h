#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include "foundation/Paths.h"

namespace bench_support {

// Points every location into a fresh temporary folder, and removes the folder when it goes.
class TemporaryStorageRoot {
public:
    TemporaryStorageRoot() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "kc-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        m_path = pattern;
        foundation::setLocationsForTesting({.dataHome = m_path,
                                            .configHome = m_path,
                                            .picturesDir = m_path,
                                            .tempDir = m_path,
                                            .runtimeDir = m_path});
    }
    ~TemporaryStorageRoot() {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    TemporaryStorageRoot(const TemporaryStorageRoot&) = delete;
    TemporaryStorageRoot& operator=(const TemporaryStorageRoot&) = delete;

    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

}  // namespace bench_support
