#pragma once

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "foundation/Paths.h"

namespace foundation::testsupport {

// A fresh folder for one test with every location pointed inside it, so nothing a test does
// reaches the user's folders. The folder and the previous locations are restored afterwards.
class ScratchLocations {
public:
    ScratchLocations() : m_saved(locations()) {
        std::string name = (std::filesystem::temp_directory_path() / "kc-test-XXXXXX").native();
        if (::mkdtemp(name.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        m_root = name;
        Locations scratch{
            .dataHome = m_root / "data",
            .configHome = m_root / "config",
            .picturesDir = m_root / "Pictures",
            .tempDir = m_root / "tmp",
            .runtimeDir = m_root / "run",
        };
        for (const auto* folder : {&scratch.dataHome, &scratch.configHome, &scratch.picturesDir,
                                   &scratch.tempDir, &scratch.runtimeDir}) {
            std::filesystem::create_directories(*folder);
        }
        setLocationsForTesting(std::move(scratch));
    }
    ~ScratchLocations() {
        setLocationsForTesting(m_saved);
        std::error_code ignored;
        std::filesystem::remove_all(m_root, ignored);
    }
    ScratchLocations(const ScratchLocations&) = delete;
    ScratchLocations& operator=(const ScratchLocations&) = delete;

    const std::filesystem::path& root() const { return m_root; }

private:
    Locations m_saved;
    std::filesystem::path m_root;
};

}  // namespace foundation::testsupport
