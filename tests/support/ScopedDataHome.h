#pragma once

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace testing_support {

// Points $XDG_DATA_HOME at `folder` (made here) while it lives, for the code that finds the
// desktop's own folders there (the Trash), and puts the variable back as it was afterwards.
class ScopedDataHome {
public:
    explicit ScopedDataHome(const std::filesystem::path& folder) {
        if (const char* saved = std::getenv("XDG_DATA_HOME")) m_saved = saved;
        ::setenv("XDG_DATA_HOME", folder.c_str(), 1);
        std::filesystem::create_directories(folder);
    }
    ~ScopedDataHome() {
        if (m_saved) {
            ::setenv("XDG_DATA_HOME", m_saved->c_str(), 1);
        } else {
            ::unsetenv("XDG_DATA_HOME");
        }
    }
    ScopedDataHome(const ScopedDataHome&) = delete;
    ScopedDataHome& operator=(const ScopedDataHome&) = delete;

private:
    std::optional<std::string> m_saved;
};

}  // namespace testing_support
