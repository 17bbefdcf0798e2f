#pragma once

#include <optional>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "foundation/AtomicFile.h"
#include "support/ScratchLocations.h"

namespace testing_support {

namespace fs = std::filesystem;

// A test whose locations all point into a fresh temporary folder, with small file helpers.
class TempStorage : public ::testing::Test {
protected:
    void SetUp() override { m_locations.emplace(); }
    void TearDown() override { m_locations.reset(); }

    const fs::path& root() const { return m_locations->root(); }

    static void writeFile(const fs::path& path, std::string_view bytes) {
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }

    static std::string readFile(const fs::path& path) { return foundation::readFile(path).value_or(""); }

private:
    std::optional<foundation::testsupport::ScratchLocations> m_locations;
};

}  // namespace testing_support
